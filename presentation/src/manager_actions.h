// What the application manager does to the entity selected in its outline
// and to the tools around it: keys and types of the selection, execute,
// design, related documents, the tools' command lines, the builders, the
// advanced repository commands, deleting the open application, the busy
// state, the About box and the start of an application a second copy names.
#pragma once

#include <string>

#include "app_login.h"
#include "win/types.h"

namespace quorvue {

// The selected entity's key (a new block of the common library), or null.
char* AM_SELECTEDKEY(win::WORD view);
// The selection's type name (not allocated), or null.
const char* AM_SELECTEDTYPE();
int AM_TYPECODE(const char* type);
win::BOOL AM_EXECUTEENTITY(win::WORD view);
void AM_DESIGNENTITY(win::HWND main, win::WORD view);
void AM_OPENDOCUMENT(win::WORD view);
win::WORD AM_EXECUTEKEY(const char* key, const char* argument);
void AM_LAUNCHTOOL(win::HWND main, win::WORD command);
// The tool argument for the command (a new text, possibly empty) or null.
char* AM_TOOLARGUMENT(win::WORD command);
// The login switches (a new text), or null when there are none.
char* AM_TOOLLOGIN();
// The whole command line a tool gets.
std::string tool_command_line(win::WORD command);
win::WORD AM_LAUNCHERROR(win::UINT code, const char* tool);
void AM_ADVANCEDCOMMAND(win::HWND owner, win::WORD command);
win::WORD AM_DELETEAPPLICATION(win::HWND main, win::HWND owner);
void AM_BEGINBUSY(win::HWND window = 0);
void AM_ENDBUSY();
int busy_count();
void AM_RUNNOTES();
win::BOOL ABOUTPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void AM_CENTERDIALOG(win::HWND window);
win::WORD AM_STARTFROMINSTANCE(const tagAPPLOGINREC& manager, win::ATOM atom, win::WORD openMode);

}  // namespace quorvue
