// Small settings of a dialog's controls.
#include "dialog_controls.h"

#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/window.h"

namespace entboxes {

// Enables or disables a control, or sets its font, by dialog and id.
void enable_item(win::HWND dialog, int id, bool on) {
    win::EnableWindow(win::GetDlgItem(dialog, id), on ? win::TRUE : win::FALSE);
}

// The final 0 requests no immediate redraw, which suits a dialog not yet shown.
void set_ansi_font(win::HWND dialog, int id) {
    win::SendDlgItemMessage(dialog, id, win::WM_SETFONT,
                            static_cast<win::WPARAM>(win::GetStockObject(win::ANSI_VAR_FONT)), 0);
}

}  // namespace entboxes
