/*
 * Keeps a tree of items behind a flat list box: the outline holds every item with its level and
 * its list position, 0 while hidden, and the list box holds just the shown ones. It lives in two
 * memory blocks attached to the list box as properties. Methods that change it load a copy, adjust
 * items and rows together, store the copy and then refresh rows whose texts contain directives.
 * List positions and item numbers count from 1, list box indexes and vector indexes from 0. The
 * property and method handlers at the end translate engine requests into these calls.
 */
#include "outline_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control_properties.h"
#include "definition.h"
#include "list_items.h"
#include "object_registry.h"
#include "picture_drawing.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "win/controls.h"
#include "win/global_lock.h"
#include "win/window.h"

namespace quorvue {

namespace {

constexpr char kTexts[] = "@PS_LIST";
constexpr char kTable[] = "@PS_HRRH";
// The table block begins with three words: item count, built flag and size of the texts. Each
// entry then has three words: list position, level and the offset of its text in the other block.
constexpr std::size_t kHeader = 6, kEntry = 6, kMaxAlternatives = 3;
// A directive inside an item text is this byte, a letter, an optional number of alternatives, a
// semicolon, the alternatives as "length=text", and the end byte 0xFF.
constexpr char kDirective = 0x7F;
constexpr char kDirectiveEnd = static_cast<char>(0xFF);
constexpr std::size_t kBlockLimit = 65535;

// Low byte first, as put_word writes it. The casts keep bytes from 0x80 up from being
// sign-extended into the high byte. The caller makes sure that both bytes exist.
win::WORD word_at(const std::string& bytes, std::size_t at) {
    return static_cast<win::WORD>(static_cast<unsigned char>(bytes[at]) |
                                  static_cast<unsigned char>(bytes[at + 1]) << 8);
}
void put_word(std::string& bytes, win::WORD w) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
}

bool has_pictures(win::HWND listBox) {
    return win::GetProp(listBox, "BMAP") != 0;
}

// An item text split at its picture list ("3-2,1:text"), which it has only
// when the list box shows pictures: the list (0 when there is none) and the
// text the list box shows.
struct ItemText {
    win::DWORD pictures = 0;
    std::string_view shown;
};
// The shown part is a view into the text passed in, so that text must outlive the result.
ItemText split_item(std::string_view text, bool pictures) {
    if (!pictures) return {0, text};
    ItemText item;
    item.pictures = PM_PARSEPICTURES(text, ':', &item.shown);
    return item;
}

// Makes a copy because the list box messages need a zero-terminated string, which a view does not
// promise.
std::string shown_text(std::string_view text, bool pictures) {
    return std::string(split_item(text, pictures).shown);
}

long count_of(win::HWND listBox) {
    return static_cast<long>(win::SendMessage(listBox, win::LB_GETCOUNT, 0, 0));
}

std::string list_text(win::HWND listBox, long index) {
    // PM_GETITEMTEXT takes a position from 1, hence index + 1. The block it answers belongs to
    // this function and is freed once copied.
    const win::HGLOBAL block = PM_GETITEMTEXT(listBox, win::LB_GETCOUNT, win::LB_GETTEXTLEN,
                                              win::LB_GETTEXT, win::LB_ERR, index + 1);
    if (!block) return {};
    std::string text = win::block_text(block);
    win::GlobalFree(block);
    return text;
}

// Inserts an item's shown text at the index; the index it landed on, or -1.
long insert_shown(win::HWND listBox, const std::string& text, long index, bool pictures) {
    const std::string shown = shown_text(text, pictures);
    // LB_INSERTSTRING puts the row exactly at the index and does not sort, which the stored
    // positions rely on.
    const win::LRESULT at =
        win::SendMessage(listBox, win::LB_INSERTSTRING, static_cast<win::WPARAM>(index),
                         reinterpret_cast<win::LPARAM>(shown.c_str()));
    if (at < 0) return -1;
    // The picture list is cut off the shown text, so it travels as the row's item data.
    if (pictures)
        win::SendMessage(listBox, win::LB_SETITEMDATA, static_cast<win::WPARAM>(at),
                         static_cast<win::LPARAM>(split_item(text, pictures).pictures));
    return static_cast<long>(at);
}

// The end (exclusive) of an item's descendants.
std::size_t branch_end(const Outline& o, std::size_t index) {
    // With levels 1, 2, 3, 2, 1 the branch of index 0 ends at 4 and that of index 1 at 3. An item
    // without descendants gives index + 1.
    std::size_t end = index + 1;
    while (end < o.items.size() && o.items[end].level > o.items[index].level) ++end;
    return end;
}

// The children of an item: the descendants at the level of the item right after it.
std::vector<std::size_t> children_of(const Outline& o, std::size_t index) {
    std::vector<std::size_t> children;
    const std::size_t end = branch_end(o, index);
    if (end == index + 1) return children;
    // The first descendant sets the level, which may be more than one deeper: for levels 1, 3, 2
    // the only child of index 0 is index 1.
    const win::WORD level = o.items[index + 1].level;
    for (std::size_t k = index + 1; k < end; ++k)
        if (o.items[k].level == level) children.push_back(k);
    return children;
}

// Walks back to the nearest earlier item of a lower level, so skipped levels do no harm: for
// levels 1, 3, 2 the parent of index 2 is index 0. No result means a top item.
std::optional<std::size_t> parent_of(const Outline& o, std::size_t index) {
    for (std::size_t k = index; k-- > 0;)
        if (o.items[k].level < o.items[index].level) return k;
    return std::nullopt;
}

// Reads a run of digits; false when there is none.
bool read_number(const std::string& text, std::size_t& at, std::size_t& value) {
    // Reads at most six digits, which keeps the value small. A seventh digit stays unread, so the
    // caller's check for the following ";" or "=" fails and the directive is refused.
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6)
        value = value * 10 + static_cast<std::size_t>(text[at++] - '0');
    return at > start;
}

