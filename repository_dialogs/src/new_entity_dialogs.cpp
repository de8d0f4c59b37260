// The dialogs that add to the repository. NEWTYPE writes a row of the entity
// types; NEWSHELL asks which kind of entity to create and opens the dialog for
// it; NEWENTITY picks a type and class in an outline, takes the name, title,
// sub-key, attributes, permits and description, and creates one entity after
// the other while it stays open.
#include "new_entity_dialogs.h"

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
#include "module_state.h"
#include "outline_support.h"
#include "qv/marks.h"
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

// Notification codes the outline sends in the high word of lParam, with the item in the low word.
// kOpened and kOpenedByKey are handled alike; new_entity_init also posts kOpened itself.
constexpr win::WORD kSelected = 5, kOpened = 7, kOpenedByKey = 17;
constexpr win::UINT kOutlineReady = win::WM_USER + 5;

// ---- NEWTYPE

constexpr int kTypeName = 8804, kTypeTitle = 8805, kTypeDescription = 8806, kExecuteFlag = 8517;

// Filled by new_type_init and searched in new_type_ok to find out whether a name is already taken.
std::string g_types;  // the existing type names while NEWTYPE is open

const std::vector<win::BYTE>& new_type_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes =
        modal_dialog("Define New Entity Type", 30, 30, 220, 130,
                     {
                         label("Name:", 6, 8),
                         edit(kTypeName, 60, 6, 100),
                         label("Title:", 6, 26),
                         edit(kTypeTitle, 60, 24, 150),
                         label("Description:", 6, 44),
                         text_box(kTypeDescription, 60, 42, 150, 44),
                         check(kExecuteFlag, "Execute Flag", 60, 90),
                         button(win::IDOK, "OK", 6, 110, true),
                         button(win::IDCANCEL, "Cancel", 62, 110),
                         button(kHelpButton, "&Help", 118, 110),
                     });
    return bytes;
}

// Without the list of existing types a duplicate could not be noticed, so a failed LIST_KEYS
// returns false and new_type_proc closes the dialog with 0.
bool new_type_init(win::HWND dialog) {
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    const auto types = run("RUN LIST_KEYS 'SYSREPOSTYPES'", qv::kFieldMarkText);
    if (!types) return false;
    g_types = *types;
    use_ansi_font(dialog, {kTypeName, kTypeTitle, kTypeDescription});
    // These stay closed until a name is typed; the EN_CHANGE case in new_type_proc opens and
    // closes them with the name.
    enable_controls(dialog, {kTypeTitle, kTypeDescription, kExecuteFlag}, false);
    win::SetFocus(win::GetDlgItem(dialog, kTypeName));
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// Refusals leave the dialog open. Once the checks are passed the dialog closes in every case, and
// its result says whether the row was written.
void new_type_ok(win::HWND dialog) {
    if (!engine_free(dialog)) return;
    // A type name is part of every key of its entities: upper case, and no
    // character an entity name may not hold (a "*" would split the keys).
    std::string name = item_text(dialog, kTypeName);
    // Must come before the lookup in g_types, so that a name typed in small letters meets the
    // existing one.
    QVCUPPERCASE(name.data());
    // Message 0 refuses without a box and only moves the focus; an empty name is treated this way.
    const auto refuse = [&](win::UINT message, int focus) {
        if (message) show_message(dialog, message, win::MB_ICONINFORMATION);
        win::SetFocus(win::GetDlgItem(dialog, focus));
    };
    if (name.empty()) return refuse(0, kTypeName);
    if (!acceptable_name(name)) return refuse(58, kTypeName);
    const std::string title = item_text(dialog, kTypeTitle, 4096);
    const std::string description = item_text(dialog, kTypeDescription, 32767);
    // A mark would split the type's row.
    if (holds_marks(title)) return refuse(54, kTypeTitle);
    if (holds_marks(description)) return refuse(54, kTypeDescription);
    win::WORD position = 0;
    // The question is asked only when the name is found as a field of the list. No closes the
    // dialog with 0 and writes nothing; Yes goes on and writes the row under the existing key. The
    // position found is not used.
    if (QVCLOCATEFIELD(g_types.c_str(), name.c_str(), static_cast<char>(qv::FIELD_MARK), 1,
                       &position) &&
        show_message(dialog, 25, win::MB_ICONQUESTION | win::MB_YESNO) == win::IDNO) {
        g_types.clear();
        win::EndDialog(dialog, 0);
        return;
    }
    Busy busy(dialog);
    // The row has three fields: title, description and the execute flag as "1" or "0". A title
    // "Report", the description "Monthly lists" and a ticked box give Report, mark, Monthly lists,
    // mark, 1. This is why marks in the first two are refused above.
    const std::string row = title + static_cast<char>(qv::FIELD_MARK) + description +
                            static_cast<char>(qv::FIELD_MARK) +
                            (win::IsDlgButtonChecked(dialog, kExecuteFlag) ? "1" : "0");
    const bool written = CMWRITEROW("SYSREPOSTYPES", name, row);
    g_types.clear();
    busy.end();
    win::EndDialog(dialog, written ? 1 : 0);
}

// ---- NEWSHELL

constexpr int kImageEntity = 8642, kDocumentEntity = 8643, kPointerEntity = 8644,
              kGeneralEntity = 8645, kShellText = 8804;

const std::vector<win::BYTE>& new_shell_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes = modal_dialog(
        "Create New Entity", 40, 40, 200, 110,
        {
            radio(kImageEntity, "Image Entity", 10, 8, true),
            radio(kDocumentEntity, "Document Entity", 10, 22),
            radio(kPointerEntity, "Pointer Entity", 10, 36),
            radio(kGeneralEntity, "General", 10, 50),
            Item{"Edit", "", static_cast<win::WORD>(kShellText),
                 win::ES_READONLY | win::ES_MULTILINE | win::WS_BORDER, 100, 8, 94, 54},
            button(win::IDOK, "OK", 6, 90, true),
            button(win::IDCANCEL, "Cancel", 62, 90),
            button(kHelpButton, "&Help", 118, 90),
        });
    return bytes;
}

