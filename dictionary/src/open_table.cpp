// The File Open dialog and the opening of the chosen table.
#include "open_table.h"

#include <string>

#include "blocks.h"
#include "common/divirude.h"
#include "database.h"
#include "dialog_templates.h"
#include "dictionary.h"
#include "engine_calls.h"
#include "module_state.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/help.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/text.h"
#include "win/window.h"

namespace dictkit {

namespace {

// The longest table name passed on to loading; choose cuts what is longer.
constexpr std::size_t kLongestName = 75;

// The open dialog's parameter block (one modal File Open at a time).
OpenTableParams*& current_params() {
    // Dialog messages after WM_INITDIALOG do not carry the parameter, so it is kept here from then
    // until WM_DESTROY.
    static OpenTableParams* params = nullptr;
    return params;
}

std::string list_text(win::HWND list, int index) {
    const auto length = win::SendMessage(list, win::LB_GETTEXTLEN, index, 0);
    if (length < 0) return {};
    // LB_GETTEXTLEN leaves out the zero byte that LB_GETTEXT writes, so the buffer is one longer
    // and is cut back afterwards. A bad index gives a negative length and an empty text.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    win::SendMessage(list, win::LB_GETTEXT, index, reinterpret_cast<win::LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Adds the names of a comma-separated list, without leading blanks and empty items: "A, B,,C" adds
// A, B and C. After the last item start passes the end of the text, which stops the loop.
void FillTableList(win::HWND list, const std::string& names) {
    for (std::size_t start = 0; start <= names.size();) {
        auto end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        name.erase(0, name.find_first_not_of(' ') == std::string::npos
                          ? name.size()
                          : name.find_first_not_of(' '));
        if (!name.empty())
            win::SendMessage(list, win::LB_ADDSTRING, 0,
                             reinterpret_cast<win::LPARAM>(name.c_str()));
        start = end + 1;
    }
}

void init_dialog(win::HWND dialog) {
    QVCBEGINWAIT(dialog);
    win::DWORD length = 0;
    win::HGLOBAL answer = ExecEngineCommand("RUN LIST_TABLES_DICT", ",", ",", &length);
    if (answer) {
        std::string names;
        // RemoveListItem edits the block in place, so the names are copied after it. The lock ends
        // with this statement, before the block is freed.
        if (win::GlobalLocked<char> p(answer); p) {
            RemoveListItem(p.get(), p.size(), "ACCESSIBLE_COLUMNS", ',');
            names.assign(p.get(), strnlen(p.get(), p.size()));
        }
        FillTableList(win::GetDlgItem(dialog, kOpenTableList), names);
        win::GlobalFree(answer);
    }
    // Runs after the whole list is filled, since a temporary name is dropped only if its base name
    // is also listed.
    DropTempTableNames(win::GetDlgItem(dialog, kOpenTableList));
    QVCENDWAIT();
    QVCCENTERDIALOG(dialog, 0);
}

void choose(win::HWND dialog) {
    win::HWND list = win::GetDlgItem(dialog, kOpenTableList);
    const auto index = win::SendMessage(list, win::LB_GETCURSEL, 0, 0);
    std::string name =
        index == win::LB_ERR ? std::string() : list_text(list, static_cast<int>(index));
    if (name.size() > kLongestName) name.resize(kLongestName);
    OpenTableParams* params = current_params();
    // OK without a selection ends the dialog just as Cancel does.
    if (name.empty() || !params) {
        win::EndDialog(dialog, 0);
        return;
    }
    free_block(params->name);
    params->name = win::new_text_block(name);
    // Answers 1 only when the name's block could be made; run_open_table takes any other answer as
    // no choice.
    win::EndDialog(dialog, params->name ? 1 : 0);
}

}  // namespace

void DropTempTableNames(win::HWND list) {
    constexpr std::string_view kTemp = "TEMP_";
    // Goes from the last entry to the first, because a deletion moves up only the entries behind
    // it, which have been visited.
    for (int i = static_cast<int>(win::SendMessage(list, win::LB_GETCOUNT, 0, 0)) - 1; i >= 0;
         --i) {
        const std::string name = list_text(list, i);
        // The bare "TEMP_" has no base name and stays.
        if (name.size() <= kTemp.size() ||
            !win::text::equal_nocase(name.substr(0, kTemp.size()), kTemp))
            continue;
        const std::string base = name.substr(kTemp.size());
        // "TEMP_ORDERS" goes when "ORDERS" is listed and stays when it is not. The search covers
        // whole entries without regard to case.
        if (win::SendMessage(list, win::LB_FINDSTRINGEXACT, static_cast<win::WPARAM>(-1),
                             reinterpret_cast<win::LPARAM>(base.c_str())) != win::LB_ERR)
            win::SendMessage(list, win::LB_DELETESTRING, i, 0);
    }
}

win::BOOL open_table_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG:
            current_params() = reinterpret_cast<OpenTableParams*>(lParam);
            init_dialog(dialog);
            return 1;
        case win::WM_COMMAND:
            switch (wParam) {
                case win::IDOK:
                    choose(dialog);
                    return 1;
                case win::IDCANCEL:
                    win::EndDialog(dialog, 0);
                    return 1;
                case kOpenTableHelp:
                    win::WinHelp(dialog, "QUORVUE.HLP", win::HELP_CONTEXT, 11904);
                    return 1;
                case kOpenTableList:
                    if (win::HIWORD(lParam) == win::LBN_DBLCLK) choose(dialog);
                    return 1;
                default:
                    return 0;
            }
        case win::WM_DESTROY:
            // The block lives on run_open_table's stack, so the pointer must not outlast the
            // dialog.
            current_params() = nullptr;
            return 0;
        default:
            return 0;
    }
}