// A count shown through the alternatives: alternative min(n, count - 1) with
// its first "%" replaced by the number; without alternatives the number.
std::string counted(std::size_t n, const std::vector<std::string>& alternatives) {
    if (alternatives.empty()) return std::to_string(n);
    // With the alternatives "none", "one" and "% items", 0 gives "none", 1 gives "one" and 5 gives
    // "5 items", because the last alternative serves all higher counts.
    std::string text = alternatives[std::min(n, alternatives.size() - 1)];
    if (const std::size_t percent = text.find('%'); percent != std::string::npos)
        text.replace(percent, 1, std::to_string(n));
    return text;
}

// Works out a directive's value from the item's place in the outline. No value means an unknown
// letter or too many alternatives, and expand_directives then gives up on the whole text.
std::optional<std::string> directive_value(const Outline& o, std::size_t index, char letter,
                                           const std::vector<std::string>& alternatives) {
    const OutlineItem& item = o.items[index];
    // Chooses between two texts. Given alternatives replace the built-in ones from the left, so a
    // single one changes only the text for true; more than two are refused.
    const auto either = [&](bool first, const char* one,
                            const char* two) -> std::optional<std::string> {
        if (alternatives.size() > 2) return std::nullopt;
        const std::string a = !alternatives.empty() ? alternatives[0] : one;
        const std::string b = alternatives.size() > 1 ? alternatives[1] : two;
        return first ? a : b;
    };
    switch (letter) {
        case 'A':
        case 'J':
            return std::string("?");
        case 'B': {
            // Counts the items of the same level under the same parent, this one included. For
            // levels 1, 2, 2, 1 index 1 gives 2; without a parent the whole outline is searched.
            const std::optional<std::size_t> parent = parent_of(o, index);
            const std::size_t from = parent ? *parent + 1 : 0;
            const std::size_t to = parent ? branch_end(o, *parent) : o.items.size();
            std::size_t n = 0;
            for (std::size_t k = from; k < to; ++k)
                if (o.items[k].level == item.level) ++n;
            return std::to_string(n);
        }
        case 'C':
            return counted(children_of(o, index).size(), alternatives);
        case 'D':
            return counted(branch_end(o, index) - index - 1, alternatives);
        case 'G': {
            const std::vector<std::size_t> children = children_of(o, index);
            // One hidden direct child is enough for the first text; an item without children gets
            // the second. The value depends on list positions, so it has to be worked out again
            // after every expanding or collapsing.
            const bool collapsed =
                std::any_of(children.begin(), children.end(),
                            [&](std::size_t k) { return o.items[k].position == 0; });
            return either(collapsed, "+", "-");
        }
        case 'H':
            return std::to_string(item.level);
        case 'I':
            return either(!children_of(o, index).empty(), "*", "");
        default:
            return std::nullopt;
    }
}