// Holds copies of the caller's texts, so they stay valid through the dialogs that follow. The key
// is the exception: it points at the caller's own variable.
struct ShellCaller {
    std::string application, database, user, password;
    char** key = nullptr;
};
ShellCaller g_shell;

bool new_shell_init(win::HWND dialog) {
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    // Text 155 is the one create_entity_proc shows for the general entity, the choice ticked on
    // the next line; the two have to be changed together.
    CMSETLABELTEXT(win::GetDlgItem(dialog, kShellText), load_text(155).c_str());
    win::CheckDlgButton(dialog, kGeneralEntity, 1);
    win::SetFocus(win::GetDlgItem(dialog, kGeneralEntity));
    return true;
}

// Gives 1 for image, 2 for document, 3 for pointer and 4 for general, in the order of the array,
// or 0 when none is ticked. The number becomes the dialog's result, and create_entity_dialog
// branches on it.
int shell_choice(win::HWND dialog) {
    const int kinds[] = {kImageEntity, kDocumentEntity, kPointerEntity, kGeneralEntity};
    for (int i = 0; i < 4; ++i)
        if (win::IsDlgButtonChecked(dialog, kinds[i])) return i + 1;
    return 0;
}

// A pointer entity: an application chosen (the login is checked, the session
// stays), then the pointer made from one of its entities.
int new_pointer_entity(win::HWND owner) {
    // All five start as null, so the clean-up loop at the end can run over them even when
    // OPENENTBOXES filled none.
    char* application = nullptr;
    char* database = nullptr;
    char* user = nullptr;
    char* password = nullptr;
    char* entry = nullptr;
    if (OPENENTBOXES(owner, 3, &application, &database, &user, &password, &entry, 1)) {
        // User and password are not needed for the duplicate, so they are freed before the next
        // dialog opens. Setting them to null keeps the loop below from freeing them a second time.
        QVCFREE(user);
        QVCFREE(password);
        user = password = nullptr;
        // Reads the target application from g_shell, so create_entity_dialog must have filled it
        // before calling this function.
        DUPENTITYDLG(owner, 3, g_shell.application.c_str(), application, database, nullptr,
                     nullptr);
    }
    for (char* p : {application, database, user, password, entry}) QVCFREE(p);
    return 0;
}

// ---- NEWENTITY

constexpr int kApplicationId = 8806, kTypeClass = 8807, kOutline = 8501, kEntityName = 8560,
              kAuthor = 8804, kTitle = 8568, kSubKey = 8569, kShareable = 8513, kPublishable = 8514,
              kAttributes = 834, kAccessPermit = 8600, kUpdatePermit = 8601, kDescription = 8602,
              kNameLabel = 8805, kTitleLabel = 8808, kSubKeyLabel = 8809;
