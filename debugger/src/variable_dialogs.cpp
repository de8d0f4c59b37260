// Open Event Handler / Inspect Control Property, Inspect/Modify, Modify
// Variable, Add Variables and Remove Variables.
#include "variable_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "app_objects.h"
#include "debug_state.h"
#include "debugger_dialogs.h"
#include "dialog_styles.h"
#include "hlvapi.h"
#include "inspect_windows.h"
#include "qv/marks.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/help.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;

// ID_EVENT serves two purposes: it holds the event name in event mode and the property name in
// property mode. Its label has an id of its own because OPENEVENTPROC changes the label's text;
// the other labels are never addressed and carry 0xFFFF.
constexpr int ID_WINDOW = 1170, ID_CONTROL = 1171, ID_EVENT = 1172, ID_EVENT_LABEL = 505,
              ID_VARIABLE = 1140, ID_VALUE = 1151, ID_VARIABLES = 1142;
// CBS_DROPDOWN gives each combo box an edit field, so a name can be typed that is in no list.
// property_ok therefore checks the typed name itself.
constexpr DWORD kCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
// The modified text of Modify Variable: a block of this size, at most one less filled.
constexpr DWORD kValueBlock = 10000;
// The pending text holds at most this many characters.
constexpr std::size_t kPendingRoom = 254;

// Split at the commas by FillListFromText, so no blanks may surround a name. The list is only an
// offer: event_ok takes a typed event that is not in it.
constexpr char kEvents[] =
    "BUTTONDOWN,BUTTONUP,CALCULATE,CHANGED,CHAR,CLEAR,CLOSE,CLICK,COLSIZE,CREATE,DBLCLK,"
    "DDEADVISE,DDEERROR,DELETE,DROPDOWN,GOTFOCUS,HELP,HSCROLL,IXLOOKUP,LOSTFOCUS,NOTEABS,"
    "NOTECLEAR,NOTEDELETE,NOTEFIRST,NOTELAST,NOTENEXT,NOTEPREV,NOTEREAD,NOTES,NOTESEARCH,"
    "NOTEWRITE,OMNIEVENT,OPTIONS,POSCHANGED,QBFABS,QBFCLOSE,QBFFIRST,QBFINIT,QBFLAST,QBFNEXT,"
    "QBFPREV,QBFRUNREAD,SIZE,WRITE,VSCROLL";

// The mode of the open Open Event dialog (it is modal: one at a time).
LPARAM g_event_mode = 1;

// One template for both modes; OPENEVENTPROC changes the caption and the third label for
// properties. Each label must stay directly before its combo box, since the label's Alt key moves
// the focus to the next control that can take it. The height of 80 is that of the dropped-down
// list.
dialogs::Template open_event_template() {
    return {kDialogStyle,
            20,
            20,
            220,
            100,
            "Open Event Handler",
            {{"Static", "&Window:", 0xFFFF, 0, 6, 8, 40, 10},
             {"ComboBox", "", ID_WINDOW, kCombo, 50, 6, 110, 80},
             {"Static", "&Control:", 0xFFFF, 0, 6, 26, 40, 10},
             {"ComboBox", "", ID_CONTROL, kCombo, 50, 24, 110, 80},
             {"Static", "&Event:", ID_EVENT_LABEL, 0, 6, 44, 40, 10},
             {"ComboBox", "", ID_EVENT, kCombo, 50, 42, 110, 80},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 166, 6, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 166, 24, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 166, 42, 50, 14}}};
}

dialogs::Template inspect_template() {
    return {kDialogStyle,
            20,
            20,
            200,
            56,
            "Inspect/Modify",
            {{"Static", "&Variable name:", 0xFFFF, 0, 6, 8, 60, 10},
             {"Edit", "", ID_VARIABLE, kEditStyle, 70, 6, 124, 12},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 10, 34, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 75, 34, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 140, 34, 50, 14}}};
}

