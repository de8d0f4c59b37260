// Geometry, visibility, enabling, styles and scroll positions of engine-built
// windows and controls.
#include <string>

#include "control_properties.h"
#include "definition.h"
#include "events.h"
#include "form_scrolling.h"
#include "mdi_windows.h"
#include "object_registry.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "win/controls.h"
#include "win/mdi.h"
#include "win/paint.h"
#include "win/window.h"

namespace quorvue {

namespace {

constexpr win::SHORT kKeep = -32768;  // a SIZE field that keeps its value

std::string joined(std::initializer_list<long> numbers) {
    std::string text;
    for (long n : numbers) {
        if (!text.empty()) text += qv::FIELD_MARK;
        text += std::to_string(n);
    }
    return text;
}

// The rectangle in the parent's client coordinates (a top-level window's on
// the screen).
win::RECT placed_rect(win::HWND hwnd) {
    win::RECT r{};
    win::GetWindowRect(hwnd, &r);
    const win::HWND parent = win::GetParent(hwnd);
    // GetParent also answers the owner of a popup, whose position is not relative to that owner's
    // client area; the style bit tells a real child.
    const bool child =
        (static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE)) & win::WS_CHILD) != 0;
    if (parent && child) {
        win::POINT a{r.left, r.top}, b{r.right, r.bottom};
        win::ScreenToClient(parent, &a);
        win::ScreenToClient(parent, &b);
        r = {a.x, a.y, b.x, b.y};
    }
    return r;
}

// The low two style bits hold the kind of combo box, so this tests whether its list can drop, not
// whether it is open now.
bool dropped_combo(const PropertyAccess& a) {
    return a.type == OT_COMBOBOX &&
           (static_cast<win::DWORD>(win::GetWindowLong(a.hwnd, win::GWL_STYLE)) & 3) !=
               win::CBS_SIMPLE;
}

std::string size_text(const PropertyAccess& a) {
    const win::RECT r = placed_rect(a.hwnd);
    long height = r.bottom - r.top;
    // The answered height includes the drop-down list, whose rectangle comes in screen coordinates
    // and so is measured against the window's screen rectangle: a box 24 high with its bottom at
    // 124 and a list down to 224 answers 124.
    if (dropped_combo(a)) {
        win::RECT list{};
        win::SendMessage(a.hwnd, win::CB_GETDROPPEDCONTROLRECT, 0,
                         reinterpret_cast<win::LPARAM>(&list));
        win::RECT window{};
        win::GetWindowRect(a.hwnd, &window);
        if (list.bottom > window.bottom) height += list.bottom - window.bottom;
    }
    return joined({r.left, r.top, r.right - r.left, height});
}

