// TRV, the outline control, driven through its functions.
#include "controls/trv_functions.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "trv_model.h"
#include "win/control_constants.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace trv {

// Keeps one outline for each window handle and carries out the calls that fill, search, read and
// change it. Items lie in one vector in display order, and a branch is the run of deeper levels
// after its item. Callers name items by id, which stays the same when others are inserted; the
// selection is a position and has to be shifted. The filling calls go through driven, which makes
// later notifications carry item ids, and they end by invalidating the window.
Item Outline::new_item(std::string_view item_name, win::WORD level) {
    Item item;
    item.text.assign(item_name);
    // Both texts start out equal. TRVSETITEMTEXT later changes the display text alone, so searches
    // by name still find the item.
    item.name.assign(item_name);
    item.level = level;
    item.id = next_id++;
    // The 16-bit counter goes from 65535 to 0, and 0 stands for no item, so numbering starts again
    // at 1.
    if (!next_id) next_id = 1;
    return item;
}

// A linear search. The position it gives holds until items are inserted or removed before it.
int Outline::index_of(win::WORD id) const {
    if (!id) return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id) return static_cast<int>(i);
    return -1;
}

// The pointer goes into the items vector, so inserting or erasing items can make it invalid.
Item* Outline::find(win::WORD id) {
    const int i = index_of(id);
    return i < 0 ? nullptr : &items[static_cast<std::size_t>(i)];
}

// Climbs by parent id up to 0. The item's own collapsed flag is not looked at, since it hides what
// is below the item and not the item itself.
bool Outline::shown(std::size_t index) const {
    for (win::WORD up = items[index].parent; up;) {
        const int at = index_of(up);
        if (at < 0) break;
        const Item& above = items[static_cast<std::size_t>(at)];
        if (above.collapsed) return false;
        up = above.parent;
    }
    return true;
}

// The numbers are positions in items, not ids. If item 0 is collapsed over children 1 and 2 and
// item 3 is at the top level, the result is 0 and 3.
std::vector<int> Outline::shown_positions() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (shown(i)) out.push_back(static_cast<int>(i));
    return out;
}

// A map keeps its entries in place, so a pointer to one outline stays good while outlines for
// other windows are added.
std::map<win::HWND, Outline>& outlines() {
    static std::map<win::HWND, Outline> all;
    return all;
}

// Uses find because operator[] would make an outline for whatever handle is asked about.
Outline* outline(win::HWND hwnd) {
    auto it = outlines().find(hwnd);
    return it == outlines().end() ? nullptr : &it->second;
}

void notify_parent(win::HWND hwnd, const Outline& o, win::WORD code) {
    const win::HWND parent = win::GetParent(hwnd);
    if (!parent) return;
    win::WORD low = static_cast<win::WORD>(hwnd);
    if (o.item_notifications)
        low = o.selected >= 0 && o.selected < static_cast<int>(o.items.size())
                  ? o.items[static_cast<std::size_t>(o.selected)].id
                  : 0;
    // The parent handles this before the call returns and may change the outline meanwhile, so the
    // item id is read from it beforehand.
    win::SendMessage(parent, win::WM_COMMAND,
                     static_cast<win::WPARAM>(win::GetWindowWord(hwnd, win::GWW_ID)),
                     win::MAKELPARAM(low, code));
}

}  // namespace trv

