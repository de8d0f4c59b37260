#include "platform_seams.h"

#include <fstream>

#include "win/dos_paths.h"

namespace quorvue::seam {

win::HICON LoadIcon(win::HINSTANCE, win::LPCSTR) {
    return 0;
}
win::HMENU LoadMenu(win::HINSTANCE, win::LPCSTR) {
    return 0;
}
win::BOOL DestroyMenu(win::HMENU) {
    return win::FALSE;
}
win::HMENU GetMenu(win::HWND) {
    return 0;
}
win::HACCEL LoadAccelerators(win::HINSTANCE, win::LPCSTR) {
    return 0;
}
int TranslateAccelerator(win::HWND, win::HACCEL, win::MSG*) {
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
