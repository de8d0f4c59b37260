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

QV_EXPORT int NEWENTBOXES(HWND owner, char**, char**, char**) {
    return pending(owner, "New Application");
}
