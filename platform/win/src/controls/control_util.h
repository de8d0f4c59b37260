// What the standard controls share: notifying the parent, the control's font,
// colours asked of the parent, and drawing in the platform's look.
#pragma once

#include <string>
#include <vector>

#include "win/control_constants.h"
#include "win/desktop.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"

namespace win::controls {

DWORD style_of(HWND hwnd);
int id_of(HWND hwnd);
// Sends WM_COMMAND(id, MAKELONG(hwnd, code)) to the window that gets the
// control's notifications (its parent unless told otherwise).
void notify(HWND hwnd, WORD code, HWND target = 0);
// The brush the parent answers to WM_CTLCOLOR for this control, after it has
// set the DC's colours; a system-colour brush when it answers none.
HBRUSH ctl_color(HWND hwnd, HDC dc, int kind);

// A control's font: the one given with WM_SETFONT, or the system font.
struct FontSlot {
    HFONT font = 0;
    HFONT get() const { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }
};
// The metrics and text widths of a font, measured on the screen.
TEXTMETRIC metrics_of(HFONT font);
int text_width(HFONT font, const std::string& text);

// Sunken and raised edges of the platform's buttons and fields.
void draw_edge(HDC dc, RECT r, bool raised);
void fill_rect(HDC dc, const RECT& r, COLORREF color);
void frame_rect(HDC dc, const RECT& r, COLORREF color);
std::string window_text(HWND hwnd);

// Clicks a button as the mouse would: checks auto buttons and sends BN_CLICKED.
void click_button(HWND hwnd);
bool is_class(HWND hwnd, const char* name);

}  // namespace win::controls
