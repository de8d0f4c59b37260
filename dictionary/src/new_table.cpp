// The New Table dialog: the file dialog with the template NEWNEWTBL, whose
// hook hides the file controls, lists the table types and shows the
// directory controls or the server controls of the type applied.
#include "new_table.h"

#include <array>
#include <cstring>

#include "blocks.h"
#include "common/divirude.h"
#include "database.h"
#include "dialog_items.h"
#include "dialog_templates.h"
#include "engine_calls.h"
#include "module_state.h"
#include "qv/marks.h"
#include "table_attributes.h"
#include "win/commdlg.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/help.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace dictkit {

namespace {

constexpr int kLongestName = 49, kLongestNativeName = 511, kLongestDirectory = 119;
// The caller_value that asks for a type and a location only: init_dialog then shortens the dialog
// and disables the name fields, and press_ok skips the name checks and leaves the request's name
// as it is.
constexpr win::DWORD kLocationOnly = 1;

// SW_SHOWNA shows the control without activating it, so switching forms does not move the focus.
void show(win::HWND dialog, int id, bool visible) {
    win::ShowWindow(win::GetDlgItem(dialog, id), visible ? win::SW_SHOWNA : win::SW_HIDE);
}

void enable(win::HWND dialog, int id, bool on) {
    win::EnableWindow(win::GetDlgItem(dialog, id), on ? 1 : 0);
}

// The server controls in place of the directory controls, or back.
void show_form(win::HWND dialog, bool server) {
    win::SetDlgItemText(dialog, kLocationLabel, server ? "Database:" : "Directories:");
    win::SetDlgItemText(dialog, kDrivesLabel, server ? "Servers:" : "Dri&ves:");
    // Each control is disabled as well as hidden, so that the set not in use takes no input.
    for (int id : {kServerText, kServerList, kDatabaseList}) {
        show(dialog, id, server);
        enable(dialog, id, server);
    }
    for (int id : {kDirectoryText, kDriveList, kDirectoryList}) {
        show(dialog, id, !server);
        enable(dialog, id, !server);
    }
    win::InvalidateRect(win::GetDlgItem(dialog, server ? kDatabaseList : kDirectoryList), nullptr,
                        1);
}

// Makes the selected list entry the current type and fits the dialog to it. init_dialog calls it
// for the preselected type, command on a double-click, and press_ok when OK comes while the type
// list has the focus.
void ApplyTableType(win::HWND dialog) {
    NewTableState& s = new_table_state();
    s.native_name = true;
    const std::string shown = current_item(dialog, kTypeList, false);
    win::SetDlgItemText(dialog, kTypeShown, shown.c_str());
    // The list box holds only descriptions, so the description is the key back to the type, and
    // the first match wins. Without a match the type applied before stays current.
    for (const TableType& t : table_types(s.request ? s.request->db : 0))
        if (t.description == shown) {
            s.type = t.entry;
            break;
        }
    const std::string type = current_type_name();
    if (type.empty()) return;
    // Types within RTP57 take neither a native name nor table attributes. The same answer goes
    // into native_name, which decides whether leaving the name field or pressing OK runs
    // CheckNames.
    const bool native = !within_rtp57(type);
    for (int id : {kTableAttributesButton, kNativeNameEdit, kNativeNameLabel})
        enable(dialog, id, native);
    s.native_name = native;
    // as_list separates the two forms: without it the location is a directory and the work ends
    // here; with it the server list has to be fetched first.
    if (!s.type.as_list) {
        show_form(dialog, false);
        return;
    }
    show_form(dialog, true);
    win::WORD status = 0;
    char* servers = QVCRUNCOMMAND(("RUN GET_SERVER_NAMES '" + quoted(type) + "'").c_str(),
                                  qv::kFieldMarkText, qv::kValueMarkText, &status);
    // The combo box is filled before the engine's answer is freed. A null answer is passed on as
    // an empty text and must not reach QVCFREE.
    QVCFILLCOMBO(dialog, kServerList, servers ? servers : "", qv::FIELD_MARK, 1);
    if (servers) QVCFREE(servers);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so preselecting the first server does not start the
    // database listing in command.
    if (win::SendDlgItemMessage(dialog, kServerList, win::CB_GETCOUNT, 0, 0) > 0)
        win::SendDlgItemMessage(dialog, kServerList, win::CB_SETCURSEL, 0, 0);
}

void init_dialog(win::HWND dialog, const win::OPENFILENAME* ofn) {
    NewTableState& s = new_table_state();
    // The state outlives a single dialog, so flags left by an earlier one are cleared before a
    // control can send a notification that tests them.
    s.ok_guard = s.check_guard = s.ending = false;
    // lCustData carries the pointer to the locked request that run_new_table put there.
    s.request = ofn ? reinterpret_cast<tagNEWTBLREC*>(ofn->lCustData) : nullptr;
    s.dialog = dialog;
    if (s.request && s.request->caller_value == kLocationOnly) {
        // Five lines of the system font shorter, the top left kept.
        win::TEXTMETRIC tm{};
        const win::HDC dc = win::GetDC(dialog);
        // The text metrics are those of the font selected into the device context. The old font
        // has to go back in before the context is released; the stock font is not deleted.
        const win::HGDIOBJ old = win::SelectObject(dc, win::GetStockObject(win::SYSTEM_FONT));
        win::GetTextMetrics(dc, &tm);
        win::SelectObject(dc, old);
        win::ReleaseDC(dialog, dc);
        win::RECT r{};
        win::GetWindowRect(dialog, &r);
        // With a font height of 16 and an external leading of 0 the dialog becomes 5 * 16 = 80
        // pixels shorter.
        const int shorter = 5 * (tm.tmHeight + tm.tmExternalLeading);
        win::MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top - shorter, 1);
        for (int id : {kTableNameEdit, kNativeNameEdit, kNativeNameLabel})
            enable(dialog, id, false);
    } else {
        for (int id : {kTableNameEdit, kNativeNameEdit})
            win::SendDlgItemMessage(dialog, id, win::EM_LIMITTEXT, 50, 0);
    }
    // Stays disabled until ApplyTableType has found a type with native names.
    enable(dialog, kTableAttributesButton, false);
    // The file dialog's own controls are hidden rather than left out of the template, because the
    // common dialog code still addresses them.
    for (int id : {kFileTypeList, kFileTypeLabel, kFileNameLabel, kFileNameEdit, kFileList})
        show(dialog, id, false);
    show_form(dialog, false);
    // With an empty type current_type_name answers an empty text, which the other steps take as
    // "no type applied yet".
    s.type = {};
    win::SetFocus(win::GetDlgItem(dialog, kTypeList));

