// QVCBROWSEDIRECTORY: asks for a directory. The dialog shows the buffer's
// path (the current directory when it is empty); OK takes a path only when it
// names an existing directory, and writes it back in full DOS form (upper case).
#include <cstring>
#include <filesystem>
#include <string>

#include "common/divirude.h"
#include "win/dialogs.h"
#include "win/dos_paths.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/user.h"

using namespace win;

namespace {

// Builds a dialog template in memory, runs it modally and lets the dialog procedure write the
// result straight into the caller's buffer. The entry function puts a Browse record on its stack
// and hands it over as the dialog's lParam; the procedure keeps that pointer from WM_INITDIALOG on
// for the later commands. The buffer changes only on an accepted OK, so after Cancel or a refused
// path the caller still has its old text. The result passed to EndDialog, 1 or 0, becomes the
// function's TRUE or FALSE.
constexpr WORD kPathEdit = 101;
// The caller's buffer must have at least this many bytes, as its last one is written before the
// dialog opens.
constexpr std::size_t kBufferSize = 512;

struct Browse {
    char* buffer;
    std::string caption;
};

BOOL browse_proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    static Browse* b = nullptr;
    switch (msg) {
        case WM_INITDIALOG: {
            b = reinterpret_cast<Browse*>(lParam);
            const std::string start =
                b && b->buffer[0] ? std::string(b->buffer) : dos::current_directory();
            // One less than the buffer, which leaves room for the zero byte.
            SendDlgItemMessage(dlg, kPathEdit, EM_LIMITTEXT, kBufferSize - 1, 0);
            SetDlgItemText(dlg, kPathEdit, start.c_str());
            QVCCENTERDIALOG(dlg, 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (wParam == IDOK && b) {
                char typed[kBufferSize] = {};
                GetDlgItemText(dlg, kPathEdit, typed, sizeof typed);
                const std::string full = dos::full_path(typed);
                const auto linux_path = full.empty() ? std::nullopt : dos::to_linux(full);
                std::error_code ec;
                // The error_code form reports a failed lookup as false instead of throwing. The
                // length is tested again because a short relative path can grow when made full:
                // 511 characters still fit with their zero byte, 512 do not.
                if (!linux_path || !std::filesystem::is_directory(*linux_path, ec) ||
                    full.size() >= kBufferSize) {
                    MessageBox(dlg, "The directory does not exist.", b->caption.c_str(),
                               MB_OK | MB_ICONEXCLAMATION);
                    return TRUE;
                }
                // In DOS form: upper case, as the platform shows paths.
                std::memcpy(b->buffer, full.c_str(), full.size() + 1);
                QVCUPPERCASE(b->buffer);
                EndDialog(dlg, 1);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(dlg, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

extern "C" {

BOOL QVCBROWSEDIRECTORY(HWND owner, const char* title, char* buffer) {
    try {
        if (!buffer) return FALSE;
        // Ends the text within the buffer even if the caller left it unterminated, since the
        // dialog reads it as a string.
        buffer[kBufferSize - 1] = '\0';
        Browse b{buffer, title && *title ? title : "Directory"};
        using win::dialogs::Item;
        win::dialogs::Template t{
            DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
            0,
            0,
            220,
            60,
            b.caption.c_str(),
            {
                Item{"Static", "&Directory:", 0xFFFF, 0, 8, 8, 200, 10},
                Item{"Edit", "", kPathEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 8, 20, 204,
                     12},
                Item{"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 40, 50, 14},
                Item{"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 120, 40, 50, 14},
            },
        };
        const auto bytes = win::dialogs::dialog_template_bytes(t);
        const HGLOBAL block = win::new_bytes_block(bytes);
        if (!block) return FALSE;
        const int result =
            DialogBoxIndirectParam(0, block, owner, browse_proc, reinterpret_cast<LPARAM>(&b));
        GlobalFree(block);
        // A dialog that could not be created gives -1, so only an exact 1 counts as OK.
        return result == 1;
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"
