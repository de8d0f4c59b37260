// Outline lists: a LISTBOX with PSS 0x100 holds a tree of items with levels
// and shows only its expanded part. The tree is kept in two window properties
// of the list box: @PS_LIST, the item texts one after the other, each ended by
// a zero byte, and @PS_HRRH, a 6-byte header {item count, built flag, total
// text size} followed by one 6-byte entry per item {list position from 1 (0:
// not shown), level, offset of its text}, all 16-bit. Item texts may hold
// directives (0x7F letter count ; alternatives 0xFF) that show values of the
// tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace quorvue {

struct PropertyAccess;

struct OutlineItem {
    win::WORD position = 0;  // in the list box, from 1; 0 not shown
    win::WORD level = 0;
    std::string text;  // as stored: [picture list ":"] tabs text
};

struct Outline {
    win::WORD built = 0;
    std::vector<OutlineItem> items;
};

// The outline of a list box, nullopt when it has none (or its blocks do not
// hold together).
std::optional<Outline> load_outline(win::HWND listBox);
// Stores the outline in the two properties; false (and both freed) when it
// does not fit their 16-bit sizes.
bool store_outline(win::HWND listBox, const Outline& outline);
// The level of an item text: 1 + leading tabs + the highest column of its
// picture list (counted only when the list box shows pictures).
win::WORD outline_level(const std::string& text, bool pictures);
// The text of item `index` with its directives expanded; nullopt when one of
// them fails (a letter without a value, too many alternatives, a directive
// cut short by the end of the text).
std::optional<std::string> expand_directives(const Outline& outline, std::size_t index);

// Whether the control is an outline list.
bool is_outline_list(win::HWND control);

void PM_SETOUTLINE(win::HWND listBox, const std::string& text, char separator);
std::string PM_GETOUTLINE(win::HWND listBox);
// Position 0: the whole outline; -1: the selected item; levels -1 toggles.
void PM_SHOWOUTLINE(win::HWND listBox, long position, int levels);
// Inserts before the item number (from 1, clamped to count + 1), or before
// the item shown at the list position (-1: at the end), hidden; the number of
// the first item inserted, 0 when there is no such place.
win::WORD PM_INSERTOUTLINE(win::HWND listBox, long listPosition, long itemNumber,
                           const std::string& items);
// Inserts the items into the outline and into the list box at the list
// position (from 1, count + 1 appends), shown; the last position used, "0"
// when none.
std::string PM_INSERTOUTLINESHOWN(win::HWND listBox, const std::string& items, long position);
// Removes an item (by number, else the one shown at the list position) and its
// descendants; their texts separated by FIELD_MARK.
std::string PM_DELETEOUTLINE(win::HWND listBox, long listPosition, long itemNumber);
// SELPOS_EX of the item shown at the position.
std::string PM_OUTLINEITEMINFO(win::HWND listBox, long position);
// The number of the item shown at the list position, 0 when none.
win::WORD PM_FINDOUTLINEITEM(long position, const Outline& outline);
// Shows the expansion of every shown item that holds directives.
void PM_REFRESHOUTLINE(win::HWND listBox, const Outline& outline);

// LIST, LIST_EX and SELPOS_EX of list boxes; nullopt for other names.
std::optional<std::string> outline_property(const std::string& name, const PropertyAccess& a);
// INSERT_EX, DELETE_EX, EXPAND and SELPOS_EX_BY_POS; nullopt for other names.
std::optional<std::string> outline_method(win::HWND listBox, const std::string& method,
                                          const std::string& arguments);

}  // namespace quorvue
