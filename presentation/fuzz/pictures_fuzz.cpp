// Bitmap files and picture-list texts of any shape. The input is read as a
// device-independent bitmap file, in pieces of any size the reader asks for,
// never past its end; its first bytes are also read as an item text with a
// picture list. Nothing may crash, leak or read outside the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "picture_drawing.h"
#include "picture_files.h"
#include "server_setup.h"
#include "win/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvue;
    fuzzing::start_presentation_server();

    std::size_t at = 0;
    const DibReader read = [&](std::span<win::BYTE> buffer) -> std::size_t {
        const std::size_t n = std::min(buffer.size(), size - at);
        if (n) std::memcpy(buffer.data(), data + at, n);
        at += n;
        return n;
    };
    win::HPALETTE palette = 0;
    if (const win::HBITMAP bitmap = read_dib(read, size, &palette)) {
        win::BITMAP bm{};
        win::GetObject(bitmap, sizeof bm, &bm);
        win::DeleteObject(bitmap);
    }
    if (palette) win::DeleteObject(palette);

    // The same bytes as an item text: the picture list goes to its text and back.
    const std::string_view text(reinterpret_cast<const char*>(data),
                                std::min<std::size_t>(size, 64));
    std::string_view rest;
    const win::DWORD pictures = PM_PARSEPICTURES(text, ':', &rest);
    if (PM_PARSEPICTURES(PM_FORMATPICTURES(pictures, ':'), ':', nullptr) != pictures)
        __builtin_trap();
    return 0;
}
