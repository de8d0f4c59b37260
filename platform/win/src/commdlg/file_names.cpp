// The checks of a file name chosen in a file dialog and its copy into the
// caller's structure.
#include <cctype>
#include <cstring>
#include <filesystem>

#include "commdlg_internal.h"
#include "win/dos_paths.h"
#include "win/message_box.h"

namespace win::commdlg_detail {

namespace {

// Turns the name given in a file dialog into a full upper-case DOS path and writes it to the
// caller's structure. checked_path completes the name, then tests it against the flags for opening
// or saving; an empty result tells the dialog to let the person choose again. store_file_name runs
// on a path that passed. Whether a file exists is asked of the Linux path, and an error there
// counts as not found.
bool file_exists(const std::string& dos_path) {
    const auto p = dos::to_linux(dos_path);
    std::error_code ec;
    return p && std::filesystem::exists(*p, ec);
}

}  // namespace

std::string dialog_title(const OPENFILENAME& ofn, bool save) {
    return ofn.lpstrTitle ? ofn.lpstrTitle : (save ? "Save As" : "Open");
}

// A colon ends the directory part too, so "C:A.TXT" gives "A.TXT".
std::string name_part(const std::string& path) {
    const auto slash = path.find_last_of("\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> checked_path(const OPENFILENAME& ofn, std::string given,
                                        std::string_view directory, bool save) {
    const std::string title = dialog_title(ofn, save);
    // A bare name is in the dialog's directory.
    if (given.find_first_of("\\:") == std::string::npos && !directory.empty()) {
        std::string dir(directory);
        if (dir.back() != '\\') dir += '\\';
        given = dir + given;
    }
    // Only the name part is searched, so a dot in a directory name does not count. With "TXT" as
    // the default, "NOTES" becomes "NOTES.TXT", but "NOTES." already has a dot and stays.
    if (name_part(given).find('.') == std::string::npos && ofn.lpstrDefExt && *ofn.lpstrDefExt)
        given += std::string(".") + ofn.lpstrDefExt;
    // The dialog answers DOS names, in upper case.
    std::string path = dos::full_path(given);
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (path.empty()) {
        // The message shows the name as given, because the path is empty here.
        MessageBox(ofn.hwndOwner, (given + "\nThe filename is not valid.").c_str(), title.c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    if (!save && (ofn.Flags & OFN_FILEMUSTEXIST) && !file_exists(path)) {
        MessageBox(
            ofn.hwndOwner,
            (path + "\nFile not found.\nPlease verify the correct filename was given.").c_str(),
            title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    // The question comes up only when the file exists; any answer but Yes means choosing again.
    if (save && (ofn.Flags & OFN_OVERWRITEPROMPT) && file_exists(path) &&
        MessageBox(ofn.hwndOwner, (path + " already exists.\nDo you want to replace it?").c_str(),
                   title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return std::nullopt;
    return path;
}

BOOL store_file_name(OPENFILENAME* ofn, const std::string& path) {
    // The zero byte needs room as well: a path of 12 characters needs nMaxFile of 13.
    if (!ofn->lpstrFile || ofn->nMaxFile <= path.size()) {
        // Too small: the first word says the size needed.
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            const WORD need = static_cast<WORD>(path.size() + 1);
            std::memcpy(ofn->lpstrFile, &need, 2);
        }
        last_error() = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    const std::string name = name_part(path);
    // For "C:\DOCS\NOTES.TXT" the name is at 8 and the extension at 14. Without a dot, the
    // extension offset is that of the final zero.
    ofn->nFileOffset = static_cast<UINT>(path.size() - name.size());
    const auto dot = name.rfind('.');
    ofn->nFileExtension =
        static_cast<UINT>(dot == std::string::npos ? path.size() : ofn->nFileOffset + dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // A title that is too long is cut, not refused.
        const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, name.data(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    return TRUE;
}

}  // namespace win::commdlg_detail
