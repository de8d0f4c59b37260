// Exported functions of ENTBOXES: entity selection, check-out and check-in.
#include "entboxes/entboxes.h"
#include "entity_selection.h"
#include "qv/barrier.h"
#include "qv/export.h"

using win::HWND;
using win::LPARAM;
using win::UINT;
using win::WORD;
using win::WPARAM;

QV_EXPORT int SELENTDLG(HWND owner, const char* application, const char* database, const char* user,
                        const char* heading, char** slots, WORD* count, WORD mode) {
    return qv::guarded(0, [&] {
        return entboxes::select_entity_dialog(owner, application, database, user, heading, slots,
                                              count, mode);
    });
}
QV_EXPORT win::BOOL SELENTPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::select_entity_proc(dialog, msg, wParam, lParam); });
}
QV_EXPORT win::LRESULT EDITTBLTRAPSELENTINSPROC(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::LRESULT>(
        0, [&] { return entboxes::select_grid_trap(grid, msg, wParam, lParam); });
}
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
