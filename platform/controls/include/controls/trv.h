// TRV, the outline control (window class "Trv"): items in levels, each level
// with its picture, one selected, driven by window messages.
//
//     TRVLOAD();                                   // once, as the module loads
//     HWND o = CreateWindow("Trv", "", WS_CHILD | WS_VISIBLE, ..., parent, id, ...);
//     SetProp(o, "TRVBMP1", level_0_bitmap);
//     TRVCREATEOUTLINE(o, "Controls", 1, 0, bitmaps);
//     TRVADDREC add{"", "MAIN\xFEORDERS", 0, "\xFE", 1, 0, 0};
//     SendMessage(o, TRV_ADDITEMS, 0, (LPARAM)&add);
//
// The parent hears of the outline as WM_COMMAND with the control id and, in
// lParam's high word, the notification code.
#pragma once

#include "win/types.h"

namespace trv {

// Messages.
constexpr win::UINT TRV_CLEAR = 1026, TRV_GETSEL = 1028, TRV_SETSEL = 1029, TRV_GETTEXT = 1033,
                    TRV_ADDITEMS = 1039, TRV_ENDADD = 1041, TRV_GETTOP = 1046, TRV_SETTOP = 1047,
                    TRV_REDRAWN = 1048;
// Notifications: the outline got and lost the focus, its selection changed,
// an item was chosen (double-click or Enter), chosen for editing as bytes
// (Shift with either), a refused action, and a move to the next outline (Tab).
constexpr win::WORD TRVN_SETFOCUS = 3, TRVN_KILLFOCUS = 4, TRVN_SELCHANGE = 5, TRVN_CHOOSE = 7,
                    TRVN_REFUSED = 9, TRVN_NEXT = 14, TRVN_REFUSED_MOVE = 15, TRVN_CHOOSE_RAW = 16;
// The height of an item's row.
constexpr int kRowHeight = 16;

}  // namespace trv

// What TRV_ADDITEMS adds: the items of the list (split at the delimiter's
// first byte) at the level, below the item whose text is the parent (at the
// end for the empty text).
struct TRVADDREC {
    const char* parent;
    const char* items;
    win::WORD level;
    const char* delimiter;
    win::WORD one;
    win::WORD reserved[2];
};

extern "C" {

// Registers the class "Trv" (as loading the module did).
void TRVLOAD();
// Makes the window an outline of that name with a picture per level (the
// pictures stay the caller's); answers the outline's handle (the window), 0
// when the window is no outline.
win::BOOL TRVCREATEOUTLINE(win::HWND outline, const char* name, int levels, int reserved,
                           const win::HBITMAP* bitmaps);
}
