// Exported functions of ENTBOXES: entity relations, documents and the browser.
#include "entboxes/entboxes.h"
#include "qv/barrier.h"
#include "qv/export.h"
#include "relation_dialogs.h"

using win::HWND;
using win::LPARAM;
using win::UINT;
using win::WORD;
using win::WPARAM;

// Opens the dialogs that relate entities to each other and to documents, set up a document list
// and browse an entity, and exports their dialog procedures. Arguments pass through unchanged and
// nothing is remembered between calls. Exceptions stop at the barrier and become 0 for a launcher
// and FALSE for a procedure.
QV_EXPORT int RELENTITYDLG(HWND owner, WORD mode, WORD direction, const char* key, char** preset,
                           WORD impact_analysis, const char* user) {
    return qv::guarded(0, [&] {
        return entboxes::relate_entity_dialog(owner, mode, direction, key, preset, impact_analysis,
                                              user);
    });
}
QV_EXPORT win::BOOL RELENTITYPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::relate_entity_proc(dialog, msg, wParam, lParam); });
}
// Has no dialog procedure of its own among these exports, unlike the other launchers here.
QV_EXPORT int RELATEDOCDLG(HWND owner, const char* key, const char* application, const char* user) {
    return qv::guarded(0,
                       [&] { return entboxes::relate_documents(owner, key, application, user); });
}
// documents is a char**, so the list can be replaced through it; application is const input.
QV_EXPORT int SETDOCDLG(HWND owner, WORD mode, char** documents, const char* application) {
    return qv::guarded(
        0, [&] { return entboxes::setup_document_dialog(owner, mode, documents, application); });
}
QV_EXPORT win::BOOL SETDOCPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::setup_document_proc(dialog, msg, wParam, lParam); });
}
QV_EXPORT int BRWZENTITYDLG(HWND owner, const char* key) {
    return qv::guarded(0, [&] { return entboxes::browse_entity_dialog(owner, key); });
}
// FALSE after an exception leaves the message to the dialog manager, so the browser window stays
// under its default handling.
QV_EXPORT win::BOOL BRWZENTITYPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::browse_entity_proc(dialog, msg, wParam, lParam); });
}
