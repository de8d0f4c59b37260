// TRV, the outline control: expanding items on demand, the expanded items as
// a list, children, clearing, searching by part of a name, and drawing held
// off while a batch of items goes in.
//
// An item is expanded when the person presses Right or "+" on it, or when
// TRVEXPANDITEM is called: an item whose flags do not have 0x8000 (children
// loaded) first sends its parent TRVN_EXPAND (17), with the item in lParam's
// low word, so the parent can load the children. Left or "-" collapses the
// selected item: its branch is hidden (its children stay loaded, so no second
// TRVN_EXPAND) until it is expanded again.
#pragma once

#include "win/types.h"

namespace trv {
constexpr win::WORD TRVN_EXPAND = 17;
// Item flags the control reads: children loaded.
constexpr win::WORD kChildrenLoaded = 0x8000;
}  // namespace trv

extern "C" {

win::BOOL TRVEXPANDITEM(win::HWND outline, win::WORD item);
win::BOOL TRVISEXPANDED(win::HWND outline, win::WORD item);
// The expanded items of level 2 as a movable text block that the caller frees
// (0 when none): one entry per item, FIELD_MARK between entries, each its
// name, VALUE_MARK, and the names of its expanded children separated by
// SUBVALUE_MARK.
win::HGLOBAL TRVGETEXPANDEDLIST(win::HWND outline);
// The item's children into the buffer (at most max): their count, 0xFFFF for
// an item that is not there.
win::WORD TRVGETCHILDREN(win::HWND outline, win::WORD item, win::WORD* buffer, win::WORD max);
// Removes the item's children (and theirs).
win::BOOL TRVCLEARCHILDREN(win::HWND outline, win::WORD item);
// The next item of the level, after `start` in display order (0: from the
// top), whose name holds the text (options bit 0: matching case); 0 when none.
win::WORD TRVFINDNEXT(win::HWND outline, const char* text, win::WORD start, win::WORD level,
                      win::WORD options);
// The same after the selected item.
win::WORD TRVFINDFIRST(win::HWND outline, const char* text, win::WORD level, win::WORD options);
// Drawing off (FALSE) while items go in; TRVREPAINT draws again when it is on.
void TRVSETREDRAW(win::HWND outline, win::BOOL on);
void TRVREPAINT(win::HWND outline);
// Prints the shown items, each indented by its level, on the printer the
// device names block names (the default printer when it is 0), as a document
// named after the outline. FALSE when there is nothing to print, no printer or
// the printer fails.
win::BOOL TRVPRINTOUTLINE(win::HINSTANCE instance, win::HWND owner, win::HWND outline,
                          win::HGLOBAL dev_mode, win::HGLOBAL dev_names);
}
