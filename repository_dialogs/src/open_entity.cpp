// OPENENTITY: one entity of an application picked by type, class and name, to
// be selected (mode 1) or executed (2), or deleted (3) and compiled (4) one
// after the other while the dialog stays open. Deleting locks the entity,
// runs the impact analysis and asks before the engine destroys it.
#include "open_entity.h"

#include <string>

#include "common/divirude.h"
#include "controls/impactui.h"
#include "controls/trv.h"
#include "controls/trv_functions.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "engine_error.h"
#include "entboxes/entboxes.h"
#include "messages.h"
#include "outline_support.h"
#include "qv/marks.h"
#include "repository_layer.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

// Runs the entity picker on one shared g_state: open_entity_dialog fills it, init builds the type
// outline and preselects, and outline items opened by the user or by send_open reach
// outline_notification, which loads classes or fills the entity list. The type and class label is
// read back by ok to build the key application*type*class*name, so label and list have to change
// together. In modes 1 and 2 the key ends the dialog; in 3 and 4 a repository command runs and the
// dialog stays.
constexpr win::WORD kCollapsed = 6, kOpened = 7, kOpenedByKey = 17;

// Holds one run of the dialog, so two runs cannot overlap. The key points to the caller's own
// pointer, whose string ok replaces; the outline and bitmaps belong to the dialog and go through
// end_outline.
struct OpenEntityState {
    win::WORD mode = 1;
    win::WORD impact_analysis = 1;
    std::string application;
    std::optional<std::string> type;
    char** key = nullptr;
    win::HWND outline = 0;
    win::HBITMAP bitmaps[2] = {0, 0};
    bool deleted = false;
};
OpenEntityState g_state;

// Modes 1 and 2 list the current application's entities (the empty id).
std::string list_application() {
    return g_state.mode >= 3 ? g_state.application : std::string();
}

win::HWND entity_box(win::HWND dialog) {
    return win::GetDlgItem(dialog, kEntityCombo);
}

void clear_entities(win::HWND dialog) {
    win::SendMessage(entity_box(dialog), win::CB_RESETCONTENT, 0, 0);
    win::SetDlgItemText(dialog, kTypeClassLabel, "");
}

// Replays the notification of an opened item: item in the low word, code in the high word.
// SendMessage returns after the proc has handled it, so callers can use the loaded classes and
// entities at once.
void send_open(win::HWND dialog, win::WORD item) {
    win::SendMessage(dialog, win::WM_COMMAND, kTypeOutline, win::MAKELPARAM(item, kOpened));
}

void fill_entities(win::HWND dialog, const std::string& type, const std::string& klass) {
    CMFILLENTITYLIST(2, entity_box(dialog), win::GetDlgItem(dialog, kTypeClassLabel),
                     list_application(), type, klass, 0, true);
}

// The outline goes before the pictures it was created with. Both handles are zeroed, so a second
// call, as after a normal close, does nothing.
void end_outline() {
    if (g_state.outline) TRVDESTROYOUTLINE(g_state.outline);
    g_state.outline = 0;
    CMFREELEVELBITMAPS(g_state.bitmaps);
}

// "Entity %s is protected ..." for deleting or compiling; nothing in the
// other modes.
void show_protected(win::HWND dialog, const std::string& name) {
    if (g_state.mode == 3 || g_state.mode == 4)
        show_message(dialog, g_state.mode == 3 ? 28 : 29, win::MB_ICONINFORMATION,
                     {name, g_state.application});
}

bool is_table_type(const std::string& type) {
    win::WORD position = 0;
    return QVCLOCATEFIELD("DBCOLUMN,DBTABLE", type.c_str(), ',', 0, &position) != 0;
}

bool run_repository(win::HWND owner, const std::string& command) {
    if (run(command)) return true;
    show_command_error(owner);
    return false;
}

