// The "Button" class: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons.
#include "control_util.h"

namespace win::controls {
namespace {

// Draws and runs the "Button" window class, keeping a check value, a pressed look, focus and a
// mouse-tracking flag in an object attached to the window. The window procedure turns mouse,
// keyboard and BM_ messages into changes of that object, and each visible change invalidates the
// window so that painting reads the new values. A completed mouse click or a Space release ends in
// click_button, which updates the automatic kinds and then tells the parent. Messages sent along
// the way can destroy the window, so the state is looked up again after such calls.
constexpr UINT kStateHighlight = 0x0004;
constexpr UINT kStateFocus = 0x0008;

struct ButtonState : desktop::WindowObject {
    // One of 0, 1 or 2, kept in that range by set_check, so it fits in the low two bits of the
    // BM_GETSTATE answer below the highlight and focus bits.
    UINT check = BST_UNCHECKED;
    // The pressed look. While the mouse is tracked it also records whether the pointer is inside,
    // which decides at release if the press was a click.
    bool highlight = false;
    bool focus = false;
    // True from a mouse press until its release. It separates a mouse press from one made with
    // Space, which must end when the focus goes.
    bool tracking = false;
    FontSlot font;
};

ButtonState* state(HWND hwnd) {
    return desktop::window_object_as<ButtonState>(hwnd);
}

// The button kinds are numbers in the low four style bits, not separate flags, so they have to be
// compared whole after masking.
UINT kind(HWND hwnd) {
    return style_of(hwnd) & 0x0F;
}

bool is_radio(UINT k) {
    return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}
bool is_check(UINT k) {
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}

// Stores a check value and schedules a repaint. Kinds other than check boxes and radio buttons are
// left untouched. A value the kind cannot show becomes plain checked: BST_INDETERMINATE (2) sent
// to a BS_AUTOCHECKBOX is stored as 1, while a BS_3STATE keeps 2.
void set_check(HWND hwnd, ButtonState& s, UINT check) {
    const UINT k = kind(hwnd);
    if (!is_radio(k) && !is_check(k)) return;
    if (check > 2 || (check == BST_INDETERMINATE && k != BS_3STATE && k != BS_AUTO3STATE))
        check = check ? BST_CHECKED : BST_UNCHECKED;
    s.check = check;
    // A checked radio button is the one Tab stops at in its group.
    if (is_radio(k)) {
        const LONG st = GetWindowLong(hwnd, GWL_STYLE);
        SetWindowLong(
            hwnd, GWL_STYLE,
            check ? (st | static_cast<LONG>(WS_TABSTOP)) : (st & ~static_cast<LONG>(WS_TABSTOP)));
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The radio buttons of the group the button is in: from the sibling with
// WS_GROUP before it up to the next sibling with WS_GROUP.
std::vector<HWND> radio_group(HWND hwnd) {
    // The siblings are gathered first because the search has to go backwards from the button and
    // then forwards again.
    const HWND parent = GetParent(hwnd);
    std::vector<HWND> all;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
    std::size_t at = 0;
    while (at < all.size() && all[at] != hwnd) ++at;
    // A button not found among its parent's children forms a group of its own.
    if (at == all.size()) return {hwnd};
    // The walk back stops at the button itself if it has WS_GROUP, and at the first sibling if
    // none has it. With siblings A (WS_GROUP), B, C and D (WS_GROUP), asking for C gives at = 2
    // and first = 0, and the result is A, B, C.
    std::size_t first = at;
    while (first > 0 && !(style_of(all[first]) & WS_GROUP)) --first;
    std::vector<HWND> out;
    for (std::size_t i = first; i < all.size(); ++i) {
        // The window at first may carry WS_GROUP itself, so the test for the next group starts one
        // further on. Windows of other classes are kept in the result; click_button filters them
        // out.
        if (i > first && (style_of(all[i]) & WS_GROUP)) break;
        out.push_back(all[i]);
    }
    return out;
}

void paint(HWND hwnd, ButtonState& s) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    const UINT k = kind(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    const std::string text = window_text(hwnd);
    const HGDIOBJ old_font = SelectObject(dc, s.font.get());
    if (k == BS_OWNERDRAW) {
        // The parent draws the whole button into this device context. The pressed, focus, disabled
        // and check values are translated to ODS_ flags, since the parent has no access to the
        // state object.
        DRAWITEMSTRUCT di{
            ODT_BUTTON,
            static_cast<UINT>(id_of(hwnd)),
            0,
            ODA_DRAWENTIRE,
            static_cast<UINT>((s.highlight ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) |
                              (enabled ? 0 : ODS_DISABLED) | (s.check ? ODS_CHECKED : 0)),
            hwnd,
            dc,
            r,
            0};
        SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(id_of(hwnd)),
                    reinterpret_cast<LPARAM>(&di));
    } else if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON) {
        // Called for its effect on the device context; the background brush it returns is not
        // used, as the face has a fixed system colour.
        ctl_color(hwnd, dc, CTLCOLOR_BTN);
        fill_rect(dc, r, GetSysColor(COLOR_BTNFACE));
        // Black outline with rounded corners; a default button's is two wide.
        const int outline = k == BS_DEFPUSHBUTTON ? 2 : 1;
        for (int i = 0; i < outline; ++i)
            frame_rect(dc, RECT{r.left + i, r.top + i, r.right - i, r.bottom - i},
                       GetSysColor(COLOR_WINDOWFRAME));
        RECT face{r.left + outline, r.top + outline, r.right - outline, r.bottom - outline};
        if (s.highlight) {
            frame_rect(dc, face, GetSysColor(COLOR_BTNSHADOW));
        } else {
            draw_edge(dc, face, true);
            draw_edge(dc, RECT{face.left + 1, face.top + 1, face.right, face.bottom}, true);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT tr = face;
        // The label moves one pixel right and down with the pressed look. The focus rectangle is
        // computed from the same tr and so moves along.
        if (s.highlight) OffsetRect(&tr, 1, 1);
        DrawText(dc, text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (s.focus) {
            // DT_CALCRECT measures from an empty rectangle at 0,0, so right and bottom are the
            // text's width and height. The rectangle is then centred as the text is, with a margin
            // of 2 at the sides and 1 above and below: for tr from 0 to 80 and w = 40, it runs
            // from 18 to 62.
            RECT fr{};
            DrawText(dc, text.c_str(), -1, &fr, DT_CALCRECT | DT_SINGLELINE);
            const int w = fr.right, h = fr.bottom;
            RECT f{tr.left + (tr.right - tr.left - w) / 2 - 2,
                   tr.top + (tr.bottom - tr.top - h) / 2 - 1, 0, 0};
            f.right = f.left + w + 4;
            f.bottom = f.top + h + 2;
            DrawFocusRect(dc, &f);
        }
    } else if (k == BS_GROUPBOX) {
        const HBRUSH bg = ctl_color(hwnd, dc, CTLCOLOR_BTN);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        // The frame starts half a text line down so that the title sits across its top edge: with
        // tmHeight 16 the line is at 8 and the title covers 0 to 16.
        RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
        frame_rect(dc, frame, GetSysColor(COLOR_WINDOWFRAME));
        if (!text.empty()) {
            RECT tr{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
            RECT calc = tr;
            DrawText(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
            // The filled strip is 4 wider than the text, and the text is then moved by 2, which
            // leaves a gap of 2 in the frame line on both sides of the title.
            calc.right += 4;
            FillRect(dc, &calc, bg);
            SetBkMode(dc, TRANSPARENT);
            OffsetRect(&calc, 2, 0);
            DrawText(dc, text.c_str(), -1, &calc, DT_SINGLELINE);
        }
    } else {
        const HBRUSH bg = ctl_color(hwnd, dc, CTLCOLOR_BTN);
        FillRect(dc, &r, bg);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        // The box is 13 pixels at most and shrinks with a low window. In a window 20 high it is 13
        // and its top is at (20 - 13) / 2 = 3.
        const int box = std::min<int>(13, r.bottom - r.top);
        const bool left_text = style_of(hwnd) & BS_LEFTTEXT;
        RECT b{left_text ? r.right - box : r.left, r.top + (r.bottom - r.top - box) / 2, 0, 0};
        b.right = b.left + box;
        b.bottom = b.top + box;
        const HBRUSH face =
            CreateSolidBrush(s.highlight ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        const HGDIOBJ old_brush = SelectObject(dc, face);
        if (is_radio(k)) {
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
            if (s.check) {
                SelectObject(dc, GetStockObject(BLACK_BRUSH));
                Ellipse(dc, b.left + 3, b.top + 3, b.right - 3, b.bottom - 3);
            }
        } else {
            Rectangle(dc, b.left, b.top, b.right, b.bottom);
            if (s.check == BST_CHECKED) {
                MoveTo(dc, b.left, b.top);
                // LineTo leaves out its end point, so both diagonals aim one pixel past the box's
                // last pixel to reach its corners.
                LineTo(dc, b.right, b.bottom);
                MoveTo(dc, b.right - 1, b.top);
                LineTo(dc, b.left - 1, b.bottom);
            } else if (s.check == BST_INDETERMINATE) {
                RECT in{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
                FillRect(dc, &in, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            }
        }
        // A brush must not be deleted while selected, so the old one goes back first. This also
        // deselects the stock brush used for the radio dot.
        SelectObject(dc, old_brush);
        DeleteObject(face);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        RECT tr = left_text ? RECT{r.left, r.top, b.left - 4, r.bottom}
                            : RECT{b.right + 4, r.top, r.right, r.bottom};
        DrawText(dc, text.c_str(), -1, &tr, DT_VCENTER | DT_SINGLELINE);
        if (s.focus) {
            RECT fr = tr;
            DrawText(dc, text.c_str(), -1, &fr, DT_CALCRECT | DT_SINGLELINE);
            // DT_CALCRECT leaves the top at tr.top, though the text is drawn vertically centred,
            // so the rectangle is centred again here: tr from 0 to 20 with h = 14 gives 2 to 18.
            const int h = fr.bottom - fr.top;
            fr.top = tr.top + (tr.bottom - tr.top - h) / 2 - 1;
            fr.bottom = fr.top + h + 2;
            fr.left -= 1;
            fr.right += 1;
            DrawFocusRect(dc, &fr);
        }
    }
    SelectObject(dc, old_font);
    EndPaint(hwnd, &ps);
}

void set_highlight(HWND hwnd, ButtonState& s, bool on) {
    // Mouse moves and repeated key-downs ask for the same value many times; returning early avoids
    // a repaint for each.
    if (s.highlight == on) return;
    s.highlight = on;
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK_button(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = state(hwnd);
    switch (msg) {
        case WM_NCCREATE:
            // The window object takes ownership of the state. Before this message state() has
            // nothing to give, which is why the other cases test s.
            desktop::set_window_object(hwnd, std::make_unique<ButtonState>());
            break;
        case WM_GETDLGCODE: {
            const UINT k = kind(hwnd);
            if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (k == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (is_radio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (k == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        }
        case BM_GETCHECK:
            return s ? s->check : 0;
        case BM_SETCHECK:
            if (s) set_check(hwnd, *s, wParam);
            return 0;
        case BM_GETSTATE:
            // Check, highlight and focus use separate bits: a checked, pressed button with the
            // focus answers 1 | 4 | 8 = 13.
            return s ? (s->check | (s->highlight ? kStateHighlight : 0) |
                        (s->focus ? kStateFocus : 0))
                     : 0;
        case BM_SETSTATE:
            if (s) set_highlight(hwnd, *s, wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            const LONG st = GetWindowLong(hwnd, GWL_STYLE);
            // Replaces the kind alone; the other style bits, such as WS_GROUP and WS_TABSTOP, stay
            // as they were.
            SetWindowLong(hwnd, GWL_STYLE, (st & ~0x0FL) | (wParam & 0x0F));
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case WM_SETFONT:
            if (s) s->font.font = wParam;
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return s ? s->font.font : 0;
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased, because paint fills what it needs itself and
            // erasing first would flicker.
            return 1;
        case WM_PAINT:
            if (s)
                paint(hwnd, *s);
            else
                ValidateRect(hwnd, nullptr);
            return 0;
        case WM_SETFOCUS:
            if (s) s->focus = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            if (s) {
                s->focus = false;
                // A Space press is given up here, since the key-up will go to another window. A
                // mouse press stays, because the capture still brings its release.
                if (s->highlight && !s->tracking) set_highlight(hwnd, *s, false);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second of two quick presses arrives as a double click; handling it
        // as a press keeps fast clicking from losing it.
        case WM_LBUTTONDBLCLK:
            if (!s || kind(hwnd) == BS_GROUPBOX) return 0;
            SetCapture(hwnd);
            SetFocus(hwnd);
            // SetFocus sends messages to this and other windows, whose handlers may destroy the
            // button.
            s = state(hwnd);
            if (!s) return 0;
            s->tracking = true;
            set_highlight(hwnd, *s, true);
            return 0;
        case WM_MOUSEMOVE:
            if (s && s->tracking) {
                RECT r{};
                GetClientRect(hwnd, &r);
                // Under capture the pointer can be left of or above the window, so the words are
                // read as signed: 0xFFFB is -5, not 65531.
                const POINT p{static_cast<SHORT>(LOWORD(lParam)),
                              static_cast<SHORT>(HIWORD(lParam))};
                set_highlight(hwnd, *s, PtInRect(&r, p));
            }
            return 0;
        case WM_LBUTTONUP:
            if (s && s->tracking) {
                s->tracking = false;
                // Saved before the highlight is cleared below. The click itself comes last because
                // the parent may destroy the button in answer to it.
                const bool hit = s->highlight;
                ReleaseCapture();
                if ((s = state(hwnd))) set_highlight(hwnd, *s, false);
                if (hit) click_button(hwnd);
            }
            return 0;
        case WM_KEYDOWN:
            if (s && wParam == VK_SPACE && kind(hwnd) != BS_GROUPBOX) set_highlight(hwnd, *s, true);
            return 0;
        case WM_KEYUP:
            // The highlight shows that the press is still standing; a Space released after the
            // focus was lost and regained does not click.
            if (s && wParam == VK_SPACE && s->highlight) {
                set_highlight(hwnd, *s, false);
                click_button(hwnd);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// No extra window bytes are asked for, as the state lives in the window object. CS_DBLCLKS is what
// makes WM_LBUTTONDBLCLK arrive.
const desktop::BuiltinClass button_class{
    WNDCLASS{CS_DBLCLKS | CS_PARENTDC, CALLBACK_button, 0, 0, 0, 0, 0, 0, nullptr, "Button"}};

}  // namespace

// Carries out a click, whether from the mouse or the keyboard. A disabled button, or one without
// state, does nothing. The automatic kinds change their check before BN_CLICKED goes out, so a
// parent that asks with BM_GETCHECK sees the new value; the other kinds keep theirs until someone
// sends BM_SETCHECK.
void click_button(HWND hwnd) {
    ButtonState* s = state(hwnd);
    if (!s || !IsWindowEnabled(hwnd)) return;
    const UINT k = kind(hwnd);
    if (k == BS_AUTOCHECKBOX) set_check(hwnd, *s, s->check ? BST_UNCHECKED : BST_CHECKED);
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    if (k == BS_AUTO3STATE) set_check(hwnd, *s, (s->check + 1) % 3);
    if (k == BS_AUTORADIOBUTTON) {
        // The others are cleared by message, so each updates its own state and loses WS_TABSTOP
        // through set_check; this button then gains it. Plain BS_RADIOBUTTON siblings are passed
        // over.
        for (HWND other : radio_group(hwnd))
            if (other != hwnd && is_class(other, "Button") &&
                (style_of(other) & 0x0F) == BS_AUTORADIOBUTTON)
                SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        set_check(hwnd, *s, BST_CHECKED);
    }
    notify(hwnd, BN_CLICKED);
}

}  // namespace win::controls