// Takes each property off before freeing its block, so the list box never refers to freed memory.
// The properties own the blocks.
void free_outline(win::HWND listBox) {
    for (const char* key : {kTexts, kTable})
        if (const win::HGLOBAL block = win::RemoveProp(listBox, key)) win::GlobalFree(block);
}

// Where the list box should show the top after a branch was expanded.
void keep_branch_in_view(win::HWND listBox, long position, long added, long top) {
    // position is the expanded item's place from 1, top the index of the first visible row, so the
    // last new row is in view while position + added <= top + visible.
    win::RECT client{};
    win::GetClientRect(listBox, &client);
    const long height = static_cast<long>(win::SendMessage(listBox, win::LB_GETITEMHEIGHT, 0, 0));
    const long visible = height > 0 ? client.bottom / height : 1;
    if (position + added <= top + visible) return;
    // A branch that fits is scrolled until its last row is at the bottom: position 8, 4 added and
    // 10 visible rows give top index 2, showing positions 3 to 12. A branch that fills the window
    // or more puts its parent at the top: with 20 added the top index is 7.
    win::SendMessage(listBox, win::LB_SETTOPINDEX,
                     static_cast<win::WPARAM>(
                         std::max(0L, added < visible ? position + added - visible : position - 1)),
                     0);
}

}  // namespace

// Rebuilds the outline from both blocks. The sizes are checked before each read, and a missing or
// inconsistent block gives no outline at all rather than a part of one.
std::optional<Outline> load_outline(win::HWND listBox) {
    const win::HGLOBAL textBlock = win::GetProp(listBox, kTexts);
    const win::HGLOBAL tableBlock = win::GetProp(listBox, kTable);
    if (!textBlock || !tableBlock) return std::nullopt;
    const std::string texts = win::block_bytes(textBlock);
    const std::string table = win::block_bytes(tableBlock);
    if (table.size() < kHeader) return std::nullopt;
    const std::size_t count = word_at(table, 0);
    if (table.size() < kHeader + count * kEntry) return std::nullopt;
    Outline o;
    o.built = word_at(table, 2);
    o.items.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeader + i * kEntry;
        OutlineItem& item = o.items[i];
        item.position = word_at(table, at);
        item.level = word_at(table, at + 2);
        const std::size_t offset = word_at(table, at + 4);
        // An offset equal to the size is allowed and reads as an empty text; a larger one would
        // make substr throw.
        if (offset > texts.size()) return std::nullopt;
        const std::size_t end = texts.find('\0', offset);
        item.text =
            texts.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
    }
    return o;
}

// Replaces the stored outline. The old blocks are freed before the new ones are checked, so a
// false answer leaves the list box without an outline and load_outline then finds none.
bool store_outline(win::HWND listBox, const Outline& o) {
    std::string texts, table;
    put_word(table, static_cast<win::WORD>(o.items.size()));
    put_word(table, o.built);
    std::string entries;
    for (const OutlineItem& item : o.items) {
        // Offsets are 16-bit words. Once the texts are longer, the loop can stop, because the size
        // check below refuses the outline anyway.
        if (texts.size() > 0xFFFF) break;
        put_word(entries, item.position);
        put_word(entries, item.level);
        put_word(entries, static_cast<win::WORD>(texts.size()));
        texts += item.text;
        texts += '\0';
    }
    free_outline(listBox);
    // Both blocks are held to 65535 bytes. At 6 bytes an entry behind the 6-byte header, the table
    // has room for 10921 items.
    if (o.items.size() > 0xFFFF || texts.size() > kBlockLimit ||
        kHeader + entries.size() > kBlockLimit)
        return false;
    // The size of the texts is known only after the loop, so the entries are gathered apart and
    // put behind the finished header.
    put_word(table, static_cast<win::WORD>(texts.size()));
    table += entries;
    const win::HGLOBAL textBlock = win::new_text_block(texts, 1);
    const win::HGLOBAL tableBlock = win::new_text_block(table, 0);
    if (!textBlock || !tableBlock || !win::SetProp(listBox, kTexts, textBlock) ||
        !win::SetProp(listBox, kTable, tableBlock)) {
        // A block that did not become a property is freed directly; free_outline then takes care
        // of one that did, so neither is freed twice.
        if (textBlock && win::GetProp(listBox, kTexts) != textBlock) win::GlobalFree(textBlock);
        if (tableBlock && win::GetProp(listBox, kTable) != tableBlock) win::GlobalFree(tableBlock);
        free_outline(listBox);
        return false;
    }
    return true;
}