bool init(win::HWND dialog) {
    OpenEntityState& s = g_state;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    win::SetDlgItemText(dialog, kTypeClassLabel, "");
    CMSETLABELTEXT(win::GetDlgItem(dialog, kApplicationLabel), s.application.c_str());
    // Indexed by mode - 1, and the last two are not in numeric order: deleting (3) takes text 113,
    // compiling (4) takes 112.
    const win::UINT captions[] = {110, 111, 113, 112};
    win::SetWindowText(dialog, load_text(captions[s.mode - 1]).c_str());
    if (s.mode >= 3) {
        win::SetDlgItemText(dialog, win::IDOK, load_text(s.mode == 3 ? 167 : 166).c_str());
        win::SetDlgItemText(dialog, win::IDCANCEL, load_text(140).c_str());
    }
    if (s.mode != 4) win::ShowWindow(win::GetDlgItem(dialog, kTreeCompile), win::SW_HIDE);
    if (s.mode != 3) win::ShowWindow(win::GetDlgItem(dialog, kTreeDelete), win::SW_HIDE);

    const Text listed(QVCGETENTITYTYPES(s.mode >= 3 ? s.application.c_str() : ""));
    std::string types = text_of(listed.get());
    // Table types cannot be deleted here, so a caller who asks for one in mode 3 does not find it
    // in the list and gets message 27 below.
    if (s.mode == 3) types = CMDROPTABLETYPES(types);
    if (types.empty()) {
        // Modes 1 and 2 close without a message when there are no types.
        if (s.mode >= 3) {
            if (s.type && is_table_type(*s.type))
                show_message(dialog, 27, win::MB_ICONINFORMATION, {*s.type, s.application});
            else
                show_message(dialog, s.mode == 3 ? 68 : 67, win::MB_ICONINFORMATION);
        }
        return false;
    }
    s.outline = make_type_outline(dialog, win::GetDlgItem(dialog, kTypeOutline), "EntOpen", types,
                                  s.bitmaps);
    // make_type_outline has already shown its message, so the dialog just closes.
    if (!s.outline) return false;

    // The type shown first, and whether the caller's key can preselect.
    const std::string key = text_of(s.key ? *s.key : nullptr);
    win::WORD position = 1;
    bool use_key = !key.empty();
    std::string first;
    // The position counts from 1 while the outline index counts from 0, hence the position - 1
    // below: the third type gives position 3 and index 2.
    if (s.type && QVCLOCATEFIELD(types.c_str(), s.type->c_str(), static_cast<char>(qv::FIELD_MARK),
                                 0, &position)) {
        first = *s.type;
    } else {
        // The requested type is not listed. With a key the message names the entity, otherwise the
        // type; either way the key is dropped and the first type is shown.
        if (s.type && use_key)
            show_protected(dialog, key_part(key, 4));
        else if (s.type)
            show_message(dialog, 27, win::MB_ICONINFORMATION, {*s.type, s.application});
        use_key = false;
        position = 1;
        first = types.substr(0, types.find(static_cast<char>(qv::FIELD_MARK)));
    }
    CMSHOWTYPEDISPLAYNAMES(s.outline, s.application, types, static_cast<char>(qv::FIELD_MARK));
    const win::WORD type_item = TRVFINDITEM(s.outline, first.c_str(), 0);
    // Loads the classes of the type, or its entities when it has none; the child lookups and flag
    // tests below depend on this having run.
    send_open(dialog, type_item);

    if (use_key) {
        const std::string klass = key_part(key, 3);
        if (!klass.empty()) {
            const win::WORD class_item = TRVFINDCHILD(s.outline, type_item, klass.c_str());
            // The class of the key is not listed: report the entity, open the first class instead
            // and finish here, since the name cannot be looked up in another class.
            if (!class_item) {
                show_protected(dialog, key_part(key, 4));
                const win::WORD child = TRVGETFIRSTCHILD(s.outline, type_item);
                TRVSELECTITEM(s.outline, child);
                send_open(dialog, child);
                busy.end();
                QVCCENTERDIALOG(dialog, 0);
                return true;
            }
            TRVSELECTITEM(s.outline, class_item);
            send_open(dialog, class_item);
        } else {
            TRVSETSELINDEX(s.outline, position - 1);
        }
        int index = -1;
        // The entity list now belongs to the type and class of the key. A name missing from it is
        // reported and the first entry is taken.
        if (!QVCSELECTCOMBOITEM(dialog, kEntityCombo, key_part(key, 4).c_str(), 1, &index)) {
            show_protected(dialog, key_part(key, 4));
            win::SendMessage(entity_box(dialog), win::CB_SETCURSEL, 0, 0);
        }
        win::SetFocus(entity_box(dialog));
    } else {
        const win::WORD flags = TRVGETITEMFLAGS(s.outline, type_item);
        // A type with classes shows no entities until a class is opened, so open its first one; a
        // type without classes already has its list filled.
        if ((flags & kChildrenLoaded) && (flags & kHasChildren)) {
            const win::WORD child = TRVGETFIRSTCHILD(s.outline, type_item);
            TRVSELECTITEM(s.outline, child);
            send_open(dialog, child);
        } else {
            TRVSETSELINDEX(s.outline, position - 1);
        }
        win::SendMessage(entity_box(dialog), win::CB_SETCURSEL, 0, 0);
    }
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

void outline_notification(win::HWND dialog, win::WORD item, win::WORD code) {
    OpenEntityState& s = g_state;
    // Notifications that arrive before init has stored the outline, or after end_outline, are
    // dropped.
    if (!s.outline || !engine_free(dialog)) return;
    const int level = TRVGETITEMLEVEL(s.outline, item);
    if (level < 0) return;
    const std::string name = text_of(TRVGETITEMTEXT(s.outline, item));
    if (level == 0 && code == kCollapsed) {
        clear_entities(dialog);
        return;
    }
    if (code != kOpened && code != kOpenedByKey) return;
    Busy busy(dialog);
    if (level == 0) {
        clear_entities(dialog);
        // The flags remember the answer of the class query, so it runs once per type: not loaded
        // means ask, kNoChildren means list entities directly, kHasChildren means wait for a class
        // to be opened.
        const win::WORD flags = TRVGETITEMFLAGS(s.outline, item);
        if ((flags & kChildrenLoaded) && (flags & kNoChildren)) {
            fill_entities(dialog, name, "");
        } else if (!(flags & kChildrenLoaded)) {
            const Text classes(QVCGETENTITYCLASSES(list_application().c_str(), name.c_str()));
            const std::string list = text_of(classes.get());
            // A list that starts with the separator has an empty first class, which is treated
            // like having no classes.
            if (list.empty() || list[0] == static_cast<char>(qv::FIELD_MARK)) {
                fill_entities(dialog, name, "");
                TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kNoChildren);
            } else {
                TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kHasChildren);
                TRVADDCHILDREN(s.outline, item, list.c_str(), 1, static_cast<char>(qv::FIELD_MARK),
                               1, nullptr);
            }
        }
        win::SetFocus(win::GetDlgItem(dialog, kTypeOutline));
    } else {
        // A class item carries just the class; its type is the text of the parent item.
        const std::string type = text_of(TRVGETITEMTEXT(s.outline, TRVGETPARENT(s.outline, item)));
        fill_entities(dialog, type, name);
    }
}

