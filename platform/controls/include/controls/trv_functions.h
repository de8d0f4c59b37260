// TRV, the outline control, driven through its functions: an outline made on a
// "Trv" window (TRVCREATEOUTLINE answers its handle, which is the window),
// items added as lists or one by one, found by name and level, with a flag
// word and 32 bits of data each. An item's name is what TRVGETITEMTEXT gives
// back and TRVFINDITEM finds, even after TRVSETITEMTEXT changed what it shows.
//
//     HWND o = (HWND)TRVCREATEOUTLINE(window, "EntOpen", 2, 0, bitmaps);
//     TRVLOADLIST(o, 0, 0, "QVWINEXE\xFESTPROC", 0, '\xFE', 1, nullptr);
//     WORD type = TRVFINDITEM(o, "STPROC", 0);
//     TRVADDCHILDREN(o, type, "MAIN\xFEUTIL", 1, '\xFE', 1, nullptr);
//
// With items added through these functions the parent hears of the outline as
// WM_COMMAND with the control id, the item in lParam's low word and the code in
// its high word: 5 the selection changed, 7 an item was opened (double-click or
// Enter).
#pragma once

#include "win/types.h"

namespace trv {
constexpr win::WORD kItemSelected = 5, kItemOpened = 7;
}

extern "C" {

// Clears the outline and adds the list's items (split at the delimiter) at
// the level; data: one word per item, or null.
win::BOOL TRVLOADLIST(win::HWND outline, int reserved1, int reserved2, const char* list,
                      win::WORD level, char delimiter, win::WORD reserved3, const win::DWORD* data);
// Adds the items as the last children of the item.
win::BOOL TRVADDCHILDREN(win::HWND outline, win::WORD item, const char* list, win::WORD level,
                         char delimiter, win::WORD reserved, const win::DWORD* data);
// Inserts one item after the item `after` and its children (-1: at the end);
// a null display text shows the name. *out gets the new item.
win::BOOL TRVINSERTITEM(win::HWND outline, int after, const char* name, const char* display,
                        win::WORD level, win::WORD reserved1, win::WORD reserved2,
                        win::WORD reserved3, win::WORD reserved4, win::WORD* out);
// Items: 0 means none.
win::WORD TRVFINDITEM(win::HWND outline, const char* name, win::WORD level);
win::WORD TRVFINDCHILD(win::HWND outline, win::WORD parent, const char* name);
win::WORD TRVGETFIRSTCHILD(win::HWND outline, win::WORD item);
win::WORD TRVGETPARENT(win::HWND outline, win::WORD item);
win::WORD TRVGETSELITEM(win::HWND outline);
// The item at the position in display order (from 0).
win::WORD TRVGETITEMAT(win::HWND outline, int index);
int TRVGETITEMCOUNT(win::HWND outline);
// The item's name (null for none); the text stays the outline's.
const char* TRVGETITEMTEXT(win::HWND outline, win::WORD item);
// What the item shows.
const char* TRVGETITEMDISPLAY(win::HWND outline, win::WORD item);
win::BOOL TRVSETITEMTEXT(win::HWND outline, win::WORD item, const char* display);
int TRVGETITEMLEVEL(win::HWND outline, win::WORD item);  // -1 for none
win::WORD TRVGETITEMFLAGS(win::HWND outline, win::WORD item);
win::BOOL TRVSETITEMFLAGS(win::HWND outline, win::WORD item, win::WORD flags);
win::DWORD TRVGETITEMDATA(win::HWND outline, win::WORD item);
win::BOOL TRVSELECTITEM(win::HWND outline, win::WORD item);
win::BOOL TRVSETSELINDEX(win::HWND outline, int index);
void TRVENDUPDATE(win::HWND outline);
// Ends an edit in place of an item; the outline has none, so it only answers TRUE.
win::BOOL TRVENDEDIT(win::HWND outline, win::HWND focus);
// Removes every item; the window stays.
void TRVDESTROYOUTLINE(win::HWND outline);
}