constexpr win::DWORD kNewEntityHelp = 8027;

const std::vector<win::BYTE>& new_entity_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes = modal_dialog(
        "New Entity", 20, 20, 300, 190,
        {
            label("Application:", 6, 6),
            shown(kApplicationId, 60, 6, 100),
            label("Type/Class:", 6, 18),
            shown(kTypeClass, 60, 18, 120),
            Item{"Trv", "", static_cast<win::WORD>(kOutline),
                 win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP, 6, 32, 110, 130},
            named_label(kNameLabel, "Entity:", 124, 32),
            edit(kEntityName, 170, 30, 120),
            label("Author:", 124, 48),
            Item{"Edit", "", static_cast<win::WORD>(kAuthor),
                 win::ES_READONLY | win::ES_AUTOHSCROLL | win::WS_BORDER, 170, 46, 120, 12},
            named_label(kTitleLabel, "Title:", 124, 64),
            edit(kTitle, 170, 62, 120),
            named_label(kSubKeyLabel, "Sub-Key:", 124, 80),
            edit(kSubKey, 170, 78, 120),
            group(kAttributes, "Attribute", 124, 96, 166, 30),
            check(kShareable, "Shareable", 130, 108),
            check(kPublishable, "Publishable", 206, 108),
            button(kAccessPermit, "Access Permit...", 124, 132, false),
            button(kUpdatePermit, "Update Permit...", 180, 132, false),
            button(kDescription, "Description...", 236, 132, false),
            button(win::IDOK, "Accept", 6, 170, true),
            button(win::IDCANCEL, "Close", 62, 170),
            button(kHelpButton, "&Help", 118, 170),
        });
    return bytes;
}

// One set of state for the one NEWENTITY dialog that can be open. Permits and description are
// collected here before the entity exists and go to the engine only in accept().
struct NewEntityState {
    std::string application, database, user;
    char** key = nullptr;
    win::HWND outline = 0;
    win::HBITMAP bitmaps[2] = {0, 0};
    char* access = nullptr;  // permit lists (VALUE_MARK lists) while held
    char* update = nullptr;
    // These tell a list the user confirmed from one never set: accept() sends the list when its
    // flag is true, even if the list is empty, and "$PUBLIC" when it is false.
    bool access_held = false, update_held = false;
    char* description = nullptr;
    bool description_held = false;
    // Stays true once one entity has been made. end_new_entity() leaves it alone, because
    // new_entity_dialog reads it after the clean-up.
    bool created = false;
};
NewEntityState g_new;

// Called on Close, after a failed start and again when run_dialog returns, so it has to stand
// repetition: the outline handle is zeroed and each text pointer set to null after it is released.
// The outline goes before the bitmaps made along with it.
void end_new_entity() {
    NewEntityState& s = g_new;
    if (s.outline) TRVDESTROYOUTLINE(s.outline);
    s.outline = 0;
    CMFREELEVELBITMAPS(s.bitmaps);
    for (char** p : {&s.access, &s.update, &s.description}) {
        QVCFREE(*p);
        *p = nullptr;
    }
    s.access_held = s.update_held = s.description_held = false;
}

// Everything but the name follows whether a name is typed.
void follow_name(win::HWND dialog) {
    // The Accept button is in this group too, so it cannot be pressed while the name is empty.
    const bool named = !item_text(dialog, kEntityName).empty();
    enable_controls(dialog,
                    {kTitle, kSubKey, kTitleLabel, kSubKeyLabel, kShareable, kPublishable,
                     kAttributes, kAccessPermit, kUpdatePermit, kDescription, win::IDOK},
                    named);
}

// Closes the same controls as follow_name() and the name with its label as well, for a selection
// under which no entity can be made. The outline, Close and Help stay usable.
void disable_entry(win::HWND dialog) {
    enable_controls(
        dialog,
        {kEntityName, kNameLabel, kTitle, kSubKey, kTitleLabel, kSubKeyLabel, kShareable,
         kPublishable, kAttributes, kAccessPermit, kUpdatePermit, kDescription, win::IDOK},
        false);
}

