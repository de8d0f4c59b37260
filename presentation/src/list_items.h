// Item operations of list and combo boxes, for the control methods and the
// events: each method routine takes the control's own messages (LB_... or
// CB_...), so one routine serves both. Indexes are from 1.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

// A method's index into count items: negative ones count from the end (-1 is
// the last). Answers 1 to count, or 0 when out of range.
win::WORD PM_LISTINDEX(long index, long count);

// Index 0: every item, joined by FIELD_MARK; otherwise the item's text. In a
// new global block, or 0 (no such item, or its length is errorLength).
win::HGLOBAL PM_GETITEMTEXT(win::HWND control, win::UINT countMessage, win::UINT lengthMessage,
                            win::UINT textMessage, win::LRESULT errorLength, long index);

// Removes the item; an index out of range does nothing.
void PM_DELETEITEM(win::HWND control, win::UINT countMessage, win::UINT deleteMessage, long index);

// Inserts each FIELD_MARK part of the list at the index and on (count + 1
// appends), drawing once at the end when there is more than one; answers the
// last index used ("0" when nothing was inserted).
std::string PM_INSERTITEMS(win::HWND control, win::UINT countMessage, win::UINT insertMessage,
                           const std::string& list, long index);

// The selected text of a list box: the selected item's text, or for a list box
// of multiple selection every selected item's text in list order, joined by
// FIELD_MARK; empty when nothing is selected.
std::string PM_SELECTEDITEMS(win::HWND listBox);

}  // namespace quorvue
