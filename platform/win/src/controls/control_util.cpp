// What the standard controls share.
#include "control_util.h"

#include <vector>

#include "win/text.h"

namespace win::controls {

// Reads a control's style, id, text and class, sends its notifications, and supplies the brush,
// font measures and one-pixel edges its painting needs. Nothing is kept between calls: the window
// is asked again, and fonts are measured on a screen information context made and deleted within
// the call. The edges are built from solid fills, whose brushes live only as long as the call.
DWORD style_of(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

int id_of(HWND hwnd) {
    return GetDlgCtrlID(hwnd);
}

void notify(HWND hwnd, WORD code, HWND target) {
    const HWND to = target ? target : GetParent(hwnd);
    if (!to) return;
    // SendMessage returns only after the receiver has handled the notification, so the control may
    // already be destroyed when this comes back.
    SendMessage(to, WM_COMMAND, static_cast<WPARAM>(id_of(hwnd)), MAKELPARAM(hwnd, code));
}

HBRUSH ctl_color(HWND hwnd, HDC dc, int kind) {
    const HWND parent = GetParent(hwnd);
    HBRUSH b = 0;
    if (parent)
        b = static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, kind)));
    // The answer counts only if it is a real brush. In that case the DC keeps the colours the
    // parent has set.
    if (b && IsGDIObject(b) == OBJ_BRUSH) return b;
    // The platform's defaults: window text on the window colour, for every kind.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

TEXTMETRIC metrics_of(HFONT font) {
    const HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The old font goes back before the DC is deleted, so the caller's font is not left selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm;
}

int text_width(HFONT font, const std::string& text) {
    const HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    const int w = LOWORD(GetTextExtent(dc, text.data(), static_cast<int>(text.size())));
    SelectObject(dc, old);
    DeleteDC(dc);
    return w;
}

void fill_rect(HDC dc, const RECT& r, COLORREF color) {
    const HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void frame_rect(HDC dc, const RECT& r, COLORREF color) {
    const HBRUSH b = CreateSolidBrush(color);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

void draw_edge(HDC dc, RECT r, bool raised) {
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
    fill_rect(dc, RECT{r.left, r.top, r.right, r.top + 1}, raised ? light : dark);
    fill_rect(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, raised ? light : dark);
    // The later fills win at shared corners: a raised edge has dark bottom-left and top-right
    // pixels.
    fill_rect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, raised ? dark : light);
    fill_rect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, raised ? dark : light);
}

std::string window_text(HWND hwnd) {
    const int n = GetWindowTextLength(hwnd);
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    GetWindowText(hwnd, buf.data(), n + 1);
    return std::string(buf.data());
}

bool is_class(HWND hwnd, const char* name) {
    char buf[64] = {};
    GetClassName(hwnd, buf, sizeof buf);
    return text::equal_nocase(buf, name);
}

}  // namespace win::controls