// The key is built in 255 characters: the name may take what the
// application, type and class leave.
int longest_name(const std::string& type, const std::string& klass) {
    // The 3 stands for the "*" after the application, the type and the class. SALES, REPORT and an
    // empty class take 5 + 6 + 0 + 3 = 14 characters, which leaves 241 of 255 for the name.
    const std::size_t prefix = g_new.application.size() + type.size() + klass.size() + 3;
    // The result is never below 1, because EM_LIMITTEXT takes 0 to mean no particular limit. When
    // the prefix alone fills the key, the length check in accept() refuses the name.
    return prefix >= kLongestKey ? 1 : static_cast<int>(kLongestKey - prefix);
}

// The name field is enabled before it gets the focus, as a disabled control cannot take it.
// follow_name() then sets the rest by the text already in the field, so a name typed under another
// class stays usable.
void enable_entry(win::HWND dialog, const std::string& type, const std::string& klass) {
    enable_controls(dialog, {kEntityName, kNameLabel}, true);
    win::SendDlgItemMessage(dialog, kEntityName, win::EM_LIMITTEXT,
                            static_cast<win::WPARAM>(longest_name(type, klass)), 0);
    win::SetFocus(win::GetDlgItem(dialog, kEntityName));
    follow_name(dialog);
    // A type without classes is shown with nothing after the slash, such as "REPORT/".
    win::SetDlgItemText(dialog, kTypeClass, (type + "/" + klass).c_str());
}

// The type and class the outline's selection stands for, when entities can be
// made there: a class, or a type known to have no classes.
bool entry_place(std::string& type, std::string& klass) {
    std::optional<std::string> selected_class;
    // The type is filled in here even when the function goes on to return false, so callers should
    // go by the result and not by the text.
    if (!g_new.outline || !CMGETOUTLINETYPECLASS(g_new.outline, type, selected_class)) return false;
    if (selected_class) {
        klass = *selected_class;
        return true;
    }
    const win::WORD flags = TRVGETITEMFLAGS(g_new.outline, TRVGETSELITEM(g_new.outline));
    klass.clear();
    // Both flags are needed. A type that has not been opened yet lacks kChildrenLoaded and gives
    // false, because it may still turn out to have classes; open_type() sets the pair once the
    // engine has answered.
    return (flags & kChildrenLoaded) && (flags & kNoChildren);
}

bool new_entity_init(win::HWND dialog) {
    NewEntityState& s = g_new;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    // The caller's old key is released at the start, so if the dialog closes without a new entity
    // the caller finds null and not the key from before.
    if (s.key) {
        QVCFREE(*s.key);
        *s.key = nullptr;
    }
    CMSETLABELTEXT(win::GetDlgItem(dialog, kApplicationId), s.application.c_str());
    CMSETLABELTEXT(win::GetDlgItem(dialog, kAuthor), s.user.c_str());
    use_ansi_font(dialog, {kEntityName, kTitle, kSubKey});
    // New entities are shareable and publishable unless the user clears the boxes.
    win::CheckDlgButton(dialog, kShareable, 1);
    win::CheckDlgButton(dialog, kPublishable, 1);

    // Fills the native_types list that the next line reads from the module state, so the two must
    // stay in this order.
    CMLOADTYPECACHE(s.application);
    const std::string types = CMDROPTABLETYPES(module().native_types);
    s.outline =
        make_type_outline(dialog, win::GetDlgItem(dialog, kOutline), "NewEnt", types, s.bitmaps);
    // new_entity_proc answers false by calling end_new_entity(), which also releases bitmaps that
    // may have been made before the outline failed.
    if (!s.outline) return false;
    CMSHOWTYPEDISPLAYNAMES(s.outline, s.application, types, static_cast<char>(qv::FIELD_MARK));
    // With a single type there is no mark; find() then gives npos and substr() returns the whole
    // text.
    const std::string first = types.substr(0, types.find(static_cast<char>(qv::FIELD_MARK)));
    // Opens the first type by the same path as a user's own opening. The message is posted and not
    // sent, so outline_notification handles it after this function has finished and closed the
    // entry fields below.
    win::PostMessage(dialog, win::WM_COMMAND, kOutline,
                     win::MAKELPARAM(TRVFINDITEM(s.outline, first.c_str(), 0), kOpened));

    // The fields open again through enable_entry() once a class, or a type found to have no
    // classes, is chosen.
    disable_entry(dialog);
    win::SendDlgItemMessage(dialog, kOutline, kOutlineReady, 0, 0);
    win::SetFocus(win::GetDlgItem(dialog, kOutline));
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// The classes are fetched when a type is first opened, and the item's flags remember the answer,
// so later openings do not ask the engine again. A type without classes opens the entry fields at
// once, because the type itself is then the place for the entity.
void open_type(win::HWND dialog, win::WORD item, const std::string& type) {
    NewEntityState& s = g_new;
    const win::WORD flags = TRVGETITEMFLAGS(s.outline, item);
    if (flags & kChildrenLoaded) {
        if (flags & kNoChildren) enable_entry(dialog, type, "");
        return;
    }
    Busy busy(dialog);
    const auto classes = run("RUN GET_ALL_CLASSES " + quoted(type) + ", " + quoted(s.application));
    // The flags are left unset after a failure, so opening the type again repeats the request.
    if (!classes) return;
    // No classes shows as an empty answer or as one that begins with a mark, which means the first
    // field is empty.
    if (classes->empty() || (*classes)[0] == static_cast<char>(qv::FIELD_MARK)) {
        TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kNoChildren);
        enable_entry(dialog, type, "");
        return;
    }
    TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kHasChildren);
    TRVADDCHILDREN(s.outline, item, classes->c_str(), 1, static_cast<char>(qv::FIELD_MARK), 1,
                   nullptr);
}

