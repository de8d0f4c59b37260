// TRV: the outline control as the debugger's Properties window drives it.
#include "controls/trv.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "controls/trv_expansion.h"
#include "trv_model.h"
#include "win/control_constants.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace {

using namespace win;
using namespace trv;

constexpr char kClass[] = "Trv";
constexpr int kIndent = 16;

using trv::Item;
using trv::Outline;

// A reference to the map that trv::outlines() returns, so changes made here are seen by others
// that use that map.
std::map<HWND, Outline>& g_outlines = trv::outlines();

// Looks the outline up by window instead of taking a reference, so a call after the entry is gone
// sends an empty Outline rather than touching an erased one.
void notify(HWND hwnd, WORD code) {
    const auto it = g_outlines.find(hwnd);
    trv::notify_parent(hwnd, it != g_outlines.end() ? it->second : Outline{}, code);
}

void add_items(Outline& o, const TRVADDREC& add) {
    const std::string parent = add.parent ? add.parent : "";
    const char mark = add.delimiter && add.delimiter[0] ? add.delimiter[0] : '\0';
    std::vector<Item> items;
    const std::string list = add.items ? add.items : "";
    // With the mark ';', "A;B" gives A from 0 to 1, then B from 2 to 3, and stops at 4. Since at
    // may equal the size, a trailing mark adds one empty item; an empty list adds none.
    for (std::size_t at = 0; at <= list.size() && !list.empty();) {
        const std::size_t end = mark ? std::min(list.find(mark, at), list.size()) : list.size();
        items.push_back(o.new_item(list.substr(at, end - at), add.level));
        at = end + 1;
    }
    // Without a parent the items go to the end. Otherwise they go behind the parent's whole
    // branch: after a parent of level 1 followed by levels 2, 3 and 1, they land before that last
    // 1. The first item with the parent's text is taken, and an unknown parent adds nothing.
    auto where = o.items.end();
    if (!parent.empty()) {
        auto p = std::find_if(o.items.begin(), o.items.end(),
                              [&](const Item& i) { return i.text == parent; });
        if (p == o.items.end()) return;
        where = p + 1;
        while (where != o.items.end() && where->level > p->level) ++where;
    }
    o.items.insert(where, items.begin(), items.end());
}

void paint(HWND hwnd, const Outline& o) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    const HDC mem = CreateCompatibleDC(dc);
    // Two numberings meet here: top and row count shown items, while the values in this list are
    // positions in o.items, which is also what o.selected holds.
    const std::vector<int> shown = o.shown_positions();
    for (int row = o.top; row < static_cast<int>(shown.size()); ++row) {
        const int i = shown[static_cast<std::size_t>(row)];
        const Item& item = o.items[static_cast<std::size_t>(i)];
        const int y = (row - o.top) * kRowHeight;
        // Level 2 puts the picture at 34 and the text 18 further, at 52.
        const int x = 2 + item.level * kIndent;
        if (item.level < o.pictures.size() && o.pictures[item.level]) {
            const HGDIOBJ old = SelectObject(mem, o.pictures[item.level]);
            BitBlt(dc, x, y, 16, 15, mem, 0, 0, SRCCOPY);
            // A bitmap can be selected into just one DC at a time, so it is released before the
            // next row, which may use the same picture.
            SelectObject(mem, old);
        }
        TextOut(dc, x + 18, y, item.text.c_str(), static_cast<int>(item.text.size()));
        if (i == o.selected) {
            // The highlight is sized by a fixed 8 pixels per character, not by measuring the text:
            // 10 characters give 80 pixels.
            RECT r{x + 18, y, x + 18 + static_cast<int>(item.text.size()) * 8, y + kRowHeight};
            InvertRect(dc, &r);
        }
    }
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
}

// The item shown on the row (counted from the top of the window); -1 below the last.
int item_on_row(const Outline& o, int row) {
    const std::vector<int> shown = o.shown_positions();
    const int at = o.top + row;
    return at >= 0 && at < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(at)]
                                                          : -1;
}

// The shown item `step` rows from the selected one; -1 when there is none.
int shown_neighbour(const Outline& o, int step) {
    const std::vector<int> shown = o.shown_positions();
    const auto it = std::find(shown.begin(), shown.end(), o.selected);
    // With no selection, or one hidden in a closed branch, there is no row to step from, so the
    // arrow keys leave things as they are.
    if (it == shown.end()) return -1;
    const auto at = (it - shown.begin()) + step;
    return at >= 0 && at < static_cast<std::ptrdiff_t>(shown.size())
               ? shown[static_cast<std::size_t>(at)]
               : -1;
}

// Out-of-range items are ignored, so callers can pass on the -1 of item_on_row or shown_neighbour
// unchecked. Choosing the current item again sends no notification. The new selection is stored
// before the parent is told, so the parent already sees it.
void select(HWND hwnd, Outline& o, int item) {
    if (item < 0 || item >= static_cast<int>(o.items.size()) || item == o.selected) return;
    o.selected = item;
    InvalidateRect(hwnd, nullptr, TRUE);
    notify(hwnd, TRVN_SELCHANGE);
}