namespace {

using trv::Item;
using trv::Outline;

// Used by the calls that put items in. Calls that just read or select use trv::outline and leave
// the kind of notification as it was.
Outline* driven(win::HWND hwnd) {
    Outline* o = trv::outline(hwnd);
    if (o) o->item_notifications = true;
    return o;
}

void redraw(win::HWND hwnd) {
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
}

// The position after the item and its children.
std::size_t end_of_subtree(const Outline& o, int index) {
    // For levels 1, 2, 3, 2, 1 the branch of position 0 ends at 4 and that of position 1 at 3. An
    // item without children gives the next position.
    std::size_t at = static_cast<std::size_t>(index) + 1;
    const win::WORD level = o.items[static_cast<std::size_t>(index)].level;
    while (at < o.items.size() && o.items[at].level > level) ++at;
    return at;
}

// The parent an item at the level gets when it is put at the position: the
// nearest item before it of a lower level.
win::WORD parent_at(const Outline& o, std::size_t at, win::WORD level) {
    // The index is tested before it is lowered, so the unsigned count stops at 0. With levels 1,
    // 2, 3 and a new level 2 at position 3, the 3 and the 2 are passed over and the first item
    // becomes the parent.
    for (std::size_t i = at; i-- > 0;)
        if (o.items[i].level < level) return o.items[i].id;
    return 0;
}

// Cuts the list at the delimiter into new items, not yet placed in the outline; a delimiter of 0
// makes the whole list one item. Empty pieces are kept, so "A,,B" cut at commas gives three items,
// and data, when given, must hold a value for each piece.
std::vector<Item> items_of(Outline& o, const char* list, win::WORD level, char delimiter,
                           const win::DWORD* data, win::WORD parent) {
    std::vector<Item> out;
    if (!list) return out;
    const std::string text(list);
    std::size_t at = 0, n = 0;
    for (;;) {
        const std::size_t end = delimiter ? text.find(delimiter, at) : std::string::npos;
        // For "AB,C" the first cut is at 2 and takes two characters. The next search starts at 3,
        // finds nothing and takes the rest.
        Item item = o.new_item(text.substr(at, end == std::string::npos ? end : end - at), level);
        item.parent = parent;
        if (data) item.data = data[n];
        out.push_back(std::move(item));
        ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

}  // namespace

extern "C" {

// Replaces all items with top-level ones, whose parent is 0 whatever the level. Numbering goes on
// from the old items, so an id kept from before does not at once name a new item.
win::BOOL TRVLOADLIST(win::HWND hwnd, int, int, const char* list, win::WORD level, char delimiter,
                      win::WORD, const win::DWORD* data) {
    Outline* o = driven(hwnd);
    if (!o || !list) return win::FALSE;
    o->items = items_of(*o, list, level, delimiter, data, 0);
    o->selected = -1;
    o->top = 0;
    redraw(hwnd);
    return win::TRUE;
}

// Puts the new items after the branch the item already has, so repeated calls keep their order.
// The level must be deeper than the item's, since branches are measured by level.
win::BOOL TRVADDCHILDREN(win::HWND hwnd, win::WORD item, const char* list, win::WORD level,
                         char delimiter, win::WORD, const win::DWORD* data) {
    Outline* o = driven(hwnd);
    if (!o || !list) return win::FALSE;
    const int index = o->index_of(item);
    if (index < 0) return win::FALSE;
    auto children = items_of(*o, list, level, delimiter, data, item);
    const std::size_t at = end_of_subtree(*o, index);
    o->items.insert(o->items.begin() + static_cast<std::ptrdiff_t>(at), children.begin(),
                    children.end());
    // With two children put in at position 3, a selection at 3 becomes 5 and one at 2 stays.
    if (o->selected >= static_cast<int>(at)) o->selected += static_cast<int>(children.size());
    redraw(hwnd);
    return win::TRUE;
}

// The new item goes after the whole branch of the item with id after, or at the very end for -1.
// The id handed back is 0 when the call fails.
win::BOOL TRVINSERTITEM(win::HWND hwnd, int after, const char* name, const char* display,
                        win::WORD level, win::WORD, win::WORD, win::WORD, win::WORD,
                        win::WORD* out) {
    if (out) *out = 0;
    Outline* o = driven(hwnd);
    if (!o || !name) return win::FALSE;
    std::size_t at = o->items.size();
    if (after != -1) {
        const int index = o->index_of(static_cast<win::WORD>(after));
        if (index < 0) return win::FALSE;
        at = end_of_subtree(*o, index);
    }
    Item item = o->new_item(name, level);
    if (display) item.text = display;
    // The level decides the place in the tree: after an item of level 1, a new level 2 becomes its
    // last child and a new level 1 its next sibling.
    item.parent = parent_at(*o, at, level);
    // The id is read here because the item is moved from on the next line.
    if (out) *out = item.id;
    o->items.insert(o->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    if (o->selected >= static_cast<int>(at)) ++o->selected;
    redraw(hwnd);
    return win::TRUE;
}

// Takes the first item in display order whose name is equal, with case counting.
win::WORD TRVFINDITEM(win::HWND hwnd, const char* name, win::WORD level) {
    Outline* o = trv::outline(hwnd);
    if (!o || !name) return 0;
    for (const Item& i : o->items)
        if (i.level == level && i.name == name) return i.id;
    return 0;
}

win::WORD TRVFINDCHILD(win::HWND hwnd, win::WORD parent, const char* name) {
    Outline* o = trv::outline(hwnd);
    // A parent of 0 is refused, as it would otherwise match the top-level items.
    if (!o || !name || !parent) return 0;
    for (const Item& i : o->items)
        if (i.parent == parent && i.name == name) return i.id;
    return 0;
}

// A first child stands directly after its item. The parent check tells it from a sibling or the
// start of another branch.
win::WORD TRVGETFIRSTCHILD(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const int index = o ? o->index_of(item) : -1;
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= o->items.size()) return 0;
    const Item& next = o->items[static_cast<std::size_t>(index) + 1];
    return next.parent == item ? next.id : 0;
}

// Gives 0 both for a top-level item and for an unknown id.
win::WORD TRVGETPARENT(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const Item* i = o ? o->find(item) : nullptr;
    return i ? i->parent : 0;
}

win::WORD TRVGETSELITEM(win::HWND hwnd) {
    Outline* o = trv::outline(hwnd);
    if (!o || o->selected < 0 || o->selected >= static_cast<int>(o->items.size())) return 0;
    return o->items[static_cast<std::size_t>(o->selected)].id;
}

// The index counts all items, including those hidden in collapsed branches.
win::WORD TRVGETITEMAT(win::HWND hwnd, int index) {
    Outline* o = trv::outline(hwnd);
    if (!o || index < 0 || index >= static_cast<int>(o->items.size())) return 0;
    return o->items[static_cast<std::size_t>(index)].id;
}

int TRVGETITEMCOUNT(win::HWND hwnd) {
    Outline* o = trv::outline(hwnd);
    return o ? static_cast<int>(o->items.size()) : 0;
}

// The text belongs to the item. Copy it before a call that changes, adds or removes items.
const char* TRVGETITEMTEXT(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const Item* i = o ? o->find(item) : nullptr;
    return i ? i->name.c_str() : nullptr;
}

const char* TRVGETITEMDISPLAY(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const Item* i = o ? o->find(item) : nullptr;
    return i ? i->text.c_str() : nullptr;
}

win::BOOL TRVSETITEMTEXT(win::HWND hwnd, win::WORD item, const char* display) {
    Outline* o = trv::outline(hwnd);
    Item* i = o ? o->find(item) : nullptr;
    if (!i) return win::FALSE;
    i->text = display ? display : "";
    redraw(hwnd);
    return win::TRUE;
}

// Unknown items give -1, which no level can be.
int TRVGETITEMLEVEL(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const Item* i = o ? o->find(item) : nullptr;
    return i ? i->level : -1;
}

win::WORD TRVGETITEMFLAGS(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const Item* i = o ? o->find(item) : nullptr;
    return i ? i->flags : 0;
}

// Replaces the whole word, so a caller adding one flag must first read the others. The word
// includes kChildrenLoaded, which decides whether TRVEXPANDITEM asks the parent.
win::BOOL TRVSETITEMFLAGS(win::HWND hwnd, win::WORD item, win::WORD flags) {
    Outline* o = trv::outline(hwnd);
    Item* i = o ? o->find(item) : nullptr;
    if (!i) return win::FALSE;
    i->flags = flags;
    return win::TRUE;
}

win::DWORD TRVGETITEMDATA(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const Item* i = o ? o->find(item) : nullptr;
    return i ? i->data : 0;
}

// Moves the selection without notifying the parent and without changing the scroll position.
win::BOOL TRVSELECTITEM(win::HWND hwnd, win::WORD item) {
    Outline* o = trv::outline(hwnd);
    const int index = o ? o->index_of(item) : -1;
    if (index < 0) return win::FALSE;
    o->selected = index;
    redraw(hwnd);
    return win::TRUE;
}

win::BOOL TRVSETSELINDEX(win::HWND hwnd, int index) {
    Outline* o = trv::outline(hwnd);
    if (!o || index < 0 || index >= static_cast<int>(o->items.size())) return win::FALSE;
    o->selected = index;
    redraw(hwnd);
    return win::TRUE;
}

void TRVENDUPDATE(win::HWND hwnd) {
    if (trv::outline(hwnd)) redraw(hwnd);
}

win::BOOL TRVENDEDIT(win::HWND hwnd, win::HWND) {
    return trv::outline(hwnd) ? win::TRUE : win::FALSE;
}

// Empties the outline but keeps its entry for the window, so it can be filled again, with ids
// going on from where they were.
void TRVDESTROYOUTLINE(win::HWND hwnd) {
    Outline* o = trv::outline(hwnd);
    if (!o) return;
    o->items.clear();
    o->selected = -1;
    o->top = 0;
    redraw(hwnd);
}
}