// Opening an item only loads its classes, and selecting one decides whether an entity can be
// entered. While the engine is busy both are ignored.
void outline_notification(win::HWND dialog, win::WORD item, win::WORD code) {
    NewEntityState& s = g_new;
    if (!s.outline || !engine_free(dialog)) return;
    if (code == kOpened || code == kOpenedByKey) {
        // Level 0 holds the types. The classes below them have nothing to load, so opening one
        // does nothing.
        if (TRVGETITEMLEVEL(s.outline, item) == 0)
            open_type(dialog, item, text_of(TRVGETITEMTEXT(s.outline, item)));
    } else if (code == kSelected) {
        std::string type, klass;
        if (entry_place(type, klass)) {
            enable_entry(dialog, type, klass);
        } else {
            // The field that had the focus may be among those just closed, so the focus goes back
            // to the outline.
            disable_entry(dialog);
            win::SetDlgItemText(dialog, kTypeClass, "");
            win::SetFocus(win::GetDlgItem(dialog, kOutline));
        }
    }
}

// Builds the key the same way accept() does, upper case included, so the description dialog gets
// the key the entity will be created under. The result of entry_place() is not looked at, as the
// button that leads here is enabled only with a name typed for a chosen place.
std::string current_key(win::HWND dialog, std::string name) {
    std::string type, klass;
    entry_place(type, klass);
    QVCUPPERCASE(name.data());
    return CMBUILDENTITYID(g_new.application, type, klass.c_str(), name);
}

// Access and update permits share this code: the mode is 2 or 3, and the list and the flag are
// picked to match. The flag is set only when the dialog is confirmed, so cancelling the first time
// leaves the permit at its default.
void set_permits(win::HWND dialog, bool access) {
    NewEntityState& s = g_new;
    if (!engine_free(dialog)) return;
    if (SETPERMITDLG(dialog, 0, access ? 2 : 3, access ? &s.access : &s.update, nullptr,
                     s.database.c_str()))
        (access ? s.access_held : s.update_held) = true;
}

void edit_description(win::HWND dialog) {
    NewEntityState& s = g_new;
    if (!engine_free(dialog)) return;
    const std::string key = current_key(dialog, item_text(dialog, kEntityName));
    const std::string title = item_text(dialog, kTitle);
    // The text waits in the state until accept() has created the entity, since there is nothing to
    // attach it to yet.
    if (APPABSDLG(dialog, 0, 0, key.c_str(), title.c_str(), &s.description))
        s.description_held = true;
}

