/*
 * Answers the erase and colour messages of a form from the BRSH and PEN properties kept on the
 * windows. Both look upward through the parents, so a brush set on a form also serves the controls
 * in it. The brush paints the background, while the colour of the pen becomes the text colour.
 */
#include "form_colours.h"

#include "controls/ctl3d.h"
#include "definition.h"
#include "events.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/user.h"

namespace quorvue {

win::HANDLE inherited(win::HWND hwnd, const char* key) {
    for (win::HWND at = hwnd; at; at = win::GetParent(at)) {
        if (const win::HANDLE h = win::GetProp(at, key)) return h;
        const win::WORD type = object_type_of(at);
        // A start window without a type is passed over, but a parent without one ends the search.
        if (type == OT_WINDOW || (at != hwnd && !type)) break;
    }
    return 0;
}

bool three_d_colours(win::HWND hwnd) {
    const win::HWND form = form_of(hwnd);
    return (PSFLAGS & PSF_CONTROL3D) && form && win::GetProp(form, "PSS") < 0x8000;
}

win::LRESULT erase_background(win::HWND hwnd, win::HDC dc) {
    const bool icon = object_type_of(hwnd) == OT_ICON;
    // An iconic form reports its background as erased and paints nothing.
    if (win::IsIconic(hwnd) && !icon) return 1;
    const win::HBRUSH brush = inherited(hwnd, "BRSH");
    if (!brush) return win::DefWindowProc(hwnd, win::WM_ERASEBKGND, dc, 0);
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    win::FillRect(dc, &client, brush);
    return 1;
}

win::LRESULT control_colours(win::HWND form, win::HDC dc, win::LPARAM lParam) {
    const win::HWND control = win::LOWORD(lParam);
    const win::WORD type = object_type_of(control);
    const bool bitmap_button = type == OT_PUSHBMP || type == OT_RADIOBMP || type == OT_CHECKBMP;
    win::HBRUSH brush = 0;
    win::HPEN pen = 0;
    if (!bitmap_button && three_d_colours(form)) {
        // The three-dimensional colours, unless the control has its own; a
        // kind they do not cover keeps the platform's colours.
        brush = Ctl3dCtlColorEx(win::WM_CTLCOLOR, dc, lParam);
        // Only the control's own brush counts here; an inherited one would hide the
        // three-dimensional colours.
        if (const win::HBRUSH own = control ? win::GetProp(control, "BRSH") : 0) brush = own;
        pen = control ? win::GetProp(control, "PEN") : 0;
        if (!brush) return win::DefWindowProc(form, win::WM_CTLCOLOR, dc, lParam);
    } else {
        brush = control ? inherited(control, "BRSH") : 0;
        if (!brush) brush = win::GetProp(form, "BRSH");
        if (!brush)
            return win::DefWindowProc(form, win::WM_CTLCOLOR, dc, win::MAKELONG(control, 0));
        // Bitmap buttons need just the brush, so the text and background colours stay untouched.
        if (bitmap_button) return brush;
        pen = control ? inherited(control, "PEN") : 0;
        if (!pen) pen = win::GetProp(form, "PEN");
    }
    if (pen) {
        win::LOGPEN logPen{};
        if (win::GetObject(pen, sizeof logPen, &logPen)) win::SetTextColor(dc, logPen.lopnColor);
    }
    win::LOGBRUSH logBrush{};
    if (win::GetObject(brush, sizeof logBrush, &logBrush)) win::SetBkColor(dc, logBrush.lbColor);
    // Transparent text lets the brush show behind the letters; these three types keep the mode the
    // device context came with.
    if (type != OT_EDITBOX && type != OT_GROUPBOX && type != OT_RADIOGROUP)
        win::SetBkMode(dc, win::TRANSPARENT);
    return brush;
}

}  // namespace quorvue
