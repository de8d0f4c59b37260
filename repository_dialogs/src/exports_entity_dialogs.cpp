// Exports of the entity and preference dialogs: each launcher and dialog
// procedure behind the one exception barrier.
#include "entboxes/entboxes.h"
#include "new_entity_dialogs.h"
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

QV_EXPORT int NEWTYPEDLG(HWND owner) {
    return qv::guarded(0, [&] { return entboxes::new_type_dialog(owner); });
}
QV_EXPORT win::BOOL NEWTYPEPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::new_type_proc(dialog, msg, wParam, lParam); });
}
QV_EXPORT int CREATEENTITYDLG(HWND owner, const char* application, const char* database,
                              const char* user, const char* password, char** key, WORD* choice) {
    if (choice) *choice = 0;
    return qv::guarded(0, [&] {
        return entboxes::create_entity_dialog(owner, application, database, user, password, key,
                                              choice);
    });
}
QV_EXPORT win::BOOL CREATEENTPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::create_entity_proc(dialog, msg, wParam, lParam); });
}
QV_EXPORT int NEWENTDLG(HWND owner, const char* application, const char* database, const char* user,
                        char** key) {
    return qv::guarded(
        0, [&] { return entboxes::new_entity_dialog(owner, application, database, user, key); });
}
QV_EXPORT win::BOOL NEWENTPROC(HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::new_entity_proc(dialog, msg, wParam, lParam); });
}
