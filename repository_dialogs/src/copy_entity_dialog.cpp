// Copy Entity (mode 0) and New Pointer Entity (mode 3). The dialog stays open
// for the next copy or pointer; its result tells whether Accept was used.
#include "copy_entity_dialog.h"

#include <string>
#include <vector>

#include "common/divirude.h"
#include "control_looks.h"
#include "controls/trv.h"
#include "controls/trv_functions.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "engine_error.h"
#include "entboxes/entboxes.h"
#include "entity_text_rules.h"
#include "messages.h"
#include "outline_support.h"
#include "qv/marks.h"
#include "record_values.h"
#include "repository_layer.h"
#include "template_items.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"

namespace entboxes {

namespace {

// Runs one modal dialog that copies an entity under a new name or makes a pointer to one.
// copy_entity_dialog puts its arguments into the shared g_copy, runs the dialog and clears the
// state again, so a second dialog opened meanwhile would overwrite the first one's data. init
// builds an outline of types and opens an item by sending the dialog the command a user's action
// would cause; outline_notification then loads classes or fills the entity list. accept checks the
// input, builds the target and source keys and passes them to make_copy or make_pointer.
constexpr int kOutline = 8501, kEntities = 8540, kNewName = 8560, kNewNameLabel = 8806,
              kCopyUses = 8511, kSelectApplication = 8590, kTypeClass = 8804, kSource = 8805;
// Notification codes of the outline, found in the high word of lParam with the item number in the
// low word.
constexpr win::WORD kCollapsed = 6, kOpened = 7, kOpenedByKey = 17;
constexpr win::UINT kOutlineReady = win::WM_USER + 5;
constexpr win::WORD kCopy = 0, kPointer = 3;

// The state of the one running dialog. application receives the new entity, source is the
// application the entity is picked from, and further goes to the application chooser and into the
// pointer command.
struct CopyState {
    win::WORD mode = kCopy;
    std::string application, source, further;
    // Unset when the caller passes null, which keeps "no type asked for" apart from an empty text.
    std::optional<std::string> type;
    // The caller's slot, from which init reads the entity to preselect.
    char** key = nullptr;
    win::HWND outline = 0;
    win::HBITMAP bitmaps[2] = {0, 0};
    // Becomes 1 when Accept is used and returns to 0 when the pointer command answers "0".
    int result = 0;
};
CopyState g_copy;

const std::vector<win::BYTE>& copy_template() {
    using namespace templates;
    // Built once and kept. The label before the name field has an id because init gives it another
    // text in pointer mode.
    static const std::vector<win::BYTE> bytes =
        modal_dialog("Copy Entity", 20, 20, 280, 190,
                     {
                         label("Application:", 6, 6),
                         shown(kSource, 70, 6, 130),
                         button(kSelectApplication, "Select Application...", 206, 4),
                         label("Type/Class:", 6, 20),
                         shown(kTypeClass, 70, 20, 200),
                         Item{"Trv", "", static_cast<win::WORD>(kOutline),
                              win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP, 6, 34, 120, 110},
                         list(kEntities, 134, 34, 140, 110, false, win::LBS_SORT),
                         named_label(kNewNameLabel, "New Entity:", 6, 152),
                         edit(kNewName, 70, 150, 130),
                         check(kCopyUses, "Copy Uses Entities", 206, 152),
                         button(win::IDOK, "Accept", 6, 170, true),
                         button(win::IDCANCEL, "Close", 62, 170),
                         button(kHelpButton, "&Help", 118, 170),
                     });
    return bytes;
}

// The application whose entities the lists show: in pointer mode the source;
// in copy mode the current one (the empty id) unless another was chosen.
std::string listed_application() {
    // In copy mode, with current application A, source A gives the empty id and source B gives B;
    // in pointer mode source A gives A.
    const CopyState& s = g_copy;
    if (s.mode == kPointer) return s.source;
    return s.source == s.application ? std::string() : s.source;
}

// May be called repeatedly: the handle is cleared after the outline is destroyed. Leaving the
// dialog and choosing another application both come through here.
void end_outline() {
    if (g_copy.outline) TRVDESTROYOUTLINE(g_copy.outline);
    g_copy.outline = 0;
    CMFREELEVELBITMAPS(g_copy.bitmaps);
}

// Sent, not posted, so outline_notification has finished and the list is filled when this returns;
// init relies on that when it selects an entity next.
void send_open(win::HWND dialog, win::WORD item) {
    win::SendMessage(dialog, win::WM_COMMAND, kOutline, win::MAKELPARAM(item, kOpened));
}

// The type label is emptied with the list because accept takes the type and class from it.
void clear_entities(win::HWND dialog) {
    win::SendDlgItemMessage(dialog, kEntities, win::LB_RESETCONTENT, 0, 0);
    win::SetDlgItemText(dialog, kTypeClass, "");
}

// An empty klass stands for a type without classes.
void fill_entities(win::HWND dialog, const std::string& type, const std::string& klass) {
    CMFILLENTITYLIST(1, win::GetDlgItem(dialog, kEntities), win::GetDlgItem(dialog, kTypeClass),
                     listed_application(), type, klass, 0, true);
}

// Pointer mode takes the types of the source application as they are. Copy mode asks with the
// empty id, whichever source is chosen, and passes the answer through CMDROPTABLETYPES.
std::string source_types() {
    const CopyState& s = g_copy;
    const Text listed(QVCGETENTITYTYPES(s.mode == kPointer ? s.source.c_str() : ""));
    const std::string types = text_of(listed.get());
    return s.mode == kPointer ? types : CMDROPTABLETYPES(types);
}

std::string selected_entity(win::HWND dialog) {
    const auto index = win::SendDlgItemMessage(dialog, kEntities, win::LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives a negative value when nothing is selected; the empty text returned then
    // is what accept tests for.
    if (index < 0) return {};
    char* text = nullptr;
    if (!QVCGETLISTITEMTEXT(dialog, kEntities, static_cast<int>(index), &text)) return {};
    const Text held(text);
    return text_of(text);
}

// Prepares the texts, the outline and the first selection. False makes copy_entity_proc free the
// outline and close the dialog with 0.
bool init(win::HWND dialog) {
    CopyState& s = g_copy;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    use_ansi_font(dialog, {kNewName});
    if (s.mode == kPointer) {
        win::SetWindowText(dialog, load_text(119).c_str());
        win::SetDlgItemText(dialog, kNewNameLabel, load_text(169).c_str());
        win::ShowWindow(win::GetDlgItem(dialog, kCopyUses), win::SW_HIDE);
    } else {
        win::SetDlgItemText(dialog, win::IDOK, load_text(168).c_str());
    }
    CMSETLABELTEXT(win::GetDlgItem(dialog, kSource), s.source.c_str());
    use_ansi_font(dialog, {kTypeClass});

    const std::string types = source_types();
    if (types.empty()) {
        // Ends the wait cursor before the message box, which waits for the user.
        busy.end();
        show_message(dialog, 70, win::MB_ICONINFORMATION, {s.source});
        return false;
    }
    s.outline =
        make_type_outline(dialog, win::GetDlgItem(dialog, kOutline), "EntDup", types, s.bitmaps);
    if (!s.outline) return false;
    CMSHOWTYPEDISPLAYNAMES(s.outline, s.application, types, kFieldMark);

    // Counts from 1 while TRVSETSELINDEX counts from 0, hence the position - 1 below: the second
    // type in the list has position 2 and index 1.
    win::WORD position = 1;
    const bool type_found =
        s.mode == kCopy && s.type &&
        QVCLOCATEFIELD(types.c_str(), s.type->c_str(), kFieldMark, 0, &position);
    // With a single type there is no field mark; find then gives npos and substr returns the whole
    // text.
    const std::string first = type_found ? *s.type : types.substr(0, types.find(kFieldMark));
    // The search was given the address of position, so a failed one must not leave its value
    // behind; the first type is used instead.
    if (!type_found) position = 1;
    const win::WORD type_item = TRVFINDITEM(s.outline, first.c_str(), 0);
    send_open(dialog, type_item);
    // The key is used only when its type was found, because its class and name are looked up
    // beneath that type.
    const std::string key = type_found && s.key ? text_of(*s.key) : std::string();
    if (!key.empty()) {
        // Part 3 of the key is the class and part 4 the entity name. An empty class means the
        // entity hangs directly under its type.
        const std::string klass = key_part(key, 3);
        if (!klass.empty()) {
            if (const win::WORD class_item = TRVFINDCHILD(s.outline, type_item, klass.c_str())) {
                TRVSELECTITEM(s.outline, class_item);
                send_open(dialog, class_item);
            }
        } else {
            TRVSETSELINDEX(s.outline, position - 1);
        }
        int index = -1;
        // An entity that is not in the list is replaced by the first line.
        if (!QVCSELECTLISTITEM(dialog, kEntities, key_part(key, 4).c_str(), 1, &index))
            win::SendDlgItemMessage(dialog, kEntities, win::LB_SETCURSEL, 0, 0);
        win::SetFocus(win::GetDlgItem(dialog, kEntities));
    } else {
        // These flags were set by the opening just sent. A type with classes leaves the entity
        // list empty, so its first class is opened to give the user something to pick from.
        const win::WORD flags = TRVGETITEMFLAGS(s.outline, type_item);
        if (type_found && (flags & kChildrenLoaded) && (flags & kHasChildren)) {
            const win::WORD child = TRVGETFIRSTCHILD(s.outline, type_item);
            TRVSELECTITEM(s.outline, child);
            send_open(dialog, child);
        } else {
            TRVSETSELINDEX(s.outline, position - 1);
        }
        win::SendDlgItemMessage(dialog, kEntities, win::LB_SETCURSEL, 0, 0);
    }
    // Must follow the selection above, since the proposed name is that of the selected entity.
    if (s.mode == kPointer) win::SetDlgItemText(dialog, kNewName, selected_entity(dialog).c_str());
    win::SetFocus(win::GetDlgItem(dialog, kOutline));
    // Comes after the name is set, because the EN_CHANGE caused by that would enable the button
    // again.
    win::EnableWindow(win::GetDlgItem(dialog, win::IDOK), win::FALSE);
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// Handles the outline's notifications, real ones and those from send_open. Level 0 is a type and
// deeper levels are classes. Opening a class lists its entities; opening a type loads its classes
// or, if it has none, lists its entities directly.
void outline_notification(win::HWND dialog, win::WORD item, win::WORD code) {
    CopyState& s = g_copy;
    if (!s.outline || !engine_free(dialog)) return;
    const int level = TRVGETITEMLEVEL(s.outline, item);
    if (level < 0) return;
    const std::string name = text_of(TRVGETITEMTEXT(s.outline, item));
    // Only collapsing a type empties the list; collapsing a class falls through to the next test
    // and changes nothing.
    if (level == 0 && code == kCollapsed) return clear_entities(dialog);
    if (code != kOpened && code != kOpenedByKey) return;
    Busy busy(dialog);
    if (level != 0) {
        clear_entities(dialog);
        return fill_entities(
            dialog, text_of(TRVGETITEMTEXT(s.outline, TRVGETPARENT(s.outline, item))), name);
    }
    clear_entities(dialog);
    const win::WORD flags = TRVGETITEMFLAGS(s.outline, item);
    // The engine is asked for the classes of a type once; afterwards the flags on the item tell
    // what was found. A type with classes leaves the list empty until one of them is opened.
    if (flags & kChildrenLoaded) {
        if (flags & kNoChildren) fill_entities(dialog, name, "");
        return;
    }
    const Text classes(QVCGETENTITYCLASSES(listed_application().c_str(), name.c_str()));
    const std::string list = text_of(classes.get());
    // An empty answer and one that begins with a field mark both mean that the type has no
    // classes.
    if (list.empty() || list[0] == kFieldMark) {
        TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kNoChildren);
        fill_entities(dialog, name, "");
    } else {
        TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kHasChildren);
        TRVADDCHILDREN(s.outline, item, list.c_str(), 1, kFieldMark, 1, nullptr);
    }
}

// Lets the user pick another source application and rebuilds the outline for it.
void select_application(win::HWND dialog) {
    CopyState& s = g_copy;
    if (!engine_free(dialog)) return;
    // OPENENTBOXES takes the addresses and may exchange the texts, so it gets copies; whatever the
    // five pointers hold afterwards is freed below.
    char* application = new_text(s.source);
    char* further = new_text(s.further);
    char* user = nullptr;
    char* password = nullptr;
    char* entry = nullptr;
    const bool chosen =
        OPENENTBOXES(dialog, 3, &application, &further, &user, &password, &entry, 1) != 0;
    s.source = text_of(application);
    s.further = text_of(further);
    for (char* p : {application, further, user, password, entry}) QVCFREE(p);
    if (!chosen) return;
    const std::string types = source_types();
    if (types.empty()) {
        show_message(dialog, 70, win::MB_ICONINFORMATION, {s.source});
        // Opens the chooser again once this command has returned, so the user goes on until an
        // application with types is chosen or the chooser is cancelled. Calling it directly would
        // nest one call in the next.
        win::PostMessage(dialog, win::WM_COMMAND, kSelectApplication, 0);
        return;
    }
    CMSETLABELTEXT(win::GetDlgItem(dialog, kSource), s.source.c_str());
    clear_entities(dialog);
    // The old outline and its bitmaps must go before s.outline and s.bitmaps are filled again.
    end_outline();
    s.outline =
        make_type_outline(dialog, win::GetDlgItem(dialog, kOutline), "EntDup", types, s.bitmaps);
    if (!s.outline) return;
    CMSHOWTYPEDISPLAYNAMES(s.outline, s.application, types, kFieldMark);
    win::SendDlgItemMessage(dialog, kOutline, kOutlineReady, 0, 0);
    const std::string first = types.substr(0, types.find(kFieldMark));
    // Posted, so the first type is opened only after this command has finished.
    win::PostMessage(dialog, win::WM_COMMAND, kOutline,
                     win::MAKELPARAM(TRVFINDITEM(s.outline, first.c_str(), 0), kOpened));
}

// A pointer entity: only to a shareable entity, and only for a user of the
// source database.
void make_pointer(win::HWND dialog, const std::string& target, const std::string& source) {
    CopyState& s = g_copy;
    // Reads the record of the source entity; an empty or "0" value in field 20 refuses the
    // pointer.
    const auto row =
        run("RUN READ_ROW 'SYSREPOS', " + quoted(source) + ", 0, 1", nullptr, qv::kFieldMarkText);
    if (!row) return show_command_error(dialog);
    const std::string shareable = record_value(*row, 20);
    if (shareable.empty() || shareable == "0") {
        show_message(dialog, 1, win::MB_OK, {source});
        win::SetFocus(win::GetDlgItem(dialog, kEntities));
        return;
    }
    const auto made = run("RUN BCREATE_POINTER_ENTITY " + quoted(target) + ", " + quoted(source) +
                              ", " + quoted(s.further),
                          qv::kFieldMarkText);
    // No value means that the command itself failed, while the answer "0" is a refusal by a
    // command that ran; the two get different messages.
    if (!made) return show_command_error(dialog);
    if (*made == "0") {
        show_message(dialog, 21, win::MB_ICONINFORMATION, {s.further});
        s.result = 0;
        return;
    }
    // Emptying the field raises EN_CHANGE, which disables Accept until the next name is entered.
    win::SetDlgItemText(dialog, kNewName, "");
}

// The check box chooses between the TCOPY and COPY methods. The command takes the target key first
// and the source key second.
void make_copy(win::HWND dialog, const std::string& target, const std::string& source) {
    const bool with_uses = win::IsDlgButtonChecked(dialog, kCopyUses) != 0;
    if (!run(std::string("RUN REPOSITORY '") + (with_uses ? "TCOPY" : "COPY") + "', " +
             quoted(target) + ", " + quoted(source)))
        return show_command_error(dialog);
    win::SetDlgItemText(dialog, kNewName, "");
}

// Checks the input in the order name, selected entity, key length and existing target, and sends
// the focus to the field to correct. The dialog stays open in every case.
void accept(win::HWND dialog) {
    CopyState& s = g_copy;
    s.result = 1;
    const win::HWND focus = win::GetFocus();
    const win::HWND control = win::GetDlgItem(dialog, kOutline);
    // While a text inside the outline is being edited, Enter also arrives as IDOK. It then only
    // ends that edit and nothing is copied.
    if (focus && win::IsChild(control, focus)) {
        TRVENDEDIT(control, focus);
        return;
    }
    if (!engine_free(dialog)) return;
    const auto refuse = [&](win::UINT message, int field) {
        show_message(dialog, message, win::MB_OK);
        win::SetFocus(win::GetDlgItem(dialog, field));
    };
    std::string name = item_text(dialog, kNewName, 1024);
    QVCUPPERCASE(name.data());
    if (name.empty()) return refuse(s.mode == kPointer ? 35 : 36, kNewName);
    if (!acceptable_name(name)) return refuse(58, kNewName);
    const std::string selected = selected_entity(dialog);
    if (selected.empty()) return refuse(30, kEntities);
    std::string type_class = item_text(dialog, kTypeClass);
    // Turns the label into key parts: with application APP, label FORM/MAIN and name NEW the
    // target becomes APP*FORM*MAIN*NEW. Only the first slash is replaced.
    if (const std::size_t slash = type_class.find('/'); slash != std::string::npos)
        type_class[slash] = '*';
    const std::string target = s.application + "*" + type_class + "*" + name;
    const std::string source = s.source + "*" + type_class + "*" + selected;
    if (target.size() > kLongestKey || source.size() > kLongestKey) return refuse(58, kNewName);
    if (s.mode == kCopy) {
        // An entity of the current application under the new name is
        // overwritten only after Yes, whichever application the copy comes from.
        int index = -1;
        // When source and target application are the same, the list on screen already holds the
        // entities of this type and class. Otherwise it shows another application's, so the
        // repository is asked for the target key.
        const bool exists =
            s.source == s.application
                ? QVCFINDLISTITEM(dialog, kEntities, name.c_str(), 1, &index) != 0
                : run("RUN REPOSITORY 'GETAPPID', " + quoted(target)) == s.application;
        // No is the default button, so pressing Enter does not overwrite.
        if (exists &&
            show_message(dialog, 82, win::MB_ICONQUESTION | win::MB_YESNO | win::MB_DEFBUTTON2) ==
                win::IDNO) {
            win::SetFocus(win::GetDlgItem(dialog, kNewName));
            return;
        }
    }
    Busy busy(dialog);
    if (s.mode == kPointer)
        make_pointer(dialog, target, source);
    else
        make_copy(dialog, target, source);
    // The list shows what the repository now holds, the source still chosen.
    if (s.outline) {
        // Opening the selected item again refills the list, which drops the selection; the next
        // call restores it by name.
        send_open(dialog, TRVGETSELITEM(s.outline));
        int index = -1;
        QVCSELECTLISTITEM(dialog, kEntities, selected.c_str(), 1, &index);
    }
}

}  // namespace

// Returns 1 if Accept was used and 0 otherwise, also for an unknown mode. The value comes from
// g_copy, not from run_dialog, and is saved before the state is reset.
int copy_entity_dialog(win::HWND owner, win::WORD mode, const char* application,
                       const char* source_application, const char* further, const char* type,
                       char** key) {
    if (mode != kCopy && mode != kPointer) return 0;
    g_copy = CopyState{};
    g_copy.mode = mode;
    g_copy.application = text_of(application);
    g_copy.source = text_of(source_application);
    g_copy.further = text_of(further);
    if (type) g_copy.type = type;
    g_copy.key = key;
    // Comes before the dialog is created because its template contains a Trv control.
    TRVLOAD();
    run_dialog(owner, "DUPENTITY", DUPENTITYPROC, reinterpret_cast<win::LPARAM>(key));
    end_outline();
    const int result = g_copy.result;
    g_copy = CopyState{};
    return result;
}

win::BOOL copy_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                           win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!init(dialog)) {
            end_outline();
            win::EndDialog(dialog, 0);
        }
        // FALSE tells Windows to leave the focus where init put it.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kOutline:
            outline_notification(dialog, win::LOWORD(lParam), code);
            return win::TRUE;
        case kEntities:
            // In pointer mode the new name follows the selected entity, replacing what was typed;
            // in copy mode the typed name stays.
            if (code == win::LBN_SELCHANGE && g_copy.mode == kPointer)
                win::SetDlgItemText(dialog, kNewName, selected_entity(dialog).c_str());
            return win::TRUE;
        case kNewName:
            if (code == win::EN_CHANGE)
                win::EnableWindow(win::GetDlgItem(dialog, win::IDOK),
                                  item_text(dialog, kNewName).empty() ? win::FALSE : win::TRUE);
            return win::TRUE;
        case kSelectApplication:
            // Code 0 is a button click, or the command select_application posts to itself.
            if (code == 0) select_application(dialog);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) accept(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            // The outline is destroyed while its dialog still exists.
            end_outline();
            win::EndDialog(dialog, g_copy.result);
            return win::TRUE;
        case kHelpButton:
            show_help(g_copy.mode == kPointer ? 8006 : 8005);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

void register_copy_entity_template(win::HINSTANCE instance) {
    // The name must match the one copy_entity_dialog passes to run_dialog.
    win::resources::register_resource(instance, win::RT_DIALOG, "DUPENTITY", copy_template());
}

}  // namespace entboxes