// Locks the entity, gets consent through the impact analysis or a plain question, then unlocks and
// runs the destroy command. Paths that leave after the lock is taken must unlock it again.
void delete_entity(win::HWND dialog, Busy& busy, const std::string& key) {
    OpenEntityState& s = g_state;
    if (!CMLOCKENTITY(dialog, key)) {
        busy.end();
        win::SetFocus(entity_box(dialog));
        return;
    }
    // With impact_analysis 1 no analysis runs, and this starting value leads to the plain
    // confirmation below.
    int result = impactui::kNoImpact;
    if (s.impact_analysis != 1) {
        win::WORD options = s.impact_analysis == 3 ? impactui::kWithoutWarning : 0;
        // The stars make the type match as a whole field of the key, so an entity merely named
        // DBTABLES does not count as a table.
        if (key.find("*DBTABLE*") != std::string::npos ||
            key.find("*DBCOLUMN*") != std::string::npos)
            options |= impactui::kTables;
        const win::WORD one = 1;
        // The wait state is suspended while the analysis may talk to the user, and resumed
        // afterwards.
        QVCENDWAIT();
        result =
            IMPACTANALYZE(dialog, key.c_str(), "Application Designer", &one, options, nullptr, 1);
        QVCBEGINWAIT(dialog);
    }
    // A refusal also frees the caller's key and leaves it null, so the turned-down entity is not
    // handed back.
    const auto turned_down = [&] {
        CMUNLOCKENTITY(dialog, key);
        QVCFREE(*s.key);
        *s.key = nullptr;
        busy.end();
    };
    if (result == impactui::kCancelled) return turned_down();
    // Any result other than cancelled or no impact goes on without this second question.
    if (result == impactui::kNoImpact) {
        QVCENDWAIT();
        // Cancel is the default button, so pressing Enter by reflex does not delete.
        const int answer = show_message(
            dialog, 76, win::MB_OKCANCEL | win::MB_ICONEXCLAMATION | win::MB_DEFBUTTON2, {key});
        QVCBEGINWAIT(dialog);
        if (answer != win::IDOK) return turned_down();
        // The message box let other messages run, so the engine may have become busy in the
        // meantime.
        if (!engine_free(dialog)) {
            CMUNLOCKENTITY(dialog, key);
            busy.end();
            return;
        }
    }
    const bool tree = win::IsDlgButtonChecked(dialog, kTreeDelete) != 0;
    CMUNLOCKENTITY(dialog, key);
    if (run_repository(dialog, std::string("RUN REPOSITORY '") + (tree ? "TDESTROY" : "DESTROY") +
                                   "', " + quoted(key)))
        s.deleted = true;
    busy.end();
    // Opens the selected item again so that its entity list is read anew without the deleted
    // entity.
    send_open(dialog, TRVGETSELITEM(s.outline));
}