win::WORD outline_level(const std::string& text, bool pictures) {
    const ItemText item = split_item(text, pictures);
    // find_first_not_of answers npos for a text that is empty or all tabs; the minimum turns that
    // into the text's length.
    const std::size_t tabs = std::min(item.shown.find_first_not_of('\t'), item.shown.size());
    const int column = item.pictures ? last_picture_column(item.pictures) : 0;
    // Levels start at 1. Two leading tabs without pictures give 3; with pictures, the column of
    // the last one is added to the tabs of the shown text.
    return static_cast<win::WORD>(1 + tabs + static_cast<std::size_t>(column));
}

// Copies the text and puts a value in place of each directive. Any malformed directive drops the
// whole result, so callers keep the unexpanded text. For example "C2;4=none;1=%" between the two
// directive bytes gives "none" without children and "3" with three.
std::optional<std::string> expand_directives(const Outline& o, std::size_t index) {
    if (index >= o.items.size()) return std::nullopt;
    const std::string& text = o.items[index].text;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != kDirective) {
            out += text[at++];
            continue;
        }
        if (++at >= text.size()) return std::nullopt;
        const char letter = text[at++];
        std::size_t n = 0;
        // The result is not checked because a missing number simply means no alternatives; the
        // semicolon is required either way.
        read_number(text, at, n);
        if (n > kMaxAlternatives || at >= text.size() || text[at] != ';') return std::nullopt;
        ++at;
        std::vector<std::string> alternatives;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t length = 0;
            if (!read_number(text, at, length) || at >= text.size() || text[at] != '=')
                return std::nullopt;
            ++at;
            // Alternatives are taken by length, not by searching for a separator, so they may
            // contain ";" or "=" themselves.
            if (length > text.size() - at) return std::nullopt;
            alternatives.push_back(text.substr(at, length));
            at += length;
            if (at < text.size() && text[at] == ';') ++at;
        }
        if (at >= text.size() || text[at] != kDirectiveEnd) return std::nullopt;
        ++at;
        const std::optional<std::string> value = directive_value(o, index, letter, alternatives);
        if (!value) return std::nullopt;
        out += *value;
    }
    return out;
}

bool is_outline_list(win::HWND control) {
    return object_type_of(control) == OT_LISTBOX && (pss_of(control) & 0x100);
}

// Stores new items without touching the rows of the list box; PM_SHOWOUTLINE brings them in.
void PM_SETOUTLINE(win::HWND listBox, const std::string& text, char separator) {
    free_outline(listBox);
    const bool pictures = has_pictures(listBox);
    Outline o;
    // Without this test an empty text could become one empty item instead of an outline without
    // items.
    if (!text.empty())
        for (std::string_view part : qv::split(text, separator)) {
            OutlineItem item;
            item.text = std::string(part);
            item.level = outline_level(item.text, pictures);
            o.items.push_back(std::move(item));
        }
    store_outline(listBox, o);
}

// Answers the items as they were given, with tabs, picture lists and unexpanded directives, hidden
// items included. They are joined by FIELD_MARK whatever separator they were set with.
std::string PM_GETOUTLINE(win::HWND listBox) {
    const std::optional<Outline> o = load_outline(listBox);
    if (!o || o->items.empty()) return {};
    std::string text;
    for (std::size_t i = 0; i < o->items.size(); ++i) {
        if (i) text += qv::FIELD_MARK;
        text += o->items[i].text;
    }
    return text;
}

