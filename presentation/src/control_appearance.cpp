// Colours, fonts, pictures and tab stops of engine-built windows and controls.
#include <cstdio>
#include <string>
#include <vector>

#include "control_properties.h"
#include "definition.h"
#include "events.h"
#include "fonts.h"
#include "form_colours.h"
#include "object_registry.h"
#include "picture_controls.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/paint.h"
#include "win/window.h"
#include "window_builder.h"

namespace quorvue {

namespace {

// A combo box keeps its colours on its first child (its edit part).
win::HWND colour_holder(const PropertyAccess& a) {
    // A combo box without a child window, such as a pure drop-down list, keeps the colours itself.
    if (a.type == OT_COMBOBOX)
        if (const win::HWND edit = win::GetWindow(a.hwnd, win::GW_CHILD)) return edit;
    return a.hwnd;
}

// back_colour answers 0 when it finds no brush, so a black system colour is reported as
// kBlackSystemColour to stay distinct from that.
win::COLORREF black_as_colour(win::COLORREF colour) {
    return colour ? colour : kBlackSystemColour;
}

// Looks for the object's own brush first, then the 3-D system colour, then what inherited() finds,
// and answers 0 when there is none. Asking for the system colour ahead of the inherited brush
// keeps a 3-D control from reporting a colour it only inherits.
std::string back_colour(const PropertyAccess& a) {
    const win::HWND holder = colour_holder(a);
    win::HANDLE brush = win::GetProp(holder, "BRSH");
    if (!brush && three_d_colours(a.hwnd)) {
        const bool field = a.type == OT_EDITFIELD || a.type == OT_EDITBOX || a.type == OT_LISTBOX ||
                           a.type == OT_COMBOBOX || a.type == OT_EDITTABLE;
        return std::to_string(
            black_as_colour(win::GetSysColor(field ? win::COLOR_WINDOW : win::COLOR_BTNFACE)));
    }
    if (!brush) brush = inherited(holder, "BRSH");
    win::LOGBRUSH lb{};
    if (!brush || !win::GetObject(brush, sizeof lb, &lb)) return "0";
    return std::to_string(lb.lbColor);
}

std::string fore_colour(const PropertyAccess& a) {
    const win::HANDLE pen = inherited(colour_holder(a), "PEN");
    win::LOGPEN lp{};
    if (!pen || !win::GetObject(pen, sizeof lp, &lp)) return {};
    return std::to_string(lp.lopnColor);
}

void set_colour(const PropertyAccess& a, bool back) {
    const win::COLORREF colour =
        PM_MAPCOLOR(static_cast<win::DWORD>(value_long(value_field(a.value, 1))));
    const bool noRepaint = value_short(value_field(a.value, 2)) != 0;
    const win::HWND holder = colour_holder(a);
    const char* key = back ? "BRSH" : "PEN";
    // The property owns its brush or pen, so the old one is deleted here; the stock brush belongs
    // to the system and is left alone.
    if (const win::HGDIOBJ old = win::RemoveProp(holder, key);
        old && old != win::GetStockObject(win::NULL_BRUSH))
        win::DeleteObject(old);
    // Background colour 0 makes no brush for a control, so back_colour falls through to the system
    // or inherited colour; a form gets the system window colour instead.
    win::HGDIOBJ made = 0;
    if (!back)
        made = win::CreatePen(win::PS_SOLID, 1, colour);
    else if (colour)
        made = win::CreateSolidBrush(colour);
    else if (a.type == OT_WINDOW)
        made = win::CreateSolidBrush(win::GetSysColor(win::COLOR_WINDOW));
    if (made && !win::SetProp(holder, key, made)) win::DeleteObject(made);
    if (noRepaint) return;
    win::InvalidateRect(a.hwnd, nullptr, win::TRUE);
    if (back && a.type == OT_WINDOW) win::UpdateWindow(a.hwnd);
}

// A form's font is a property; controls answer WM_GETFONT, with 0 for the system font.
win::HFONT font_of(win::HWND hwnd, win::WORD type) {
    if (type == OT_WINDOW) return win::GetProp(hwnd, "FONT");
    return static_cast<win::HFONT>(win::SendMessage(hwnd, win::WM_GETFONT, 0, 0));
}

// The font the object draws with: its own, else its parents'.
win::HFONT inherited_font(win::HWND hwnd, win::WORD type) {
    if (const win::HFONT own = font_of(hwnd, type)) return own;
    for (win::HWND at = win::GetParent(hwnd); at && object_type_of(at); at = win::GetParent(at))
        if (const win::HFONT font = win::GetProp(at, "FONT")) return font;
    return 0;
}

int base_unit() {
    const int unit = win::LOWORD(win::GetDialogBaseUnits());
    return unit > 0 ? unit : 8;
}

// The block starts with a 16-bit count, low byte first, then that many stops in pixels: the bytes
// 2 0 32 0 64 0 read as 32 and 64. Without a block the answer is a spacing of 8 base units, 64 for
// a unit of 8.
std::string tab_stops_text(win::HWND hwnd) {
    const win::HGLOBAL block = win::GetProp(hwnd, "@PS_TBST");
    const std::string bytes = block ? win::block_bytes(block) : std::string();
    if (bytes.size() < 2) return std::to_string(8 * base_unit());
    const auto word = [&](std::size_t at) {
        return static_cast<win::SHORT>(static_cast<unsigned char>(bytes[at]) |
                                       static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t count = static_cast<win::WORD>(word(0));
    std::string text;
    // The size test ends the loop when the count promises more words than the block holds.
    for (std::size_t i = 0; i < count && 2 + 2 * i + 1 < bytes.size(); ++i) {
        if (i) text += qv::FIELD_MARK;
        text += std::to_string(word(2 + 2 * i));
    }
    return text;
}

}  // namespace

// Works with two forms of the stops: dialog units go to the control, and pixels go into a block
// under @PS_TBST for later reading. An empty list drops the block and sends the control nothing.
void PM_SETTABSTOPS(win::HWND hwnd, win::WORD type, const std::string& list, char mark) {
    if (const win::HGLOBAL old = win::RemoveProp(hwnd, "@PS_TBST")) win::GlobalFree(old);
    if (list.empty()) return;
    const int unit = base_unit();
    int widest = 0;
    if (const win::HFONT font = inherited_font(hwnd, type)) {
        const win::HDC dc = win::GetDC(hwnd);
        const win::HGDIOBJ was = win::SelectObject(dc, font);
        win::TEXTMETRIC tm{};
        if (win::GetTextMetrics(dc, &tm)) widest = tm.tmMaxCharWidth;
        win::SelectObject(dc, was);
        win::ReleaseDC(hwnd, dc);
    }
    std::vector<int> units;
    for (std::string_view part : qv::split(list, mark)) {
        // A negative number counts characters: -5 with a widest character of 13 and a unit of 8
        // gives 12 * 5 * 4 / 8 = 30 units. Other numbers are pixels in a FIELD_MARK list, so 64
        // becomes 32 units, and with another mark they are units already.
        const long n = value_short(std::string(part));
        if (n < 0)
            units.push_back(static_cast<int>((widest - 1) * -n * 4 / unit));
        else
            units.push_back(mark == qv::FIELD_MARK ? static_cast<int>(n * 4 / unit)
                                                   : static_cast<int>(n));
    }
    const bool edit = type == OT_EDITBOX;
    const bool list_box =
        type == OT_LISTBOX &&
        (static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE)) & win::LBS_USETABSTOPS);
    // Other types only remember their stops. An edit control does not redraw by itself after this
    // message, hence the repaint.
    if (edit || list_box) {
        if (win::SendMessage(hwnd, edit ? win::EM_SETTABSTOPS : win::LB_SETTABSTOPS,
                             static_cast<win::WPARAM>(units.size()),
                             reinterpret_cast<win::LPARAM>(units.data())))
            win::InvalidateRect(hwnd, nullptr, win::TRUE);
    }
    std::string bytes;
    const auto put = [&](int v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    };
    put(static_cast<int>(units.size()));
    // Turned back from the rounded units, so a stop may read lower than it was set: with a unit of
    // 8, 65 pixels become 32 units and are kept as 64.
    for (int u : units) put(u * unit / 4);
    // Once set, the property owns the block; the next call frees it.
    if (const win::HGLOBAL block = win::new_text_block(bytes, 0))
        if (!win::SetProp(hwnd, "@PS_TBST", block)) win::GlobalFree(block);
}

// Reads the old value before any change and returns it. Nullopt says that the name is not handled
// here, while an empty text can mean that this type of object lacks the property.
std::optional<std::string> appearance_property(const std::string& name, const PropertyAccess& a) {
    if (name == "BACKCOLOR" || name == "FORECOLOR") {
        const bool back = name[0] == 'B';
        std::string old = back ? back_colour(a) : fore_colour(a);
        if (a.set) set_colour(a, back);
        return old;
    }
    if (name == "FONT") {
        const win::HFONT font = font_of(a.hwnd, a.type);
        std::string old = font ? PM_FONTTEXTOFLOGFONT(font, nullptr) : std::string();
        if (a.set && !a.value.empty()) PM_CREATEFONT(a.hwnd, a.value, nullptr);
        return old;
    }
    if (name == "BITMAP" || name == "ICON") {
        const bool icon = name == "ICON";
        if (icon && a.type != OT_WINDOW && a.type != OT_ICON) return std::string();
        std::string old = atom_text(win::GetProp(a.hwnd, "ICO"));
        if (a.set) set_picture_property(a.hwnd, a.type, icon, a.value);
        return old;
    }
    if (name == "IMAGECOUNT") {
        if (a.type != OT_PUSHBMP && a.type != OT_RADIOBMP && a.type != OT_CHECKBMP)
            return std::string();
        const win::WORD count = win::GetProp(a.hwnd, "NIMG");
        std::string old = std::to_string(count ? count : 1);
        // A count of 0 or less is ignored; a stored 0 would read the same as no property, that is
        // as 1.
        if (a.set)
            if (const win::SHORT n = value_short(a.value); n > 0) {
                win::SetProp(a.hwnd, "NIMG", static_cast<win::WORD>(n));
                win::InvalidateRect(a.hwnd, nullptr, win::TRUE);
            }
        return old;
    }
    if (name == "IMAGECLIP") {
        if (a.type != OT_BITMAP && a.type != OT_PUSHBMP && a.type != OT_RADIOBMP &&
            a.type != OT_CHECKBMP)
            return std::string();
        std::string old = (pss_of(a.hwnd) & 0x100) ? "1" : "0";
        if (a.set) {
            set_pss_bit(a.hwnd, 0x100, value_short(a.value) != 0);
            win::InvalidateRect(a.hwnd, nullptr, win::TRUE);
        }
        return old;
    }
    if (name == "TABSTOPS") {
        std::string old = tab_stops_text(a.hwnd);
        if (a.set) PM_SETTABSTOPS(a.hwnd, a.type, a.value, qv::FIELD_MARK);
        return old;
    }
    return std::nullopt;
}

}  // namespace quorvue