void ok(win::HWND dialog) {
    OpenEntityState& s = g_state;
    const win::HWND focus = win::GetFocus();
    const win::HWND control = win::GetDlgItem(dialog, kTypeOutline);
    // Enter pressed inside a child window of the outline finishes the edit there instead of
    // running the dialog's action.
    if (focus && win::IsChild(control, focus)) {
        TRVENDEDIT(control, focus);
        return;
    }
    if (!engine_free(dialog)) return;
    std::string name = item_text(dialog, kEntityCombo);
    if (name.empty()) {
        show_message(dialog, 30, win::MB_OK);
        win::SetFocus(entity_box(dialog));
        return;
    }
    QVCUPPERCASE(name.data());
    int index = -1;
    // The name may have been typed, so it has to match an entry of the list before a key is built
    // from it.
    if (!QVCFINDCOMBOITEM(dialog, kEntityCombo, name.c_str(), 1, &index)) {
        show_message(dialog, 31, win::MB_OK, {name});
        win::SetFocus(entity_box(dialog));
        return;
    }
    std::string type_class = item_text(dialog, kTypeClassLabel);
    // The label shows type/class, the key separates with stars: application SALES, label FORM/A
    // and name ORDER give SALES*FORM*A*ORDER.
    if (const std::size_t slash = type_class.find('/'); slash != std::string::npos)
        type_class[slash] = '*';
    const std::string key = s.application + "*" + type_class + "*" + name;
    // The old string is released before its pointer is overwritten, otherwise it would leak.
    QVCFREE(*s.key);
    *s.key = QVCDUPSTRING(key.c_str());
    Busy busy(dialog);
    if (s.mode <= 2) {
        busy.end();
        end_outline();
        win::EndDialog(dialog, 1);
    } else if (s.mode == 4) {
        const bool tree = win::IsDlgButtonChecked(dialog, kTreeCompile) != 0;
        run_repository(dialog, std::string("RUN REPOSITORY '") + (tree ? "TCOMPILE" : "COMPILE") +
                                   "', " + quoted(key) + ", '0'");
    } else {
        delete_entity(dialog, busy, key);
    }
}

win::DWORD help_context() {
    // One help topic per mode, 8001 to 8004.
    return 8000u + g_state.mode;
}

}  // namespace

// Answers 1 when an entity was picked in modes 1 and 2, or when at least one was deleted in mode
// 3. Compiling answers 0 in every case, as do a bad mode and a null key pointer.
int open_entity_dialog(win::HWND owner, win::WORD mode, const char* application, const char* type,
                       char** key, win::WORD impact_analysis) {
    if (mode < 1 || mode > 4 || !key) return 0;
    // Clears what an earlier run left, above all the deleted flag and the type.
    g_state = OpenEntityState{};
    g_state.mode = mode;
    g_state.impact_analysis = impact_analysis;
    g_state.application = text_of(application);
    if (type) g_state.type = type;
    g_state.key = key;
    TRVLOAD();
    const int result =
        run_dialog(owner, "OPENENTITY", OPENENTITYPROC, reinterpret_cast<win::LPARAM>(key));
    end_outline();
    if (mode <= 2) return result == 1 ? 1 : 0;
    // After deletions the caller refreshes what it shows of the repository.
    return mode == 3 && g_state.deleted ? 1 : 0;
}

win::BOOL open_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                           win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!init(dialog)) {
            end_outline();
            win::EndDialog(dialog, 0);
        }
        // FALSE tells Windows not to set the default focus, which would undo the focus chosen in
        // init.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // The control id fills wParam, and lParam packs the notification code in its high word, the
    // layout send_open produces.
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kTypeOutline:
            outline_notification(dialog, win::LOWORD(lParam), code);
            return win::TRUE;
        case kEntityCombo:
            // A double click acts as OK; the zero lParam gives code 0, which the IDOK case
            // requires.
            if (code == win::CBN_DBLCLK) win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            // Closing with 0 loses nothing in mode 3, because open_entity_dialog looks at the
            // deleted flag rather than at this result.
            end_outline();
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(help_context());
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

}  // namespace entboxes
