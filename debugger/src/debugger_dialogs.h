// The frame's dialogs that pick what the Source window shows: Open Record,
// Go To Source, the source history, and the About box.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace hlv {

void RegisterDebuggerDialogs(win::HINSTANCE instance);
win::BOOL OPENPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL GOTOPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL VIEWHISTORYPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// lParam: the frame command, 920 stored procedure or 921 insert.
win::BOOL OPENSSPPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL ABOUTPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL FINDDLGPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// The find parameter: the search text and whether case counts.
struct tagFINDREC {
    char text[129];
    win::WORD case_sensitive;
};
extern tagFINDREC g_find;
// Searches the cached source from the caret line: direction 0 asks (the FIND
// dialog), 1 next, -1 previous. 2 found (line from 1), 1 not found, 0 cancelled.
int DoFind(win::HWND hwnd, int caret_line, int* found_line, int direction);
// The first offset of pattern in text from `from` on (step 1) or down (step -1); -1 none.
long FindText(std::string_view text, std::string_view pattern, long from, int step,
              bool case_sensitive);

// Centres the window on the screen, moved down by offset.
void CenterDialog(win::HWND hwnd, int offset);
// F5, F7 and F8 with neither Shift nor Ctrl held post the frame's Go, Go to
// Cursor and Trace Into; true when the key was one of them.
bool KeyCommand(int vkey);
// A string of the library (at most 255 characters; empty when there is none).
std::string LoadText(win::UINT id);

}  // namespace hlv
