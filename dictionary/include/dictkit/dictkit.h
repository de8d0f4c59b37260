// The exported functions of DICTKIT, the table dictionary library, as outside
// programs bind them by name: database and dictionary handles, columns, data
// tables, the library's dialogs and error texts. The library defines its
// exports against these declarations and declares them nowhere else. Exports
// that fill a caller's buffer answer the size needed when called with a NULL
// buffer; their WIN forms answer a new movable block that the caller frees.
#pragma once

#include "engine/hlvcapi.h"
#include "win/types.h"

using HDB = win::HGLOBAL;
using HDICT = win::HGLOBAL;
using HDICTITEM = win::HGLOBAL;

// What the Native Name dialog edits: the cell of the native column name (a
// block of the common library, replaced on OK) and the table type.
struct tagSETFOREIGNCOLAME {
    char** name;
    const char* table_type;
};

extern "C" {

// ---- module
win::BOOL LIBMAIN(win::HINSTANCE instance, win::WORD data_segment, win::WORD heap_size,
                  const char* command_line);
int WEP(win::WORD reason);
void DICTKIT_MC_STARTCHECK();
void DICTKIT_MC_ENDCHECK();
win::WORD GETLASTAPIERROR();

// ---- databases
HDB LOADDATABASE(const char* database, const char* user, const char* password, HSESSION* session);
void CLOSEDATABASE(HDB db);
HDB GETCURRENTDATABASE();
void SETCURRENTDATABASE(HDB db);
void CLEARCURRENTDATABASE();
win::DWORD GETTBLNAMES(HDB db, char* buffer, win::DWORD size, const char* delimiter);
win::HGLOBAL WINGETTBLNAMES(HDB db, const char* delimiter);
win::WORD SETPRIMARYTABLE(HDB db, HDICT dict);
win::DWORD GETPRIMARYTABLE(HDB db, char* buffer, win::DWORD size);
win::HGLOBAL WINGETPRIMARYTABLE(HDB db);
win::WORD UPDATEDATABASE(HDICT dict);

// ---- names and messages
win::HGLOBAL CREATETEMPNAME(win::HGLOBAL name);
win::WORD GETTBLAPISTATUS(char* buffer);
win::WORD SETTBLAPISTATUS(const char* text);
win::WORD TBLAPIERRMSG(win::HWND owner, const char* caption, const char* detail, win::WORD code,
                       win::WORD kind);

// ---- the table maintenance tool
win::WORD RUNTBLMGMTWINDOW(win::HWND owner, HDICT dict, const char* user, const char* password,
                           win::DWORD unused, win::WORD caller_word, win::DWORD caller_long);
win::DWORD SRVDDECALLBACK(win::UINT type, win::UINT format, win::DWORD conversation,
                          win::DWORD hsz1, win::DWORD hsz2, win::DWORD data, win::DWORD data1,
                          win::DWORD data2);
// Sets up the tool's DDE server without starting the tool: 0 when it is up,
// 0x4000 when it could not be set up.
win::WORD TESTSERVER(win::WORD unused, win::WORD caller_word, win::DWORD caller_long);
win::WORD ENDTESTSERVER();
}

extern "C" {

// ---- dictionaries (modes: 17 read-only, 33 read/write, 49 either)
HDICT CREATEDICT(win::HGLOBAL request, win::WORD* out);
HDICT LOADDICT(HDB db, const char* table, win::WORD mode, win::WORD* out);
HDICT GETDICT(const char* table, win::WORD mode);
win::WORD LOCKDICT(HDICT dict);
win::WORD UNLOCKDICT(HDICT dict);
win::WORD RUNATTACHTABLE(void* dict, win::WORD mode);
win::WORD SAVEDICT(HDICT dict, win::WORD flags);
win::WORD CLOSEDICT(HDICT dict);
win::WORD RENAMEDICT(HDICT dict, const char* table);
win::WORD SETDICTFOREIGNNAME(HDICT dict, const char* name);
win::WORD ISDICTCHANGED(HDICT dict);
win::WORD ISNONMODIFIABLE(HDICT dict);
win::WORD ISDICTMODIFIABLE(HDICT dict);
void CLOSENEWTBL(win::HGLOBAL request);
}

extern "C" {

// ---- data tables (kind 16 the table, 32 its temporary copy)
win::WORD CREATEDATATBL(HDICT dict, win::DWORD kind);
win::WORD OPENDATATBL(win::WORD, win::WORD, win::WORD);
win::WORD CLOSEDATATBL(HDICT dict, win::DWORD kind);
win::WORD TRANSFERTEMPDATA(HDICT dict, win::WORD replace);
win::WORD DESTROYDATATBL(HDICT dict, win::DWORD kind);
win::WORD DOESDATATBLEXIST(HDICT dict, win::DWORD kind);
win::WORD ALIASTEMPTBL(HDICT dict);
win::WORD UNALIASTEMPTBL(HDICT dict);
}

