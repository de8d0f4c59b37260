// The application manager's main window (class "HVT_Quorvue"): its window
// procedure, the commands of its menus and bars, the layout of its children,
// context help, the HVT_IPC requests and a second start's hand-over.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

constexpr win::WPARAM IDM_CLOSEAPP = 8202;
constexpr win::WPARAM IDM_EXIT = 8212;
// The layout message: places the bars, the title strip and the outline.
constexpr win::UINT AM_LAYOUT = 250;

win::LRESULT MAINWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// Removes the message-filter hook set at start (when the main window closes).
void remove_msg_filter_hook();

// Open mode (mode of the last Run Application) and minimised mode.
extern win::WORD openMode;
extern win::WORD minimisedMode;
// The current outline view (8264 to 8268), the help context of the dialog about
// to open, and whether an application is open.
extern win::WORD currentView;
extern win::DWORD helpContext;
extern win::BOOL applicationOpen;

// Formats the main window's caption for an outline view with the current
// application; any other value sets the last caption again.
void AM_SETVIEWERCAPTION(win::HWND hwnd, win::WORD view);
// Back to no open application: no help context, application buttons disabled,
// the view the outline setting asks for.
void AM_RESETVIEW();
// The layout of the children (message 250).
void AM_LAYOUTCHILDREN(win::HWND hwnd);

// The command line a second start handed over last (read from its atom).
const std::string& last_handover();

}  // namespace quorvue
