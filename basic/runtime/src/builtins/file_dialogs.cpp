// OpenFileName$ (52) and SaveFileName$ (131): the common file dialogs with the
// program's title and filter, modal to the run's parent window.
#include <string>

#include "desktop.h"
#include "dialog_layout.h"
#include "dialog_template.h"
#include "library.h"
#include "run.h"
#include "tables.h"
#include "texts.h"
#include "win/code_page.h"
#include "win/commdlg.h"
#include "win/dos_paths.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace vekrun::builtins {
namespace {

using namespace win;

constexpr int kTextAllFiles = 1004;
constexpr std::size_t kFilterBuffer = 256;
constexpr std::size_t kFileBuffer = 80;

struct FileDialogData {
    tagRUNCONTEXT* ctx = nullptr;
};

// The filter text as the dialog's list of pairs: ':' and ';' end a text, ','
// separates patterns, and a second zero ends the list. A text too long for
// the 256-byte list is cut.
std::string filter_list(std::string_view filter) {
    std::string list(filter.substr(0, kFilterBuffer - 2));
    for (char& c : list) {
        if (c == ':' || c == ';')
            c = '\0';
        else if (c == ',')
            c = ';';
    }
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

// The text after the first "." of the first filter's patterns, or none when
// that text holds a wild card.
std::string default_extension(const std::string& list) {
    const std::size_t name_end = list.find('\0');
    if (name_end == std::string::npos) return {};
    std::string pattern(list.c_str() + name_end + 1);
    const std::size_t dot = pattern.find('.');
    if (dot == std::string::npos) return {};
    std::string ext = pattern.substr(dot + 1);
    if (ext.find_first_of("*?") != std::string::npos) return {};
    return ext;
}

// A hook procedure of the common dialogs: UINT, as the dialog calls it.
UINT file_dialog_hook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAME*>(lParam);
        OpenDialogs<FileDialogData>::add(dialog, reinterpret_cast<FileDialogData*>(ofn->lCustData));
        return TRUE;
    }
    if (msg == WM_DESTROY) {
        OpenDialogs<FileDialogData>::remove(dialog);
        return FALSE;
    }
    const FileDialogData* data = OpenDialogs<FileDialogData>::find(dialog);
    if (data != nullptr && is_stop_request(data->ctx, msg, wParam)) {
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    return FALSE;
}

void file_name(tagRUNCONTEXT* ctx, bool save) {
    const std::string title(arg_ztext(*ctx, 1));
    const std::string filter(arg_count(*ctx) > 1 ? arg_ztext(*ctx, 2)
                                                 : std::string_view(runtime_text(kTextAllFiles)));
    const std::string list = filter_list(filter);
    const std::string ext = default_extension(list);
    // The save dialog takes the directory in the ANSI set, as the file system
    // keeps names in the OEM one.
    std::string dir = dos::current_directory();
    if (save) OemToAnsi(dir.c_str(), dir.data());
    std::string file(kFileBuffer + 1, '\0');
    FileDialogData data;
    data.ctx = ctx;
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = run_owner(ctx);
    ofn.hInstance = load_library();
    ofn.lpstrFilter = list.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = kFileBuffer;
    ofn.lpstrInitialDir = dir.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.lCustData = reinterpret_cast<LPARAM>(&data);
    ofn.lpfnHook = reinterpret_cast<void*>(static_cast<LPOFNHOOKPROC>(&file_dialog_hook));
    ofn.Flags = save ? OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLEHOOK
                     : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                           OFN_ENABLEHOOK;
    const BOOL ok = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    if (!ok) {
        if (CommDlgExtendedError() != 0) raise_error(*ctx, 344, 1);
        result_text(*ctx, "");
        return;
    }
    result_text(*ctx, std::string(file.c_str()));
}

void open_file_name(tagRUNCONTEXT* ctx) {
    file_name(ctx, false);
}
void save_file_name(tagRUNCONTEXT* ctx) {
    file_name(ctx, true);
}

constexpr Entry kEntries[] = {
    {52, open_file_name},
    {131, save_file_name},
};

}  // namespace

std::span<const Entry> file_dialog_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
