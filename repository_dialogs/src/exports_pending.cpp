// Exports of the dialogs still to come: each tells the user it is not there
// yet and answers 0.
#include "entboxes/entboxes.h"
#include "pending_dialogs.h"
#include "qv/barrier.h"
#include "qv/export.h"

using entboxes::pending_dialog;
using win::HWND;
using win::WORD;

namespace {
int pending(HWND owner, const char* name) {
    return qv::guarded(0, [&] { return pending_dialog(owner, name); });
}
}  // namespace

QV_EXPORT int APPPROPDLG(HWND owner, const char*, char**, const char*, const char*, WORD) {
    return pending(owner, "Application Properties");
}
QV_EXPORT int SETENTRYPOINTDLG(HWND owner, WORD, char**) {
    return pending(owner, "Entry Point");
}
QV_EXPORT int SETPERMITDLG(HWND owner, WORD, WORD, char**, const char*, const char*) {
    return pending(owner, "Permissions");
}
