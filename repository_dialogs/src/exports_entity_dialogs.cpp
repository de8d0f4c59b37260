// Exports of the entity and preference dialogs: each launcher and dialog
// procedure behind the one exception barrier.
#include "control_looks.h"
#include "copy_entity_dialog.h"
#include "document_entity_dialog.h"
#include "entboxes/entboxes.h"
#include "entity_properties.h"
#include "history_dialog.h"
#include "new_entity_dialogs.h"
#include "preferences_dialog.h"
#include "qv/barrier.h"
#include "qv/export.h"
#include "text_dialog.h"

using win::HWND;
using win::WORD;

// Puts the preference, new entity, properties, notes, history, copy and document dialogs within
// reach of callers outside the library. Each launcher forwards to an entboxes function, and each
// exported procedure receives the window messages and passes them to its own handler. Everything
// forwarded runs inside qv::guarded, so an exception becomes 0 for launchers and FALSE for dialog
// procedures and does not cross into the caller or the window manager. Some parameters have no
// name: they hold their place in the exported signature but are not used.
QV_EXPORT int APPSETTINGDLG(HWND owner, const char* application, const char*,
                            tagAPPSETTINGREC* settings) {
    // settings is passed as the caller's own record, so changes the dialog makes to it are seen by
    // the caller directly.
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
    // Set before the barrier is entered, so the caller reads 0 and not a leftover value even if
    // the dialog fails early. A null choice is allowed here and is passed on as null.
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
// The smaller sibling of CREATEENTITYDLG: it takes no password and reports no choice, only the
// key.
QV_EXPORT int NEWENTDLG(HWND owner, const char* application, const char* database, const char* user,
                        char** key) {
    return qv::guarded(
        0, [&] { return entboxes::new_entity_dialog(owner, application, database, user, key); });
}
QV_EXPORT win::BOOL NEWENTPROC(HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::new_entity_proc(dialog, msg, wParam, lParam); });
}

// The WORD between key and view_only is accepted but dropped, so callers must still supply it for
// the later arguments to line up.
QV_EXPORT int ENTPROPDLG(HWND owner, const char* application, const char* database,
                         const char* user, const char* key, WORD, WORD view_only, WORD source,
                         const char* record, const char* borrowed_from, const char* inherited_from,
                         const char* last_update) {
    return qv::guarded(0, [&] {
        // The braces fill one argument structure by position. Its fields must stay in this order,
        // because a swap of two texts such as borrowed_from and inherited_from would still
        // compile.
        return entboxes::properties_dialog(
            owner, {application, database, user, key, view_only, source, record, borrowed_from,
                    inherited_from, last_update});
    });
}
QV_EXPORT win::BOOL ENTPROPPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::properties_proc(dialog, msg, wParam, lParam); });
}
// The fallback is 0 as an LRESULT, since this serves a window and not a dialog.
QV_EXPORT win::LRESULT VIEWONLYPROC(HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    return qv::guarded<win::LRESULT>(
        0, [&] { return entboxes::view_only_proc(hwnd, msg, wParam, lParam); });
}
// A second exported name for the same handler as VIEWONLYPROC, so a change to view_only_proc
// affects the windows of both.
QV_EXPORT win::LRESULT APPABSVIEWONLYPROC(HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                          win::LPARAM lParam) {
    return qv::guarded<win::LRESULT>(
        0, [&] { return entboxes::view_only_proc(hwnd, msg, wParam, lParam); });
}
QV_EXPORT int DISPPOINTEREDBYDLG(HWND owner, const char* key, const char* applications,
                                 const char* names) {
    return qv::guarded(
        0, [&] { return entboxes::pointed_by_dialog(owner, key, applications, names); });
}
QV_EXPORT win::BOOL DISPPOINTEREDBYPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                        win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::pointed_by_proc(dialog, msg, wParam, lParam); });
}
// Has no result, so the 0 returned inside the lambda only satisfies the barrier and an exception
// goes unreported.
QV_EXPORT void ENTNOTES(HWND owner, const char* key) {
    qv::guarded(0, [&] {
        entboxes::show_notes(owner, key);
        return 0;
    });
}
// id and title are const input, while text is a char** and can bring back an edited text.
QV_EXPORT int APPABSDLG(HWND owner, WORD mode, WORD read_only, const char* id, const char* title,
                        char** text) {
    return qv::guarded(
        0, [&] { return entboxes::text_dialog(owner, mode, read_only, id, title, text); });
}
QV_EXPORT win::BOOL APPABSPROC(HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(win::FALSE,
                                  [&] { return entboxes::text_proc(dialog, msg, wParam, lParam); });
}
// history_dialog returns 1 however the dialog ends, so a 0 from here means that an exception was
// stopped.
QV_EXPORT int HISTENTITYDLG(HWND owner, const char* key) {
    return qv::guarded(0, [&] { return entboxes::history_dialog(owner, key); });
}
// This is the procedure history_dialog hands to run_dialog, so the messages of the history log
// pass this barrier before they reach history_proc.
QV_EXPORT win::BOOL HISTENTITYPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::history_proc(dialog, msg, wParam, lParam); });
}

// The application copied to comes before the one copied from, and both are plain const char*, so
// the compiler will not notice if they are exchanged.
QV_EXPORT int DUPENTITYDLG(HWND owner, WORD mode, const char* application,
                           const char* source_application, const char* further, const char* type,
                           char** key) {
    return qv::guarded(0, [&] {
        return entboxes::copy_entity_dialog(owner, mode, application, source_application, further,
                                            type, key);
    });
}
QV_EXPORT win::BOOL DUPENTITYPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::copy_entity_proc(dialog, msg, wParam, lParam); });
}

// The unnamed text after application is ignored; only owner, mode, application and key reach the
// dialog.
QV_EXPORT int DOCENTDLG(HWND owner, WORD mode, const char* application, const char*, char** key) {
    return qv::guarded(
        0, [&] { return entboxes::document_entity_dialog(owner, mode, application, key); });
}
// Belongs to DOCENTDLG although its name starts with SET; SETDOCPROC among the relation exports is
// a different procedure.
QV_EXPORT win::BOOL SETDOCENTPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::document_entity_proc(dialog, msg, wParam, lParam); });
}