// Creates one entity and leaves the dialog open for the next. Every refusal comes before the NEW
// command, so it changes nothing in the repository.
void accept(win::HWND dialog) {
    NewEntityState& s = g_new;
    const win::HWND focus = win::GetFocus();
    const win::HWND control = win::GetDlgItem(dialog, kOutline);
    // Accept is the default button, so Enter arrives here even while a text inside the outline is
    // being edited. In that case it only ends the edit and creates nothing.
    if (focus && win::IsChild(control, focus)) {
        TRVENDEDIT(control, focus);
        return;
    }
    if (!engine_free(dialog)) return;
    Busy busy(dialog);
    // Ends the busy state before the message box opens, so the user does not answer it under a
    // busy dialog.
    const auto refuse = [&](win::UINT message, int field) {
        busy.end();
        show_message(dialog, message, win::MB_ICONINFORMATION);
        win::SetFocus(win::GetDlgItem(dialog, field));
    };
    // Up to 1024 characters are read, far more than a key can hold, so that a name that is too
    // long is refused below and not shortened here.
    std::string name = item_text(dialog, kEntityName, 1024);
    QVCUPPERCASE(name.data());
    if (name.empty()) return refuse(19, kEntityName);
    if (!acceptable_name(name)) return refuse(58, kEntityName);
    const std::string title = item_text(dialog, kTitle, 1024);
    if (!plain_text(title)) return refuse(54, kTitle);
    const std::string sub_key = item_text(dialog, kSubKey, 1024);
    if (!plain_text(sub_key)) return refuse(59, kSubKey);
    // The flags go to the engine as texts. Mind their order in the NEW command: publishable stands
    // before shareable, the reverse of the order on the dialog.
    const char* shareable = win::IsDlgButtonChecked(dialog, kShareable) ? "1" : "0";
    const char* publishable = win::IsDlgButtonChecked(dialog, kPublishable) ? "1" : "0";
    std::string type, klass;
    // Asks the outline again instead of trusting the enabled fields, because type and class are
    // not kept anywhere between selection and Accept.
    if (!entry_place(type, klass)) return refuse(30, kOutline);
    // Contains the three separators, so its length is the one longest_name() computes. For
    // "SALES*REPORT**" it is 14: a name of 241 characters just fits into 255, and one of 242 is
    // refused.
    const std::string prefix = s.application + "*" + type + "*" + klass + "*";
    // The name does not fit into a key: it would be cut.
    if (prefix.size() + name.size() > kLongestKey) return refuse(58, kEntityName);
    const std::string key = CMBUILDENTITYID(s.application, type, klass.c_str(), name);
    const std::string access = s.access_held ? text_of(s.access) : "$PUBLIC";
    const std::string update = s.update_held ? text_of(s.update) : "$PUBLIC";
    // Any result but 0 stops the creation; the focus returns to the name so that another can be
    // typed.
    if (CMCHECKENTITYEXISTS(dialog, s.application, key) != 0) {
        busy.end();
        win::SetFocus(win::GetDlgItem(dialog, kEntityName));
        return;
    }
    // The key goes back only for an entity the engine made.
    if (!run("RUN REPOSITORY 'NEW', " + quoted(key) + ", '0', " + quoted(publishable) + ", " +
             quoted(shareable) + ", '','','', " + quoted(access) + ", " + quoted(update) + ", " +
             quoted(title) + ", " + quoted(sub_key))) {
        busy.end();
        show_command_error(dialog);
        win::SetFocus(win::GetDlgItem(dialog, kEntityName));
        return;
    }
    // A separate command that can only follow NEW, since it addresses the entity by its key. It is
    // left out when no description was confirmed.
    if (s.description_held)
        run("RUN REPOSITORY 'SETDESCRIPTION', " + quoted(key) + ", " +
            quoted(text_of(s.description)));
    // Replaced for each entity made, so after several the caller holds the key of the last one.
    replace_text(s.key, key);
    // The fields, permits and description are not cleared here, so the next entity starts from
    // them.
    s.created = true;
}

}  // namespace

// ---- launchers and procedures

int new_type_dialog(win::HWND owner) {
    g_types.clear();
    const int result = run_dialog(owner, "NEWTYPE", NEWTYPEPROC, 0);
    g_types.clear();
    // Anything but 1, including a dialog that could not be opened, is reported as 0.
    return result == 1 ? 1 : 0;
}

win::BOOL new_type_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!new_type_init(dialog)) win::EndDialog(dialog, 0);
        // The start routine sets the focus itself, and FALSE keeps the dialog manager from moving
        // it.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case kTypeName:
            if (code == win::EN_CHANGE)
                enable_controls(dialog, {kTypeTitle, kTypeDescription, kExecuteFlag},
                                !item_text(dialog, kTypeName).empty());
            return win::TRUE;
        case win::IDOK:
            if (code == 0) new_type_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            g_types.clear();
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8030);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

