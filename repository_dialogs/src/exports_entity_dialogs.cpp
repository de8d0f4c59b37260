// Exports of the entity and preference dialogs: each launcher and dialog
// procedure behind the one exception barrier.
#include "entboxes/entboxes.h"
#include "preferences_dialog.h"
#include "qv/barrier.h"
#include "qv/export.h"

using win::HWND;
using win::WORD;

QV_EXPORT int APPSETTINGDLG(HWND owner, const char* application, const char*,
                            tagAPPSETTINGREC* settings) {
    return qv::guarded(0,
                       [&] { return entboxes::preferences_dialog(owner, application, settings); });
}
QV_EXPORT win::BOOL APPSETTINGPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::preferences_proc(dialog, msg, wParam, lParam); });
}
