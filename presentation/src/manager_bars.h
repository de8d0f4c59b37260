// The bars of the application manager's main window: the ribbon ("appRbn"),
// the side tool bar ("appToolBar"), the title strip and the two status bars.
#pragma once

#include "win/types.h"

namespace quorvue {

constexpr int kRibbonHeight = 27;
constexpr int kSideWide = 168, kSideNarrow = 48;
constexpr int kTitleHeight = 24;
constexpr int kComboId = 219;

extern win::HWND hwndRibbon, hwndSideBar, hwndTypeCombo;
extern win::HWND hwndTitleFrame, hwndTitleText;
// The six-field status bar and the one-field bar shown in its place while a
// menu item, a pressed button or a busy operation is described.
extern win::HWND hwndStatus, hwndStatusOne;
extern int statusHeight;
extern int sideWidth;
// The command buffer whose address commands 8231 carry (a native type name).
extern char commandBuffer[256];

win::BOOL AM_CREATERIBBON(win::HWND main);
win::BOOL AM_CREATESIDEBAR(win::HWND main);
win::BOOL AM_CREATESTATUSBAR(win::HWND main, int* height);
win::LRESULT APPRBNWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT APPTOOLBARWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam);
win::LRESULT BUTTONWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::WORD AM_BUTTONCOMMAND(win::WORD id);
void AM_DRAWBUTTON(win::HWND bar, const void* drawItem);
win::HBITMAP AM_BUTTONBITMAP(win::WORD id);
void AM_LOADBUTTONBITMAPS();
void AM_FREEBUTTONBITMAPS();
void AM_ENABLEBUTTONS(win::BOOL enable);
void AM_REPAINTVIEWBUTTON();
void AM_MENUPOPUPS(win::HWND main);
void AM_MENUHELP(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void AM_SETSTATUS(int kind, win::WORD item, win::WORD view);

// The window of a button slot (0 to 27), 0 when empty.
win::HWND button_window(int slot);
// Whether the child window is shown (its own visibility, whatever its
// parent's): 0 is not.
bool shown(win::HWND hwnd);
// Shows or hides the ribbon, side tool bar and title strip with the menu level.
void show_bars_for_level(bool developer);
bool side_bar_shown();
bool side_bar_wide();
bool ribbon_shown();
int ribbon_height();
// The status text (41 to 49, 62, 63) of the block the manager loaded at start.
const char* status_text(win::UINT id);

}  // namespace quorvue