win::WORD PM_FINDOUTLINEITEM(long position, const Outline& o) {
    // Hidden items have position 0, so a search for 0 would find one of them.
    if (position < 1) return 0;
    // An item's number is never lower than its list position, since only shown items take up
    // positions: the row at 4 is item 4 or later. The search can therefore skip the items before
    // it.
    for (std::size_t k = static_cast<std::size_t>(position) - 1; k < o.items.size(); ++k)
        if (o.items[k].position == position) return static_cast<win::WORD>(k + 1);
    return 0;
}

// Shows or hides items by level. Position 0 means the whole outline, -1 the selected row and any
// other number that row's branch; levels counts from the item's own level for a branch and from
// zero for the whole outline. A branch with levels -1 is toggled.
void PM_SHOWOUTLINE(win::HWND listBox, long position, int levels) {
    std::optional<Outline> loaded = load_outline(listBox);
    if (!loaded || loaded->items.empty()) return;
    Outline& o = *loaded;
    const bool pictures = has_pictures(listBox);
    const long top = static_cast<long>(win::SendMessage(listBox, win::LB_GETTOPINDEX, 0, 0));
    const long selected = static_cast<long>(win::SendMessage(listBox, win::LB_GETCURSEL, 0, 0));

    std::size_t from = 0, to = o.items.size();
    long insertAt = 0;
    int maxLevel = 0;
    bool firstShowing = false;
    if (position == 0) {
        if (!o.built) {
            firstShowing = true;
            o.built = 1;
        }
        // At least the first item's level, so a levels value of 0 still shows the top items.
        maxLevel = std::max<int>(levels, o.items[0].level);
    } else {
        // Without a selection LB_GETCURSEL gives -1, which becomes 0 here and finds no item.
        const long at = position == -1 ? selected + 1 : position;
        const win::WORD number = o.built ? PM_FINDOUTLINEITEM(at, o) : 0;
        if (!number) return;
        const std::size_t item = number - 1u;
        from = item + 1;
        to = branch_end(o, item);
        // The item's position counted from 1 is also the index just behind it counted from 0,
        // where its first descendant belongs.
        insertAt = o.items[item].position;
        if (levels != -1) {
            // The item itself is outside the range, so levels 0 hides its whole branch and 1 shows
            // descendants one level down.
            maxLevel = o.items[item].level + levels;
        } else {
            // Toggling: if any descendant is shown, the limit is the item's own level and all of
            // them go. Otherwise the limit is the level of the first hidden one, so the branch
            // opens by one step.
            const auto shown = std::find_if(o.items.begin() + static_cast<long>(from),
                                            o.items.begin() + static_cast<long>(to),
                                            [](const OutlineItem& i) { return i.position != 0; });
            if (shown != o.items.begin() + static_cast<long>(to)) {
                maxLevel = o.items[item].level;
            } else {
                const auto hidden =
                    std::find_if(o.items.begin() + static_cast<long>(from),
                                 o.items.begin() + static_cast<long>(to),
                                 [](const OutlineItem& i) { return i.position == 0; });
                maxLevel = hidden == o.items.begin() + static_cast<long>(to) ? o.items[item].level
                                                                             : hidden->level;
            }
        }
    }

    const bool was = set_redraw(listBox, false);
    if (firstShowing) win::SendMessage(listBox, win::LB_RESETCONTENT, 0, 0);
    // delta is the net change in rows so far and corrects the positions of later items; added
    // counts only insertions and serves the scrolling at the end.
    long delta = 0, added = 0;
    for (std::size_t k = from; k < to; ++k) {
        OutlineItem& item = o.items[k];
        // On the first showing the list box has just been emptied, so a stored position no longer
        // stands for a row.
        const bool shown = item.position != 0 && !firstShowing;
        if (shown && item.level > maxLevel) {
            // The stored position dates from before this loop, so delta is applied: for rows 3 and
            // 4 the first goes at index 2 and, with delta -1, the second at 4 - 1 - 1 = 2 as well.
            win::SendMessage(listBox, win::LB_DELETESTRING,
                             static_cast<win::WPARAM>(item.position - 1 + delta), 0);
            item.position = 0;
            --delta;
        } else if (shown) {
            item.position = static_cast<win::WORD>(item.position + delta);
            // The next new row goes right behind this one. After a deletion insertAt stays, since
            // the following rows move up.
            insertAt = item.position;
        } else if (item.level <= maxLevel) {
            const long landed = insert_shown(listBox, item.text, insertAt, pictures);
            item.position = landed < 0 ? 0 : static_cast<win::WORD>(landed + 1);
            if (landed >= 0) {
                insertAt = landed + 1;
                ++delta;
                ++added;
            }
        } else {
            item.position = 0;
        }
    }
    // Rows behind the branch were not visited, but they moved by the net change as well.
    for (std::size_t k = to; k < o.items.size(); ++k)
        if (o.items[k].position)
            o.items[k].position = static_cast<win::WORD>(o.items[k].position + delta);
    if (!store_outline(listBox, o)) {
        if (was) set_redraw(listBox, true);
        return;
    }
    // Comes after all positions are settled, because directive values depend on which children are
    // shown.
    PM_REFRESHOUTLINE(listBox, o);

    const win::WORD blocked = PM_BLOCKEVENTS(win::TRUE);
    // Deleting and inserting rows can move the view and drop the selection, so both are put back,
    // with the former event blocking restored afterwards. A selection of -1 clears it.
    win::SendMessage(listBox, win::LB_SETTOPINDEX, static_cast<win::WPARAM>(std::max(top, 0L)), 0);
    if (position != 0 && added > 0) {
        const long at = position == -1 ? selected + 1 : position;
        keep_branch_in_view(listBox, at, added, top);
    }
    win::SendMessage(listBox, win::LB_SETCURSEL, static_cast<win::WPARAM>(selected), 0);
    PM_BLOCKEVENTS(blocked);
    if (was) set_redraw(listBox, true);
    if (firstShowing || delta || added) win::InvalidateRect(listBox, nullptr, win::TRUE);
}

