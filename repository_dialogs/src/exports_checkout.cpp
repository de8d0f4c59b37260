// Exported functions of ENTBOXES: entity selection, check-out and check-in.
#include "checkin_dialogs.h"
#include "checkout_dialogs.h"
#include "entboxes/entboxes.h"
#include "entity_selection.h"
#include "qv/barrier.h"
#include "qv/export.h"

using win::HWND;
using win::LPARAM;
using win::UINT;
using win::WORD;
using win::WPARAM;

// Carries the check-out cycle across the library's border: picking entities and the entities they
// use, checking them out, showing an entity's check-out details, and checking in with its detail
// and error dialogs. Launchers and window procedures are exported in pairs, and each forwards its
// arguments unchanged to the entboxes function that does the work. No state is kept here. An
// exception ends at the barrier and becomes 0 for a launcher or a grid trap and FALSE for a dialog
// procedure.
QV_EXPORT int SELENTDLG(HWND owner, const char* application, const char* database, const char* user,
                        const char* heading, char** slots, WORD* count, WORD mode) {
    // slots and count go on as pointers, so the gathered keys, 256 bytes to a slot, come back
    // through them. After an exception the caller sees 0, but anything already written there stays
    // written.
    return qv::guarded(0, [&] {
        return entboxes::select_entity_dialog(owner, application, database, user, heading, slots,
                                              count, mode);
    });
}
QV_EXPORT win::BOOL SELENTPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::select_entity_proc(dialog, msg, wParam, lParam); });
}
// Grid traps are window procedures and not dialog procedures, so they return an LRESULT and the
// fallback 0 is the message's result itself.
QV_EXPORT win::LRESULT EDITTBLTRAPSELENTINSPROC(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::LRESULT>(
        0, [&] { return entboxes::select_grid_trap(grid, msg, wParam, lParam); });
}
// key is the const input and result the pointer the dialog can answer through, so the two must not
// be swapped when a call is changed.
QV_EXPORT int SELSUBDLG(HWND owner, const char* application, const char* database, const char* user,
                        const char* key, char** result, WORD mode) {
    return qv::guarded(0, [&] {
        return entboxes::select_uses_dialog(owner, application, database, user, key, result, mode);
    });
}
QV_EXPORT win::BOOL SELSUBPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::select_uses_proc(dialog, msg, wParam, lParam); });
}

// Leads to the chooser, which is a separate dialog from the check-out dialog behind CHKENTDLG
// although both take the same five arguments.
QV_EXPORT int NEWCHKDLG(HWND owner, const char* application, const char* database, const char* user,
                        const char* key) {
    return qv::guarded(
        0, [&] { return entboxes::new_checkout_chooser(owner, application, database, user, key); });
}
QV_EXPORT win::BOOL NEWCHKPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(win::FALSE, [&] {
        return entboxes::new_checkout_chooser_proc(dialog, msg, wParam, lParam);
    });
}
QV_EXPORT int CHKENTDLG(HWND owner, const char* application, const char* database, const char* user,
                        const char* key) {
    return qv::guarded(
        0, [&] { return entboxes::checkout_dialog(owner, application, database, user, key); });
}
QV_EXPORT win::BOOL CHKPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::checkout_proc(dialog, msg, wParam, lParam); });
}
// Forwards to checkout_grid_trap, while the similarly named trap of the selection dialog goes to
// select_grid_trap.
QV_EXPORT win::LRESULT EDITTBLTRAPNEWCHKINSPROC(HWND window, UINT msg, WPARAM wParam,
                                                LPARAM lParam) {
    return qv::guarded<win::LRESULT>(
        0, [&] { return entboxes::checkout_grid_trap(window, msg, wParam, lParam); });
}
// Returns nothing, so a caller cannot tell an exception from a dialog that was closed normally.
QV_EXPORT void ENTCHKINFODLG(HWND owner, const char* key) {
    qv::guarded(0, [&] {
        entboxes::entity_checkout_info(owner, key);
        // The barrier needs a value of the same type as its fallback; this 0 is thrown away.
        return 0;
    });
}
QV_EXPORT win::BOOL ENTCHKPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(win::FALSE, [&] {
        return entboxes::entity_checkout_info_proc(dialog, msg, wParam, lParam);
    });
}

// result is the only argument the dialog can hand text back through; application, user and
// format_code are const.
QV_EXPORT int CHECKINDLG(HWND owner, WORD mode, const char* application, const char* user,
                         char** result, const char* format_code) {
    return qv::guarded(0, [&] {
        return entboxes::checkin_dialog(owner, mode, application, user, result, format_code);
    });
}
QV_EXPORT win::BOOL CHECKINPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::checkin_proc(dialog, msg, wParam, lParam); });
}
// Takes a check-out id where CHECKINDLG takes an application and a user, so it works on one
// check-out.
QV_EXPORT int CHECKINDETAILDLG(HWND owner, WORD mode, const char* checkout_id) {
    return qv::guarded(0,
                       [&] { return entboxes::checkin_detail_dialog(owner, mode, checkout_id); });
}
QV_EXPORT win::BOOL CHECKINDETAILPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::checkin_detail_proc(dialog, msg, wParam, lParam); });
}
QV_EXPORT win::LRESULT EDITTBLTRAPCHKDETLINSDELPROC(HWND window, UINT msg, WPARAM wParam,
                                                    LPARAM lParam) {
    return qv::guarded<win::LRESULT>(
        0, [&] { return entboxes::checkin_detail_grid_trap(window, msg, wParam, lParam); });
}
// Both texts are const input, and the answer is the return value alone.
QV_EXPORT int CHECKERRDLG(HWND owner, WORD mode, const char* error_text, const char* checkout_id) {
    return qv::guarded(
        0, [&] { return entboxes::check_error_dialog(owner, mode, error_text, checkout_id); });
}
QV_EXPORT win::BOOL CHECKERRPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::check_error_proc(dialog, msg, wParam, lParam); });
}
