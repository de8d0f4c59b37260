// Exports of the New Application dialog.
#include "entboxes/entboxes.h"
#include "new_application_dialog.h"
#include "qv/barrier.h"
#include "qv/export.h"

// Opens the New Application dialog, which can hand back the application, user and password through
// the caller's pointers, and exports its dialog procedure; an exception becomes 0 or FALSE.
QV_EXPORT int NEWENTBOXES(win::HWND owner, char** application, char** user, char** password) {
    return qv::guarded(
        0, [&] { return entboxes::new_application_dialog(owner, application, user, password); });
}
QV_EXPORT win::BOOL NEWAPPPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::new_application_proc(dialog, msg, wParam, lParam); });
}
