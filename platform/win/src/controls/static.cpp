// The "Static" class: text, icons, filled rectangles and frames.
#include "control_util.h"

namespace win::controls {
namespace {

// Attaches a font and an icon to each control and draws it by the kind in the low four bits of its
// style. static_proc creates the StaticState at WM_NCCREATE, and later messages change it or the
// window text and then invalidate the control. paint reads style, text and enabled state afresh
// each time, so nothing it needs from them is cached. The object holds handles only, and nothing
// here destroys the font or icon behind them.
struct StaticState : desktop::WindowObject {
    FontSlot font;
    HICON icon = 0;
};

StaticState* state(HWND hwnd) {
    return desktop::window_object_as<StaticState>(hwnd);
}

void paint(HWND hwnd, StaticState& s) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    // The kind is a number, not a set of flags, so it is masked out and compared whole.
    const DWORD kind = style_of(hwnd) & 0x0F;
    switch (kind) {
        case SS_BLACKRECT:
            fill_rect(dc, r, GetSysColor(COLOR_WINDOWFRAME));
            break;
        case SS_GRAYRECT:
            fill_rect(dc, r, GetSysColor(COLOR_BACKGROUND));
            break;
        case SS_WHITERECT:
            fill_rect(dc, r, GetSysColor(COLOR_WINDOW));
            break;
        case SS_BLACKFRAME:
            frame_rect(dc, r, GetSysColor(COLOR_WINDOWFRAME));
            break;
        case SS_GRAYFRAME:
            frame_rect(dc, r, GetSysColor(COLOR_BACKGROUND));
            break;
        case SS_WHITEFRAME:
            frame_rect(dc, r, GetSysColor(COLOR_WINDOW));
            break;
        case SS_ICON:
            if (s.icon) DrawIcon(dc, 0, 0, s.icon);
            break;
        case SS_USERITEM:
            // The parent draws the item when it is asked for its colours.
            ctl_color(hwnd, dc, CTLCOLOR_STATIC);
            break;
        default: {
            // The parent's colours must be asked for before the text is drawn, as the brush
            // returned fills the background.
            const HBRUSH bg = ctl_color(hwnd, dc, CTLCOLOR_STATIC);
            FillRect(dc, &r, bg);
            const HGDIOBJ old = SelectObject(dc, s.font.get());
            // Keeps the text from painting its own background over the brush just used.
            SetBkMode(dc, TRANSPARENT);
            // Comes after ctl_color so that grey wins over a text colour set there.
            if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            // Kinds not named below get just tab expansion: no wrapping and no forced single line.
            UINT format = DT_EXPANDTABS;
            if (kind == SS_CENTER)
                format |= DT_CENTER | DT_WORDBREAK;
            else if (kind == SS_RIGHT)
                format |= DT_RIGHT | DT_WORDBREAK;
            else if (kind == SS_LEFT)
                format |= DT_WORDBREAK;
            else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP)
                format |= DT_SINGLELINE;
            // SS_NOPREFIX lies above the four kind bits, so it is tested on the full style.
            // Without it, "&" underlines the next character.
            if (style_of(hwnd) & SS_NOPREFIX) format |= DT_NOPREFIX;
            const std::string text = window_text(hwnd);
            DrawText(dc, text.c_str(), -1, &r, format);
            SelectObject(dc, old);
            break;
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StaticState* s = state(hwnd);
    switch (msg) {
        case WM_NCCREATE: {
            desktop::set_window_object(hwnd, std::make_unique<StaticState>());
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // The style comes from the creation data. s was fetched before the object was
            // attached, which is why state is called again below. For "#32512" the digits after
            // the sign give 32512; any other name leaves the icon at 0, and paint then draws none.
            if (cs && (static_cast<DWORD>(cs->style) & 0x0F) == SS_ICON) {
                // The text names the icon; stock icons are taken by number.
                if (cs->lpszName && IS_INTATOM(cs->lpszName))
                    state(hwnd)->icon = LoadStockIcon(
                        static_cast<WORD>(reinterpret_cast<std::uintptr_t>(cs->lpszName)));
                else if (cs->lpszName && cs->lpszName[0] == '#')
                    state(hwnd)->icon =
                        LoadStockIcon(static_cast<WORD>(std::atoi(cs->lpszName + 1)));
            }
            break;
        }
        case STM_SETICON: {
            if (!s) return 0;
            const HICON old = s->icon;
            s->icon = wParam;
            InvalidateRect(hwnd, nullptr, TRUE);
            // The previous icon goes back to the sender and is not destroyed here.
            return old;
        }
        case STM_GETICON:
            return s ? s->icon : 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_SETFONT:
            if (s) s->font.font = wParam;
            // The low word of lParam says whether to redraw now.
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return s ? s->font.font : 0;
        case WM_SETTEXT: {
            // The default handler stores the text first, so the repaint finds the new one.
            const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE:
            // The text colour depends on the enabled state.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            // Nothing is erased ahead of painting: the text and rectangle kinds fill the area
            // themselves, and the frame kinds draw just their border.
            return 1;
        case WM_PAINT:
            if (s)
                paint(hwnd, *s);
            else
                ValidateRect(hwnd, nullptr);
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const desktop::BuiltinClass static_class{
    WNDCLASS{CS_PARENTDC, static_proc, 0, 0, 0, 0, 0, 0, nullptr, "Static"}};

}  // namespace
}  // namespace win::controls
