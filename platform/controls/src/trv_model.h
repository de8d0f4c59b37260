// The outline control's model, shared by its window procedure and its
// functions: each outline's items in display order (an item's children follow
// it), each with a name (what the functions find and give back), a display
// text, a level, a flag word, 32 bits of data and its parent.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace trv {

struct Item {
    std::string text;  // shown
    win::WORD level = 0;
    std::string name;
    win::WORD id = 0;  // never 0
    win::WORD parent = 0;
    win::WORD flags = 0;
    win::DWORD data = 0;
    bool expanded = false;   // its children were asked for and show
    bool collapsed = false;  // the person closed it: its branch is hidden
};

struct Outline {
    std::string name;
    std::vector<win::HBITMAP> pictures;
    std::vector<Item> items;
    int selected = -1;
    int top = 0;
    win::WORD next_id = 1;
    // Outlines driven through the functions tell their parent which item a
    // notification is about; those driven by messages send their window.
    bool item_notifications = false;
    bool redraw = true;  // off while a batch of items goes in

    Item new_item(std::string_view name, win::WORD level);
    int index_of(win::WORD id) const;  // -1 when not there
    Item* find(win::WORD id);
    // False when an item above it is collapsed.
    bool shown(std::size_t index) const;
    // The positions of the shown items, in display order.
    std::vector<int> shown_positions() const;
};

std::map<win::HWND, Outline>& outlines();
Outline* outline(win::HWND hwnd);
// WM_COMMAND to the parent: the control id, and in lParam the code in the high
// word, the selected item (or the window) in the low word.
void notify_parent(win::HWND hwnd, const Outline& o, win::WORD code);
// Hides the branch below the item (Left or "-"). False when the item shows no
// children.
bool collapse(win::HWND hwnd, win::WORD item);

}  // namespace trv
