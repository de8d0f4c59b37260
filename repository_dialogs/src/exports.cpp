// Exported functions of ENTBOXES.
#include "dialog_templates.h"
#include "entboxes/entboxes.h"
#include "module_state.h"
#include "pending_dialogs.h"
#include "qv/barrier.h"
#include "qv/export.h"
#include "string_table.h"
#include "win/dialogs.h"

using win::HWND;
using win::WORD;

QV_EXPORT win::BOOL LIBMAIN(win::HINSTANCE instance, WORD, WORD, const char*) {
    return qv::guarded<win::BOOL>(1, [&] {
        entboxes::ModuleState& m = entboxes::module();
        m = entboxes::ModuleState{};
        m.instance = instance;
        if (instance) {
            entboxes::register_string_table(instance);
            entboxes::register_dialog_templates(instance);
        }
        return 1;
    });
}

QV_EXPORT int WEP(WORD) {
    return qv::guarded(1, [] {
        entboxes::ModuleState& m = entboxes::module();
        m.native_types.clear();
        m.display_types.clear();
        m.owner.clear();
        m.types_loaded = m.owner_known = false;
        return 1;
    });
}

QV_EXPORT HWND SETAPPDSNRHANDLE(HWND hwnd) {
    entboxes::module().designer = hwnd;
    return hwnd;
}

QV_EXPORT char* CMLOADREPOSITORYNONSYSENTITY(const char*, const char*, const char*, WORD,
                                             std::uint32_t**, WORD) {
    return nullptr;
}
QV_EXPORT char* CMTRANSLATEDISPTYPE(const char*, const char*) {
    return nullptr;
}
QV_EXPORT char* CMMAPTONATIVETYPE(const char*, const char*, const char*) {
    return nullptr;
}
QV_EXPORT char* CMMAPTODISPTYPE(const char*, const char*, const char*) {
    return nullptr;
}
QV_EXPORT win::BOOL BCHECKLEGALUSER(const char*, const char*, const char*, WORD) {
    return 0;
}
QV_EXPORT win::BOOL SETAPPID(const char*) {
    return 0;
}
QV_EXPORT int OPENENTBOXES(HWND owner, WORD, char**, char**, char**, char**, char**, WORD) {
    return qv::guarded(0, [&] { return entboxes::pending_dialog(owner, "Open Application"); });
}
QV_EXPORT win::BOOL OPENAPPPROC(HWND, win::UINT, win::WPARAM, win::LPARAM) {
    return 0;
}
QV_EXPORT int RUNENTBOXES(HWND owner, const char*, char**, char**, char**, char**, WORD) {
    return qv::guarded(0, [&] { return entboxes::pending_dialog(owner, "Login"); });
}
QV_EXPORT win::BOOL RUNAPPPROC(HWND, win::UINT, win::WPARAM, win::LPARAM) {
    return 0;
}
QV_EXPORT int OPENENTITYDLG(HWND owner, WORD, const char*, const char*, char**, WORD) {
    return qv::guarded(0, [&] { return entboxes::pending_dialog(owner, "Open Entity"); });
}
QV_EXPORT win::BOOL OPENENTITYPROC(HWND, win::UINT, win::WPARAM, win::LPARAM) {
    return 0;
}