LRESULT trv_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = g_outlines.find(hwnd);
    if (msg == WM_CREATE) {
        g_outlines[hwnd] = Outline{};
        return 0;
    }
    if (msg == WM_DESTROY) {
        g_outlines.erase(hwnd);
        return 0;
    }
    // Messages that come before WM_CREATE or after WM_DESTROY find no outline and get the default
    // handling.
    if (it == g_outlines.end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    Outline& o = it->second;
    switch (msg) {
        case TRV_CLEAR:
            o.items.clear();
            o.selected = -1;
            o.top = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case TRV_GETSEL:
            // No selection is -1 in the return value but 0xFFFF in the caller's WORD.
            if (lParam) *reinterpret_cast<WORD*>(lParam) = static_cast<WORD>(o.selected);
            return o.selected;
        case TRV_SETSEL: {
            // The cast makes 0xFFFF into -1, which clears the selection, as does a position past
            // the end. Unlike select, this path does not notify the parent.
            const int item = static_cast<std::int16_t>(wParam);
            o.selected = item >= 0 && item < static_cast<int>(o.items.size()) ? item : -1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case TRV_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam >= o.items.size()) return -1;
            // The caller puts the buffer's size into its first WORD, which must be read before the
            // text overwrites it. Size 5 with the text "Module" stores "Modu" and returns 4, the
            // count copied and not the full length.
            WORD size = 0;
            std::memcpy(&size, buffer, sizeof size);
            const std::string& text = o.items[wParam].text;
            const std::size_t n = size ? std::min<std::size_t>(text.size(), size - 1u) : 0;
            if (!size) return -1;
            std::memcpy(buffer, text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        // Adding does not repaint; TRV_ENDADD does, so a series of additions costs one redraw.
        case TRV_ADDITEMS:
            if (lParam) add_items(o, *reinterpret_cast<const TRVADDREC*>(lParam));
            return 0;
        case TRV_ENDADD:
        case TRV_REDRAWN:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case TRV_GETTOP:
            return o.top;
        case TRV_SETTOP:
            // With 10 shown items top stays within 0 to 9. The inner max covers an empty outline,
            // where the upper bound would be -1 and std::clamp requires it not to be below the
            // lower one.
            o.top = std::clamp(static_cast<int>(wParam), 0,
                               std::max(0, static_cast<int>(o.shown_positions().size()) - 1));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            paint(hwnd, o);
            return 0;
        case WM_SETFOCUS:
            notify(hwnd, TRVN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notify(hwnd, TRVN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            // The high word of lParam is the y coordinate and is signed; dividing it by the row
            // height gives the row within the window.
            select(hwnd, o, item_on_row(o, static_cast<std::int16_t>(HIWORD(lParam)) / kRowHeight));
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            const int item = item_on_row(o, static_cast<std::int16_t>(HIWORD(lParam)) / kRowHeight);
            if (item < 0) return 0;
            // Selecting comes first so that the parent finds the clicked item selected when the
            // choice arrives. If it was selected already, just the choice is sent.
            select(hwnd, o, item);
            notify(hwnd, (wParam & MK_SHIFT) ? TRVN_CHOOSE_RAW : TRVN_CHOOSE);
            return 0;
        }
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_UP:
                    select(hwnd, o, shown_neighbour(o, -1));
                    return 0;
                case VK_DOWN:
                    select(hwnd, o, shown_neighbour(o, 1));
                    return 0;
                case VK_RETURN:
                    // GetKeyState is negative while the key is down, so Shift+Enter sends the same
                    // code as a double-click with Shift.
                    notify(hwnd, GetKeyState(VK_SHIFT) < 0 ? TRVN_CHOOSE_RAW : TRVN_CHOOSE);
                    return 0;
                case VK_TAB:
                    notify(hwnd, TRVN_NEXT);
                    return 0;
                // The item's id is passed on, not its position, since positions shift when items
                // are inserted. Without item_notifications the key is swallowed and has no effect.
                case VK_RIGHT:
                case VK_ADD:
                    // An outline driven by its functions opens the selected item.
                    if (o.item_notifications && o.selected >= 0 &&
                        o.selected < static_cast<int>(o.items.size()))
                        TRVEXPANDITEM(hwnd, o.items[static_cast<std::size_t>(o.selected)].id);
                    return 0;
                case VK_LEFT:
                case VK_SUBTRACT:
                    // ... and closes it again, hiding its branch.
                    if (o.item_notifications && o.selected >= 0 &&
                        o.selected < static_cast<int>(o.items.size()))
                        trv::collapse(hwnd, o.items[static_cast<std::size_t>(o.selected)].id);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_GETDLGCODE:
            // In a dialog, the dialog manager would otherwise take the arrows, Tab and Enter for
            // itself; claiming them is what lets WM_KEYDOWN above see them.
            return DLGC_WANTALLKEYS;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

extern "C" {

// Can be called repeatedly, as a class already registered is left alone. CS_DBLCLKS is needed for
// WM_LBUTTONDBLCLK to arrive at all, and CS_GLOBALCLASS lets other modules create the control.
void TRVLOAD() {
    WNDCLASS wc{};
    if (GetClassInfo(0, kClass, &wc)) return;
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = trv_proc;
    wc.lpszClassName = kClass;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
}

// The window must exist already, since its entry is made on WM_CREATE. levels is the number of
// handles in bitmaps, one picture for each level from 0.
BOOL TRVCREATEOUTLINE(HWND outline, const char* name, int levels, int reserved,
                      const HBITMAP* bitmaps) {
    (void)reserved;
    auto it = g_outlines.find(outline);
    if (it == g_outlines.end() || levels < 0) return FALSE;
    it->second.name = name ? name : "";
    // A null bitmaps makes an empty range, whatever levels says, and paint then draws text alone.
    it->second.pictures.assign(bitmaps, bitmaps ? bitmaps + levels : bitmaps);
    // The outline's handle is its window.
    return static_cast<BOOL>(outline);
}
}