// Without ES_WANTRETURN, Enter in the multiline edit presses OK, the default button; Ctrl+Enter
// starts a new line.
dialogs::Template modify_template() {
    return {kDialogStyle,
            20,
            20,
            220,
            100,
            "Modify Variable",
            {{"Edit", "", ID_VALUE,
              ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 6, 6, 208, 66},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 10, 80, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 85, 80, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 160, 80, 50, 14}}};
}

dialogs::Template variables_template(const char* caption) {
    return {kDialogStyle,
            20,
            20,
            180,
            110,
            caption,
            {{"ListBox", "", ID_VARIABLES,
              LBS_MULTIPLESEL | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 6, 6, 110, 98},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 124, 6, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 124, 24, 50, 14}}};
}

// Reads a control's text, cut at 255 characters. The buffer starts zeroed, so a control without
// text gives an empty string.
std::string item_text(HWND dlg, int id) {
    char text[256] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

// Shows the library string of this id, or the fallback when LoadText finds none and answers an
// empty string.
void message(HWND dlg, UINT id, const char* fallback) {
    const std::string text = LoadText(id);
    MessageBox(dlg, text.empty() ? fallback : text.c_str(), "Quorvex Debugger", MB_OK);
}

// The object the dialog names: the window, a point and the control when one is given.
std::string object_named(HWND dlg) {
    std::string object = item_text(dlg, ID_WINDOW);
    const std::string control = item_text(dlg, ID_CONTROL);
    // Window MAIN with control OK gives "MAIN.OK"; without a control the window's name stands
    // alone, with no point.
    if (!control.empty()) object += "." + control;
    return object;
}

// The property list of the object named, into the property combo box.
bool fill_properties(HWND dlg) {
    // Properties can be asked for only once a window is named. A false result means the message
    // has already been shown, so the caller just stops.
    if (item_text(dlg, ID_WINDOW).empty()) {
        message(dlg, 9105, "No window name or property name are specified.");
        return false;
    }
    int count = 0;
    const std::string names = JoinVisibleNames(GetPropertyNames(object_named(dlg), &count));
    FillListFromText(dlg, ID_EVENT, names, qv::RECORD_MARK, true, true);
    return true;
}

void event_ok(HWND dlg) {
    WORD length = 0;
    char* id = GetAppId(&length);
    // The id is copied because its block is freed on the next line. A null id counts as an empty
    // application name.
    const std::string app = id ? id : "";
    FreeLocked(id);
    const std::string key = EventHandlerKey(app, item_text(dlg, ID_EVENT),
                                            item_text(dlg, ID_WINDOW), item_text(dlg, ID_CONTROL));
    // An empty key means the names are too long together. The dialog then ends with 0, just as
    // Cancel does, and the pending action stays as it was.
    if (key.empty()) {
        EndDialog(dlg, 0);
        return;
    }
    // EventHandlerKey lets at most 254 characters through, so the key and its closing zero fit the
    // 256 bytes uncut.
    std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", key.c_str());
    g_dbg.nPending = PENDING_RECORD;
    EndDialog(dlg, 1);
}

void property_ok(HWND dlg) {
    const std::string property = item_text(dlg, ID_EVENT);
    if (item_text(dlg, ID_WINDOW).empty() || property.empty()) {
        message(dlg, 9105, "No window name or property name are specified.");
        return;
    }
    const std::string object = object_named(dlg);
    // Reading HANDLE tests whether the object exists: no value and an empty value both count as an
    // unknown name. This comes before the property list is asked for, so a wrong object gets its
    // own message.
    if (GetProperty(object, "HANDLE").value_or("").empty()) {
        message(dlg, 9106, "Invalid window control name.");
        return;
    }
    // The list is filled when the box is dropped down, so it is still empty if the property was
    // simply typed. It is fetched here then, or the check below would refuse every name.
    if (SendDlgItemMessage(dlg, ID_EVENT, CB_GETCOUNT, 0, 0) <= 0 && !fill_properties(dlg)) return;
    const auto count = SendDlgItemMessage(dlg, ID_EVENT, CB_GETCOUNT, 0, 0);
    bool listed = false;
    for (LRESULT i = 0; i < count && !listed; ++i) {
        char entry[256] = {};
        SendDlgItemMessage(dlg, ID_EVENT, CB_GETLBTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(entry));
        // The entry is cut to the typed length and compared without regard to case: "text" matches
        // "TEXT", while an entry shorter than the typed name cannot match.
        listed =
            win::text::equal_nocase(std::string_view(entry).substr(0, property.size()), property);
    }
    if (!listed) {
        message(dlg, 9107, "Invalid control property name.");
        return;
    }
    const std::string pending = object + "." + property;
    std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", pending.c_str());
    g_dbg.nPending = PENDING_RECORD;
    EndDialog(dlg, 1);
}

// The pieces of a help-topic dialog: OK, Cancel and Help.
bool cancel_or_help(HWND dlg, WPARAM id, DWORD topic) {
    // True means the command was dealt with. Help leaves the dialog open; any other id gives
    // false, which the dialog procedures pass on as not handled.
    if (id == IDCANCEL) {
        EndDialog(dlg, 0);
        return true;
    }
    if (id == ID_HELP) {
        WinHelp(dlg, kHelpFile, HELP_CONTEXT, topic);
        return true;
    }
    return false;
}

}  // namespace

