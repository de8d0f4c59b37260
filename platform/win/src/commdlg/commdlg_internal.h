// What the file dialogs share: the checks of a chosen file name, its copy
// into the caller's structure, and the dialog made from a caller's template.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/commdlg.h"

namespace win::commdlg_detail {

// The reason the last common dialog answered FALSE.
DWORD& last_error();

// The dialog's caption: the caller's title, or "Open" / "Save As".
std::string dialog_title(const OPENFILENAME& ofn, bool save);
// The file name part of a path.
std::string name_part(const std::string& path);

// The full DOS path of the name the person gave (a bare name is in
// `directory`; the default extension is added to a name without one), in
// upper case. Empty when the person must choose again: the name is not valid,
// a file that must exist does not, or an existing file is not to be replaced
// (each said in a message box as the platform does).
std::optional<std::string> checked_path(const OPENFILENAME& ofn, std::string given,
                                        std::string_view directory, bool save);
// Copies the path, its offsets and its title into the structure; FALSE (with
// FNERR_BUFFERTOOSMALL and the size needed in the first word) when it does
// not fit.
BOOL store_file_name(OPENFILENAME* ofn, const std::string& path);

// GetOpenFileName and GetSaveFileName with OFN_ENABLETEMPLATE.
BOOL template_file_dialog(OPENFILENAME* ofn, bool save);

}  // namespace win::commdlg_detail
