// Exported functions of ENTBOXES.
#include <cstring>
#include <vector>

#include "checkout_templates.h"
#include "common/divirude.h"
#include "controls/impactui.h"
#include "controls/trv.h"
#include "dialog_templates.h"
#include "entboxes/entboxes.h"
#include "login_dialogs.h"
#include "module_state.h"
#include "open_entity.h"
#include "outline_support.h"
#include "qv/barrier.h"
#include "qv/export.h"
#include "relation_templates.h"
#include "repository_layer.h"
#include "string_table.h"
#include "win/dialogs.h"
#include "win/window.h"

using win::HWND;
using win::WORD;

// Gives callers plain entry points for loading and unloading the library, for looking up entities,
// types and users, and for opening the application and entity dialogs. LIBMAIN has to run first:
// it resets the shared ModuleState, then stores the instance and base units and registers the
// resources the dialogs draw on. WEP empties the cached parts of that state again. All the exports
// but SETAPPDSNRHANDLE run inside qv::guarded, whose first argument is the answer the caller gets
// when an exception stops at the barrier.
QV_EXPORT win::BOOL LIBMAIN(win::HINSTANCE instance, WORD, WORD, const char*) {
    return qv::guarded<win::BOOL>(1, [&] {
        entboxes::ModuleState& m = entboxes::module();
        // The whole state is replaced first, so nothing set earlier survives; the instance and
        // base units must be stored after this line or they would be wiped.
        m = entboxes::ModuleState{};
        m.instance = instance;
        // The low word holds the horizontal unit and the high word the vertical one; the history
        // grid splits this value to turn dialog units into pixels.
        m.base_units = static_cast<win::DWORD>(win::GetDialogBaseUnits());
        // Resources are registered under the instance, so a zero instance skips them, yet loading
        // goes on and still answers 1.
        if (instance) {
            entboxes::register_string_table(instance);
            entboxes::register_dialog_templates(instance);
            entboxes::register_checkout_templates(instance);
            entboxes::register_relation_templates(instance);
            entboxes::register_level_bitmaps(instance);
        }
        // The outside modules the library links are loaded with it.
        IMPACTUILOAD();
        TRVLOAD();
        return 1;
    });
}

// Clears the cached lists and the owner together with the flags that vouch for them, since a flag
// left true would claim data that is gone. The other fields, such as instance and designer, are
// left as they are.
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

// Keeps the window in the shared module state and hands the same handle back; a later call
// replaces the earlier window.
QV_EXPORT HWND SETAPPDSNRHANDLE(HWND hwnd) {
    entboxes::module().designer = hwnd;
    return hwnd;
}

// Returns the list as new text, or null when load_entities yields none. In that null case *flags
// is not written, so the caller cannot rely on it. klass goes on as a raw pointer, unlike
// application and type, which pass through text_of.
QV_EXPORT char* CMLOADREPOSITORYNONSYSENTITY(const char* application, const char* type,
                                             const char* klass, WORD with_flags,
                                             std::uint32_t** flags, WORD mode) {
    return qv::guarded<char*>(nullptr, [&]() -> char* {
        std::vector<std::uint32_t> words;
        const auto list =
            entboxes::load_entities(entboxes::text_of(application), entboxes::text_of(type), klass,
                                    with_flags != 0, &words, mode);
        if (!list) return nullptr;
        if (with_flags && flags) {
            // One word more than the list needs is requested, so an empty list still asks for 4
            // bytes and not 0. Three flag words ask for 16 bytes and fill the first 12.
            auto* array = static_cast<std::uint32_t*>(
                QVCALLOC(static_cast<win::DWORD>((words.size() + 1) * sizeof(std::uint32_t))));
            // A failed allocation skips the copy and leaves *flags null, but the list text is
            // still returned.
            if (array && !words.empty())
                std::memcpy(array, words.data(), words.size() * sizeof(std::uint32_t));
            *flags = array;
        }
        return entboxes::new_text(*list);
    });
}

QV_EXPORT char* CMTRANSLATEDISPTYPE(const char* native_types, const char* separator) {
    return qv::guarded<char*>(nullptr, [&]() -> char* {
        // Only the first character counts: "; " gives ';', while a null pointer or an empty string
        // gives a comma.
        const char sep = separator && *separator ? *separator : ',';
        std::string out = entboxes::translate_types(entboxes::text_of(native_types), sep);
        return entboxes::new_text(out);
    });
}

// map_type takes the list the value belongs to first and the list to answer from second, so
// display_list leads here. No match gives null, as an exception does.
QV_EXPORT char* CMMAPTONATIVETYPE(const char* display_list, const char* native_list,
                                  const char* display) {
    return qv::guarded<char*>(nullptr, [&]() -> char* {
        const auto found =
            entboxes::map_type(entboxes::text_of(display_list), entboxes::text_of(native_list),
                               entboxes::text_of(display));
        return found ? entboxes::new_text(*found) : nullptr;
    });
}

// The parameters keep the order of CMMAPTONATIVETYPE, but the two lists change places in the call
// to map_type because the value now belongs to the native list.
QV_EXPORT char* CMMAPTODISPTYPE(const char* display_list, const char* native_list,
                                const char* native) {
    return qv::guarded<char*>(nullptr, [&]() -> char* {
        const auto found =
            entboxes::map_type(entboxes::text_of(native_list), entboxes::text_of(display_list),
                               entboxes::text_of(native));
        return found ? entboxes::new_text(*found) : nullptr;
    });
}

// The fallback is 0, so an exception during the check can never come out as a legal user.
QV_EXPORT win::BOOL BCHECKLEGALUSER(const char* database, const char* user, const char* password,
                                    WORD flag) {
    return qv::guarded<win::BOOL>(0, [&] {
        return entboxes::check_legal_user(entboxes::text_of(database), entboxes::text_of(user),
                                          entboxes::text_of(password), flag);
    });
}

QV_EXPORT win::BOOL SETAPPID(const char* application) {
    return qv::guarded<win::BOOL>(
        0, [&] { return entboxes::set_application(entboxes::text_of(application)); });
}

QV_EXPORT int OPENENTBOXES(HWND owner, WORD mode, char** application, char** database, char** user,
                           char** password, char** entry_point, WORD quiet_try) {
    return qv::guarded(0, [&] {
        return entboxes::open_app_dialog(owner, mode, application, database, user, password,
                                         entry_point, quiet_try);
    });
}
// The FALSE fallback tells the dialog manager that the message was not handled, so its default
// processing goes on.
QV_EXPORT win::BOOL OPENAPPPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::open_app_proc(dialog, msg, wParam, lParam); });
}
// Here application is const input, whereas OPENENTBOXES takes a char** through which the dialog
// can hand one back.
QV_EXPORT int RUNENTBOXES(HWND owner, const char* application, char** database, char** user,
                          char** password, char** entry_point, WORD quiet_try) {
    return qv::guarded(0, [&] {
        return entboxes::run_app_dialog(owner, application, database, user, password, entry_point,
                                        quiet_try);
    });
}
QV_EXPORT win::BOOL RUNAPPPROC(HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::run_app_proc(dialog, msg, wParam, lParam); });
}
QV_EXPORT int OPENENTITYDLG(HWND owner, WORD mode, const char* application, const char* type,
                            char** key, WORD impact_analysis) {
    return qv::guarded(0, [&] {
        return entboxes::open_entity_dialog(owner, mode, application, type, key, impact_analysis);
    });
}
QV_EXPORT win::BOOL OPENENTITYPROC(HWND dialog, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        win::FALSE, [&] { return entboxes::open_entity_proc(dialog, msg, wParam, lParam); });
}