// Builds the record key of an event handler, or an empty string when it would be too long. APP,
// CLICK, MAIN and OK give "$$$APP*CLICK*MAIN.OK"; with no control the point stays, as in
// "$$$APP*CLICK*MAIN.".
std::string EventHandlerKey(const std::string& application, const std::string& event,
                            const std::string& window, const std::string& control) {
    if (application.size() >= 252) return {};
    const std::string key = "$$$" + application + "*" + event + "*" + window + "." + control;
    // The longest key is 254 characters. The fixed characters take 6 of them, which leaves 248 for
    // the four names together.
    if (key.size() >= 255 || key.size() > kPendingRoom) return {};
    return key;
}

void RegisterVariableDialogs(HINSTANCE instance) {
    // The template bytes are static: built on the first call and alive from then on, so what is
    // registered never refers to storage that ended with this function.
    static const std::vector<BYTE> open_event =
        dialogs::dialog_template_bytes(open_event_template());
    static const std::vector<BYTE> inspect = dialogs::dialog_template_bytes(inspect_template());
    static const std::vector<BYTE> modify = dialogs::dialog_template_bytes(modify_template());
    static const std::vector<BYTE> add =
        dialogs::dialog_template_bytes(variables_template("Add Variables"));
    static const std::vector<BYTE> remove =
        dialogs::dialog_template_bytes(variables_template("Remove Variables"));
    resources::register_resource(instance, RT_DIALOG, "OpenEvent", open_event);
    resources::register_resource(instance, RT_DIALOG, "InspectModify", inspect);
    resources::register_resource(instance, RT_DIALOG, "ModifyVariable", modify);
    resources::register_resource(instance, RT_DIALOG, "AddVariable", add);
    resources::register_resource(instance, RT_DIALOG, "RemoveVariable", remove);
}