HDICT run_open_table(win::HWND owner, HDB db, win::WORD mode, win::WORD* out) {
    win::WORD ignored = 0;
    // Lets the steps below write through out without testing it each time.
    if (!out) out = &ignored;
    *out = kOutDone;
    if (!db) {
        *out = kOutBadArgument;
        return 0;
    }
    OpenTableParams params{0, db, static_cast<win::WORD>((mode & 0x100) ? 1 : 0)};
    const int ok = win::DialogBoxParam(instance(), "OPENTBL", owner, open_table_proc,
                                       reinterpret_cast<win::LPARAM>(&params));
    const std::string name = win::block_text(params.name);
    free_block(params.name);
    // A cancelled dialog answers 0 with out still kOutDone, which tells it apart from a missing
    // database.
    if (ok != 1 || name.empty()) return 0;
    QVCBEGINWAIT(owner);
    // Keeps mouse input directed at the owner while the table loads; released below on both
    // outcomes.
    if (owner) win::SetCapture(owner);
    HDICT dict = 0;
    // 0x31 joins the two load modes, 0x21 (33) and 0x11 (17): with all its bits set, 33 is tried
    // first and 17 is the fallback.
    const win::WORD bits = mode & 0x31;
    if (bits == 0x31) {
        dict = load_dict(db, name.c_str(), 33, out);
        const win::WORD first = *out;
        // Only these refusals lead to the second try; after any other failure out keeps the first
        // code.
        if (!dict && (first == kOutReadWrite ||
                      (first & (kOutCheckedOut | kOutInUse | kOutNoWrite | 0x4000)))) {
            dict = load_dict(db, name.c_str(), 17, out);
            // The first refusal is kept and the read-only code added, so the caller learns why it
            // got the lesser access. If the second try fails too, out holds what that load left.
            if (dict) *out = static_cast<win::WORD>(first + kOutReadOnly);
        }
    } else {
        // Only 0x21 asks for 33; every other combination, 0 included, loads with 17 and has no
        // second try.
        dict = load_dict(db, name.c_str(), bits == 0x21 ? 33 : 17, out);
    }
    QVCENDWAIT();
    if (owner) win::ReleaseCapture();
    return dict;
}

}  // namespace dictkit