    // The types, by their descriptions; the system's own types are not listed.
    win::SendDlgItemMessage(dialog, kTypeList, win::LB_RESETCONTENT, 0, 0);
    std::string rtp57;
    for (const TableType& t : table_types(s.request ? s.request->db : 0)) {
        // Noted before the filter below, so the description is known even when that filter keeps
        // the type out of the list; the search further down then finds nothing to select.
        if (win::text::equal_nocase(t.name, "RTP57")) rtp57 = t.description;
        if (t.description.empty() || t.description.find("system") != std::string::npos ||
            t.description.find("System") != std::string::npos)
            continue;
        win::SendDlgItemMessage(dialog, kTypeList, win::LB_ADDSTRING, 0,
                                reinterpret_cast<win::LPARAM>(t.description.c_str()));
    }
    if (!rtp57.empty()) {
        // The start index -1 searches from the top. LB_FINDSTRING matches the beginning of an
        // entry without regard to case.
        const auto at = win::SendDlgItemMessage(dialog, kTypeList, win::LB_FINDSTRING,
                                                static_cast<win::WPARAM>(-1),
                                                reinterpret_cast<win::LPARAM>(rtp57.c_str()));
        // LB_SETCURSEL sends no notification to the dialog, so the type is applied by a direct
        // call.
        if (at != win::LB_ERR &&
            win::SendDlgItemMessage(dialog, kTypeList, win::LB_SETCURSEL,
                                    static_cast<win::WPARAM>(at), 0) != win::LB_ERR)
            ApplyTableType(dialog);
    }
    QVCCENTERDIALOG(dialog, 0);
}

// MAP_TABLENAME on the dialog's session: the mapped name, or nothing with the
// engine's error text.
bool MapTableName(std::string_view type, std::string_view name, std::string& mapped,
                  std::string& error) {
    const std::string command = "RUN MAP_TABLENAME '" + quoted(type) + "','" + quoted(name) + "'";
    char* answer = nullptr;
    char* text = nullptr;
    const win::WORD status =
        QVCSESSIONCOMMANDEX(new_table_state().session, command.c_str(), qv::kFieldMarkText,
                            qv::kValueMarkText, &answer, &text);
    // Both texts are copied into the caller's strings before the engine's blocks are freed; a null
    // one becomes an empty string.
    error = text ? text : "";
    mapped = answer ? mapped_name(answer) : std::string();
    if (answer) QVCFREE(answer);
    if (text) QVCFREE(text);
    // Status 3 alone counts as success, whichever texts came back.
    return status == 3;
}