// Moves and sizes the object, hiding a visible control meanwhile, then brings back its show state,
// open list and focus. A field of -32768 keeps its value, so -32768, -32768, 200, 100 resizes in
// place. Positions are in the parent's client coordinates, as MoveWindow takes them for a child.
void set_size(const PropertyAccess& a) {
    const win::RECT r = placed_rect(a.hwnd);
    const win::SHORT fields[4] = {
        value_short(value_field(a.value, 1)), value_short(value_field(a.value, 2)),
        value_short(value_field(a.value, 3)), value_short(value_field(a.value, 4))};
    const int x = fields[0] == kKeep ? r.left : fields[0];
    const int y = fields[1] == kKeep ? r.top : fields[1];
    const int width = fields[2] == kKeep ? r.right - r.left : fields[2];
    const int height = fields[3] == kKeep ? r.bottom - r.top : fields[3];

    // Read before anything is hidden, because hiding a window can take the focus from it.
    const win::HWND focus = win::GetFocus();
    const bool visible = win::IsWindowVisible(a.hwnd);
    int show = -1;
    bool dropped = false;
    if (a.type == OT_WINDOW) {
        // SW_RESTORE leaves a form in its normal state, also one that was hidden, minimised or
        // maximised.
        show = win::SW_RESTORE;
    } else if (a.type == OT_ICON) {
        win::ShowWindow(a.hwnd, win::SW_HIDE);
        show = win::SW_MINIMIZE;
    } else {
        if (a.type == OT_COMBOBOX && win::SendMessage(a.hwnd, win::CB_GETDROPPEDSTATE, 0, 0)) {
            dropped = true;
            win::SendMessage(a.hwnd, win::CB_SHOWDROPDOWN, 0, 0);
        }
        if (visible) {
            win::ShowWindow(a.hwnd, win::SW_HIDE);
            show = win::SW_SHOWNA;
        }
    }
    win::MoveWindow(a.hwnd, x, y, width, height, win::IsWindowVisible(a.hwnd));
    // -1 marks a control that was hidden before and stays hidden.
    if (show >= 0) {
        if (dropped) win::SendMessage(a.hwnd, win::CB_SHOWDROPDOWN, 1, 0);
        win::ShowWindow(a.hwnd, show);
        if (focus && focus == a.hwnd) win::SetFocus(focus);
    }
    const win::HWND parent = win::GetParent(a.hwnd);
    // Remembers how far the object stands from the parent's right and bottom edges: a client width
    // of 300 and a right edge at 280 store 20. placed_rect is asked again because the window may
    // have settled on another size than requested. The properties hold 16 bits, so a control 5
    // pixels past the edge stores 65531.
    if (a.type != OT_WINDOW && pss_of(a.hwnd) >= 0x1000 && parent) {
        win::RECT client{};
        win::GetClientRect(parent, &client);
        const win::RECT now = placed_rect(a.hwnd);
        win::SetProp(a.hwnd, "DLTX", static_cast<win::WORD>(client.right - now.right));
        win::SetProp(a.hwnd, "DLTY", static_cast<win::WORD>(client.bottom - now.bottom));
    }
}

// Hidden is tested first, so a hidden minimised window answers 0, not 2.
std::string visible_text(win::HWND hwnd) {
    if (!win::IsWindowVisible(hwnd)) return "0";
    if (win::IsIconic(hwnd)) return "2";
    if (win::IsZoomed(hwnd)) return "3";
    return "1";
}

void set_visible(const PropertyAccess& a) {
    const win::SHORT value = value_short(a.value);
    const win::HWND parent = win::GetParent(a.hwnd);
    if (a.type == OT_WINDOW) {
        // An MDI child is activated, restored and maximised through its client, which keeps track
        // of the active child; ShowWindow would bypass that. The remaining codes, such as 0 for
        // hiding, go to ShowWindow.
        if (parent && object_type_of(parent) == OT_MDICLIENT) {
            if (value == 1 || value == 9) {
                win::SendMessage(parent, win::WM_MDIRESTORE, a.hwnd, 0);
                win::SendMessage(parent, win::WM_MDIACTIVATE, a.hwnd, 0);
            } else if (value == 5) {
                win::SendMessage(parent, win::WM_MDIACTIVATE, a.hwnd, 0);
            } else if (value == 3) {
                win::SendMessage(parent, win::WM_MDIMAXIMIZE, a.hwnd, 0);
            } else {
                win::ShowWindow(a.hwnd, value);
            }
            return;
        }
        win::ShowWindow(a.hwnd, value);
        return;
    }
    if (parent && win::IsWindowVisible(parent) && win::GetProp(a.hwnd, "WPH")) {
        const win::DWORD style =
            static_cast<win::DWORD>(win::GetWindowLong(parent, win::GWL_STYLE));
        // The parent loses WS_CLIPCHILDREN at once, while the posted message waits in the queue,
        // so the parent can paint beneath its children in between.
        if (style & win::WS_CLIPCHILDREN) {
            win::SetWindowLong(parent, win::GWL_STYLE,
                               static_cast<win::LONG>(style & ~win::WS_CLIPCHILDREN));
            win::PostMessage(parent, win::WM_USER + 104, 1, 0);
        }
    }
    // A nonzero value shows a control without activating it; the codes for minimising and
    // maximising make no difference here.
    const int show = value ? win::SW_SHOWNA : win::SW_HIDE;
    if (a.type == OT_GROUPBOX)
        for_each_in_group(a.hwnd, [&](win::HWND inside) { win::ShowWindow(inside, show); });
    win::ShowWindow(a.hwnd, show);
    // The parent repaints the place of the box with a margin of 2 pixels on each side. placed_rect
    // already gives the parent's client coordinates that InvalidateRect expects.
    if (!value && dropped_combo(a) && parent) {
        win::RECT r = placed_rect(a.hwnd);
        r.left -= 2;
        r.top -= 2;
        r.right += 2;
        r.bottom += 2;
        win::InvalidateRect(parent, &r, win::TRUE);
    }
}