// Brings the shown rows in line with their directives, for instance after a count has changed.
// Hidden items, texts without directives and malformed ones are left alone.
void PM_REFRESHOUTLINE(win::HWND listBox, const Outline& o) {
    const bool pictures = has_pictures(listBox);
    for (std::size_t k = 0; k < o.items.size(); ++k) {
        const OutlineItem& item = o.items[k];
        if (!item.position || item.text.find(kDirective) == std::string::npos) continue;
        std::optional<std::string> text = expand_directives(o, k);
        if (!text) continue;
        const long index = item.position - 1L;
        // Equal rows are skipped to spare needless deletions and redrawing.
        if (shown_text(*text, pictures) == list_text(listBox, index)) continue;
        // A list box has no message for changing a row's text, so the row is deleted and inserted
        // at the same index. Positions stay valid and the outline need not be stored again.
        win::SendMessage(listBox, win::LB_DELETESTRING, static_cast<win::WPARAM>(index), 0);
        insert_shown(listBox, *text, index, pictures);
    }
}

// Adds items to the outline alone, without inserting rows for them. An item number above 0 decides
// the place; otherwise a list position of -1 appends and another names the row to insert before.
// Answers the number of the first new item, or 0.
win::WORD PM_INSERTOUTLINE(win::HWND listBox, long listPosition, long itemNumber,
                           const std::string& items) {
    std::optional<Outline> o = load_outline(listBox);
    if (!o) return 0;
    std::size_t at = 0;
    if (itemNumber > 0)
        at = static_cast<std::size_t>(
                 std::min<long>(itemNumber, static_cast<long>(o->items.size()) + 1)) -
             1;
    else if (listPosition == -1)
        at = o->items.size();
    else if (const win::WORD found = PM_FINDOUTLINEITEM(listPosition, *o))
        at = found - 1u;
    else
        return 0;
    const bool pictures = has_pictures(listBox);
    std::vector<OutlineItem> added;
    for (std::string_view part : qv::split(items, qv::FIELD_MARK)) {
        OutlineItem item;
        item.text = std::string(part);
        item.level = outline_level(item.text, pictures);
        added.push_back(std::move(item));
    }
    o->items.insert(o->items.begin() + static_cast<long>(at), added.begin(), added.end());
    if (!store_outline(listBox, *o)) return 0;
    // New items can change the counts that directives of already shown items display.
    PM_REFRESHOUTLINE(listBox, *o);
    return static_cast<win::WORD>(at + 1);
}

