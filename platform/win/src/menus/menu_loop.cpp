// The menu bar and the system menu from the keyboard and the mouse: the loop
// that WM_SYSCOMMAND SC_KEYMENU and SC_MOUSEMENU run, with the messages in the
// platform's order, and the pop-up menus drawn as windows of their own on the
// screen while they are open.
#include <cctype>
#include <memory>

#include "menu_internal.h"
#include "win/desktop.h"
#include "win/gdi.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/message_box.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"

namespace win::menus {
namespace {

// Runs an open menu from the first key or press until a command is chosen or the menu is given up.
// track_menu_bar finds the menus of the window and hands them to a Loop, whose filter receives the
// input and passes it to the keyboard or mouse methods. These move the lit bar item and a stack of
// open pop-ups, each shown in its own window that paints itself from a menu handle and a selected
// index. A choice is only noted at first; it is sent after the pop-ups are closed and the capture
// released.
constexpr int kMargin = 12;    // left of an item's text: the check mark
constexpr int kSeparator = 8;  // the height of a separator

// The system menu stands left of the bar items, at this position.
constexpr int kSystem = -1;

// Separators count as not enabled, so they can be neither carried out nor opened.
bool enabled(const Item& it) {
    return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// With after_tab this splits an item into its two columns: "&Close\tAlt+F4" gives "&Close" here
// and "Alt+F4" there.
std::string before_tab(const std::string& text) {
    const auto tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}

std::string after_tab(const std::string& text) {
    const auto tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The item's mnemonic: the character after a single '&', upper case; 0 for none.
int mnemonic(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        // A doubled '&' is a literal one, and both are stepped over: "Save && E&xit" gives 'X'.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

// DT_CALCRECT makes DrawText fill in the rectangle without drawing. The '&' prefixes are left out
// of the width, as they are when the text is drawn.
int text_width(HDC dc, const std::string& text) {
    if (text.empty()) return 0;
    RECT r{0, 0, 0, 0};
    DrawText(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
}

// The rectangles of a pop-up menu's items, in the pop-up window's client area.
std::vector<RECT> item_rects(HMENU h, int* width) {
    std::vector<RECT> rects;
    const Menu* m = menu(h);
    // The width is left untouched here, so callers set it to 0 beforehand.
    if (!m) return rects;
    const HDC dc = GetDC(0);
    // This must be the font that paint_popup selects, or the texts would not fit the measured
    // columns.
    const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // The widest label and the widest shortcut are found separately, which lines the shortcuts up
    // in a column. With a label of 60 and a shortcut of 40 the width is 12 + 60 + 64 + 12 = 148;
    // without shortcuts it is 84.
    int text = 0, accel = 0;
    for (const Item& it : m->items) {
        if (it.flags & MF_SEPARATOR) continue;
        text = std::max(text, text_width(dc, before_tab(it.text)));
        accel = std::max(accel, text_width(dc, after_tab(it.text)));
    }
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    *width = kMargin + text + (accel ? accel + 2 * kMargin : 0) + kMargin;
    // Rectangles are stacked without gaps, one for each item including separators, so an index
    // into them is also an index into the items. Were SM_CYMENU 20, then item, separator, item
    // would start at 0, 20 and 28.
    int y = 0;
    for (const Item& it : m->items) {
        const int h_item = (it.flags & MF_SEPARATOR) ? kSeparator : GetSystemMetrics(SM_CYMENU);
        rects.push_back(RECT{0, y, *width, y + h_item});
        y += h_item;
    }
    return rects;
}

// The pop-up window's state: which menu it shows and which item is lit.
struct PopupWindow : desktop::WindowObject {
    // A handle and not a pointer, so a menu destroyed while it is shown is noticed at the next
    // paint.
    HMENU menu = 0;
    // Set by Loop::select_item, which keeps it equal to the selection in its Level; -1 lights
    // nothing.
    int selected = -1;
};

void paint_popup(HWND hwnd) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint enclose everything, even when the menu is gone, because an
    // unanswered update region would bring WM_PAINT back again and again.
    const HDC dc = BeginPaint(hwnd, &ps);
    const PopupWindow* p = desktop::window_object_as<PopupWindow>(hwnd);
    const Menu* m = p ? menu(p->menu) : nullptr;
    RECT client;
    GetClientRect(hwnd, &client);
    const HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(dc, &client, back);
    DeleteObject(back);
    if (m) {
        int width = 0;
        const std::vector<RECT> rects = item_rects(p->menu, &width);
        const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        for (std::size_t i = 0; i < m->items.size() && i < rects.size(); ++i) {
            const Item& it = m->items[i];
            RECT r = rects[i];
            if (it.flags & MF_SEPARATOR) {
                // A line one pixel high through the middle: a separator from 20 to 28 is drawn at
                // 24.
                RECT line{r.left, (r.top + r.bottom) / 2, r.right, (r.top + r.bottom) / 2 + 1};
                const HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_MENUTEXT));
                FillRect(dc, &line, b);
                DeleteObject(b);
                continue;
            }
            const bool lit = static_cast<int>(i) == p->selected;
            if (lit) {
                const HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
                FillRect(dc, &r, b);
                DeleteObject(b);
            }
            // Gray wins over the highlight colour, so a grayed item stays recognisable while it is
            // lit.
            SetTextColor(dc, GetSysColor((it.flags & MF_GRAYED) ? COLOR_GRAYTEXT
                                         : lit                  ? COLOR_HIGHLIGHTTEXT
                                                                : COLOR_MENUTEXT));
            if (it.flags & MF_CHECKED) {
                RECT mark{r.left + 2, r.top, r.left + kMargin, r.bottom};
                DrawText(dc, "x", -1, &mark, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
            RECT t{r.left + kMargin, r.top, r.right - kMargin, r.bottom};
            DrawText(dc, before_tab(it.text).c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER);
            const std::string accel = after_tab(it.text);
            // The shortcut shares the rectangle of the label and is set against its right edge;
            // item_rects has left room between the two.
            if (!accel.empty())
                DrawText(dc, accel.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
            if (it.flags & MF_POPUP)
                DrawText(dc, ">", -1, &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        }
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
}

// MA_NOACTIVATE keeps a click on the pop-up from taking activation away from the menu's owner.
LRESULT popup_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            paint_popup(hwnd);
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Provides the window class that open_popup names in CreateWindow.
desktop::BuiltinClass popup_class{{CS_SAVEBITS, popup_proc, 0, 0, 0, 0, 0, 0, nullptr, "#32768"}};

// One open pop-up. The first level hangs from the bar or the system menu, and each further one
// from the selected item of the level before it.
struct Level {
    HMENU menu = 0;
    int selected = -1;
    HWND window = 0;
    POINT origin{0, 0};  // the window's client area on the screen
    // In client coordinates and in the order of the menu's items; origin must be taken off a
    // screen point before it is tested against these.
    std::vector<RECT> rects;
};

// The state of one run of the menu. Messages sent to the owner can destroy it or its menus, which
// is why IsWindow and menu() are asked again after many of them. Methods end the run by setting
// done_, which the modal loop tests.
class Loop {
  public:
    Loop(HWND owner, HMENU bar, HMENU system) : owner_(owner), bar_(bar), system_(system) {}

    void run(WPARAM command, LPARAM lParam) {
        // Sent before anything is measured or lit, so the owner can still change its menus.
        SendMessage(owner_, WM_INITMENU, bar_ ? bar_ : system_, 0);
        if (!IsWindow(owner_)) return;
        // With the capture the owner gets the mouse messages even when the pointer is outside it.
        const HWND old_capture = SetCapture(owner_);
        (void)old_capture;
        // The low four bits of a system command belong to the system and are masked off: 0xF092
        // still counts as SC_MOUSEMENU (0xF090).
        if ((command & 0xFFF0) == SC_MOUSEMENU) {
            // The casts to SHORT keep screen coordinates left of or above the origin negative:
            // 0xFFF6 is -10.
            const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            mouse_down(p);
        } else {
            start_keyboard(static_cast<int>(lParam & 0xFF));
        }
        // The first key or press may already have settled everything, for example by choosing a
        // command on the bar.
        if (!done_)
            desktop::run_modal_loop(
                owner_, MSGF_MENU, [this] { return done_ || !IsWindow(owner_); },
                [this](MSG& msg) { return filter(msg); });
        close_from(0);
        unlight_bar();
        // The capture is given back only if the owner still holds it; a handler may have passed it
        // on.
        if (GetCapture() == owner_) ReleaseCapture();
        if (!IsWindow(owner_)) return;
        // Flags of 0xFFFF with no menu tell the owner that the menu has closed.
        SendMessage(owner_, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        // The command comes last, when the menu is off the screen and the capture is free, so its
        // handler may open a dialog or destroy the window. An id of 0 means nothing was chosen.
        if (chosen_ && IsWindow(owner_))
            SendMessage(owner_, chosen_system_ ? WM_SYSCOMMAND : WM_COMMAND, chosen_, 0);
    }

  private:
    // --- the bar ---------------------------------------------------------

    int bar_count() const {
        const Menu* m = menu(bar_);
        return m ? static_cast<int>(m->items.size()) : 0;
    }
    // The top positions run from here to last_top. With neither a system menu nor bar items they
    // run from 0 to -1, an empty range that move_top tests for.
    int first_top() const { return system_ ? kSystem : 0; }
    int last_top() const { return bar_count() - 1; }

    // The bar items on the screen, as the frame paints them.
    std::vector<RECT> bar_rects() const {
        std::vector<RECT> out;
        if (!bar_) return out;
        RECT wr;
        GetWindowRect(owner_, &wr);
        POINT o{0, 0};
        ClientToScreen(owner_, &o);
        // The frame's width at the left, found as the distance from the window's edge to its
        // client area. The bar lies directly above the client area.
        const int b = o.x - wr.left;
        const int bottom = o.y, top = o.y - GetSystemMetrics(SM_CYMENU);
        const HDC dc = GetDC(0);
        const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        // Text items have 8 pixels on either side and adjoin. With the window at 100 and a border
        // of 4, x starts at 112; a text 30 wide takes 104 to 150, and x moves to 158, so the next
        // item begins at 150 too.
        int x = wr.left + b + 8;
        for (int i = 0; i < bar_count(); ++i) {
            const Item& it = menu(bar_)->items[static_cast<std::size_t>(i)];
            if (it.flags & MF_BITMAP) {
                // The rectangle is 20 wide, and the step of 22 lets a text item that follows start
                // exactly at its right edge.
                out.push_back(RECT{x - 6, top, x + 14, bottom});
                x += 22;
                continue;
            }
            const int w = text_width(dc, it.text);
            out.push_back(RECT{x - 8, top, x + w + 8, bottom});
            x += w + 16;
        }
        SelectObject(dc, old);
        ReleaseDC(0, dc);
        return out;
    }

    // The system menu box on the screen.
    RECT system_rect() const {
        RECT wr;
        GetWindowRect(owner_, &wr);
        POINT o{0, 0};
        ClientToScreen(owner_, &o);
        const int b = o.x - wr.left;
        const int cap = GetSystemMetrics(SM_CYCAPTION) - 1;
        // A square inside the frame at the left of the caption, with the caption's height less one
        // pixel as its side.
        return RECT{wr.left + b, wr.top + b, wr.left + b + cap, wr.top + b + cap};
    }

    RECT top_rect(int top) const {
        if (top == kSystem) return system_rect();
        const std::vector<RECT> r = bar_rects();
        // A position without an item gives an empty rectangle, which contains no point.
        return (top >= 0 && top < static_cast<int>(r.size())) ? r[static_cast<std::size_t>(top)]
                                                              : RECT{0, 0, 0, 0};
    }

    // The bar item's pop-up (the system menu for kSystem); 0 for a command.
    HMENU top_popup(int top) const {
        if (top == kSystem) return system_;
        const Menu* m = menu(bar_);
        if (!m || top < 0 || top >= static_cast<int>(m->items.size())) return 0;
        const Item& it = m->items[static_cast<std::size_t>(top)];
        return (it.flags & MF_POPUP) ? it.popup : 0;
    }

    // The bar item is lit by inverting it on the window's frame.
    void light_bar() {
        // Inverting twice would put the light out again, so lit_ records that the item is already
        // drawn lit.
        if (lit_ != kNone || top_ == kNone) return;
        const RECT r = top_rect(top_);
        RECT wr;
        GetWindowRect(owner_, &wr);
        // A window DC counts from the corner of the window, so the screen rectangle is shifted by
        // it.
        RECT in{r.left - wr.left, r.top - wr.top, r.right - wr.left, r.bottom - wr.top - 1};
        const HDC dc = GetWindowDC(owner_);
        InvertRect(dc, &in);
        ReleaseDC(owner_, dc);
        lit_ = top_;
    }
    void unlight_bar() {
        if (lit_ == kNone || !IsWindow(owner_)) {
            lit_ = kNone;
            return;
        }
        lit_ = kNone;
        // The light is removed by painting the whole frame anew, not by a second inversion.
        gdi::paint_frame(owner_);
    }

    // Lights a bar item and tells the owner, but opens nothing; callers follow with open_top when
    // they want the pop-up. The position must be kSystem or that of an existing bar item.
    void select_top(int top, bool mouse) {
        close_from(0);
        if (top != top_) unlight_bar();
        // Must be set before light_bar, which takes the item to light from top_.
        top_ = top;
        light_bar();
        if (top == kSystem) {
            SendMessage(owner_, WM_MENUSELECT, system_,
                        MAKELPARAM(MF_POPUP | MF_SYSMENU | MF_HILITE | (mouse ? MF_MOUSESELECT : 0),
                                   system_));
            return;
        }
        const Item it = menu(bar_)->items[static_cast<std::size_t>(top)];
        // The first argument is the pop-up's handle for a pop-up and the id for a command;
        // MF_POPUP in the flags tells the owner which.
        SendMessage(owner_, WM_MENUSELECT, (it.flags & MF_POPUP) ? it.popup : it.id,
                    MAKELPARAM(it.flags | MF_HILITE | (mouse ? MF_MOUSESELECT : 0), bar_));
    }

    void move_top(int step) {
        if (top_ == kNone) return;
        // Read before select_top, which closes the pop-ups. An open menu thus stays open as the
        // user moves along the bar.
        const bool was_open = !levels_.empty();
        int t = top_ + step;
        // Moves wrap around the ends: with a system menu and three items the range is -1 to 2, so
        // right from 2 gives -1 and left from -1 gives 2.
        if (t > last_top()) t = first_top();
        if (t < first_top()) t = last_top();
        if (t < first_top()) return;
        select_top(t, false);
        if (was_open && IsWindow(owner_)) open_top(true);
    }

    // --- the pop-ups -----------------------------------------------------

    bool in_system(std::size_t level) const {
        (void)level;
        // All open levels hang from the same top item, so the level makes no difference.
        return top_ == kSystem;
    }

    void open_popup(HMENU popup, int index, bool system, POINT at, bool select_first) {
        // The owner may enable, add or remove items in answer to this, so the items are measured
        // only afterwards, and the window and the menu are checked again.
        SendMessage(owner_, WM_INITMENUPOPUP, popup,
                    MAKELPARAM(static_cast<WORD>(index), system ? 1 : 0));
        if (!IsWindow(owner_) || !menu(popup)) return;
        Level l;
        l.menu = popup;
        int width = 0;
        l.rects = item_rects(popup, &width);
        const int height = l.rects.empty() ? 0 : l.rects.back().bottom;
        const int border = GetSystemMetrics(SM_CXBORDER);
        // A menu that would leave the screen opens to the left or above.
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // On a screen 640 wide with borders of 1, a menu of width 100 at x = 600 would reach 702,
        // so it is moved to 538. One larger than the screen starts at 0.
        if (at.x + width + 2 * border > sw) at.x = std::max(0, sw - width - 2 * border);
        if (at.y + height + 2 * border > sh) at.y = std::max(0, sh - height - 2 * border);
        l.window = CreateWindow("#32768", "", WS_POPUP | WS_BORDER, at.x, at.y, width + 2 * border,
                                height + 2 * border, owner_, 0, 0, nullptr);
        if (l.window) {
            auto state = std::make_unique<PopupWindow>();
            state->menu = popup;
            // The state must be attached before the window is shown, since UpdateWindow paints at
            // once and paint_popup reads the menu from it.
            desktop::set_window_object(l.window, std::move(state));
            ShowWindow(l.window, SW_SHOWNOACTIVATE);
            UpdateWindow(l.window);
            l.origin = POINT{0, 0};
            ClientToScreen(l.window, &l.origin);
        }
        // The level is kept even if no window could be made; close_from and spot_at therefore test
        // the window handle.
        levels_.push_back(std::move(l));
        // Starting at -1 with step 1 makes the search begin with item 0.
        if (select_first) select_item(levels_.size() - 1, next_item(levels_.back(), -1, 1), false);
    }

    void open_top(bool select_first) {
        const HMENU popup = top_popup(top_);
        // A command on the bar has nothing to open, and the call does nothing.
        if (!popup) return;
        const RECT r = top_rect(top_);
        open_popup(popup, top_ == kSystem ? 0 : top_, top_ == kSystem, POINT{r.left, r.bottom},
                   select_first);
    }

    // Opens the pop-up of the deepest level's lit item, beside it.
    bool open_sub(bool select_first) {
        if (levels_.empty()) return false;
        const Level& l = levels_.back();
        const Menu* m = menu(l.menu);
        // False means there was nothing to open; the right arrow then moves along the bar instead.
        if (!m || l.selected < 0) return false;
        const Item& it = m->items[static_cast<std::size_t>(l.selected)];
        if (!(it.flags & MF_POPUP) || !enabled(it)) return false;
        RECT wr{};
        GetWindowRect(l.window, &wr);
        // Beside the window's right edge, level with the item. The position is worked out before
        // the call because open_popup adds to levels_, after which the reference l may no longer
        // be valid.
        const POINT at{wr.right, l.origin.y + l.rects[static_cast<std::size_t>(l.selected)].top};
        open_popup(it.popup, l.selected, false, at, select_first);
        return true;
    }

    // Closes from the deepest level upwards until `level` of them are left: 0 closes all, 1 keeps
    // the first pop-up. A window may already be gone with its owner, hence the IsWindow test.
    void close_from(std::size_t level) {
        while (levels_.size() > level) {
            if (levels_.back().window && IsWindow(levels_.back().window))
                DestroyWindow(levels_.back().window);
            levels_.pop_back();
        }
    }

    // The next item from `from` in `step`'s direction that is no separator.
    static int next_item(const Level& l, int from, int step) {
        const Menu* m = menu(l.menu);
        if (!m || m->items.empty()) return -1;
        const int n = static_cast<int>(m->items.size());
        int i = from;
        // At most n steps are taken, so a menu made up only of separators ends with -1 instead of
        // looping for ever.
        for (int k = 0; k < n; ++k) {
            // The addition of n handles the step back over the start: with four items, up from 0
            // gives (0 - 1 + 4) % 4 = 3.
            i = (i + step + n) % n;
            if (!(m->items[static_cast<std::size_t>(i)].flags & MF_SEPARATOR)) return i;
        }
        return -1;
    }

    // Lights an item in an open level, which must exist, and closes any deeper ones, so this level
    // becomes the deepest; open_sub and carry_out build on that.
    void select_item(std::size_t level, int index, bool mouse) {
        close_from(level + 1);
        Level& l = levels_[level];
        // Without this the owner would get WM_MENUSELECT again for an item that is already lit.
        if (index == l.selected) return;
        l.selected = index;
        // The window paints from its own copy of the selection, so that copy is changed too, and
        // the window is repainted at once.
        if (PopupWindow* p = desktop::window_object_as<PopupWindow>(l.window)) {
            p->selected = index;
            InvalidateRect(l.window, nullptr, TRUE);
            UpdateWindow(l.window);
        }
        const Menu* m = menu(l.menu);
        if (!m || index < 0) return;
        const Item& it = m->items[static_cast<std::size_t>(index)];
        const UINT flags = it.flags | MF_HILITE | (mouse ? MF_MOUSESELECT : 0) |
                           (in_system(level) ? MF_SYSMENU : 0);
        SendMessage(owner_, WM_MENUSELECT, (it.flags & MF_POPUP) ? it.popup : it.id,
                    MAKELPARAM(flags, l.menu));
    }

    // The lit item of the deepest level is carried out: a pop-up opens, an
    // enabled command ends the loop with its id.
    void carry_out(std::size_t level) {
        const Level& l = levels_[level];
        const Menu* m = menu(l.menu);
        if (!m || l.selected < 0) return;
        const Item& it = m->items[static_cast<std::size_t>(l.selected)];
        if (it.flags & MF_POPUP) {
            // If a deeper level exists, the pop-up is already open.
            if (levels_.size() == level + 1) open_sub(true);
            return;
        }
        // A disabled command is ignored and the menu stays open.
        if (!enabled(it)) return;
        end(it.id, in_system(level));
    }

    // Only notes the choice. Sending is left to run, which does it after the menu has been taken
    // down.
    void end(UINT command, bool system) {
        chosen_ = command;
        chosen_system_ = system;
        done_ = true;
    }

    // --- keyboard --------------------------------------------------------

    void start_keyboard(int ch) {
        // Alt+Space asks for the system menu; a window without one beeps and the loop does not
        // start.
        if (ch == ' ') {
            if (!system_) {
                MessageBeep(0);
                done_ = true;
                return;
            }
            select_top(kSystem, false);
            if (IsWindow(owner_)) open_top(true);
            return;
        }
        if (ch == 0) {
            // Alt or F10 alone: the first item of the bar is lit, nothing opens.
            const int first = bar_count() > 0 ? 0 : (system_ ? kSystem : kNone);
            if (first == kNone) {
                done_ = true;
                return;
            }
            select_top(first, false);
            return;
        }
        // Alt+Minus with a maximised document: its system menu, first on the bar.
        if (ch == '-' && bar_count() > 0 && (menu(bar_)->items[0].flags & MF_BITMAP) &&
            top_popup(0)) {
            select_top(0, false);
            if (IsWindow(owner_)) open_top(true);
            return;
        }
        if (!mnemonic_on_bar(ch)) done_ = true;
    }

    // Alt+letter or a letter with the bar lit: the bar item with that
    // mnemonic opens (a command on the bar is carried out). Otherwise the
    // owner is asked with WM_MENUCHAR; answers false when the loop should end.
    bool mnemonic_on_bar(int ch) {
        const Menu* m = menu(bar_);
        const int key = std::toupper(ch & 0xFF);
        for (int i = 0; m && i < static_cast<int>(m->items.size()); ++i) {
            const Item& it = m->items[static_cast<std::size_t>(i)];
            if (mnemonic(it.text) != key) continue;
            select_top(i, false);
            if (!IsWindow(owner_)) return false;
            if (it.flags & MF_POPUP) {
                // A disabled pop-up is lit but not opened, and the loop goes on.
                if (enabled(it)) open_top(true);
            } else if (enabled(it)) {
                end(it.id, false);
            }
            return true;
        }
        const LRESULT r = SendMessage(
            owner_, WM_MENUCHAR, static_cast<WPARAM>(ch & 0xFF),
            MAKELPARAM(top_ == kSystem ? MF_SYSMENU : 0, top_ == kSystem ? system_ : bar_));
        // The high word of the answer says what to do and the low word gives a position:
        // 0x00020003 picks item 3. A position outside the bar is not taken and ends in a beep.
        if (HIWORD(r) == 2 && m && LOWORD(r) < m->items.size()) {
            const int i = LOWORD(r);
            const Item& it = m->items[static_cast<std::size_t>(i)];
            select_top(i, false);
            if (!IsWindow(owner_)) return false;
            if (it.flags & MF_POPUP)
                open_top(true);
            else if (enabled(it))
                end(it.id, false);
            return true;
        }
        if (HIWORD(r) == 1) return false;
        MessageBeep(0);
        // With nothing lit yet the menu was only entered for this letter, so the loop ends; with a
        // bar item lit it goes on.
        return top_ != kNone;
    }

    void mnemonic_in_popup(int ch) {
        // Only the deepest pop-up is searched, and at least one must be open. The first item with
        // the letter is lit and carried out.
        const std::size_t level = levels_.size() - 1;
        const Menu* m = menu(levels_[level].menu);
        const int key = std::toupper(ch & 0xFF);
        for (int i = 0; m && i < static_cast<int>(m->items.size()); ++i) {
            if (mnemonic(m->items[static_cast<std::size_t>(i)].text) != key) continue;
            select_item(level, i, false);
            carry_out(level);
            return;
        }
        const LRESULT r = SendMessage(
            owner_, WM_MENUCHAR, static_cast<WPARAM>(ch & 0xFF),
            MAKELPARAM(MF_POPUP | (in_system(level) ? MF_SYSMENU : 0), levels_[level].menu));
        // The owner's answer is read as on the bar: 2 picks an item, 1 closes the menu, and
        // anything else beeps and leaves it open.
        if (HIWORD(r) == 2 && m && LOWORD(r) < m->items.size()) {
            select_item(level, LOWORD(r), false);
            carry_out(level);
        } else if (HIWORD(r) == 1) {
            done_ = true;
        } else {
            MessageBeep(0);
        }
    }

    void key(int vk) {
        switch (vk) {
            case VK_MENU:
            case VK_F10:
                done_ = true;
                break;
            case VK_ESCAPE:
                // Escape goes back one step at a time: from a deeper pop-up to its parent, from
                // the first pop-up to the lit bar item, and from there out of the menu.
                if (levels_.size() > 1) {
                    close_from(levels_.size() - 1);
                } else if (levels_.size() == 1) {
                    // Back to the lit bar item.
                    select_top(top_, false);
                } else {
                    done_ = true;
                }
                break;
            case VK_LEFT:
                if (levels_.size() > 1)
                    close_from(levels_.size() - 1);
                else
                    move_top(-1);
                break;
            case VK_RIGHT:
                // If the lit item has no pop-up to open, the arrow moves on to the next bar item.
                if (!open_sub(true)) move_top(1);
                break;
            case VK_UP:
            case VK_DOWN:
                // With only the bar lit, both up and down open its pop-up at the first item.
                if (levels_.empty()) {
                    open_top(true);
                } else {
                    Level& l = levels_.back();
                    select_item(levels_.size() - 1, next_item(l, l.selected, vk == VK_UP ? -1 : 1),
                                false);
                }
                break;
            case VK_RETURN:
                if (!levels_.empty()) {
                    carry_out(levels_.size() - 1);
                } else if (top_popup(top_)) {
                    open_top(true);
                } else if (top_ >= 0) {
                    const Item& it = menu(bar_)->items[static_cast<std::size_t>(top_)];
                    if (enabled(it)) end(it.id, false);
                }
                break;
            default:
                break;
        }
    }

    // --- mouse -----------------------------------------------------------

    struct Spot {
        int level = -1;   // a pop-up's level, or -1
        int item = -1;    // the item there (-1: none)
        int top = kNone;  // a bar item or kSystem, when on the bar
    };

    Spot spot_at(POINT p) const {
        Spot s;
        // The deepest pop-up is tested first because it was opened last and may cover its parents,
        // and pop-ups come before the bar they may cover.
        for (int k = static_cast<int>(levels_.size()) - 1; k >= 0; --k) {
            const Level& l = levels_[static_cast<std::size_t>(k)];
            RECT wr{};
            if (!l.window) continue;
            GetWindowRect(l.window, &wr);
            if (!PtInRect(&wr, p)) continue;
            s.level = k;
            // A point on the window's border fits no item but still has a level, so a press there
            // does not count as outside the menu.
            const POINT in{p.x - l.origin.x, p.y - l.origin.y};
            for (std::size_t i = 0; i < l.rects.size(); ++i)
                if (PtInRect(&l.rects[i], in)) s.item = static_cast<int>(i);
            return s;
        }
        const std::vector<RECT> bar = bar_rects();
        for (std::size_t i = 0; i < bar.size(); ++i)
            if (PtInRect(&bar[i], p)) s.top = static_cast<int>(i);
        if (s.top == kNone && system_) {
            const RECT r = system_rect();
            if (PtInRect(&r, p)) s.top = kSystem;
        }
        return s;
    }

    void mouse_down(POINT p) {
        const Spot s = spot_at(p);
        if (s.level >= 0) {
            if (s.item >= 0) {
                select_item(static_cast<std::size_t>(s.level), s.item, true);
                // select_item has closed everything deeper, so open_sub works on the very item
                // that was pressed.
                open_sub(false);
            }
            return;
        }
        if (s.top != kNone) {
            // A press on the bar item whose pop-up is already open changes nothing.
            if (s.top == top_ && !levels_.empty()) return;
            select_top(s.top, true);
            if (IsWindow(owner_)) open_top(false);
            return;
        }
        done_ = true;  // a press outside the menu closes it
    }

    void mouse_move(POINT p) {
        // Only dragging with the left button selects; moving the pointer freely leaves the
        // selection alone.
        if (!(GetKeyState(VK_LBUTTON) & 0x8000)) return;
        const Spot s = spot_at(p);
        // Comparing with the current selection keeps small movements within one item from closing
        // and reopening its pop-up.
        if (s.level >= 0 && s.item >= 0 &&
            levels_[static_cast<std::size_t>(s.level)].selected != s.item) {
            select_item(static_cast<std::size_t>(s.level), s.item, true);
            open_sub(false);
        } else if (s.level < 0 && s.top != kNone && s.top != top_) {
            select_top(s.top, true);
            if (IsWindow(owner_)) open_top(false);
        }
    }

    // Releasing over an enabled command chooses it. Over a pop-up item, a separator or a disabled
    // item the menu stays open.
    void mouse_up(POINT p) {
        const Spot s = spot_at(p);
        if (s.level >= 0 && s.item >= 0) {
            const Item& it = menu(levels_[static_cast<std::size_t>(s.level)].menu)
                                 ->items[static_cast<std::size_t>(s.item)];
            if (!(it.flags & MF_POPUP) && enabled(it)) end(it.id, in_system(0));
            return;
        }
        // A bar item that is itself a command is carried out only if the release falls on the item
        // that is lit.
        if (s.level < 0 && s.top >= 0 && s.top == top_ && !top_popup(s.top)) {
            const Item& it = menu(bar_)->items[static_cast<std::size_t>(s.top)];
            if (enabled(it)) end(it.id, false);
        }
    }

    // Everything the person does while the menu is open comes here first.
    bool filter(MSG& msg) {
        const UINT m = msg.message;
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            switch (msg.wParam) {
                case VK_MENU:
                case VK_F10:
                case VK_ESCAPE:
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN:
                case VK_RETURN:
                    key(static_cast<int>(msg.wParam));
                    break;
                default:
                    // Translating first lets the mnemonic be compared with the character of the
                    // user's keyboard layout and not with a key code.
                    TranslateMessage(&msg);  // letters come back as WM_CHAR
                    break;
            }
            return true;
        }
        if (m == WM_KEYUP || m == WM_SYSKEYUP) return true;
        if (m == WM_CHAR || m == WM_SYSCHAR) {
            const int ch = static_cast<int>(msg.wParam & 0xFF);
            // Letters go to the bar while no pop-up is open, and otherwise to the deepest pop-up.
            if (levels_.empty()) {
                if (!mnemonic_on_bar(ch)) done_ = true;
            } else {
                mnemonic_in_popup(ch);
            }
            return true;
        }
        const bool client = m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
        const bool nonclient = m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK;
        if (client || nonclient) {
            POINT p{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
            // Client messages count from the window's client area, while non-client ones already
            // carry screen coordinates; the menu methods work in screen coordinates.
            if (client) ClientToScreen(msg.hwnd, &p);
            // Both message ranges run in the same order, so a shift maps one to the other:
            // WM_NCLBUTTONDOWN 0x00A1 becomes 0x0201, WM_LBUTTONDOWN.
            const UINT base = nonclient ? m - WM_NCMOUSEMOVE + WM_MOUSEMOVE : m;
            // A double click is treated as a press, so the second of two quick clicks is not lost.
            if (base == WM_LBUTTONDOWN || base == WM_LBUTTONDBLCLK || base == WM_RBUTTONDOWN)
                mouse_down(p);
            else if (base == WM_LBUTTONUP)
                mouse_up(p);
            else if (base == WM_MOUSEMOVE)
                mouse_move(p);
            return true;
        }
        return false;
    }

    // Must differ from kSystem (-1) and from the item positions, which start at 0.
    static constexpr int kNone = -2;

    HWND owner_;
    // Either may be 0 when the window has no such menu; track_menu_bar starts a loop only if at
    // least one exists.
    HMENU bar_, system_;
    int top_ = kNone;  // the lit bar item, kSystem, or kNone
    // Kept apart from top_ because the selection changes before the drawing does.
    int lit_ = kNone;  // the bar item drawn lit
    std::vector<Level> levels_;
    bool done_ = false;
    UINT chosen_ = 0;
    // Decides between WM_SYSCOMMAND and WM_COMMAND when the choice is sent.
    bool chosen_system_ = false;
};

}  // namespace

void track_menu_bar(HWND hwnd, WPARAM command, LPARAM lParam) {
    if (!IsWindow(hwnd)) return;
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // A child window has no menu bar, so only its system menu can be used.
    const HMENU bar = (style & WS_CHILD) ? 0 : GetMenu(hwnd);
    const HMENU system = (style & WS_SYSMENU) ? GetSystemMenu(hwnd, FALSE) : 0;
    if (!menu(bar) && !menu(system)) {
        // A key that asks for a menu gets a beep, but Alt or F10 alone, which carry no character,
        // pass in silence.
        if ((command & 0xFFF0) == SC_KEYMENU && (lParam & 0xFF)) MessageBeep(0);
        return;
    }
    // In a document window Alt+Minus is what Alt+Space is in a top-level one.
    if ((style & WS_CHILD) && (command & 0xFFF0) == SC_KEYMENU && (lParam & 0xFF) == '-')
        lParam = ' ';
    Loop(hwnd, menu(bar) ? bar : 0, menu(system) ? system : 0).run(command, lParam);
}

}  // namespace win::menus
