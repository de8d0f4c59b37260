/*
 * Answers 0 for any icon, and checks a DOS path by translating it and opening the regular file it
 * names.
 */
#include "platform_seams.h"

#include <fstream>

#include "win/dos_paths.h"

namespace quorvue::seam {

win::HICON LoadIcon(win::HINSTANCE, win::LPCSTR) {
    return 0;
}

bool file_opens(win::LPCSTR path) {
    const auto file = win::dos::to_linux(path);
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return false;
    std::ifstream in(*file, std::ios::binary);
    return in.good();
}

}  // namespace quorvue::seam