// Inserts items into the list box and the outline together. position may run from 1 to one past
// the last row; the answer is the last new row's position as text, "0" if nothing was inserted.
std::string PM_INSERTOUTLINESHOWN(win::HWND listBox, const std::string& items, long position) {
    const long count = count_of(listBox);
    std::optional<Outline> o = load_outline(listBox);
    if (!o || position < 1 || position > count + 1) return "0";
    // A position just past the last row has no item to insert before, so the new items go behind
    // everything, hidden items included.
    std::size_t at = o->items.size();
    if (position <= count) {
        const win::WORD found = PM_FINDOUTLINEITEM(position, *o);
        if (!found) return "0";
        at = found - 1u;
    }
    const bool pictures = has_pictures(listBox);
    const std::vector<std::string_view> parts = qv::split(items, qv::FIELD_MARK);
    // A single row is not worth switching redrawing off and repainting the whole list box.
    const bool many = parts.size() > 1;
    const bool was = many && set_redraw(listBox, false);
    long index = position - 1, last = 0, shown = 0;
    std::vector<OutlineItem> added;
    for (std::string_view part : parts) {
        OutlineItem item;
        item.text = std::string(part);
        item.level = outline_level(item.text, pictures);
        const long landed = insert_shown(listBox, item.text, index, pictures);
        if (landed >= 0) {
            item.position = static_cast<win::WORD>(landed + 1);
            index = landed + 1;
            last = landed + 1;
            ++shown;
        }
        added.push_back(std::move(item));
    }
    // Must run before the new items join the outline, as they already have their final positions.
    // Two rows inserted at 3 move the old row 3 to 5.
    for (OutlineItem& item : o->items)
        if (item.position >= position)
            item.position = static_cast<win::WORD>(item.position + shown);
    o->items.insert(o->items.begin() + static_cast<long>(at), added.begin(), added.end());
    if (store_outline(listBox, *o)) PM_REFRESHOUTLINE(listBox, *o);
    if (was) {
        set_redraw(listBox, true);
        win::InvalidateRect(listBox, nullptr, win::TRUE);
    }
    return std::to_string(last);
}

// Removes an item with its whole branch from the outline and its shown rows from the list box, and
// answers the removed texts joined by FIELD_MARK. A nonzero item number takes precedence over the
// list position.
std::string PM_DELETEOUTLINE(win::HWND listBox, long listPosition, long itemNumber) {
    std::optional<Outline> o = load_outline(listBox);
    if (!o) return {};
    const long count = static_cast<long>(o->items.size());
    const long number =
        itemNumber ? PM_LISTINDEX(itemNumber, count) : PM_FINDOUTLINEITEM(listPosition, *o);
    if (!number) return {};
    const std::size_t from = static_cast<std::size_t>(number) - 1, to = branch_end(*o, from);
    std::string texts;
    long removedShown = 0;
    for (std::size_t k = from; k < to; ++k) {
        const OutlineItem& item = o->items[k];
        if (k > from) texts += qv::FIELD_MARK;
        texts += item.text;
        if (item.position) {
            // Rows already removed lie above this one, so rows 3 and 4 are both deleted at index
            // 2.
            win::SendMessage(listBox, win::LB_DELETESTRING,
                             static_cast<win::WPARAM>(item.position - 1 - removedShown), 0);
            ++removedShown;
        }
    }
    o->items.erase(o->items.begin() + static_cast<long>(from),
                   o->items.begin() + static_cast<long>(to));
    // After the erase, from is the first item behind the branch. Hidden items must keep their 0.
    for (std::size_t k = from; k < o->items.size(); ++k)
        if (o->items[k].position)
            o->items[k].position = static_cast<win::WORD>(o->items[k].position - removedShown);
    if (store_outline(listBox, *o)) PM_REFRESHOUTLINE(listBox, *o);
    return texts;
}

