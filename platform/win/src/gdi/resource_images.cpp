// Bitmaps and icons of a module's resources: RT_BITMAP holds a DIB without its
// file header; RT_ICON an icon image (a DIB of twice the height: the colours,
// then the mask); RT_GROUP_ICON names the icon images of one icon.
#include <cctype>
#include <cstring>
#include <map>

#include "gdi_internal.h"
#include "win/resources.h"

namespace win::gdi {
namespace {

std::string key_of(HINSTANCE inst, LPCSTR name) {
    std::string k = std::to_string(inst) + ":";
    if (IS_INTRESOURCE(name))
        return k + "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    for (const char* p = name; p && *p; ++p)
        k += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return k;
}

// The bytes as an aligned BITMAPINFO, checked against their length.
bool read_dib(std::span<const BYTE> bytes, std::vector<std::uint32_t>& aligned,
              const BITMAPINFO*& info, const BYTE*& bits, int height_divisor) {
    if (bytes.size() < sizeof(BITMAPINFOHEADER)) return false;
    aligned.assign((bytes.size() + 3) / 4, 0);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    info = reinterpret_cast<const BITMAPINFO*>(aligned.data());
    BITMAPINFOHEADER h = info->bmiHeader;
    if (height_divisor > 1) h.biHeight /= height_divisor;
    const std::size_t size = dib_bits_size(h);
    const std::size_t colors = dib_color_count(h) * 4;
    // An icon image is followed by its mask: one bit a pixel, rows of four bytes.
    const std::size_t rows = static_cast<std::size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    const std::size_t mask =
        height_divisor > 1 ? ((static_cast<std::size_t>(h.biWidth) + 31) / 32) * 4 * rows : 0;
    if (!size || info->bmiHeader.biSize + colors + size + mask > bytes.size()) return false;
    bits = reinterpret_cast<const BYTE*>(aligned.data()) + info->bmiHeader.biSize + colors;
    return true;
}

}  // namespace
}  // namespace win::gdi

namespace win {
using namespace gdi;

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    std::vector<std::uint32_t> aligned;
    const BITMAPINFO* info = nullptr;
    const BYTE* bits = nullptr;
    if (!read_dib(resources::find(instance, RT_BITMAP, name), aligned, info, bits, 1)) return 0;
    const HDC screen = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const HBITMAP bm =
        CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    DeleteDC(screen);
    return bm;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (!instance)
        return IS_INTRESOURCE(name)
                   ? LoadStockIcon(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)))
                   : 0;
    // Icons of a module are loaded once and shared.
    static std::map<std::string, HICON> loaded;
    const std::string key = key_of(instance, name);
    if (auto it = loaded.find(key); it != loaded.end()) return it->second;
    std::span<const BYTE> image = resources::find(instance, RT_ICON, name);
    if (image.empty()) {
        // A group: its first image (6-byte header, then 14-byte entries ending in the image id).
        const auto group = resources::find(instance, RT_GROUP_ICON, name);
        if (group.size() >= 6 + 14) {
            const WORD id = static_cast<WORD>(group[6 + 12] | (group[6 + 13] << 8));
            image = resources::find(instance, RT_ICON, MAKEINTRESOURCE(id));
        }
    }
    std::vector<std::uint32_t> aligned;
    const BITMAPINFO* info = nullptr;
    const BYTE* bits = nullptr;
    if (!read_dib(image, aligned, info, bits, 2)) return 0;
    BITMAPINFOHEADER h = info->bmiHeader;
    h.biHeight /= 2;
    const int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (w > 256 || ht > 256) return 0;
    // The colours through a bitmap; the mask is 1 bit a pixel, rows of 4 bytes, bottom-up.
    std::vector<BYTE> info_bytes(info->bmiHeader.biSize + dib_color_count(h) * 4);
    std::memcpy(info_bytes.data(), info, info_bytes.size());
    std::vector<std::uint32_t> info_aligned((info_bytes.size() + 3) / 4);
    std::memcpy(info_aligned.data(), info_bytes.data(), info_bytes.size());
    auto* colour_info = reinterpret_cast<BITMAPINFO*>(info_aligned.data());
    colour_info->bmiHeader.biHeight = h.biHeight;
    const HBITMAP colours = CreateBitmap(w, ht, 1, 24, nullptr);
    SetDIBits(0, colours, 0, static_cast<UINT>(ht), bits, colour_info, DIB_RGB_COLORS);
    const BYTE* mask = bits + dib_bits_size(h);
    const std::size_t mask_stride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    // CreateIcon takes word-aligned top-down rows.
    const int and_stride = ((w + 15) / 16) * 2;
    std::vector<BYTE> and_bits(static_cast<std::size_t>(and_stride * ht), 0);
    std::vector<BYTE> xor_bits(static_cast<std::size_t>(((w * 24 + 15) / 16) * 2 * ht), 0);
    const int xor_stride = ((w * 24 + 15) / 16) * 2;
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, colours);
    for (int y = 0; y < ht; ++y) {
        const int src_row = h.biHeight > 0 ? ht - 1 - y : y;
        std::memcpy(
            &and_bits[static_cast<std::size_t>(y * and_stride)],
            mask + static_cast<std::size_t>(src_row) * mask_stride,
            static_cast<std::size_t>(std::min<int>(and_stride, static_cast<int>(mask_stride))));
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            BYTE* p = &xor_bits[static_cast<std::size_t>(y * xor_stride + x * 3)];
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(colours);
    const HICON icon = CreateIcon(instance, w, ht, 1, 24, and_bits.data(), xor_bits.data());
    mark_icon_shared(icon);
    loaded[key] = icon;
    return icon;
}

}  // namespace win