// Asks for the kind first, then opens the dialog for that kind with the caller's data. The choice
// is reported separately because the return value comes from the second dialog and is 0 for a
// pointer entity.
int create_entity_dialog(win::HWND owner, const char* application, const char* database,
                         const char* user, const char* password, char** key, win::WORD* choice) {
    g_shell =
        ShellCaller{text_of(application), text_of(database), text_of(user), text_of(password), key};
    int result = run_dialog(owner, "NEWSHELL", CREATEENTPROC, reinterpret_cast<win::LPARAM>(key));
    // Done before the conversion below: a failure value of -1 would otherwise reach the caller as
    // 65535.
    if (result < 0 || result > 4) result = 0;
    if (choice) *choice = static_cast<win::WORD>(result);
    // The data moves to a local copy and the shared state is emptied, so the password does not
    // stay in the global while the next dialog runs.
    const ShellCaller c = g_shell;
    g_shell = ShellCaller{};
    switch (result) {
        case 1:
        case 2:
            return DOCENTDLG(owner, static_cast<win::WORD>(result), c.application.c_str(),
                             c.user.c_str(), c.key);
        case 3:
            // The pointer branch reads g_shell, so it is filled again for this one call and
            // emptied right after.
            g_shell = c;
            new_pointer_entity(owner);
            g_shell = ShellCaller{};
            return 0;
        case 4:
            return NEWENTDLG(owner, c.application.c_str(), c.database.c_str(), c.user.c_str(),
                             c.key);
        default:
            return 0;
    }
}

win::BOOL create_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!new_shell_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case kImageEntity:
        case kDocumentEntity:
        case kPointerEntity:
        case kGeneralEntity: {
            // The index relies on the four ids being consecutive and in this order: kPointerEntity
            // is 8644, 8644 - 8642 = 2, which picks text 154. A new kind has to be added here, in
            // shell_choice() and in the switch of create_entity_dialog.
            const win::UINT texts[] = {152, 153, 154, 155};
            if (code == win::BN_CLICKED)
                CMSETLABELTEXT(win::GetDlgItem(dialog, kShellText),
                               load_text(texts[wParam - kImageEntity]).c_str());
            return win::TRUE;
        }
        case win::IDOK:
            if (code == 0) win::EndDialog(dialog, shell_choice(dialog));
            return win::TRUE;
        case win::IDCANCEL:
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8033);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

int new_entity_dialog(win::HWND owner, const char* application, const char* database,
                      const char* user, char** key) {
    g_new = NewEntityState{};
    g_new.application = text_of(application);
    g_new.database = text_of(database);
    g_new.user = text_of(user);
    g_new.key = key;
    // Comes before the dialog is opened, because the template contains a control of the class
    // "Trv".
    TRVLOAD();
    // The result is not used: Close ends the dialog with 0 even after entities were made, so the
    // created flag decides what is returned.
    run_dialog(owner, "NEWENTITY", NEWENTPROC, reinterpret_cast<win::LPARAM>(key));
    // Covers the ways of closing that do not pass through the Close button; after Close there is
    // little left for it to release.
    end_new_entity();
    // An entity was made: the caller takes its key and shows it.
    const bool created = g_new.created;
    g_new = NewEntityState{};
    return created ? 1 : 0;
}

win::BOOL new_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!new_entity_init(dialog)) {
            // Releases what a start that stopped halfway had already made.
            end_new_entity();
            win::EndDialog(dialog, 0);
        }
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kOutline:
            // The low word of lParam is the outline item and the high word the code, the same
            // packing new_entity_init uses for the message it posts.
            outline_notification(dialog, win::LOWORD(lParam), code);
            return win::TRUE;
        case kEntityName:
            if (code == win::EN_CHANGE) follow_name(dialog);
            return win::TRUE;
        case kAccessPermit:
        case kUpdatePermit:
            if (code == 0) set_permits(dialog, wParam == kAccessPermit);
            return win::TRUE;
        case kDescription:
            if (code == 0) edit_description(dialog);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) accept(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            // The outline is taken down while its parent dialog still exists.
            end_new_entity();
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(kNewEntityHelp);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

// The three names are the ones the launchers pass to run_dialog, so they must be registered before
// any of these dialogs is opened.
void register_new_entity_templates(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "NEWTYPE", new_type_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "NEWSHELL", new_shell_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "NEWENTITY", new_entity_template());
}

}  // namespace entboxes
