// TRV: expansion on demand, the expanded list, children, search and drawing.
#include "controls/trv_expansion.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "trv_model.h"
#include "win/global_lock.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace {

using trv::Item;
using trv::Outline;

// Opens and closes branches of an outline, lists what is open, and searches and repaints it,
// working on the flat item vector that the window handle leads to. Children are found by parent id
// or as the run of deeper levels after an item. Opening can call out to the parent window, which
// may add the children before the call returns, so pointers are looked up again afterwards.
// Changes invalidate the window while the outline's redraw flag is on; TRVSETREDRAW turns it off
// for a batch and TRVREPAINT paints at the end.
constexpr char kFieldMark = '\xFE', kValueMark = '\xFD', kSubvalueMark = '\xFC';

// Looks for the text anywhere in the name, so an empty text matches each name.
bool holds(std::string_view name, std::string_view text, bool match_case) {
    if (match_case) return name.find(text) != std::string_view::npos;
    auto lower = [](std::string_view s) {
        std::string out(s);
        // The cast to unsigned char matters: std::tolower is undefined for negative values, which
        // characters above 127 give where char is signed.
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    return lower(name).find(lower(text)) != std::string::npos;
}

}  // namespace

namespace trv {

bool collapse(win::HWND hwnd, win::WORD item) {
    Outline* o = outline(hwnd);
    const int index = o ? o->index_of(item) : -1;
    if (index < 0) return false;
    const auto at = static_cast<std::size_t>(index);
    Item& i = o->items[at];
    // Children follow their item directly, so the next position alone tells whether there is a
    // branch to hide.
    if (i.collapsed || at + 1 >= o->items.size() || o->items[at + 1].level <= i.level) return false;
    i.collapsed = true;
    i.expanded = false;
    const auto shown = o->shown_positions();
    // Fewer items show now, so the scroll position must stay within them. With top at 8 and 5
    // items left showing, top becomes 4; with none it is 0.
    o->top = std::min(o->top, std::max(0, static_cast<int>(shown.size()) - 1));
    if (o->redraw) win::InvalidateRect(hwnd, nullptr, win::TRUE);
    return true;
}

}  // namespace trv

extern "C" {

win::BOOL TRVEXPANDITEM(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    Item* i = o ? o->find(item) : nullptr;
    if (!i) return win::FALSE;
    // The parent is asked on each call until the flag is set in the item's flag word. Once it is
    // set, opening is just a change of state.
    if (!(i->flags & trv::kChildrenLoaded)) {
        if (const win::HWND parent = win::GetParent(hwnd))
            win::SendMessage(parent, win::WM_COMMAND,
                             static_cast<win::WPARAM>(win::GetWindowWord(hwnd, win::GWW_ID)),
                             win::MAKELPARAM(item, trv::TRVN_EXPAND));
        // The parent may have made the outline again.
        o = trv::outline(hwnd);
        // Adding children can move the items in memory, so the pointer found before the message
        // must not be used again.
        i = o ? o->find(item) : nullptr;
        if (!i) return win::FALSE;
    }
    i->expanded = true;
    i->collapsed = false;
    if (o->redraw) win::InvalidateRect(hwnd, nullptr, win::TRUE);
    return win::TRUE;
}

win::BOOL TRVISEXPANDED(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const Item* i = o ? o->find(item) : nullptr;
    return i && i->expanded ? win::TRUE : win::FALSE;
}

// Lists the open items of level 2, each with its open direct children. Open A with open children x
// and y, then open B with none, gives A, value mark, x, subvalue mark, y, field mark, B, value
// mark. The result is 0 when no such item is open.
win::HGLOBAL TRVGETEXPANDEDLIST(win::HWND hwnd) {
    Outline* o = trv::outline(hwnd);
    if (!o) return 0;
    std::string list;
    bool any = false;
    for (const Item& type : o->items) {
        if (type.level != 2 || !type.expanded) continue;
        if (any) list += kFieldMark;
        any = true;
        list += type.name;
        list += kValueMark;
        bool first = true;
        for (const Item& child : o->items) {
            if (child.parent != type.id || !child.expanded) continue;
            if (!first) list += kSubvalueMark;
            first = false;
            list += child.name;
        }
    }
    return any ? win::new_text_block(list) : 0;
}

// Copies the ids of direct children in display order and stops storing at max, so a return equal
// to max may mean there are more. 0xFFFF marks a bad call, as 0 is a valid count.
win::WORD TRVGETCHILDREN(win::HWND hwnd, win::WORD item, win::WORD* buffer, win::WORD max) {
    Outline* o = trv::outline(hwnd);
    if (!o || !buffer || o->index_of(item) < 0) return 0xFFFF;
    win::WORD count = 0;
    for (const Item& i : o->items)
        if (i.parent == item && count < max) buffer[count++] = i.id;
    return count;
}

win::BOOL TRVCLEARCHILDREN(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const int index = o ? o->index_of(item) : -1;
    if (index < 0) return win::FALSE;
    const win::WORD level = o->items[static_cast<std::size_t>(index)].level;
    std::size_t end = static_cast<std::size_t>(index) + 1;
    while (end < o->items.size() && o->items[end].level > level) ++end;
    const auto first = static_cast<std::ptrdiff_t>(index) + 1;
    const int removed = static_cast<int>(end) - index - 1;
    // The selection is a position, so it moves with the items. With the item at 2 and its branch
    // at 3 and 4, end is 5 and removed is 2: a selection at 4 falls back to 2, and one at 6
    // becomes 4.
    if (o->selected > index && o->selected < static_cast<int>(end))
        o->selected = index;
    else if (o->selected >= static_cast<int>(end))
        o->selected -= removed;
    o->items.erase(o->items.begin() + first, o->items.begin() + static_cast<std::ptrdiff_t>(end));
    if (o->redraw) win::InvalidateRect(hwnd, nullptr, win::TRUE);
    return win::TRUE;
}

// Searches names, not display texts, at one level, and ends at the last item without wrapping. Bit
// 0 of options asks for matching case.
win::WORD TRVFINDNEXT(win::HWND hwnd, const char* text, win::WORD start, win::WORD level,
                      win::WORD options) {
    Outline* o = trv::outline(hwnd);
    if (!o || !text) return 0;
    // The search begins after the start item. A start of 0 or an unknown id begins at position 0.
    const int from = start ? o->index_of(start) + 1 : 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < o->items.size(); ++i) {
        const Item& item = o->items[i];
        if (item.level == level && holds(item.name, text, options & 1)) return item.id;
    }
    return 0;
}

// Begins after the selected item, which is itself passed over, or at the top when nothing is
// selected.
win::WORD TRVFINDFIRST(win::HWND hwnd, const char* text, win::WORD level, win::WORD options) {
    Outline* o = trv::outline(hwnd);
    if (!o) return 0;
    const win::WORD selected = o->selected >= 0 && o->selected < static_cast<int>(o->items.size())
                                   ? o->items[static_cast<std::size_t>(o->selected)].id
                                   : 0;
    return TRVFINDNEXT(hwnd, text, selected, level, options);
}

void TRVSETREDRAW(win::HWND hwnd, win::BOOL on) {
    if (Outline* o = trv::outline(hwnd)) o->redraw = on != win::FALSE;
}

void TRVREPAINT(win::HWND hwnd) {
    Outline* o = trv::outline(hwnd);
    if (!o || !o->redraw) return;
    // UpdateWindow paints just what has been invalidated, so this call has to come first.
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
    win::UpdateWindow(hwnd);
}
}