void name_refused(win::HWND dialog, const std::string& error, const char* fallback, int field) {
    win::MessageBox(dialog, error.empty() ? fallback : error.c_str(), "Error",
                    win::MB_ICONINFORMATION);
    // The focus moves after the box has closed, so that the person lands in the field to correct.
    win::SetFocus(win::GetDlgItem(dialog, field));
}

// The native name, or else the table name, checked against the type.
bool CheckNames(win::HWND dialog) {
    const std::string type = current_type_name();
    std::string mapped, error;
    const std::string native = item_text(dialog, kNativeNameEdit, kLongestNativeName);
    if (!native.empty()) {
        if (refused_marks(dialog, kNativeNameEdit, native)) return false;
        // For a native name typed in, the mapping serves as a check only: the mapped form is
        // dropped and the field keeps what was typed.
        if (MapTableName(type, native, mapped, error)) return true;
        name_refused(dialog, error, "Invalid foreign table name", kNativeNameEdit);
        return false;
    }
    const std::string name = item_text(dialog, kTableNameEdit, kLongestName);
    // An empty table name passes here, so leaving the empty field raises no message; press_ok asks
    // for the name itself before it calls this.
    if (name.empty()) return true;
    if (refused_marks(dialog, kTableNameEdit, name)) return false;
    if (!MapTableName(type, name, mapped, error)) {
        name_refused(dialog, error, "Invalid table name", kTableNameEdit);
        return false;
    }
    // The mapped name becomes the native name. The next check therefore takes the native branch
    // above, and a later change of the table name is not mapped again until the native field is
    // emptied.
    win::SetDlgItemText(dialog, kNativeNameEdit, mapped.c_str());
    return true;
}

// The old block is freed first, so the text must not point into it.
void replace_text(win::HGLOBAL& block, std::string_view text) {
    free_block(block);
    block = win::new_text_block(text);
}

