// Exported functions of ENTBOXES: application properties, the entry-point
// picker and the permit list editor.
#include "application_properties.h"
#include "entboxes/entboxes.h"
#include "permit_dialogs.h"
#include "qv/barrier.h"
#include "qv/export.h"

using win::HWND;
using win::LPARAM;
using win::UINT;
using win::WORD;
using win::WPARAM;

// Opens the entry-point picker, the permit list editor and the application properties dialog, and
// exports the dialog procedure that goes with each. The launchers pass their arguments on
// unchanged and return the dialog function's result, or 0 when an exception stops at the barrier.
// The procedures fall back to FALSE, which leaves the message to the dialog manager.
QV_EXPORT int SETENTRYPOINTDLG(HWND owner, WORD mode, char** name) {
    return qv::guarded(0, [&] { return entboxes::entry_point_dialog(owner, mode, name); });
}
QV_EXPORT win::BOOL SETENTRYPOINTPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::entry_point_proc(dialog, msg, wParam, lParam); });
}
// permits points to the caller's own text pointer, so the dialog can replace the list through it;
// new_user_text and database are const input.
QV_EXPORT int SETPERMITDLG(HWND owner, WORD read_only, WORD mode, char** permits,
                           const char* new_user_text, const char* database) {
    return qv::guarded(0, [&] {
        return entboxes::permit_dialog(owner, read_only, mode, permits, new_user_text, database);
    });
}
QV_EXPORT win::BOOL SETPERMITPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::permit_proc(dialog, msg, wParam, lParam); });
}
// Of the text arguments only database can be changed by the dialog.
QV_EXPORT int APPPROPDLG(HWND owner, const char* application, char** database, const char* user,
                         const char* password, WORD read_only) {
    return qv::guarded(0, [&] {
        return entboxes::application_properties_dialog(owner, application, database, user, password,
                                                       read_only);
    });
}
QV_EXPORT win::BOOL APPPROPPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(win::FALSE, [&] {
        return entboxes::application_properties_proc(dialog, msg, wParam, lParam);
    });
}
