// DIVIRUDE, the product's common library: memory blocks, field-mark texts,
// engine commands, repository requests, command-line switches, and list and
// control helpers.
// Every text or block handed back is new and is freed with QVCFREE.
#pragma once

#include "engine/hlvcapi.h"
#include "win/types.h"

extern "C" {

// ---- memory (zero-filled; a realloc may move the block)
void* QVCALLOC(win::DWORD size);
void* QVCREALLOC(void* block, win::DWORD size);
void QVCFREE(void* block);
char* QVCDUPSTRING(const char* text);

// ---- engine commands
// Runs the command on the shell's session. Rows of the answer are joined by
// the row separator, fields by the field separator (null: FIELD_MARK for rows,
// TAB for fields). *status: 3 answer, 0 no answer, 4 failed. Null = no answer.
char* QVCRUNCOMMAND(const char* command, const char* row_separator, const char* field_separator,
                    win::WORD* status);
// Nonzero when the command ran; otherwise *error (when given) gets the
// engine's error text.
win::BOOL QVCRUNCOMMANDCHECKED(win::HWND owner, const char* command, char** error);
// Runs the command as a request on the session. 3 = an answer came back
// (*answer), 0 = done without one, 4 = failed (*error), or the API error.
win::WORD QVCSESSIONCOMMANDEX(HSESSION session, const char* command, const char* row_separator,
                              const char* field_separator, char** answer, char** error);
// QVCSESSIONCOMMANDEX with FIELD_MARK and VALUE_MARK and no error text.
win::WORD QVCSESSIONCOMMAND(HSESSION session, const char* command, char** answer);
// 0 when a command may be sent now; -1 busy, -2 ended (or no state could be
// read). With a caption the reason is shown in a task-modal message box.
int QVCCHECKENGINE(win::HWND owner, const char* caption);

// ---- field-mark texts (separators are single bytes; positions from 1)
// The n-th field; null when the array has fewer fields.
char* QVCEXTRACTFIELD(const char* array, char separator, win::WORD n);
char* QVCREPLACEFIELD(const char* array, char separator, win::WORD n, const char* value);
// Mode 0 compares exactly, mode 1 without regard to case. *position: the
// item's position, 0 when not found.
win::BOOL QVCLOCATEFIELD(const char* list, const char* item, char separator, win::WORD mode,
                         win::WORD* position);
win::WORD QVCCOUNTDELIMITERS(const char* list, char separator);
win::DWORD QVCCOUNTLONGDELIMITERS(const char* list, char separator);
// Tokens one at a time: a text starts over, null goes on; empty fields are
// empty tokens; null after the last. QVCNEXTTOKEN reads at most 65,535 bytes.
char* QVCNEXTTOKEN(const char* text, char separator);
char* QVCNEXTTOKENCHAR(const char* text, char separator);
win::DWORD QVCSTRINGLENGTH(const char* text);
win::DWORD QVCLONGSTRINGLENGTH(const char* text);
// Upper-cases letters in place; the mark bytes 0xFC to 0xFF stay as they are.
void QVCUPPERCASE(char* text);
// 0 when every character belongs to the class; otherwise the position (from
// 1) of the first that does not. Classes: 3 password, 4 user name,
// 6 application id, 8 entity name.
win::WORD QVCCHECKCHARS(const char* text, win::WORD char_class);

// ---- repository
char* QVCGETENTITYTYPES(const char* application);
char* QVCGETENTITYCLASSES(const char* application, const char* type);
char* QVCGETENTITIES(const char* application, const char* type, const char* klass);
// Operations: 0/1 get/set used-by, 2/3 uses, 8/9 documents, 20 history,
// 21/22 borrowed/inherited from, 23/24 record, 25 banner.
char* QVCREPOSREQUEST(win::WORD operation, const char* entity, const char* argument);
// 0 locked now, -1 failed, 1 checked out, 2 locked by another user, 3 locked here.
int QVCLOCKENTITY(const char* entity);
int QVCUNLOCKENTITY(const char* entity);
// 10 free, 0 locked by another user, 1 checked out, 3 locked here.
int QVCQUERYENTITYLOCK(const char* entity);
char* QVCGETAPPRECORD(const char* application);
int QVCGETUSERLEVEL(const char* application, const char* user);
// The text that stands for the password in login commands.
char* QVCPREPAREPASSWORD(const char* user, const char* password);

// ---- command line
// The value of a command-line switch ("/AP=DEMO", "-DV") in a new movable
// global block that the caller frees with GlobalFree, 0 when the switch is
// absent. Switches are the words that begin with "/" or "-"; names compare
// without regard to case; a switch without "=" has the empty value.
win::HGLOBAL QVCGETSWITCH(const char* command_line, const char* name);

// ---- windows and controls (id 0 = the window itself)
void QVCBEGINWAIT(win::HWND window);
void QVCENDWAIT();
// Centres the dialog over its owner (the screen when it has none).
void QVCCENTERDIALOG(win::HWND dialog, win::WORD reserved);
// Nonzero when a top-level window of the class exists; it is activated.
win::BOOL QVCACTIVATEWINDOW(const char* class_name);
// Asks the window (WM_QUERYENDSESSION); nonzero = go on closing.
win::BOOL QVCQUERYCLOSE(win::HWND window);
char* QVCGETCONTROLTEXT(win::HWND window, int id, const char* reserved);
// The item at index (-1 = the current one) into *item; FALSE when none.
win::BOOL QVCGETCOMBOSELTEXT(win::HWND window, int id, int index, char** item);
win::BOOL QVCGETLISTITEMTEXT(win::HWND window, int id, int index, char** item);
// One item per value of the list; with flag 1 the control is emptied first.
// Answers the number of items added.
int QVCFILLLIST(win::HWND window, int id, const char* list, char separator, win::WORD flag);
int QVCFILLCOMBO(win::HWND window, int id, const char* list, char separator, win::WORD flag);
// Every item of a list box, joined; null for an empty list.
char* QVCJOINLISTITEMS(win::HWND window, int id, char separator, const char* reserved);
// Finds a whole item: flag 0 without regard to case, flag 1 exactly. The
// select forms make it the current item. *index: its index, or -1.
win::BOOL QVCFINDLISTITEM(win::HWND window, int id, const char* text, win::WORD flag, int* index);
win::BOOL QVCSELECTLISTITEM(win::HWND window, int id, const char* text, win::WORD flag, int* index);
win::BOOL QVCFINDCOMBOITEM(win::HWND window, int id, const char* text, win::WORD flag, int* index);
win::BOOL QVCSELECTCOMBOITEM(win::HWND window, int id, const char* text, win::WORD flag,
                             int* index);
// Asks for a directory, starting from the 512-byte buffer's path; nonzero
// when one was chosen (written back into the buffer in full DOS form).
win::BOOL QVCBROWSEDIRECTORY(win::HWND owner, const char* title, char* buffer);
// The New User dialog: a user name, the password twice and a level for the
// database; nonzero when the engine added the user.
win::BOOL QVCNEWUSERDLG(win::HWND owner, const char* database);
// Removes the selected items of a list box (every selected one of a
// multiple-selection list).
void QVCDELETESELITEMS(win::HWND window, int id, const char* reserved);
// ---- the product's tools and the printer
// Starts the tool of the index (2 table manager XTU, 3 database manager GMX,
// 4 window designer QFR, 5 table browser PLNQ, 6 system editor YXK, 8 report
// designer) with the command line; the WinExec answer (below 32: the error).
win::UINT QVCLAUNCHTOOL(win::HWND owner, win::WORD tool, const char* command_line, win::UINT show,
                        win::WORD reserved);
// The executable of a tool index, or null.
const char* QVCTOOLEXECUTABLE(win::WORD tool);
// The print set-up dialog on the two handles (device mode and names, 0 at
// first); nonzero when the user chose OK.
win::BOOL QVCPRINTSETUP(win::HWND owner, win::HGLOBAL* dev_mode, win::HGLOBAL* dev_names);
// A caller starts and stops using the library (the count of users).
void QVCINITIALIZE(win::WORD reserved);
void QVCTERMINATE(win::WORD reserved);
int QVCUSERCOUNT();
}
