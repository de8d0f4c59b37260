// The Preferences dialog (APP_SETTING). It shows the record Quorvue keeps and,
// on OK, writes the choices into it and into the "Application Manager" section
// of "Quorvue.ini", key after key in the order Quorvue reads them back.
#include "preferences_dialog.h"

#include <string>
#include <vector>

#include "common/divirude.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "list_moves.h"
#include "module_state.h"
#include "qv/marks.h"
#include "repository_layer.h"
#include "template_items.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/profile.h"
#include "win/resources.h"
#include "win/window.h"

namespace entboxes {

namespace {

// Runs a modal dialog over a settings record that the caller owns. preferences_dialog puts the
// record in g_state and opens the dialog; preferences_proc then sends WM_INITDIALOG to init, which
// turns fields into control states, and WM_COMMAND to command. While the dialog is open the
// choices live in the controls and in a few flags of g_state. ok alone changes the record, and
// write_settings saves it after the last field is set. The state is one file-wide object, so the
// code serves one dialog at a time.
constexpr char kSettingsFile[] = "Quorvue.ini";
constexpr char kSection[] = "Application Manager";
// The tool list of a side bar this dialog turns on.
constexpr char kSideBarTools[] = "11,12,3,4,6,10,5";

constexpr int kShowSideBar = 8654, kNoSideBar = 8652, kRibbon = 8520, kStatusBar = 8519,
              kSideBarText = 8528, kWithWarning = 8649, kWithoutWarning = 8650, kDisable = 8651,
              kEntityFlags = 8523, kInheritedEntities = 8524, kUsingPreference = 8655,
              kCurrentApplication = 8656, kPreferenceGroup = 8834, kTypes = 8551,
              kTypesToDisplay = 8552, kAdd = 8597, kRemove = 8598, kAddAll = 8599,
              kTypesLabel = 8804, kTypesToDisplayLabel = 8805;
// Greyed and enabled as one by enable_preference_group. The labels and the frame are included,
// which is why they have ids of their own in the template while the other frames use 0xFFFF.
constexpr int kPreferenceControls[] = {
    kTypes,          kTypesToDisplay, kAdd, kRemove, kAddAll, kTypesLabel, kTypesToDisplayLabel,
    kPreferenceGroup};
constexpr win::DWORD kHelpContext = 8040;

// The side-bar flags.
constexpr win::WORD kNoBar = 1, kBarAsStored = 4, kBarText = 0x100, kBarNarrow = 0x200;

// The open dialog's state: the caller's record, and whether "Types to
// Display:" stands for every type.
struct PreferencesState {
    // Borrowed from the caller, so it must stay valid until the dialog has ended. Nothing is
    // stored through it before ok runs, which is what lets Cancel simply close.
    tagAPPSETTINGREC* settings = nullptr;
    std::string application;
    // Set by show_all_types and cleared by Remove. Add leaves it alone, because a list that stands
    // for every type already covers whatever is added.
    bool all_types = false;
    // The type cache could not be read, so the lists cannot show the record's
    // types; unless the user edits the lists the record's text is kept.
    bool types_unknown = false;
    // Set by Add, Remove and Add All. outline_text looks at it only when types_unknown is true.
    bool lists_edited = false;
};
PreferencesState g_state;

// The bytes are built on the first call and kept in a static, so later calls return the same
// vector.
const std::vector<win::BYTE>& preferences_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes = modal_dialog(
        "Application Manager Preferences", 20, 20, 300, 232,
        {
            group(0xFFFF, "View", 6, 4, 140, 64),
            radio(kShowSideBar, "Show Side Bar", 12, 14, true),
            radio(kNoSideBar, "No Side Bar", 12, 26),
            check(kRibbon, "Ribbon", 12, 38),
            check(kStatusBar, "Status Bar", 12, 50),
            check(kSideBarText, "Side Bar Text", 84, 14, 58),
            group(0xFFFF, "Impact Analysis", 152, 4, 140, 46),
            radio(kWithWarning, "With Warning", 158, 14, true),
            radio(kWithoutWarning, "Without Warning", 158, 26),
            radio(kDisable, "Disable", 158, 38),
            group(0xFFFF, "Outliner", 6, 72, 286, 52),
            check(kEntityFlags, "Entity Flags", 12, 82),
            check(kInheritedEntities, "Inherited Entities", 12, 94, 80),
            radio(kUsingPreference, "Entities Using Preference", 120, 82, true, 120),
            radio(kCurrentApplication, "Entities in the Current Application", 120, 94, false, 150),
            group(kPreferenceGroup, "Preference", 6, 128, 286, 80),
            named_label(kTypesLabel, "Types:", 12, 138),
            list(kTypes, 12, 150, 100, 52, true),
            button(kAdd, "Add >>", 124, 150),
            button(kRemove, "<< Remove", 124, 168),
            button(kAddAll, "Add All", 124, 186),
            named_label(kTypesToDisplayLabel, "Types to Display:", 186, 138, 80),
            list(kTypesToDisplay, 186, 150, 100, 52, true),
            button(win::IDOK, "OK", 6, 214, true),
            button(win::IDCANCEL, "Cancel", 62, 214),
            button(kHelpButton, "&Help", 118, 214),
        });
    return bytes;
}

win::HWND control(win::HWND dialog, int id) {
    return win::GetDlgItem(dialog, id);
}
bool checked(win::HWND dialog, int id) {
    return win::IsDlgButtonChecked(dialog, id) != 0;
}

void enable_preference_group(win::HWND dialog, bool enable) {
    for (int id : kPreferenceControls)
        win::EnableWindow(control(dialog, id), enable ? win::TRUE : win::FALSE);
}

// The display names of every type of the cache, as a FIELD_MARK list.
std::string every_display_name() {
    // Reads the type cache as it is at the call, so init has to load the cache before it fills a
    // list from here.
    return translate_types(module().native_types, static_cast<char>(qv::FIELD_MARK));
}

void fill(win::HWND dialog, int id, const std::string& list, char separator) {
    // Emptied even when there is nothing to add, so an empty text leaves an empty list box and not
    // the previous rows.
    win::SendDlgItemMessage(dialog, id, win::LB_RESETCONTENT, 0, 0);
    if (!list.empty()) QVCFILLLIST(dialog, id, list.c_str(), separator, 1);
}

void show_all_types(win::HWND dialog) {
    fill(dialog, kTypesToDisplay, every_display_name(), static_cast<char>(qv::FIELD_MARK));
    // The flag makes outline_text store "*" and not the names now in the list, so the preference
    // does not depend on which types were loaded today.
    g_state.all_types = true;
}

int selected_count(win::HWND dialog, int id) {
    const auto n = win::SendDlgItemMessage(dialog, id, win::LB_GETSELCOUNT, 0, 0);
    // LB_GETSELCOUNT answers LB_ERR, a negative number, when it cannot count; callers see that as
    // no selection.
    return n > 0 ? static_cast<int>(n) : 0;
}

std::string list_item(win::HWND dialog, int id, int index) {
    char* text = nullptr;
    if (!QVCGETLISTITEMTEXT(dialog, id, index, &text)) return {};
    // Holds the text handed out by the call while the returned string is made from it.
    const Text held(text);
    return text_of(text);
}

// The native name of a display name of "Types to Display:". A type whose
// display name is empty is listed by its native name, which stands for itself.
std::optional<std::string> native_name(const std::string& shown) {
    const ModuleState& m = module();
    // Display names are tried first. The second lookup maps the native names onto themselves, so
    // it is only a membership test: a listed native name is returned unchanged, and anything else
    // gives nullopt.
    if (auto native = map_type(m.display_types, m.native_types, shown)) return native;
    if (map_type(m.native_types, m.native_types, shown)) return shown;
    return std::nullopt;
}

// The order of the tests decides the result: "@" for the current application, then "*" for every
// type, then the untouched record text, and last the list itself. Rows whose native names are A
// and B give "A,B".
std::string outline_text(win::HWND dialog) {
    if (checked(dialog, kCurrentApplication)) return "@";
    if (g_state.all_types) return "*";
    // Without the type cache the rows cannot be mapped back to native names, and rebuilding the
    // text from them would lose the user's stored choice.
    if (g_state.types_unknown && !g_state.lists_edited)
        return text_of(g_state.settings->outline_types);
    std::string out;
    const auto n = win::SendDlgItemMessage(dialog, kTypesToDisplay, win::LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        const auto native = native_name(list_item(dialog, kTypesToDisplay, i));
        // A row that no longer maps to a type is left out, without a stray comma, since the
        // separator is added only before a name that is kept.
        if (!native) continue;
        if (!out.empty()) out += ',';
        out += *native;
    }
    // An empty list is stored as "*", so removing the last type means every type, not none.
    return out.empty() ? "*" : out;
}

void write_setting(const char* key, const std::string& value) {
    // The file name has no path, and Windows then looks for the file in its own directory.
    win::WritePrivateProfileString(kSection, key, value.c_str(), kSettingsFile);
}
const char* yes_no(win::WORD on) {
    return on ? "Yes" : "No";
}

// The record as the settings file keeps it; "SideBarToolList" is Quorvue's.
void write_settings(const tagAPPSETTINGREC& s) {
    write_setting("NCA", std::to_string(s.impact_analysis));
    write_setting("Status Bar", yes_no(s.status_bar));
    write_setting("Ribbon", yes_no(s.ribbon));
    // The flags go out as one decimal number: 1 for no bar, 4 + 0x100 = 260 for a bar with text, 4
    // + 0x200 = 516 for a narrow one.
    write_setting("Side Tool Bar", std::to_string(s.side_bar));
    write_setting("Show Flags", yes_no(s.show_flags));
    write_setting("Inherit Entities", yes_no(s.inherit_entities));
    write_setting("OutLiner", text_of(s.outline_types));
}

// Returning false makes preferences_proc end the dialog with 0, before the user can change
// anything.
bool init(win::HWND dialog) {
    if (!engine_free(dialog)) return false;
    PreferencesState& st = g_state;
    st.all_types = st.lists_edited = st.types_unknown = false;
    Busy busy(dialog);
    const tagAPPSETTINGREC& s = *st.settings;

    // 1, 2 and 3 are the numbers ok writes back. Another value checks no button, and if the user
    // picks none, ok stores 1.
    switch (s.impact_analysis) {
        case 1:
            win::CheckDlgButton(dialog, kDisable, 1);
            break;
        case 2:
            win::CheckDlgButton(dialog, kWithWarning, 1);
            break;
        case 3:
            win::CheckDlgButton(dialog, kWithoutWarning, 1);
            break;
        default:
            break;
    }
    // The low byte holds the kind of bar and the higher bits its style: 260 & 0xFF is 4, a shown
    // bar. A low byte other than 1 or 4 checks neither radio button.
    const win::WORD bar = s.side_bar & 0xFF;
    if (bar == kNoBar) {
        win::CheckDlgButton(dialog, kNoSideBar, 1);
        win::EnableWindow(control(dialog, kSideBarText), win::FALSE);
    } else if (bar == kBarAsStored) {
        win::CheckDlgButton(dialog, kShowSideBar, 1);
    }
    // Bit 0 is the no-bar flag, so a text flag stored beside it is not shown as a checked box.
    if ((s.side_bar & 1) == 0 && (s.side_bar & kBarText) != 0)
        win::CheckDlgButton(dialog, kSideBarText, 1);
    win::CheckDlgButton(dialog, kStatusBar, s.status_bar ? 1 : 0);
    win::CheckDlgButton(dialog, kRibbon, s.ribbon ? 1 : 0);
    win::CheckDlgButton(dialog, kEntityFlags, s.show_flags ? 1 : 0);
    win::CheckDlgButton(dialog, kInheritedEntities, s.inherit_entities ? 1 : 0);

    // Must come before the first call of every_display_name, which reads the cache loaded here.
    st.types_unknown = !CMLOADTYPECACHE(st.application);
    fill(dialog, kTypes, every_display_name(), static_cast<char>(qv::FIELD_MARK));

    const std::string outline = text_of(s.outline_types);
    // "Types to Display:" stays empty in this branch. If the cache was read and the user changes
    // to the preference without adding a type, outline_text stores "*".
    if (outline == "@") {
        win::CheckDlgButton(dialog, kCurrentApplication, 1);
        enable_preference_group(dialog, false);
    } else {
        win::CheckDlgButton(dialog, kUsingPreference, 1);
        // The record's list is separated by commas and the cache's by FIELD_MARK, hence the
        // different separators passed to fill.
        if (outline == "*")
            show_all_types(dialog);
        else
            fill(dialog, kTypesToDisplay, translate_types(outline, ','), ',');
    }
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

void ok(win::HWND dialog) {
    tagAPPSETTINGREC& s = *g_state.settings;
    // Tested in this order, with Disable as the fallback, so one of 1, 2 or 3 is stored whatever
    // the buttons show.
    s.impact_analysis = checked(dialog, kWithWarning)      ? 2
                        : checked(dialog, kWithoutWarning) ? 3
                                                           : 1;
    if (checked(dialog, kNoSideBar)) {
        s.side_bar = kNoBar;
    } else {
        // Built afresh from the controls, so other bits of the old value are not carried over: 4
        // with text gives 260, without it 516.
        s.side_bar = kBarAsStored | (checked(dialog, kSideBarText) ? kBarText : kBarNarrow);
        replace_text(&s.side_bar_tools, kSideBarTools);
    }
    s.status_bar = checked(dialog, kStatusBar) ? 1 : 0;
    s.ribbon = checked(dialog, kRibbon) ? 1 : 0;
    s.show_flags = checked(dialog, kEntityFlags) ? 1 : 0;
    s.inherit_entities = checked(dialog, kInheritedEntities) ? 1 : 0;
    // outline_text may read the old text of this same field. It returns a string of its own,
    // finished before replace_text changes the field.
    replace_text(&s.outline_types, outline_text(dialog));
    // Comes after the last assignment, because the file is written from the record and not from
    // the controls.
    write_settings(s);
    win::EndDialog(dialog, 1);
}

void command(win::HWND dialog, int id, int code) {
    PreferencesState& st = g_state;
    switch (id) {
        case kTypes:
        case kTypesToDisplay:
            // Keeps a selection in one list at a time. Index -1 addresses all rows, and LB_SETSEL
            // sends no LBN_SELCHANGE, so the two lists do not keep clearing each other.
            if (code == win::LBN_SELCHANGE)
                win::SendDlgItemMessage(dialog, id == kTypes ? kTypesToDisplay : kTypes,
                                        win::LB_SETSEL, win::FALSE, -1);
            break;
        case kAdd: {
            const int n = selected_count(dialog, kTypes);
            if (n == 0) {
                win::MessageBeep(0);
                break;
            }
            CMMOVESELECTEDITEMS(control(dialog, kTypes), control(dialog, kTypesToDisplay), n,
                                nullptr);
            st.lists_edited = true;
            break;
        }
        case kRemove:
            if (selected_count(dialog, kTypesToDisplay) == 0) {
                win::MessageBeep(0);
                break;
            }
            QVCDELETESELITEMS(dialog, kTypesToDisplay, nullptr);
            // From here on the remaining rows count, and outline_text writes them out by name.
            st.all_types = false;
            st.lists_edited = true;
            break;
        case kAddAll:
            show_all_types(dialog);
            st.lists_edited = true;
            break;
        case kNoSideBar:
            // The check is cleared as well as disabled. Choosing Show Side Bar again enables the
            // box but does not restore the check, so OK would then store 516.
            win::CheckDlgButton(dialog, kSideBarText, 0);
            win::EnableWindow(control(dialog, kSideBarText), win::FALSE);
            break;
        case kShowSideBar:
            win::EnableWindow(control(dialog, kSideBarText), win::TRUE);
            break;
        case kUsingPreference:
            // The group follows the button's actual state, read after the click, for either of the
            // two radio buttons.
            if (code == win::BN_CLICKED)
                enable_preference_group(dialog, checked(dialog, kUsingPreference));
            break;
        case kCurrentApplication:
            if (code == win::BN_CLICKED)
                enable_preference_group(dialog, !checked(dialog, kCurrentApplication));
            break;
        case win::IDOK:
            if (code == win::BN_CLICKED) ok(dialog);
            break;
        case win::IDCANCEL:
            win::EndDialog(dialog, 0);
            break;
        case kHelpButton:
            show_help(kHelpContext);
            break;
        default:
            break;
    }
}

}  // namespace

int preferences_dialog(win::HWND owner, const char* application, tagAPPSETTINGREC* settings) {
    if (!settings) return 0;
    g_state = PreferencesState{};
    g_state.settings = settings;
    // Copied, so init does not depend on the caller's pointer.
    g_state.application = text_of(application);
    const int result =
        run_dialog(owner, "APP_SETTING", APPSETTINGPROC, reinterpret_cast<win::LPARAM>(settings));
    // Drops the borrowed record pointer once the dialog is gone.
    g_state = PreferencesState{};
    // Any result other than 1, such as an error from opening the dialog, is reported as 0.
    return result == 1 ? 1 : 0;
}

win::BOOL preferences_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                           win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (lParam) g_state.settings = reinterpret_cast<tagAPPSETTINGREC*>(lParam);
        if (!g_state.settings || !init(dialog)) win::EndDialog(dialog, 0);
        // FALSE tells Windows not to set the default focus itself.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // Uses the 16-bit layout of WM_COMMAND: the control id is the whole of wParam and the
    // notification code is the high word of lParam.
    command(dialog, static_cast<int>(wParam), win::HIWORD(lParam));
    return win::TRUE;
}

void register_preferences_template(win::HINSTANCE instance) {
    // The name has to match the one preferences_dialog passes to run_dialog, and the template must
    // be registered before that call.
    win::resources::register_resource(instance, win::RT_DIALOG, "APP_SETTING",
                                      preferences_template());
}

}  // namespace entboxes
