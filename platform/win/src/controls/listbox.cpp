// The "ListBox" class: single, multiple and extended selection, sorted lists,
// owner-drawn items of fixed or variable height, several columns and tab stops.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "control_util.h"
#include "listbox_internal.h"
#include "win/text.h"

namespace win::controls {
namespace {

// One row of the list. The selected flag counts in multiple and extended lists alone, since a
// single-selection list goes by ListState::cur. A height of 0 means the row takes the list-wide
// item_height.
struct Item {
    std::string text;
    DWORD data = 0;
    bool selected = false;
    int height = 0;
};

// The state of one list window, made at WM_NCCREATE. Indexes count from 0 into items; cur is -1
// when nothing is selected, while caret, anchor and top rest at 0 even in an empty list.
struct ListState : desktop::WindowObject {
    std::vector<Item> items;
    int cur = -1;  // the selection of a single-selection list
    int caret = 0;
    // The fixed end of an extended selection. A plain or Ctrl click moves it; a Shift click leaves
    // it, so the next Shift click measures from the same item.
    int anchor = 0;
    // Index of the first item shown; item_rect measures positions from it.
    int top = 0;
    int item_height = 0;
    // In pixels; 0 means half the client width, as item_rect works out.
    int column_width = 0;
    // Tab stops in dialog units; paint turns them into pixels.
    std::vector<int> tabs;
    FontSlot font;
    bool focus = false;
    bool tracking = false;  // the button went down on an item and is not up yet
    HWND notify_to = 0;     // who gets the notifications; the parent when 0
};

// Gives null for a window without a ListState, which is why callers that may run early or after a
// notification test the result.
ListState* state(HWND hwnd) {
    return desktop::window_object_as<ListState>(hwnd);
}

bool multi(HWND hwnd) {
    return (style_of(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
bool owner_draw(HWND hwnd) {
    return (style_of(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
// Decides how an item's lParam is read throughout: as a string pointer when true, as a bare 32-bit
// value kept in Item::data when false.
bool has_strings(HWND hwnd) {
    return !owner_draw(hwnd) || (style_of(hwnd) & LBS_HASSTRINGS);
}

HWND target(HWND hwnd, const ListState& s) {
    return s.notify_to ? s.notify_to : GetParent(hwnd);
}

void notify_user(HWND hwnd, ListState& s, WORD code) {
    if (style_of(hwnd) & LBS_NOTIFY) notify(hwnd, code, target(hwnd, s));
}

// Signed on purpose, so that it compares correctly with indexes that may be -1.
int count(const ListState& s) {
    return static_cast<int>(s.items.size());
}

// Counts whole rows: a client height of 100 with rows of 16 gives 6, and the partly seen seventh
// is left out. The inner max avoids dividing by a height still 0, the outer one keeps callers that
// divide by the result from meeting 0.
int visible_rows(HWND hwnd, const ListState& s) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return std::max(1, r.bottom / std::max(1, s.item_height));
}

// Scrolls as little as needed. With 6 rows and top 0, index 9 gives top 4, so items 4 to 9 show;
// an index above top becomes the new top.
void ensure_visible(HWND hwnd, ListState& s, int index) {
    const int rows = visible_rows(hwnd, s);
    if (index < s.top)
        s.top = index;
    else if (index >= s.top + rows)
        s.top = index - rows + 1;
    s.top = std::max(0, s.top);
}

// Asks the owner for a row height. The struct starts out with the current item_height, so an owner
// that leaves it alone gets the default.
int measure_item(HWND hwnd, ListState& s, int index, DWORD data) {
    MEASUREITEMSTRUCT mi{ODT_LISTBOX, static_cast<UINT>(id_of(hwnd)),   static_cast<UINT>(index),
                         0,           static_cast<UINT>(s.item_height), data};
    SendMessage(target(hwnd, s), WM_MEASUREITEM, static_cast<WPARAM>(id_of(hwnd)),
                reinterpret_cast<LPARAM>(&mi));
    return mi.itemHeight;
}

// Where a sorted list puts a new item: after the items that compare lower or
// equal, without regard to case (or as the parent says for owner-drawn items
// without strings).
int sorted_position(HWND hwnd, ListState& s, const Item& item) {
    // Stops at the first item that compares greater, so equal ones keep their order of arrival:
    // "PEAR" added to "Apple", "pear" goes to index 2. The scan relies on the list being in order
    // already.
    for (int i = 0; i < count(s); ++i) {
        int cmp = 0;
        if (has_strings(hwnd)) {
            cmp = strcasecmp(s.items[static_cast<std::size_t>(i)].text.c_str(), item.text.c_str());
        } else {
            // The existing item goes first and the new one second, with index -1 because it is not
            // in the list yet. A positive answer therefore means the existing item belongs after
            // the new one.
            COMPAREITEMSTRUCT ci{ODT_LISTBOX,
                                 static_cast<UINT>(id_of(hwnd)),
                                 hwnd,
                                 static_cast<UINT>(i),
                                 s.items[static_cast<std::size_t>(i)].data,
                                 static_cast<UINT>(-1),
                                 item.data};
            cmp = static_cast<int>(SendMessage(target(hwnd, s), WM_COMPAREITEM,
                                               static_cast<WPARAM>(id_of(hwnd)),
                                               reinterpret_cast<LPARAM>(&ci)));
        }
        if (cmp > 0) return i;
    }
    return count(s);
}

// Puts the item in and keeps cur and caret on the items they were on. It does not sort:
// LB_ADDSTRING works out the position beforehand. Answers the index used.
int insert(HWND hwnd, ListState& s, int at, LPARAM lParam) {
    Item item;
    if (has_strings(hwnd))
        item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    else
        item.data = static_cast<DWORD>(lParam);
    // Any position out of range appends, which is how the -1 of LB_INSERTSTRING works.
    if (at < 0 || at > count(s)) at = count(s);
    s.items.insert(s.items.begin() + at, item);
    // Measured after the insertion, so the item already exists at the index the owner is told.
    if (style_of(hwnd) & LBS_OWNERDRAWVARIABLE)
        s.items[static_cast<std::size_t>(at)].height = measure_item(hwnd, s, at, item.data);
    // With cur 2, an insertion at 1 makes it 3. A cur of -1 stays, as at is never negative here.
    if (s.cur >= at) ++s.cur;
    // The count already includes the new item, so the first item put in an empty list leaves the
    // caret at 0 instead of pushing it past the end.
    if (s.caret >= at && count(s) > 1) ++s.caret;
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

// Tells the owner that an item without strings is going, so it can release what the data value
// refers to. Must run before the item is erased, since the value is read from the list.
void delete_notify(HWND hwnd, ListState& s, int index) {
    if (!owner_draw(hwnd) || (style_of(hwnd) & LBS_HASSTRINGS)) return;
    DELETEITEMSTRUCT di{ODT_LISTBOX, static_cast<UINT>(id_of(hwnd)), static_cast<UINT>(index), hwnd,
                        s.items[static_cast<std::size_t>(index)].data};
    SendMessage(target(hwnd, s), WM_DELETEITEM, static_cast<WPARAM>(id_of(hwnd)),
                reinterpret_cast<LPARAM>(&di));
}

// Looks for a string, or for an equal data value in a list without strings. Answers the index or
// LB_ERR and changes nothing.
int find(HWND hwnd, const ListState& s, int start, LPARAM lParam, bool exact) {
    const int n = count(s);
    if (n == 0) return LB_ERR;
    // With -1 the first step lands on item 0. A start out of range is treated the same way, so the
    // search covers the list from its beginning.
    if (start < -1 || start >= n) start = -1;
    const std::string key = has_strings(hwnd) && lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    // From the item after start, round to start itself.
    for (int k = 1; k <= n; ++k) {
        // With 3 items and start 1 the order is 2, 0, 1, so the start item is tried last.
        const int i = (start + k) % n;
        const Item& it = s.items[static_cast<std::size_t>(i)];
        if (!has_strings(hwnd)) {
            if (it.data == static_cast<DWORD>(lParam)) return i;
            continue;
        }
        // For a prefix search the text is cut to the key's length; a text shorter than the key
        // stays shorter and so cannot match.
        const std::string_view text =
            exact ? std::string_view(it.text) : std::string_view(it.text).substr(0, key.size());
        if (text::equal_nocase(text, key)) return i;
    }
    return LB_ERR;
}

// Sets the selection without notifying anyone, so it serves both LB_SETCURSEL and the user's
// actions. An index of -1 clears the selection but leaves caret and scroll position alone.
void select_single(HWND hwnd, ListState& s, int index) {
    s.cur = index;
    if (index >= 0) {
        s.caret = index;
        ensure_visible(hwnd, s, index);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Adds up the heights from the top item to the one before index, as rows may differ in height.
// Meaningful for index at or below the top item in the view.
int item_top(const ListState& s, int index) {
    int y = 0;
    for (int i = s.top; i < index; ++i)
        y += s.items[static_cast<std::size_t>(i)].height
                 ? s.items[static_cast<std::size_t>(i)].height
                 : s.item_height;
    return y;
}

// Client rectangle of an item, which may lie outside the window. The index must be valid, because
// the item's own height is looked up.
RECT item_rect(HWND hwnd, const ListState& s, int index) {
    RECT r{};
    GetClientRect(hwnd, &r);
    if (style_of(hwnd) & LBS_MULTICOLUMN) {
        // Columns fill downwards: with 5 rows and top 0, item 7 is in column 1, row 2.
        const int rows = visible_rows(hwnd, s);
        const int colw = s.column_width ? s.column_width : std::max(1, r.right / 2);
        const int rel = index - s.top;
        // Rounds towards the left for items before top, where plain division would round to 0.
        // With 5 rows, rel -1 gives column -1 and row 4, the last row of the column just left of
        // the view.
        const int col = rel >= 0 ? rel / rows : -1 - (-rel - 1) / rows;
        const int row = rel - col * rows;
        return RECT{col * colw, row * s.item_height, (col + 1) * colw, (row + 1) * s.item_height};
    }
    const int h = s.items[static_cast<std::size_t>(index)].height
                      ? s.items[static_cast<std::size_t>(index)].height
                      : s.item_height;
    const int y = index >= s.top ? item_top(s, index) : -(s.top - index) * s.item_height;
    return RECT{0, y, r.right, y + h};
}

// The item under a client point, or -1 over empty space or outside the rows. Callers take -1 as
// nothing hit.
int index_at(HWND hwnd, const ListState& s, POINT p) {
    for (int i = s.top; i < count(s); ++i) {
        const RECT r = item_rect(hwnd, s, i);
        if (PtInRect(&r, p)) return i;
        // Rows run downwards in a single column, so once one starts below the point none later can
        // hold it. With several columns the tops start again at 0, so the scan must go on.
        if (!(style_of(hwnd) & LBS_MULTICOLUMN) && r.top > p.y) break;
    }
    return -1;
}

// Redraws everything from the top item on. The background is filled here because WM_ERASEBKGND
// does nothing.
void paint(HWND hwnd, ListState& s) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    const HBRUSH bg = ctl_color(hwnd, dc, CTLCOLOR_LISTBOX);
    FillRect(dc, &r, bg);
    const HGDIOBJ old = SelectObject(dc, s.font.get());
    for (int i = s.top; i < count(s); ++i) {
        const RECT ir = item_rect(hwnd, s, i);
        // Items run down and then to the right, so the first one that starts past the bottom or
        // right edge ends the drawing.
        if (ir.top >= r.bottom || ir.left >= r.right) break;
        const Item& it = s.items[static_cast<std::size_t>(i)];
        const bool sel = multi(hwnd) ? it.selected : i == s.cur;
        // The owner draws the whole row, including highlight and focus, from the state flags; the
        // list adds nothing of its own.
        if (owner_draw(hwnd)) {
            DRAWITEMSTRUCT di{ODT_LISTBOX,
                              static_cast<UINT>(id_of(hwnd)),
                              static_cast<UINT>(i),
                              ODA_DRAWENTIRE,
                              static_cast<UINT>((sel ? ODS_SELECTED : 0) |
                                                (s.focus && i == s.caret ? ODS_FOCUS : 0)),
                              hwnd,
                              dc,
                              ir,
                              it.data};
            SendMessage(target(hwnd, s), WM_DRAWITEM, static_cast<WPARAM>(id_of(hwnd)),
                        reinterpret_cast<LPARAM>(&di));
            continue;
        }
        // Saved for each row and put back after the text, so that the highlight colours do not
        // carry over to the next row.
        const COLORREF tc = GetTextColor(dc), bk = GetBkColor(dc);
        if (sel) {
            fill_rect(dc, ir, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        // Lets the highlight fill show behind the letters instead of a box in the background
        // colour.
        SetBkMode(dc, TRANSPARENT);
        if (style_of(hwnd) & LBS_USETABSTOPS) {
            std::vector<int> tabs;
            const int base = LOWORD(GetDialogBaseUnits());
            // A horizontal dialog unit is a quarter of the base width: with a base of 8, a stop at
            // 16 lies at 32 pixels. TabbedTextOut counts the stops from the origin given last, the
            // start of the text.
            for (int t : s.tabs) tabs.push_back(t * base / 4);
            TabbedTextOut(dc, ir.left + 2, ir.top, it.text.data(), static_cast<int>(it.text.size()),
                          static_cast<int>(tabs.size()), tabs.empty() ? nullptr : tabs.data(),
                          ir.left + 2);
        } else {
            TextOut(dc, ir.left + 2, ir.top, it.text.data(), static_cast<int>(it.text.size()));
        }
        SetTextColor(dc, tc);
        SetBkColor(dc, bk);
        if (s.focus && i == s.caret) {
            RECT f = ir;
            DrawFocusRect(dc, &f);
        }
    }
    // The font must be out of the DC before EndPaint gives the DC up.
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// A selection made by the person: moves the caret and selects. Answers
// whether the parent is to hear of it: a single selection that changed, or any
// change of a multiple selection.
bool select_by_user(HWND hwnd, ListState& s, int index, bool shift, bool ctrl) {
    if (index < 0 || index >= count(s)) return false;
    if (!multi(hwnd)) {
        const bool change = s.cur != index;
        select_single(hwnd, s, index);
        return change;
    }
    // Tested before the extended case, so a list with both styles toggles items. Shift and Ctrl
    // play no part here.
    if (style_of(hwnd) & LBS_MULTIPLESEL) {
        s.caret = index;
        s.items[static_cast<std::size_t>(index)].selected =
            !s.items[static_cast<std::size_t>(index)].selected;
    } else {  // extended: a click selects one, Shift a range, Ctrl adds
        if (!ctrl)
            for (Item& it : s.items) it.selected = false;
        // With the anchor at 2, Shift on 5 selects 2 to 5, and Shift on 0 afterwards selects 0 to
        // 2. If Ctrl is held too, what was selected before stays.
        if (shift) {
            const int a = std::min(s.anchor, index), b = std::max(s.anchor, index);
            for (int i = a; i <= b; ++i) s.items[static_cast<std::size_t>(i)].selected = true;
        } else {
            s.anchor = index;
            s.items[static_cast<std::size_t>(index)].selected =
                ctrl ? !s.items[static_cast<std::size_t>(index)].selected : true;
        }
        s.caret = index;
    }
    ensure_visible(hwnd, s, index);
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

// A selection made with the keyboard, told to the parent at once.
void user_select(HWND hwnd, ListState& s, int index, bool shift, bool ctrl) {
    if (select_by_user(hwnd, s, index, shift, ctrl)) notify_user(hwnd, s, LBN_SELCHANGE);
}

// The mouse: the button going down on an item selects it and the list tracks
// the mouse until the button comes up; only then is the parent told, whether
// the selection changed or not.
void button_down(HWND hwnd, ListState& s, int index, WPARAM keys) {
    // The answer is dropped because button_up does the notifying.
    select_by_user(hwnd, s, index, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
    s.tracking = true;
    // With the capture, the button coming up reaches the list even when the pointer has left the
    // window.
    SetCapture(hwnd);
}

void mouse_moved(HWND hwnd, ListState& s, int index) {
    // A multiple-selection list is not dragged over, as passing the mouse would toggle items. Off
    // the items the last selection stays.
    if (!s.tracking || index < 0 || (style_of(hwnd) & LBS_MULTIPLESEL)) return;
    if (!multi(hwnd)) {
        if (index != s.cur) select_single(hwnd, s, index);
        return;
    }
    // Extended: the range from where the button went down.
    const int a = std::min(s.anchor, index), b = std::max(s.anchor, index);
    // Sets the flag of every item anew, so dragging back towards the anchor shrinks the range.
    for (int i = 0; i < count(s); ++i)
        s.items[static_cast<std::size_t>(i)].selected = i >= a && i <= b;
    s.caret = index;
    ensure_visible(hwnd, s, index);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Ends a click, whether by the button or by loss of focus. The notification comes last because the
// parent may do anything in answer, even destroy the list; a caller that goes on must fetch the
// state again.
void button_up(HWND hwnd, ListState& s) {
    if (!s.tracking) return;
    // Cleared before the capture and the notification, so a nested call during either returns at
    // once and the parent is told once per click.
    s.tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (count(s) > 0) notify_user(hwnd, s, LBN_SELCHANGE);
}

// A click takes the focus; a combo box's list leaves it with the combo box.
void take_focus(HWND hwnd, const ListState& s) {
    if (!s.notify_to) {
        SetFocus(hwnd);
        return;
    }
    const HWND focus = GetFocus();
    // Focus already on the combo box or one of its children is left where it is.
    if (focus != s.notify_to && !IsChild(s.notify_to, focus)) SetFocus(s.notify_to);
}

void key_down(HWND hwnd, ListState& s, WPARAM key) {
    if (count(s) == 0) return;
    // A single selection moves from the selected item, the others from the caret. With nothing
    // selected from is -1, and Up, Down, Page Up and Home all lead to item 0.
    const int from = multi(hwnd) ? s.caret : (s.cur < 0 ? -1 : s.cur);
    const int page = visible_rows(hwnd, s);
    int to = from;
    switch (key) {
        case VK_UP:
            to = from <= 0 ? 0 : from - 1;
            break;
        case VK_DOWN:
            to = from < 0 ? 0 : std::min(count(s) - 1, from + 1);
            break;
        case VK_PRIOR:
            to = std::max(0, from - page);
            break;
        case VK_NEXT:
            to = std::min(count(s) - 1, std::max(0, from) + page);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = count(s) - 1;
            break;
        case VK_SPACE:
            // Passing ctrl as true makes this a toggle of the caret item in an extended list too,
            // without clearing the others.
            if (multi(hwnd)) user_select(hwnd, s, s.caret, false, true);
            return;
        default:
            return;
    }
    if (style_of(hwnd) & LBS_MULTIPLESEL) {
        s.caret = to;  // the arrows move the caret only
        ensure_visible(hwnd, s, to);
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    // Shift extends the range from the anchor in an extended list; GetKeyState is negative while
    // the key is down.
    user_select(hwnd, s, to, GetKeyState(VK_SHIFT) < 0, false);
}

// Writes the text with its terminator and answers the length without it. The buffer must hold the
// length from LB_GETTEXTLEN plus one. A list without strings hands out the data value instead.
LRESULT copy_text(const Item& it, bool strings, LPARAM lParam) {
    if (!lParam) return LB_ERR;
    if (!strings) {
        std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
        return sizeof it.data;
    }
    std::memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
    return static_cast<LRESULT>(it.text.size());
}

LRESULT listbox_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListState* s = state(hwnd);
    // Messages that arrive before WM_NCCREATE has made the state get default handling.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    // Counted once on entry. After a message to the owner the list may have changed, so code that
    // goes on must count again, as LB_DELETESTRING does.
    const int n = s ? count(*s) : 0;
    auto valid = [&](int i) { return i >= 0 && i < n; };
    // Taken as 16 bits with sign, so a wParam of 0xFFFF reads as -1.
    const int index = static_cast<SHORT>(wParam);
    switch (msg) {
        case WM_NCCREATE: {
            desktop::set_window_object(hwnd, std::make_unique<ListState>());
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            const auto* lc =
                cs ? static_cast<const ListCreateParams*>(cs->lpCreateParams) : nullptr;
            // A creation parameter without the magic value is ignored. The target has to be set
            // this early because WM_CREATE may already send WM_MEASUREITEM to it.
            if (lc && lc->magic == ListCreateParams::kListCreateMagic)
                state(hwnd)->notify_to = lc->notify;
            break;
        }
        case WM_CREATE: {
            // The font height comes first, as measure_item offers it to the owner as the default.
            s->item_height = metrics_of(s->font.get()).tmHeight;
            if (style_of(hwnd) & LBS_OWNERDRAWFIXED) s->item_height = measure_item(hwnd, *s, 0, 0);
            break;
        }
        case WM_SETFONT:
            s->font.font = wParam;
            // An owner-drawn list keeps the height its owner gave.
            if (!owner_draw(hwnd)) s->item_height = metrics_of(s->font.get()).tmHeight;
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return s->font.font;
        case WM_GETDLGCODE:
            // Keeps a dialog from taking the arrow keys and characters for its own navigation.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            s->focus = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            notify(hwnd, LBN_SETFOCUS, target(hwnd, *s));
            return 0;
        case WM_KILLFOCUS:
            // A click still under way ends here (3.1 has no WM_CAPTURECHANGED,
            // with which later platforms also end it).
            button_up(hwnd, *s);
            // The notification from button_up may have destroyed the window and its state with it,
            // so the old pointer must not be used.
            if (!(s = state(hwnd))) return 0;
            s->focus = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            notify(hwnd, LBN_KILLFOCUS, target(hwnd, *s));
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, because paint fills it.
            return 1;
        case WM_PAINT:
            paint(hwnd, *s);
            return 0;
        case WM_KEYDOWN:
            key_down(hwnd, *s, wParam);
            return 0;
        case WM_CHAR: {
            if (!has_strings(hwnd) || wParam < 0x20) return 0;
            // A letter selects the next item that starts with it.
            const char key[2] = {static_cast<char>(wParam), 0};
            // The search starts after the current item, so typing the same letter again steps
            // through the items that begin with it.
            const int from = multi(hwnd) ? s->caret : s->cur;
            const int i = find(hwnd, *s, from, reinterpret_cast<LPARAM>(key), false);
            if (i != LB_ERR) user_select(hwnd, *s, i, false, false);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            take_focus(hwnd, *s);
            // Moving the focus sends messages that may destroy the list, hence the fresh look.
            if (!(s = state(hwnd))) return 0;
            // Signed, because a captured mouse can be above or left of the window, where
            // coordinates are negative.
            const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            const int i = index_at(hwnd, *s, p);
            if (i < 0) return 0;
            if (msg == WM_LBUTTONDBLCLK) {
                // The first click of the pair has already selected the item. No tracking starts,
                // so the button coming up sends nothing more.
                notify_user(hwnd, *s, LBN_DBLCLK);
                return 0;
            }
            button_down(hwnd, *s, i, wParam);
            return 0;
        }
        case WM_MOUSEMOVE: {
            const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            mouse_moved(hwnd, *s, index_at(hwnd, *s, p));
            return 0;
        }
        case WM_LBUTTONUP:
            button_up(hwnd, *s);
            return 0;
        case WM_VSCROLL: {
            const int rows = visible_rows(hwnd, *s);
            switch (wParam) {
                case SB_LINEUP:
                    s->top = std::max(0, s->top - 1);
                    break;
                case SB_LINEDOWN:
                    s->top = std::min(std::max(0, n - 1), s->top + 1);
                    break;
                case SB_PAGEUP:
                    s->top = std::max(0, s->top - rows);
                    break;
                case SB_PAGEDOWN:
                    // Stops with the last page full: 20 items, 6 rows and top 12 give 14, not 18.
                    // The inner max covers a list shorter than the window.
                    s->top = std::min(std::max(0, n - rows), s->top + rows);
                    break;
                case SB_THUMBPOSITION:
                    s->top = std::clamp<int>(LOWORD(lParam), 0, std::max(0, n - 1));
                    break;
                default:
                    break;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case LB_ADDSTRING: {
            int at = n;
            if (style_of(hwnd) & LBS_SORT) {
                // Exists just for the comparison; insert builds the stored item from lParam again.
                Item probe;
                if (has_strings(hwnd))
                    probe.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
                else
                    probe.data = static_cast<DWORD>(lParam);
                at = sorted_position(hwnd, *s, probe);
            }
            return insert(hwnd, *s, at, lParam);
        }
        case LB_INSERTSTRING:
            // Goes exactly where asked, even in a sorted list; both -1 and n append.
            return (index < -1 || index > n) ? LB_ERR : insert(hwnd, *s, index, lParam);
        case LB_DELETESTRING: {
            if (!valid(index)) return LB_ERR;
            delete_notify(hwnd, *s, index);
            // The owner has just been sent a message and may have destroyed the list or removed
            // items, so window and index are checked again before the erase.
            if (!(s = state(hwnd)) || index >= count(*s)) return LB_ERR;
            s->items.erase(s->items.begin() + index);
            // Keeps cur on the same item: with cur 4, deleting 2 makes it 3. Deleting the selected
            // item leaves no selection.
            if (s->cur == index)
                s->cur = -1;
            else if (s->cur > index)
                --s->cur;
            if (s->caret >= count(*s)) s->caret = std::max(0, count(*s) - 1);
            if (s->top >= count(*s)) s->top = std::max(0, count(*s) - 1);
            InvalidateRect(hwnd, nullptr, TRUE);
            return count(*s);
        }
        case LB_RESETCONTENT:
            for (int i = 0; i < n; ++i) delete_notify(hwnd, *s, i);
            if (!(s = state(hwnd))) return 0;
            s->items.clear();
            s->cur = -1;
            s->caret = s->top = s->anchor = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETCOUNT:
            return n;
        case LB_GETTEXT:
            return valid(index) ? copy_text(s->items[static_cast<std::size_t>(index)],
                                            has_strings(hwnd), lParam)
                                : LB_ERR;
        case LB_GETTEXTLEN:
            return valid(index) ? (has_strings(hwnd)
                                       ? static_cast<LRESULT>(
                                             s->items[static_cast<std::size_t>(index)].text.size())
                                       : static_cast<LRESULT>(sizeof(DWORD)))
                                : LB_ERR;
        case LB_SETCURSEL:
            if (multi(hwnd)) return LB_ERR;
            // Index -1 is the way to clear the selection, and it answers LB_ERR even though the
            // clearing is done.
            if (!valid(index)) {
                select_single(hwnd, *s, -1);
                return LB_ERR;
            }
            select_single(hwnd, *s, index);
            return index;
        case LB_GETCURSEL:
            if (multi(hwnd)) return s->caret;
            return s->cur >= 0 ? s->cur : LB_ERR;
        case LB_SETSEL: {
            if (!multi(hwnd)) return LB_ERR;
            // Here the index is in lParam and wParam says whether to select. Index -1 means all
            // items and leaves the caret alone.
            const int i = static_cast<SHORT>(LOWORD(lParam));
            if (i == -1) {
                for (Item& it : s->items) it.selected = wParam != 0;
            } else {
                if (!valid(i)) return LB_ERR;
                s->items[static_cast<std::size_t>(i)].selected = wParam != 0;
                s->caret = i;
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case LB_SELITEMRANGE: {
            if (!multi(hwnd)) return LB_ERR;
            const int a = LOWORD(lParam), b = HIWORD(lParam);
            // The ends may come in either order and the range stops at the last item: 7 and 3 in a
            // list of 6 cover 3 to 5.
            for (int i = std::min(a, b); i <= std::max(a, b) && i < n; ++i)
                s->items[static_cast<std::size_t>(i)].selected = wParam != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case LB_GETSEL:
            if (!valid(index)) return LB_ERR;
            return multi(hwnd) ? (s->items[static_cast<std::size_t>(index)].selected ? 1 : 0)
                               : (s->cur == index ? 1 : 0);
        case LB_GETSELCOUNT:
            if (!multi(hwnd)) return LB_ERR;
            return std::count_if(s->items.begin(), s->items.end(),
                                 [](const Item& it) { return it.selected; });
        case LB_GETSELITEMS: {
            if (!multi(hwnd)) return LB_ERR;
            int* out = reinterpret_cast<int*>(lParam);
            int k = 0;
            // Writes at most wParam indexes in ascending order; with a null buffer it merely
            // counts up to that limit.
            for (int i = 0; i < n && k < static_cast<int>(wParam); ++i)
                if (s->items[static_cast<std::size_t>(i)].selected) {
                    if (out) out[k] = i;
                    ++k;
                }
            return k;
        }
        case LB_FINDSTRING:
            return find(hwnd, *s, index, lParam, false);
        case LB_FINDSTRINGEXACT:
            return find(hwnd, *s, index, lParam, true);
        case LB_SELECTSTRING: {
            const int i = find(hwnd, *s, index, lParam, false);
            if (i == LB_ERR) return LB_ERR;
            if (multi(hwnd)) {
                // Adds to the selection; items already selected stay so.
                s->items[static_cast<std::size_t>(i)].selected = true;
                s->caret = i;
            } else {
                select_single(hwnd, *s, i);
            }
            return i;
        }
        case LB_GETITEMDATA:
            return valid(index)
                       ? static_cast<LRESULT>(s->items[static_cast<std::size_t>(index)].data)
                       : LB_ERR;
        case LB_SETITEMDATA:
            if (!valid(index)) return LB_ERR;
            s->items[static_cast<std::size_t>(index)].data = static_cast<DWORD>(lParam);
            return TRUE;
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX:
            // Index 0 is accepted for an empty list, where it is the resting value of top.
            if (!valid(index) && !(index == 0 && n == 0)) return LB_ERR;
            s->top = index;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETCARETINDEX:
            return s->caret;
        case LB_SETCARETINDEX:
            if (!valid(index)) return LB_ERR;
            s->caret = index;
            // With lParam set, an item already partly seen is not scrolled to.
            if (!(LOWORD(lParam) && index >= s->top && index <= s->top + visible_rows(hwnd, *s)))
                ensure_visible(hwnd, *s, index);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case LB_SETITEMHEIGHT: {
            const int h = LOWORD(lParam);
            if (h <= 0 || h > 255) return LB_ERR;
            // With variable heights the value belongs to one item; otherwise it is list-wide and
            // the index is not looked at.
            if (style_of(hwnd) & LBS_OWNERDRAWVARIABLE) {
                if (!valid(index)) return LB_ERR;
                s->items[static_cast<std::size_t>(index)].height = h;
            } else {
                s->item_height = h;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case LB_GETITEMHEIGHT:
            if ((style_of(hwnd) & LBS_OWNERDRAWVARIABLE) && valid(index) &&
                s->items[static_cast<std::size_t>(index)].height)
                return s->items[static_cast<std::size_t>(index)].height;
            return s->item_height;
        case LB_GETITEMRECT: {
            if (!valid(index) || !lParam) return LB_ERR;
            *reinterpret_cast<RECT*>(lParam) = item_rect(hwnd, *s, index);
            return 0;
        }
        case LB_SETCOLUMNWIDTH:
            s->column_width = static_cast<int>(wParam);
            return 0;
        case LB_SETTABSTOPS: {
            if (!(style_of(hwnd) & LBS_USETABSTOPS)) return FALSE;
            s->tabs.clear();
            const int* stops = reinterpret_cast<const int*>(lParam);
            if (wParam == 1 && stops) {
                // A single value is a distance to repeat: 50 gives 50, 100 and so on up to 3950.
                // The test t > 0 keeps a distance of 0 from looping for ever.
                for (int t = stops[0]; t > 0 && t < 4000; t += stops[0]) s->tabs.push_back(t);
            } else {
                for (int i = 0; stops && i < static_cast<int>(wParam); ++i)
                    s->tabs.push_back(stops[i]);
            }
            return TRUE;
        }
        case LB_SETHORIZONTALEXTENT:
            return 0;
        case LB_GETHORIZONTALEXTENT:
            return 0;
        case LB_DIR:
            // The names come back as LB_ADDSTRING messages, so a sorted list puts them in order.
            return list_directory(hwnd, wParam, reinterpret_cast<LPCSTR>(lParam));
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all.
const desktop::BuiltinClass listbox_class{
    WNDCLASS{CS_DBLCLKS, listbox_proc, 0, 0, 0, 0, 0, 0, nullptr, "ListBox"}};

}  // namespace

// A target of 0 gives the notifications back to the parent. A window without a list state is left
// alone.
void set_list_notify_target(HWND list, HWND target) {
    if (ListState* s = state(list)) s->notify_to = target;
}

}  // namespace win::controls