// An edit field answers by its protection bit, not by the window's state, because a protected
// field can still be an enabled window.
std::string enabled_text(const PropertyAccess& a) {
    if (a.type == OT_EDITFIELD) return (pss_of(a.hwnd) & 0x40) ? "0" : "1";
    return win::IsWindowEnabled(a.hwnd) ? "1" : "0";
}

void set_enabled(const PropertyAccess& a) {
    const win::SHORT value = value_short(a.value);
    const std::size_t digit = a.value.find_first_not_of(" \t");
    // value_short makes 0 of both 0 and -0, so the sign is looked up in the text itself.
    const bool minusZero = !value && digit != std::string::npos && a.value[digit] == '-';
    if (!value) {
        const win::HWND form = form_of(a.hwnd);
        // A disabled control must not stay the form's initial control, which PM_NEXTINRING falls
        // back on.
        if (form && form != a.hwnd && win::GetProp(form, "IFOC") == a.hwnd)
            win::RemoveProp(form, "IFOC");
        const win::HWND focus = win::GetFocus();
        // This comes before EnableWindow, while the control or a window inside it still has the
        // focus.
        if (focus && (focus == a.hwnd || win::IsChild(a.hwnd, focus)))
            PM_FLUSHINPUT(win::TRUE, win::FALSE);
    }
    bool enable = value != 0;
    if (a.type == OT_EDITFIELD) {
        // 0 protects the field, which stays enabled; -0 also disables it.
        set_pss_bit(a.hwnd, 0x40, !value);
        enable = !minusZero;
    }
    win::EnableWindow(a.hwnd, enable);
    if (a.type == OT_GROUPBOX)
        for_each_in_group(a.hwnd, [&](win::HWND inside) { win::EnableWindow(inside, enable); });
}

void repaint_now(win::HWND hwnd) {
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
    win::UpdateWindow(hwnd);
}

std::string style_text(win::HWND hwnd, int index) {
    char text[16];
    // The cast to 32 unsigned bits keeps a style with its top bit set from being widened as a
    // negative number: 0x80000000 prints with eight digits, also where long has 64 bits.
    std::snprintf(
        text, sizeof text, "0x%lX",
        static_cast<unsigned long>(static_cast<win::DWORD>(win::GetWindowLong(hwnd, index))));
    return text;
}

std::string position_text(const PropertyAccess& a, bool vertical) {
    int low = 0, high = 0;
    const int bar = a.type == OT_WINDOW ? (vertical ? win::SB_VERT : win::SB_HORZ) : win::SB_CTL;
    win::GetScrollRange(a.hwnd, bar, &low, &high);
    return joined({win::GetScrollPos(a.hwnd, bar), low, high});
}

void set_position(const PropertyAccess& a, bool vertical) {
    const int bar = a.type == OT_WINDOW ? (vertical ? win::SB_VERT : win::SB_HORZ) : win::SB_CTL;
    const int old = win::GetScrollPos(a.hwnd, bar);
    const int position = value_short(value_field(a.value, 1));
    const int low = value_short(value_field(a.value, 2));
    const int high = value_short(value_field(a.value, 3));
    // The range goes first, since SetScrollPos clamps to it: 150 with a new range of 0 to 200
    // would end at 100 under an old range of 0 to 100. A missing or zero upper end keeps the old
    // range.
    if (high) win::SetScrollRange(a.hwnd, bar, low, high, win::FALSE);
    win::SetScrollPos(a.hwnd, bar, position, win::TRUE);
    if (a.type == OT_WINDOW && (pss_of(a.hwnd) & 0x2000)) {
        // Read back rather than taken from the value, because the bar may have clamped it. From 30
        // to 50 the form scrolls by 20; position 0 passes 0, 0 instead of the difference.
        const int now = win::GetScrollPos(a.hwnd, bar);
        if (now == 0)
            PM_SCROLLFORM(a.hwnd, 0, 0);
        else if (vertical)
            PM_SCROLLFORM(a.hwnd, 0, now - old);
        else
            PM_SCROLLFORM(a.hwnd, now - old, 0);
    }
}