// Clears a guard on every way out of the steps it guards.
class Guard {
  public:
    explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
    // The flag goes to false, not back to its earlier value, so a guard may be taken only after
    // the flag was seen to be clear, as press_ok and command do.
    ~Guard() { flag_ = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    bool& flag_;
};

// OK: answers what the hook answers.
win::UINT press_ok(win::HWND dialog) {
    NewTableState& s = new_table_state();
    // Answering 1 keeps the message from the file dialog, so the dialog stays open. An OK that
    // arrives while another OK or a name check is running, for instance behind its message box, is
    // dropped this way.
    if (s.ok_guard || s.check_guard || !s.request) return 1;
    Guard guard(s.ok_guard);
    const win::HWND focus = win::GetFocus();
    // Pressing Enter leaves the focus in the list, so OK here means "apply this type" and does not
    // end the dialog.
    if (focus == win::GetDlgItem(dialog, kTypeList)) {
        ApplyTableType(dialog);
        return 1;
    }
    for (int id : {kDirectoryList, kDatabaseList})
        if (focus == win::GetDlgItem(dialog, id)) {
            // Enter in a location list is turned into the double-click the list itself would
            // report, with the window in the low word and the notification in the high word of
            // lParam, where command reads it.
            win::SendMessage(dialog, win::WM_COMMAND, static_cast<win::WPARAM>(id),
                             win::MAKELPARAM(focus, win::LBN_DBLCLK));
            return 1;
        }
    tagNEWTBLREC& r = *s.request;
    const std::string type = current_type_name();
    if (r.caller_value != kLocationOnly) {
        std::string name = item_text(dialog, kTableNameEdit, kLongestName);
        // Strips leading blanks: "  orders" becomes "orders". For a text of blanks only the search
        // answers npos, min picks the size, and the name becomes empty.
        name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
        if (name.empty()) {
            win::MessageBox(dialog, "A table name must be specified.", "New Table",
                            win::MB_ICONEXCLAMATION);
            win::SetFocus(win::GetDlgItem(dialog, kTableNameEdit));
            return 1;
        }
        if (refused_marks(dialog, kTableNameEdit, name)) return 1;
        if (s.native_name && !type.empty() && !CheckNames(dialog)) {
            win::SetFocus(win::GetDlgItem(dialog, kTableNameEdit));
            return 1;
        }
        replace_text(r.name, name);
    }
    // From here on the request is overwritten; each refusal has to return before this point, so
    // that a refused OK leaves the location and type untouched.
    replace_text(r.location, s.type.as_list ? server_location(dialog)
                                            : item_text(dialog, kDirectoryText, kLongestDirectory));
    free_block(r.type);
    if (!type.empty()) r.type = win::new_text_block(type);
    r.as_list = s.type.as_list;
    r.attached_change = s.type.attached_change;
    // Only fields that are still zero get a default. run_new_table allocates the block zeroed, so
    // untouched ones end as 1, 1, 1, 1024 and 80.
    if (within_rtp57(type)) {
        if (!r.rows) r.rows = 1;
        if (!r.average_row) r.average_row = 1;
        if (!r.third) r.third = 1;
        if (!r.frame) r.frame = 1024;
        if (!r.threshold) r.threshold = 80;
    }
    s.ending = true;
    // A common dialog ends on IDABORT and answers the lParam, so 1 makes GetOpenFileName succeed.
    // ending is set first, since the fields lose the focus while the dialog closes.
    win::PostMessage(dialog, win::WM_COMMAND, win::IDABORT, 1);
    return 0;
}

// Answers 1 when the message is dealt with and the file dialog must not act on it, and 0 to pass
// it on.
win::UINT command(win::HWND dialog, win::WPARAM id, win::LPARAM lParam) {
    NewTableState& s = new_table_state();
    const win::UINT code = win::HIWORD(lParam);
    switch (id) {
        case win::IDOK:
            return press_ok(dialog);
        case win::IDCANCEL:
            s.ending = true;
            // The lParam 0 becomes GetOpenFileName's answer, so run_new_table closes the request
            // and answers 0.
            win::PostMessage(dialog, win::WM_COMMAND, win::IDABORT, 0);
            return 0;
        case kTypeList:
            if (code == win::LBN_DBLCLK) ApplyTableType(dialog);
            return 0;
        case kServerList:
            // Databases can be listed only for a type, so one must be both selected in the list
            // and applied. The server name is cut to 119 characters.
            if (code == win::CBN_SELCHANGE &&
                win::SendDlgItemMessage(dialog, kTypeList, win::LB_GETCURSEL, 0, 0) !=
                    win::LB_ERR &&
                !current_type_name().empty())
                ListServerDatabases(dialog, current_type_name(),
                                    current_item(dialog, kServerList, true).substr(0, 119));
            return 0;
        case kDatabaseList:
            // Answering 1 keeps the file dialog from acting on the double-click, whether it comes
            // from the list or from press_ok.
            return code == win::LBN_DBLCLK ? 1 : 0;
        case kTableNameEdit:
            if (code == win::EN_CHANGE) {
                // OK is available only while the table name has text; this runs on every change,
                // so emptying the field disables it again.
                enable(dialog, win::IDOK, !item_text(dialog, kTableNameEdit).empty());
                return 1;
            }
            if (code == win::EN_KILLFOCUS) {
                // Not checked once the dialog ends: its controls lose the
                // focus as it goes.
                if (!s.ending && s.native_name && !s.ok_guard && !s.check_guard) {
                    // CheckNames may open a message box and move the focus, which can send
                    // EN_KILLFOCUS again; the guard keeps that from starting a second check. It is
                    // held through the SetFocus below as well.
                    Guard guard(s.check_guard);
                    if (!current_type_name().empty() && !CheckNames(dialog))
                        win::SetFocus(win::GetDlgItem(dialog, kTableNameEdit));
                }
                return 1;
            }
            return 0;
        case kTableAttributesButton: {
            const std::string type = current_type_name();
            if (!type.empty()) run_new_table_attributes(dialog, s.request, type.c_str());
            return 1;
        }
        case kNewTableHelp:
            win::WinHelp(win::GetWindow(dialog, win::GW_OWNER), "QUORVUE.HLP", win::HELP_CONTEXT,
                         11901);
            return 1;
        default:
            return 0;
    }
}

// A text of the library's string table turned into the file dialog's form:
// its last character separates the texts and becomes zero bytes.
void filter_text(win::UINT number, std::array<char, 256>& buffer) {
    win::LoadString(instance(), number, buffer.data(), static_cast<int>(buffer.size()));
    const std::size_t length = strnlen(buffer.data(), buffer.size());
    // A text such as "Tables|*.*|" names "|" as its separator and becomes "Tables", "*.*" and a
    // closing empty text, the double zero the file dialog looks for. An empty text is skipped, as
    // it has no last character.
    if (length) ReplaceCharWithNull(buffer.data(), buffer[length - 1]);
}

}  // namespace