extern "C" {

// ---- dictionary items (columns); attributes 1 to 34, 0 = the name
HDICTITEM CREATEDICTITEM(HDICT dict, const char* name, const char* type, win::WORD key,
                         win::WORD number, win::WORD values);
win::WORD UPDATEDICTITEM(HDICTITEM item, const char* type);
HDICTITEM LOADDICTITEM(HDICT dict, const char* name);
HDICTITEM COPYDICTITEM(HDICTITEM item);
win::WORD SETDICTITEMATTR(HDICTITEM item, win::WORD attribute, const void* value);
win::DWORD GETDICTITEMATTR(HDICTITEM item, win::WORD attribute, void* buffer, win::DWORD size);
win::DWORD WINGETDICTITEMATTR(HDICTITEM item, win::WORD attribute, win::WORD* done);
win::WORD SAVEDICTITEM(HDICTITEM item, win::WORD mode);
win::WORD CLOSEDICTITEM(HDICTITEM item);
win::WORD DESTROYDICTITEM(HDICTITEM item);
win::WORD DESTROYDICTITEMNOCLOSE(HDICTITEM item);
win::WORD ISDICTITEMCHANGED(HDICTITEM item);
win::WORD ISDICTITEMMODIFIABLE(HDICTITEM item);
win::WORD ISKEYDEFINED(HDICT dict);
int GETNUMKEYPARTS(HDICT dict, win::HGLOBAL* names);
}

extern "C" {

// ---- what an open dictionary holds
win::DWORD GETCOLNAMES(HDICT dict, char* buffer, win::DWORD size, const char* delimiter,
                       win::WORD all);
win::HGLOBAL WINGETCOLNAMES(HDICT dict, const char* delimiter, win::WORD all);
win::DWORD GETDATATYPES(HDICT dict, char* buffer, win::DWORD size, const char* row,
                        const char* field);
win::HGLOBAL WINGETDATATYPES(HDICT dict, const char* row, const char* field);
win::DWORD GETTBLNAME(HDICT dict, char* buffer, win::DWORD size);
win::HGLOBAL WINGETTBLNAME(HDICT dict);
win::WORD GETDICTATTR(HDICT dict, win::WORD which, char* buffer, win::WORD size);
win::WORD XTURUNOPENTBLDLGBOX(win::WORD, win::WORD, win::WORD, win::WORD);
int RUNNCADICTDELTA(win::HWND owner, HDICT dict, win::WORD flags);
}

extern "C" {

// ---- the File Open dialog (mode bits 0x11 read-only, 0x21 read/write, 0x31
// read/write or else read-only)
HDICT RUNOPENTBLDLGBOX(win::HWND owner, HDB db, win::WORD mode, win::WORD* out);
win::BOOL OPENTBLDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
}

extern "C" {

// ---- small dialogs and checks
win::WORD RUNHEADINGDLGBOX(win::HWND owner, char** text);
win::BOOL SETHEADINGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL REMRELINDXDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                            win::LPARAM lParam);
win::WORD VALIDDATATYPEBONDSUBS(win::HWND owner, HSESSION session, const char* column,
                                const char* table_type, const char* data_type);
win::WORD WINLOADSTRINGSINTOHANDLE(win::HWND* window, win::WORD mode, win::WORD first,
                                   win::WORD last);
}

extern "C" {

// ---- the Table Attributes dialogs
int RUNTBATTRLDLGBOX(win::HWND owner, void* dict);
win::BOOL TBLATTRDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL GENTBLATTDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int RUNTBLATTRLDLGBOX_NEW(win::HWND owner, void* request, const char* type);
win::BOOL GENTBLATTDLGPROC_NEW(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam);
win::HGLOBAL COPYNEWTBLSTRUCT(win::HGLOBAL request);
}

extern "C" {

// ---- the column dialogs: Column Attributes (data columns) and Calculated
// Column Attributes, view-only for a column that may not be changed; the
// small dialogs they open (texts are common-library blocks, replaced on OK)
int RUNCOLATTRIBDLGBOX(win::HWND owner, HDICTITEM item, win::DWORD reserved);
win::BOOL COLATTDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL SYMBATTRDLGDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam);
win::BOOL DISABLECOLATTRPROC(win::HWND child, win::LPARAM keep);
win::WORD RUNSETDATATYPEDLGBOX(win::HWND owner, HDICTITEM item, const char* current);
win::BOOL SETDATATYPEPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::WORD RUNDESCRIPTIONDLGBOX(win::HWND owner, char** text);
win::BOOL SETDESCRIPTIONPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam);
win::WORD RUNNATIVENAMEDLGBOX(win::HWND owner, tagSETFOREIGNCOLAME* name);
win::BOOL SETNATIVENAMEPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                            win::LPARAM lParam);
}

extern "C" {

// ---- the New Table dialog: a new-table request for CREATEDICT (caller value 1
// asks for the location alone), and the server login it opens
win::HGLOBAL RUNNEWTBLDLGBOX(win::HWND owner, HDB db, const char* app_user, win::DWORD reserved,
                             const char* type, const char* location, const char* name,
                             win::DWORD caller_value);
win::UINT FILEHOOKNEWNEW(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL ISSERVERLOGINDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam);
}

// Writes a zero byte over every occurrence of the character up to the text's
// end; answers the number of replacements less one (-1 for none or no text).
// Exported under its type-decorated name.
int REPLACECHARWITHNULL(char* text, int character);

extern "C" {

// ---- the Validation/Conversion/Display dialog: texts[0] validation (value
// marks between lines), texts[1] conversion; new texts on OK
win::WORD RUNVALIDCONVDLGBOX(win::HWND owner, char** texts);
win::BOOL VALIDCONVPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
}
