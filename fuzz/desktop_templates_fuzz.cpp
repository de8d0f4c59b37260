// The desktop's readers of bytes built by programs: dialog templates, menu
// templates and device-independent bitmaps.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/menus.h"
#include "win/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace win;
    const std::span<const BYTE> bytes(data, size);
    dialogs::Parsed parsed;
    std::string error;
    dialogs::parse_template(bytes, &parsed, &error);

    // A menu template as a module's resource (its size is known there).
    static std::vector<BYTE> copy;
    copy.assign(data, data + size);
    resources::register_resource(0x77, RT_MENU, "FUZZ", copy);
    if (const HMENU m = LoadMenu(0x77, "FUZZ")) DestroyMenu(m);
    resources::unregister(0x77);

    // A DIB: the header, then as many bytes as the header says.
    if (size >= sizeof(BITMAPINFOHEADER)) {
        std::vector<std::uint32_t> aligned((size + 3) / 4);
        std::memcpy(aligned.data(), data, size);
        const auto* info = reinterpret_cast<const BITMAPINFO*>(aligned.data());
        const std::size_t bits = gdi::dib_bits_size(info->bmiHeader);
        const std::size_t colors = gdi::dib_color_count(info->bmiHeader) * 4;
        const std::size_t header = info->bmiHeader.biSize;
        if (bits && header + colors + bits <= size) {
            const auto* pixels = reinterpret_cast<const BYTE*>(aligned.data()) + header + colors;
            if (const HBITMAP bm =
                    CreateDIBitmap(0, &info->bmiHeader, CBM_INIT, pixels, info, DIB_RGB_COLORS))
                DeleteObject(bm);
        }
    }
    return 0;
}
