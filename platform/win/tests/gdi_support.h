// Small helpers for the GDI tests: a memory DC with a bitmap of its own.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "win/gdi.h"

namespace gditest {

// A memory DC drawing on a colour bitmap, filled white.
struct MemoryDc {
    win::HDC dc = 0;
    win::HBITMAP bitmap = 0;
    win::HGDIOBJ old = 0;
    MemoryDc(int w, int h, bool mono = false) {
        dc = win::CreateCompatibleDC(0);
        bitmap =
            mono ? win::CreateBitmap(w, h, 1, 1, nullptr) : win::CreateBitmap(w, h, 1, 24, nullptr);
        old = win::SelectObject(dc, bitmap);
        win::PatBlt(dc, 0, 0, w, h, win::WHITENESS);
    }
    ~MemoryDc() {
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
        win::DeleteObject(bitmap);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    operator win::HDC() const { return dc; }
};

// The bounding box of the pixels that are not white, or an empty rectangle.
inline win::RECT ink_box(win::HDC dc, int w, int h) {
    win::RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (win::GetPixel(dc, x, y) != 0xFFFFFF) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    if (r.right == 0) return win::RECT{0, 0, 0, 0};
    return r;
}

// A private directory for a test's files.
inline std::filesystem::path temp_dir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("qv-gdi-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace gditest