// Answers five fields: item number, level, state of the children, list position and the parent's
// position. "5, 2, -3, 4, 1" is item 5 at level 2 with three hidden children, in row 4 under the
// item in row 1.
std::string PM_OUTLINEITEMINFO(win::HWND listBox, long position) {
    char reply[64];
    const char fm = qv::FIELD_MARK;
    const std::optional<Outline> o = load_outline(listBox);
    if (!o) {
        // Without an outline the position stands in for the item number and the parent, with level
        // and state 0.
        std::snprintf(reply, sizeof reply, "%ld%c0%c0%c%ld%c%ld", position, fm, fm, fm, position,
                      fm, position);
        return reply;
    }
    const win::WORD number = PM_FINDOUTLINEITEM(position, *o);
    if (!number) return {};
    const std::size_t index = number - 1u;
    int state = 0;
    // Each shown child adds 1 and each hidden one takes 1 away, so the sign tells expanded from
    // collapsed and 0 comes out when there are no children.
    for (std::size_t child : children_of(*o, index)) state += o->items[child].position ? 1 : -1;
    const std::optional<std::size_t> parent = parent_of(*o, index);
    // A top item reports its own position as its parent's.
    const long parentPosition = parent ? o->items[*parent].position : position;
    std::snprintf(reply, sizeof reply, "%d%c%d%c%d%c%ld%c%ld", number, fm, o->items[index].level,
                  fm, state, fm, position, fm, parentPosition);
    return reply;
}

// Answers the properties it handles and gives no value for the rest.
std::optional<std::string> outline_property(const std::string& name, const PropertyAccess& a) {
    // Comes before the outline test because PM_OUTLINEITEMINFO also has an answer for a list box
    // without an outline.
    if (name == "SELPOS_EX")
        return PM_OUTLINEITEMINFO(
            a.hwnd, static_cast<long>(win::SendMessage(a.hwnd, win::LB_GETCARETINDEX, 0, 0)) + 1);
    if (!is_outline_list(a.hwnd))
        return name == "LIST_EX" ? std::optional<std::string>("") : std::nullopt;
    if (name == "LIST_EX") {
        // The old value is read first, since setting frees the blocks it comes from.
        std::string old = PM_GETOUTLINE(a.hwnd);
        if (a.set) PM_SETOUTLINE(a.hwnd, a.value, qv::FIELD_MARK);
        return old;
    }
    if (name == "LIST" && a.set) {
        const std::string none;
        // Reads the old rows through the ordinary list property, with set false so that nothing is
        // changed.
        std::string old =
            list_property(name, PropertyAccess{a.hwnd, a.type, none, false}).value_or("");
        PM_SETOUTLINE(a.hwnd, a.value, qv::FIELD_MARK);
        // New items are shown at once: up to the first item's level when bit 0x400 of PSX is set,
        // otherwise down to level 255.
        PM_SHOWOUTLINE(a.hwnd, 0, (win::GetProp(a.hwnd, "PSX") & 0x400) ? 0 : 255);
        return old;
    }
    return std::nullopt;
}

// An empty string means the method ran without a result, no value that it is not handled here.
// Arguments are separated by PART_MARK and counted from 1.
std::optional<std::string> outline_method(win::HWND listBox, const std::string& method,
                                          const std::string& arguments) {
    const auto part = [&](std::size_t n) {
        return std::string(qv::field(arguments, qv::PART_MARK, n));
    };
    if (method == "SELPOS_EX_BY_POS") return PM_OUTLINEITEMINFO(listBox, value_long(part(1)));
    if (!is_outline_list(listBox)) return std::nullopt;
    // The list position is passed as 0, which matches no row, so only the item number can choose
    // the place.
    if (method == "INSERT_EX")
        return std::to_string(PM_INSERTOUTLINE(listBox, 0, value_long(part(1)), part(2)));
    if (method == "DELETE_EX") return PM_DELETEOUTLINE(listBox, 0, value_long(part(1)));
    if (method == "EXPAND") {
        PM_SHOWOUTLINE(listBox, value_long(part(1)), value_short(part(2)));
        return std::string();
    }
    return std::nullopt;
}

}  // namespace quorvue