bool scrolls(const PropertyAccess& a, bool vertical) {
    return a.type == OT_WINDOW || a.type == (vertical ? OT_VSCROLLBAR : OT_HSCROLLBAR);
}

}  // namespace

std::optional<std::string> geometry_property(const std::string& name, const PropertyAccess& a) {
    if (name == "SIZE") {
        std::string old = size_text(a);
        if (a.set) set_size(a);
        return old;
    }
    // Read-only: a value to set is ignored.
    if (name == "CLIENTSIZE") {
        win::RECT r{};
        win::GetClientRect(a.hwnd, &r);
        return joined({r.right - r.left, r.bottom - r.top});
    }
    if (name == "VISIBLE") {
        std::string old = visible_text(a.hwnd);
        if (a.set) set_visible(a);
        return old;
    }
    if (name == "ENABLED") {
        std::string old = enabled_text(a);
        if (a.set) set_enabled(a);
        return old;
    }
    if (name == "REDRAW") {
        const bool list = a.type == OT_LISTBOX || a.type == OT_COMBOBOX;
        // For a list the old state only comes out of set_redraw, so merely reading it answers an
        // empty text. Other types answer whether they are visible.
        std::string old = list ? std::string() : win::IsWindowVisible(a.hwnd) ? "1" : "0";
        if (a.set) {
            const win::SHORT value = value_short(a.value);
            const bool was = set_redraw(a.hwnd, value != 0);
            if (list) old = was ? "1" : "0";
            // A negative value turns redrawing on without painting at once.
            if (value > 0) repaint_now(a.hwnd);
        }
        return old;
    }
    if (name == "STYLE") {
        std::string old = style_text(a.hwnd, win::GWL_STYLE);
        if (a.set) {
            win::DWORD style = static_cast<win::DWORD>(value_long(a.value));
            if (a.type != OT_WINDOW) style |= win::WS_CHILD;
            win::SetWindowLong(a.hwnd, win::GWL_STYLE, static_cast<win::LONG>(style));
            // Windows caches frame data, so a changed frame style takes effect only after
            // SetWindowPos with SWP_FRAMECHANGED.
            win::SetWindowPos(a.hwnd, 0, 0, 0, 0, 0,
                              win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER |
                                  win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
            repaint_now(a.hwnd);
        }
        return old;
    }
    if (name == "STYLE_EX") {
        std::string old = style_text(a.hwnd, win::GWL_EXSTYLE);
        if (a.set) {
            const win::DWORD style = static_cast<win::DWORD>(value_long(a.value));
            win::SetWindowLong(a.hwnd, win::GWL_EXSTYLE, static_cast<win::LONG>(style));
            // SetWindowLong cannot make a window topmost; only its place in the z-order does, so
            // SWP_NOZORDER is left out here.
            win::SetWindowPos(
                a.hwnd, (style & win::WS_EX_TOPMOST) ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0,
                0, 0, 0,
                win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
            repaint_now(a.hwnd);
        }
        return old;
    }
    if (name == "HPOSITION" || name == "VPOSITION") {
        const bool vertical = name[0] == 'V';
        if (!scrolls(a, vertical)) return std::string();
        std::string old = position_text(a, vertical);
        if (a.set) set_position(a, vertical);
        return old;
    }
    if (name == "ARRANGEICONS") {
        if (a.type != OT_WINDOW) return std::string();
        std::string old = (pss_of(a.hwnd) & 0x200) ? "1" : "0";
        if (a.set) {
            const bool on = value_short(a.value) != 0;
            set_pss_bit(a.hwnd, 0x200, on);
            // Switching the bit on also arranges the icons now; switching it off moves nothing.
            if (const win::HWND client = on ? frame_client_of(a.hwnd) : 0)
                win::SendMessage(client, win::WM_MDIICONARRANGE, 0, 0);
        }
        return old;
    }
    return std::nullopt;
}

}  // namespace quorvue
