// File dialogs made from the caller's template: a modal dialog of the
// template's controls whose procedure keeps the current directory (stc1), its
// subdirectories (lst2), the drives (cmb2), the file types (cmb1) and the
// files of the chosen type (lst1), and takes the name of edt1. The caller's
// hook sees every message first and may keep the dialog's own processing from
// it; a WM_COMMAND IDABORT ends the dialog with the low word of its lParam.
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "commdlg_internal.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/dos_paths.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/text.h"
#include "win/window.h"

namespace win::commdlg_detail {

namespace {

// Runs a file dialog on the caller's template, with a record of directory and pattern for each
// open window. template_file_dialog hands a Start to template_proc, which makes the record on
// WM_INITDIALOG and lets init fill the controls. Later messages go to the hook and then, if they
// are commands, to own_command, which changes the record and has show_directory refill the lists,
// or ends the dialog. WM_DESTROY removes the record.
struct Start {
    OPENFILENAME* ofn;
    bool save;
};

// The state of one open dialog. It points at the caller's structure, which the answer is written
// to; the pattern stays "*.*" when no filter applies.
struct TemplateDialog {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    std::string directory;  // full DOS path, upper case
    std::string pattern = "*.*";
};

// A map keeps references to its records valid while others are added, so a TemplateDialog&
// survives the opening of another dialog.
std::map<HWND, TemplateDialog>& dialogs() {
    static std::map<HWND, TemplateDialog> open;
    return open;
}

LPOFNHOOKPROC hook_of(const OPENFILENAME& ofn) {
    return (ofn.Flags & OFN_ENABLEHOOK) ? reinterpret_cast<LPOFNHOOKPROC>(ofn.lpfnHook) : nullptr;
}

// A root such as "C:\" keeps its single backslash.
std::string with_backslash(std::string dir) {
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool is_directory(const std::string& dos_path) {
    const auto p = dos::to_linux(dos_path);
    std::error_code ec;
    return p && std::filesystem::is_directory(*p, ec);
}

// The pairs of the filter (name, pattern), each text ending in a zero byte,
// an empty text after the last.
std::vector<std::pair<std::string, std::string>> filters(const char* filter) {
    std::vector<std::pair<std::string, std::string>> out;
    // "Text", "*.TXT" and an empty text give one pair. A name with no pattern after it ends the
    // list and is dropped.
    while (filter && *filter) {
        std::string name = filter;
        filter += name.size() + 1;
        if (!*filter) break;
        std::string pattern = filter;
        filter += pattern.size() + 1;
        out.emplace_back(std::move(name), std::move(pattern));
    }
    return out;
}

std::string selected_text(HWND control, bool combo) {
    const LRESULT i = SendMessage(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    // No selection is answered with a negative index, which becomes an empty text.
    if (i < 0) return {};
    const LRESULT n =
        SendMessage(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n < 0) return {};
    // One byte more than the length, for the zero that the control writes; the resize below takes
    // it off again.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    SendMessage(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string item_text(HWND dlg, int id) {
    const HWND item = GetDlgItem(dlg, id);
    if (!item) return {};
    const int n = GetWindowTextLength(item);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    GetWindowText(item, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// The lists of the current directory.
void show_directory(HWND dlg, const TemplateDialog& d) {
    SetDlgItemText(dlg, stc1, lower(d.directory).c_str());
    // Directories are listed with "*.*" whatever the file pattern is, so a pattern such as "*.TXT"
    // does not hide them.
    const std::string all = with_backslash(d.directory) + "*.*";
    if (const HWND dirs = GetDlgItem(dlg, lst2)) {
        // LB_DIR adds to what is in the list, so the old entries must go first.
        SendMessage(dirs, LB_RESETCONTENT, 0, 0);
        SendMessage(dirs, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE,
                    reinterpret_cast<LPARAM>(all.c_str()));
    }
    if (const HWND files = GetDlgItem(dlg, lst1)) {
        const std::string spec = with_backslash(d.directory) + d.pattern;
        SendMessage(files, LB_RESETCONTENT, 0, 0);
        SendMessage(files, LB_DIR, 0, reinterpret_cast<LPARAM>(spec.c_str()));
    }
    if (const HWND drives = GetDlgItem(dlg, cmb2)) {
        SendMessage(drives, CB_RESETCONTENT, 0, 0);
        SendMessage(drives, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE,
                    reinterpret_cast<LPARAM>(all.c_str()));
        // The drive list shows drives as "[-c-]", so the entry for "C:\DOCS" is built in that
        // form; searching from -1 starts at the top of the list.
        const std::string drive = "[-" + lower(d.directory.substr(0, 1)) + "-]";
        SendMessage(drives, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(drive.c_str()));
    }
}

// Moves to a directory, relative to the current one; false when there is none.
bool change_directory(HWND dlg, TemplateDialog& d, const std::string& name) {
    // A name with a colon stands by itself; any other is taken below the current directory, so
    // "LETTERS" in "C:\DOCS" becomes "C:\DOCS\LETTERS".
    const std::string target = dos::full_path(
        name.find(':') != std::string::npos ? name : with_backslash(d.directory) + name);
    // Nothing has been changed yet at this point, so a failed move leaves the record and the lists
    // as they were.
    if (target.empty() || !is_directory(target)) return false;
    d.directory = text::upper(target);
    show_directory(dlg, d);
    return true;
}

void init(HWND dlg, TemplateDialog& d) {
    const OPENFILENAME& ofn = *d.ofn;
    SetWindowText(dlg, dialog_title(ofn, d.save).c_str());
    // An initial directory that is missing or does not exist gives way to the current directory.
    const std::string initial =
        ofn.lpstrInitialDir && *ofn.lpstrInitialDir ? dos::full_path(ofn.lpstrInitialDir) : "";
    d.directory =
        text::upper(!initial.empty() && is_directory(initial) ? initial : dos::current_directory());
    const auto types = filters(ofn.lpstrFilter);
    // nFilterIndex counts from 1, so 2 picks types[1]; 0 is taken as the first. An index past the
    // end leaves the pattern at "*.*".
    const std::size_t chosen = ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0;
    if (chosen < types.size()) d.pattern = types[chosen].second;
    if (const HWND list = GetDlgItem(dlg, cmb1)) {
        for (const auto& t : types)
            SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.first.c_str()));
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    }
    if (ofn.lpstrFile && *ofn.lpstrFile) SetDlgItemText(dlg, edt1, ofn.lpstrFile);
    // Comes last, since the lists are made from the directory and pattern set above.
    show_directory(dlg, d);
}

// OK: the name of edt1 opens a directory, sets the file pattern or is the
// answer.
void take_name(HWND dlg, TemplateDialog& d) {
    const std::string name = item_text(dlg, edt1);
    if (name.empty()) return;
    // A name with wildcards, such as "*.DOC", becomes the new pattern and the dialog stays open.
    if (name.find_first_of("*?") != std::string::npos) {
        d.pattern = name;
        show_directory(dlg, d);
        return;
    }
    // A directory is tried before a file, so the name of an existing directory moves there and is
    // never taken as the answer.
    if (change_directory(dlg, d, name)) {
        SetDlgItemText(dlg, edt1, "");
        return;
    }
    const auto path = checked_path(*d.ofn, name, d.directory, d.save);
    // The dialog stays open with the name still in edt1, so the person can correct it.
    if (!path) return;
    // A path that does not fit the caller's buffer also ends the dialog, with 0 and the reason in
    // last_error().
    EndDialog(dlg, store_file_name(d.ofn, *path) ? 1 : 0);
}

// "[NAME]" of the directory list, "[-c-]" of the drives.
void open_listed(HWND dlg, TemplateDialog& d, const std::string& entry) {
    // An entry needs both brackets and at least one character between them; this also turns away
    // the empty text of a list with no selection.
    if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return;
    std::string name = entry.substr(1, entry.size() - 2);
    // "[-c-]" has become "-c-" here and then "c:\", whose colon makes change_directory take it as
    // a full path; "[DOCS]" is just "DOCS".
    if (name.size() == 3 && name[0] == '-' && name[2] == '-')
        name = std::string(1, name[1]) + ":\\";
    change_directory(dlg, d, name);
}

BOOL own_command(HWND dlg, TemplateDialog& d, WPARAM id, LPARAM lParam) {
    // The notification code is in the high word of lParam, while the whole of wParam is the
    // control's id.
    const UINT code = HIWORD(lParam);
    switch (id) {
        case IDOK:
            // With the focus in the directory list, OK opens the selected directory instead of
            // taking the name in edt1.
            if (GetFocus() == GetDlgItem(dlg, lst2))
                open_listed(dlg, d, selected_text(GetDlgItem(dlg, lst2), false));
            else
                take_name(dlg, d);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, 0);
            return TRUE;
        case IDABORT:
            EndDialog(dlg, LOWORD(lParam));
            return TRUE;
        case lst2:
            if (code == LBN_DBLCLK)
                open_listed(dlg, d, selected_text(GetDlgItem(dlg, lst2), false));
            return TRUE;
        case cmb2:
            if (code == CBN_SELCHANGE)
                open_listed(dlg, d, selected_text(GetDlgItem(dlg, cmb2), true));
            return TRUE;
        case cmb1:
            if (code == CBN_SELCHANGE) {
                const auto types = filters(d.ofn->lpstrFilter);
                const LRESULT i = SendMessage(GetDlgItem(dlg, cmb1), CB_GETCURSEL, 0, 0);
                // The position in cmb1 is used as the position in the filter pairs, which init
                // adds in the same order.
                if (i >= 0 && static_cast<std::size_t>(i) < types.size()) {
                    d.pattern = types[static_cast<std::size_t>(i)].second;
                    show_directory(dlg, d);
                }
            }
            return TRUE;
        case lst1:
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
                SetDlgItemText(dlg, edt1, selected_text(GetDlgItem(dlg, lst1), false).c_str());
            // A double click first puts the file into edt1 above, because take_name reads the name
            // from there.
            if (code == LBN_DBLCLK) take_name(dlg, d);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL template_proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // The Start is read only during this message; the record keeps the two values it holds.
        const Start* start = reinterpret_cast<const Start*>(lParam);
        TemplateDialog& d = dialogs()[dlg];
        d.ofn = start->ofn;
        d.save = start->save;
        // The controls are filled before the hook is called, so the hook can change what init has
        // set. It gets the caller's structure as lParam, not the Start.
        init(dlg, d);
        if (const LPOFNHOOKPROC hook = hook_of(*d.ofn))
            return static_cast<BOOL>(hook(dlg, msg, wParam, reinterpret_cast<LPARAM>(d.ofn)));
        return TRUE;
    }
    const auto it = dialogs().find(dlg);
    // Messages that arrive before WM_INITDIALOG, or after the record is gone, are left to the
    // dialog manager.
    if (it == dialogs().end()) return FALSE;
    if (msg == WM_DESTROY) {
        // The hook is fetched before the record that leads to it is erased, so it still gets
        // WM_DESTROY.
        const LPOFNHOOKPROC hook = hook_of(*it->second.ofn);
        dialogs().erase(it);
        if (hook) hook(dlg, msg, wParam, lParam);
        return FALSE;
    }
    if (const LPOFNHOOKPROC hook = hook_of(*it->second.ofn))
        if (hook(dlg, msg, wParam, lParam)) return TRUE;
    // The hook may have ended the dialog.
    const auto again = dialogs().find(dlg);
    if (again == dialogs().end()) return FALSE;
    if (msg == WM_COMMAND) return own_command(dlg, again->second, wParam, lParam);
    return FALSE;
}

}  // namespace

BOOL template_file_dialog(OPENFILENAME* ofn, bool save) {
    if (!ofn->hInstance || !ofn->lpTemplateName) {
        last_error() = CDERR_NOTEMPLATE;
        return FALSE;
    }
    // Lives on this stack frame, which lasts as long as the dialog because DialogBoxParam returns
    // only when it has ended.
    Start start{ofn, save};
    const int result = DialogBoxParam(ofn->hInstance, ofn->lpTemplateName, ofn->hwndOwner,
                                      template_proc, reinterpret_cast<LPARAM>(&start));
    // -1 means that the dialog could not be made. A cancel gives 0 and sets no error.
    if (result == -1) {
        last_error() = CDERR_FINDRESFAILURE;
        return FALSE;
    }
    // This is 1 for a stored name, but a dialog ended by IDABORT hands back the low word of that
    // command's lParam.
    return result;
}

}  // namespace win::commdlg_detail
