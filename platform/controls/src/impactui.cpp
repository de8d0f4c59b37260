// IMPACTUI: the impact-analysis dialog over the repository's used-by lists.
#include "controls/impactui.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/divirude.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/tasks.h"
#include "win/window_constants.h"

namespace {

using namespace win;

constexpr WORD kAffectedList = 101;

// Empty pieces are kept, so "A,,B" split at a comma gives "A", "" and "B", and an empty text gives
// one empty piece. A zero mark means no delimiter: the whole text comes back as a single piece.
std::vector<std::string> split(const std::string& text, char mark) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = mark ? text.find(mark, at) : std::string::npos;
        out.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) return out;
        at = end + 1;
    }
}

// The entities that use one of the list's entities, each once.
std::vector<std::string> affected(const std::vector<std::string>& entities) {
    std::vector<std::string> out;
    for (const auto& key : entities) {
        // The reply is copied into a string before QVCFREE gives it back, so nothing below points
        // into the freed block. A null reply counts as an empty list.
        char* used_by = QVCREPOSREQUEST(0, key.c_str(), nullptr);
        const std::string list = used_by ? used_by : "";
        QVCFREE(used_by);
        if (list.empty()) continue;
        // Users are separated by the byte 0xFE. The linear search drops repeats while keeping the
        // order in which users were first found, which is also the order in the list box.
        for (auto& user : split(list, '\xFE'))
            if (!user.empty() && std::find(out.begin(), out.end(), user) == out.end())
                out.push_back(user);
    }
    return out;
}

// Hands the list to impact_proc, which has no other way to receive it. It points at a local of
// IMPACTANALYZE, so it must be set before the dialog opens and is valid just while that call runs.
const std::vector<std::string>* g_shown = nullptr;

BOOL impact_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        for (const auto& key : *g_shown)
            SendDlgItemMessage(dialog, kAffectedList, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(key.c_str()));
        QVCCENTERDIALOG(dialog, 0);
        return TRUE;
    }
    // Esc and the close box arrive here as IDCANCEL too, so they end the dialog like the Cancel
    // button.
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, wParam == IDOK ? impactui::kGoOn : impactui::kCancelled);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

extern "C" {

void IMPACTUILOAD() {
    const HMODULE module = tasks::register_module("IMPACTUI");
    tasks::register_export(module, "IMPACTANALYZE", reinterpret_cast<FARPROC>(&IMPACTANALYZE));
}

int IMPACTANALYZE(HWND owner, const char* list, const char* caption, const WORD*, WORD options,
                  const char* delimiter, WORD) {
    try {
        // The order of these checks decides the answer: nothing affected gives kNoImpact whatever
        // the options say, and kWithoutWarning skips the dialog just when there are users to show.
        if (!list || !*list) return impactui::kNoImpact;
        const auto users = affected(split(list, delimiter && *delimiter ? *delimiter : '\0'));
        if (users.empty()) return impactui::kNoImpact;
        if (options & impactui::kWithoutWarning) return impactui::kGoOn;
        using dialogs::Item;
        // Cancel carries BS_DEFPUSHBUTTON, so Enter does not continue the change by accident; the
        // user has to choose Continue.
        const dialogs::Template t{
            DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
            20,
            20,
            220,
            130,
            caption && *caption ? caption : "Impact Analysis",
            {
                Item{"Static", "These entities use what is to be changed:", 0xFFFF, 0, 6, 6, 208,
                     10},
                Item{"ListBox", "", kAffectedList, WS_BORDER | WS_VSCROLL | WS_TABSTOP, 6, 18, 208,
                     84},
                Item{"Button", "&Continue", IDOK, BS_PUSHBUTTON | WS_TABSTOP, 6, 108, 50, 14},
                Item{"Button", "Cancel", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 62, 108, 50, 14},
            },
        };
        const std::vector<BYTE> bytes = dialogs::dialog_template_bytes(t);
        g_shown = &users;
        const HGLOBAL block = new_bytes_block(bytes);
        if (!block) return impactui::kCancelled;
        const int answer = DialogBoxIndirect(0, block, owner, impact_proc);
        GlobalFree(block);
        g_shown = nullptr;
        // Whatever is not an explicit kGoOn, including the failure value of DialogBoxIndirect,
        // becomes kCancelled, so a dialog that could not be shown never approves the change.
        return answer == impactui::kGoOn ? impactui::kGoOn : impactui::kCancelled;
    } catch (...) {
        // An exception must not leave this C-linkage function, so a failure such as running out of
        // memory is reported as a cancel.
        return impactui::kCancelled;
    }
}
}