// Runs the dialog in one of two modes, chosen by the lParam of WM_INITDIALOG: 2 inspects a control
// property, any other value opens an event handler. It ends with 1 once a pending action is set in
// g_dbg, otherwise with 0.
BOOL OPENEVENTPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            CenterDialog(dlg, -50);
            // Kept in a global because lParam carries the mode only in this message; in WM_COMMAND
            // it holds the notification.
            g_event_mode = lParam == 2 ? 2 : 1;
            // The focus is dropped and the mouse captured while the lists are filled.
            // ReleaseCapture and SetFocus below undo both, so a return added in between would
            // leave the mouse captured.
            SetFocus(0);
            SetCapture(dlg);
            const std::string windows = ListWindows();
            FillListFromText(dlg, ID_WINDOW, windows, qv::FIELD_MARK, true, true);
            if (g_event_mode == 1) {
                FillListFromText(dlg, ID_EVENT, kEvents, ',', true, true);
            } else {
                SetDlgItemText(dlg, ID_EVENT_LABEL, "Property:");
                SetWindowText(dlg, "Inspect Control Property");
                // The combo box is not sorted, so SYSTEM goes in after the windows and the first
                // window stays the one preselected.
                SendDlgItemMessage(dlg, ID_WINDOW, CB_ADDSTRING, 0,
                                   reinterpret_cast<LPARAM>("SYSTEM"));
            }
            SendDlgItemMessage(dlg, ID_WINDOW, CB_SETCURSEL, 0, 0);
            ReleaseCapture();
            SetFocus(GetDlgItem(dlg, ID_WINDOW));
            // FALSE keeps the focus just set on the window box; TRUE would let the dialog manager
            // choose it.
            return FALSE;
        }
        case WM_COMMAND:
            // Here wParam is the control's id alone, and the notification code is the high word of
            // lParam.
            switch (wParam) {
                case ID_CONTROL:
                    // Asked anew at each drop-down, because the controls depend on the window
                    // named at that moment.
                    if (HIWORD(lParam) == CBN_DROPDOWN)
                        FillListFromText(dlg, ID_CONTROL,
                                         ListControlNames(item_text(dlg, ID_WINDOW)),
                                         qv::FIELD_MARK, true, true);
                    return TRUE;
                case ID_EVENT:
                    // Properties depend on the object named, so they too are fetched at each
                    // drop-down; the event list is fixed and was filled at the start.
                    if (HIWORD(lParam) == CBN_DROPDOWN && g_event_mode == 2) fill_properties(dlg);
                    return TRUE;
                case IDOK:
                    if (g_event_mode == 1)
                        event_ok(dlg);
                    else
                        property_ok(dlg);
                    return TRUE;
                default:
                    return cancel_or_help(dlg, wParam, 1206);
            }
        default:
            return FALSE;
    }
}

BOOL INSPECTMODIFYPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            CenterDialog(dlg, -50);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                GetDlgItemText(dlg, ID_VARIABLE, g_dbg.lpPending, sizeof g_dbg.lpPending);
                // With true, InspectByName shows its own messages. Its result is not looked at:
                // the dialog closes with 1 even when no window opened.
                InspectByName(g_dbg.lpPending, true);
                EndDialog(dlg, 1);
                return TRUE;
            }
            return cancel_or_help(dlg, wParam, 1204);
        default:
            return FALSE;
    }
}

// WM_INITDIALOG brings the text to edit as a global memory handle in lParam. OK ends the dialog
// with the handle of a new block holding the edited text, which is the receiver's to free; Cancel
// ends it with 0.
BOOL MODIFYWNDPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            CenterDialog(dlg, -50);
            const std::string text = block_text(static_cast<HGLOBAL>(lParam));
            SetDlgItemText(dlg, ID_VALUE, text.c_str());
            return TRUE;
        }
        case WM_COMMAND:
            if (wParam == IDOK) {
                // GHND zeroes the block, so an empty edit still leaves a terminated string. If the
                // allocation fails, h is 0 and the dialog ends as if cancelled.
                const HGLOBAL h = GlobalAlloc(GHND, kValueBlock);
                // The lock lasts only for this if statement, so the block is unlocked again before
                // EndDialog hands it over.
                if (const GlobalLocked<char> text(h); text)
                    GetDlgItemText(dlg, ID_VALUE, text.get(), static_cast<int>(kValueBlock));
                EndDialog(dlg, h);
                return TRUE;
            }
            return cancel_or_help(dlg, wParam, 1205);
        default:
            return FALSE;
    }
}

BOOL ADDVARPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        CenterDialog(dlg, -50);
        return TRUE;
    }
    // These dialogs have no Help button, so only OK and Cancel are handled; the list box's
    // notifications fall through to FALSE.
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dlg, wParam == IDOK ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

BOOL REMOVEVARPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ADDVARPROC(dlg, msg, wParam, lParam);
}

}  // namespace hlv