NewTableState& new_table_state() {
    static NewTableState state;
    return state;
}

std::string current_type_name() {
    return win::block_text(new_table_state().type.name);
}

int ReplaceCharWithNull(char* text, int character) {
    if (!text) return -1;
    int replaced = 0;
    // The end is tested before a byte is overwritten, so zeros written here do not stop the loop.
    // "a|b|" has two replacements and answers 1; a null text answers -1, like a text without the
    // character.
    for (char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(character)) {
            *p = '\0';
            ++replaced;
        }
    return replaced - 1;
}

win::UINT new_table_hook(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG:
            init_dialog(dialog, reinterpret_cast<const win::OPENFILENAME*>(lParam));
            return 1;
        case win::WM_COMMAND:
            return command(dialog, wParam, lParam);
        default:
            return 0;
    }
}

// Answers the filled request, which then belongs to the caller, or 0 when the dialog was cancelled
// or could not run.
win::HGLOBAL run_new_table(win::HWND owner, HDB db, const char* app_user, const char* type,
                           const char* location, const char* name, win::DWORD caller_value) {
    if (!db) return 0;
    NewTableState& s = new_table_state();
    // Drops the type, session and server user of the previous dialog, so nothing carries over from
    // one database to the next.
    s = {};
    s.app_user = app_user;

    std::array<char, 8> extension{};
    win::LoadString(instance(), 0, extension.data(), 5);
    std::array<char, 256> filter{}, custom{}, file{};
    filter_text(1, filter);
    filter_text(2, custom);
    const std::string& boot = module().boot_directory;
    const std::string initial = boot.empty() ? std::string() : boot + "\\DATAVOL";

    // GHND zeroes the block, so each text that is not given stays a null handle.
    win::HGLOBAL request = win::GlobalAlloc(win::GHND, sizeof(tagNEWTBLREC));
    if (!request) return 0;
    bool ok = false;
    {
        win::GlobalLocked<tagNEWTBLREC> r(request);
        win::GlobalLocked<DatabaseRec> d(db);
        if (!r || !d) {
            // The lock has to go before the block is freed; the guard object would otherwise
            // unlock a freed block at the end of the scope.
            r.release();
            win::GlobalFree(request);
            return 0;
        }
        r->db = db;
        r->caller_value = caller_value;
        r->db_name = win::new_text_block(d->name ? d->name : "");
        if (name) r->name = win::new_text_block(name);
        if (location) r->location = win::new_text_block(location);
        if (type) r->type = win::new_text_block(type);

        win::OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.hInstance = instance();
        ofn.lpstrFilter = filter.data();
        ofn.lpstrCustomFilter = custom.data();
        ofn.nMaxCustFilter = static_cast<win::DWORD>(custom.size());
        ofn.nFilterIndex = 0;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<win::DWORD>(file.size());
        ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
        ofn.lpstrTitle = "New Table";
        ofn.lpstrDefExt = extension.data();
        ofn.Flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR | win::OFN_ENABLEHOOK |
                    win::OFN_ENABLETEMPLATE | win::OFN_PATHMUSTEXIST;
        // The hook receives a plain pointer into the request, so the block stays locked until the
        // dialog has returned.
        ofn.lCustData = reinterpret_cast<win::LPARAM>(&*r);
        ofn.lpfnHook = reinterpret_cast<void*>(&new_table_hook);
        ofn.lpTemplateName = "NEWNEWTBL";
        // Without a session no dialog is shown: ok stays false and the request is closed below.
        if (d->session_given) {
            s.session = d->session;
            // The session is copied first, because d can't be read after the release. While the
            // dialog runs, its code reaches the database through the handle in the request.
            d.release();
            ok = win::GetOpenFileName(&ofn) != 0;
        }
    }
    // The block is unlocked by now, so the pointer kept in the state is no longer valid. press_ok
    // does nothing while it is null.
    s.request = nullptr;
    s.dialog = 0;
    if (ok) return request;
    close_new_table(request);
    return 0;
}

}  // namespace dictkit
