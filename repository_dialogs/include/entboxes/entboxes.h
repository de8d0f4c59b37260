// Exports of ENTBOXES, the repository dialogs: the one declaration of each,
// for the library that defines them and for Quorvue, which calls them.
//
// Texts are pointers to blocks of the common library (QVCALLOC, QVCDUPSTRING):
// a text passed in stays the caller's; a text handed back, or put into one of
// the caller's pointers (char**), is new and the receiver frees it with
// QVCFREE; a dialog that replaces such a text frees the one it held.
#pragma once

#include <cstdint>

#include "win/types.h"

// The application manager's preferences, owned by Quorvue and edited in place
// by the Preferences dialog (APPSETTINGDLG).
struct tagAPPSETTINGREC {
    win::WORD impact_analysis;  // "NCA": 1 disable, 2 with warning, 3 without warning
    win::WORD
        side_bar;  // low byte 1 none, 2 other default list, 4 as stored; 0x100 text, 0x200 narrow
    char* outline_types;   // "OutLiner": "@", "*" or native type names joined by ","
    char* side_bar_tools;  // "SideBarToolList": button numbers joined by ","
    win::WORD status_bar;  // 1 or 0
    win::WORD ribbon;
    win::WORD show_flags;
    win::WORD inherit_entities;
};

extern "C" {

// ---- module
win::BOOL LIBMAIN(win::HINSTANCE instance, win::WORD data_segment, win::WORD heap_size,
                  const char* command_line);
int WEP(win::WORD reason);

// ---- helpers Quorvue and outside programs call directly

// Keeps the application manager's main window as the designer window (owner of
// help calls) and answers the same handle.
win::HWND SETAPPDSNRHANDLE(win::HWND hwnd);
// The entity names of one type and class (class null or "< null >" = none) of
// the application, without system and index tables, as a FIELD_MARK list;
// null when the engine answered nothing. With with_flags nonzero *flags gets
// a new array of one flag word per name (1 E, 2 C, 4 D), freed with QVCFREE.
// Mode 0 or 1.
char* CMLOADREPOSITORYNONSYSENTITY(const char* application, const char* type, const char* klass,
                                   win::WORD with_flags, std::uint32_t** flags, win::WORD mode);
// The display names of the native type names of the list (split at the
// separator's first character), joined by the same separator; types the type
// cache does not know are left out.
char* CMTRANSLATEDISPTYPE(const char* native_types, const char* separator);
// The native name at the display name's position of the parallel FIELD_MARK
// lists, or null when the display name is not listed.
char* CMMAPTONATIVETYPE(const char* display_list, const char* native_list, const char* display);
// The display name at the native name's position, or null.
char* CMMAPTODISPTYPE(const char* display_list, const char* native_list, const char* native);
// Nonzero when the engine accepts the user for the database; password is the
// text of QVCPREPAREPASSWORD.
win::BOOL BCHECKLEGALUSER(const char* database, const char* user, const char* password,
                          win::WORD flag);
// Makes the application current in the engine; nonzero when it answered.
win::BOOL SETAPPID(const char* application);

// ---- open, run and log in to an application
// Modes: 0 open, 1 delete, 2 and 5 run, 3 select. The pointers are the
// caller's texts, replaced on success. quiet_try 0 first tries the caller's
// user and password without a dialog. Nonzero when an application was opened,
// deleted or selected.
int OPENENTBOXES(win::HWND owner, win::WORD mode, char** application, char** database, char** user,
                 char** password, char** entry_point, win::WORD quiet_try);
win::BOOL OPENAPPPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// Logs in to the named application; 1 after a successful login.
int RUNENTBOXES(win::HWND owner, const char* application, char** database, char** user,
                char** password, char** entry_point, win::WORD quiet_try);
win::BOOL RUNAPPPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// ---- open, execute, compile and delete entity
// Modes: 1 select, 2 execute, 3 delete, 4 compile. *key: the ENTITYID to
// preselect (or null); in modes 1 and 2 it receives the chosen one. Modes 1
// and 2 answer 1 when an entity was chosen; modes 3 and 4 always 0.
int OPENENTITYDLG(win::HWND owner, win::WORD mode, const char* application, const char* type,
                  char** key, win::WORD impact_analysis);
win::BOOL OPENENTITYPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// ---- entity types and entities
int NEWTYPEDLG(win::HWND owner);
win::BOOL NEWTYPEPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// *choice receives the kind of entity chosen; *key the key created.
int CREATEENTITYDLG(win::HWND owner, const char* application, const char* database,
                    const char* user, const char* password, char** key, win::WORD* choice);
win::BOOL CREATEENTPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// 1 when an entity was created (*key: the last one), else 0.
int NEWENTDLG(win::HWND owner, const char* application, const char* database, const char* user,
              char** key);
win::BOOL NEWENTPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// Modes: 1 image, 2 document. 1 when an entity was created (*key: the last
// one), else 0.
int DOCENTDLG(win::HWND owner, win::WORD mode, const char* application, const char* user,
              char** key);
win::BOOL SETDOCENTPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// ---- entity properties, notes, history and texts
// source 1 reads everything from the engine; 0 shows the four texts passed.
int ENTPROPDLG(win::HWND owner, const char* application, const char* database, const char* user,
               const char* key, win::WORD impact_analysis, win::WORD view_only, win::WORD source,
               const char* record, const char* borrowed_from, const char* inherited_from,
               const char* last_update);
win::BOOL ENTPROPPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// The subclasses that make an edit read-only (the properties' title and
// sub-key, the text dialog's text).
win::LRESULT VIEWONLYPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT APPABSVIEWONLYPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam);
int DISPPOINTEREDBYDLG(win::HWND owner, const char* key, const char* applications,
                       const char* names);
win::BOOL DISPPOINTEREDBYPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);
void ENTNOTES(win::HWND owner, const char* key);
// Modes: 0 entity description, 1 entity notes, 2 application abstract,
// 3 check-out text. *text is read, and replaced on OK.
int APPABSDLG(win::HWND owner, win::WORD mode, win::WORD read_only, const char* id,
              const char* title, char** text);
win::BOOL APPABSPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int HISTENTITYDLG(win::HWND owner, const char* key);
win::BOOL HISTENTITYPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// ---- relations, documents and the browser
// direction: 1 used-by, 0 uses. *preset: a FIELD_MARK list edited in place of
// the repository, or null.
int RELENTITYDLG(win::HWND owner, win::WORD mode, win::WORD direction, const char* key,
                 char** preset, win::WORD impact_analysis, const char* user);
int RELATEDOCDLG(win::HWND owner, const char* key, const char* application, const char* user);
// Modes: 1 documents of an entity, 0 of an application.
int SETDOCDLG(win::HWND owner, win::WORD mode, char** documents, const char* application);
int BRWZENTITYDLG(win::HWND owner, const char* key);
win::BOOL RELENTITYPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL SETDOCPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL BRWZENTITYPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// ---- copy and pointer entities
// Modes: 0 copy, 3 pointer. further: the source database in mode 3.
int DUPENTITYDLG(win::HWND owner, win::WORD mode, const char* application,
                 const char* source_application, const char* further, const char* type, char** key);
win::BOOL DUPENTITYPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// ---- entity selection
// *slots: an array of *count 256-byte slots, replaced on OK.
int SELENTDLG(win::HWND owner, const char* application, const char* database, const char* user,
              const char* heading, char** slots, win::WORD* count, win::WORD mode);
// *result receives the FIELD_MARK list of the chosen keys.
int SELSUBDLG(win::HWND owner, const char* application, const char* database, const char* user,
              const char* key, char** result, win::WORD mode);
win::BOOL SELENTPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL SELSUBPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// The subclass of the collected-entities grid: no row comes from the Insert key.
win::LRESULT EDITTBLTRAPSELENTINSPROC(win::HWND grid, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam);

// ---- check-out and check-in
int NEWCHKDLG(win::HWND owner, const char* application, const char* database, const char* user,
              const char* key);
int CHKENTDLG(win::HWND owner, const char* application, const char* database, const char* user,
              const char* key);
void ENTCHKINFODLG(win::HWND owner, const char* key);
win::BOOL NEWCHKPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL CHKPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL ENTCHKPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// The subclass of the check-out grid's inner window: no row from the Insert key.
win::LRESULT EDITTBLTRAPNEWCHKINSPROC(win::HWND window, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam);
// Modes: 0 edit/retry, 1 check in, 2 select (the id into *result).
int CHECKINDLG(win::HWND owner, win::WORD mode, const char* application, const char* user,
               char** result, const char* format_code);
int CHECKINDETAILDLG(win::HWND owner, win::WORD mode, const char* checkout_id);
// Modes: 0 check-in, 1 check-out; 1 for Continue.
int CHECKERRDLG(win::HWND owner, win::WORD mode, const char* error_text, const char* checkout_id);
win::BOOL CHECKINPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL CHECKINDETAILPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                            win::LPARAM lParam);
win::BOOL CHECKERRPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// The subclass of the check-in detail grid's inner window: no row is inserted
// or deleted from the keyboard.
win::LRESULT EDITTBLTRAPCHKDETLINSDELPROC(win::HWND window, win::UINT msg, win::WPARAM wParam,
                                          win::LPARAM lParam);

// ---- applications
// The new application's id, its author and password into the pointers.
int NEWENTBOXES(win::HWND owner, char** application, char** user, char** password);
win::BOOL NEWAPPPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int APPPROPDLG(win::HWND owner, const char* application, char** database, const char* user,
               const char* password, win::WORD read_only);
win::BOOL APPPROPPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int SETENTRYPOINTDLG(win::HWND owner, win::WORD mode, char** name);
int SETPERMITDLG(win::HWND owner, win::WORD read_only, win::WORD mode, char** permits,
                 const char* new_user_text, const char* database);
win::BOOL SETENTRYPOINTPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                            win::LPARAM lParam);
win::BOOL SETPERMITPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int APPSETTINGDLG(win::HWND owner, const char* application, const char* user,
                  tagAPPSETTINGREC* settings);
win::BOOL APPSETTINGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
}
