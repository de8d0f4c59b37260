/*
 * Loads icons and bitmaps from picture files, program files and library resources, and ties them
 * to the window that shows them. A bitmap name containing '#' goes to a resource library and
 * others go through the DIB reader; icon names split the same way between a library and
 * ExtractIcon. The handles live in window properties (ICO for the name atom, BMAP, PALT, and "$"
 * plus the library name on the top-level window) and in a window word for the icon. Two shared
 * defaults stand in when a load fails, so they are loaded before windows use them and released
 * after free_pictures has run for those windows.
 */
#include "picture_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "startup.h"
#include "win/atoms.h"
#include "win/files.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/shell.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/user.h"
#include "win/window.h"

namespace quorvue {

namespace {

constexpr std::size_t kFileHeaderSize = sizeof(win::BITMAPFILEHEADER);
constexpr std::size_t kInfoHeaderSize = sizeof(win::BITMAPINFOHEADER);
constexpr std::size_t kReadPiece = 32768;
constexpr std::size_t kPaletteColours = 256;
// The offset given to GetWindowWord and SetWindowWord for the icon handle, so a window passed to
// PM_LOADICON must have a word there.
constexpr int kIconWord = 10;
constexpr std::size_t kLibraryNameMax = 256;
constexpr int kDefaultSide = 16;

// Shared by many windows: each place that destroys a window's picture first compares it with these
// handles.
win::HICON defaultIcon = 0;
win::HBITMAP defaultBitmap = 0;

// A palette made from the colour table, realised on the screen's context;
// 0 when it cannot be made or realised.
win::HPALETTE make_palette(win::HDC screen, const win::RGBQUAD* colours, std::size_t count) {
    // LOGPALETTE already contains one entry, so there is one to spare. The storage is counted in
    // 32-bit words, rounded up, to keep the structure aligned: 256 colours need 8 + 1024 = 1032
    // bytes, or 258 words.
    const std::size_t bytes = sizeof(win::LOGPALETTE) + count * sizeof(win::PALETTEENTRY);
    std::vector<std::uint32_t> storage((bytes + 3) / 4);
    auto* logical = reinterpret_cast<win::LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<win::WORD>(count);
    for (std::size_t i = 0; i < count; ++i)
        logical->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    const win::HPALETTE palette = win::CreatePalette(logical);
    if (!palette) return 0;
    // On success the palette is still selected in the context when this returns; the caller has to
    // select another one before releasing the context or deleting the palette.
    win::SelectPalette(screen, palette, win::FALSE);
    if (win::RealizePalette(screen) == static_cast<win::UINT>(-1)) {
        win::DeleteObject(palette);
        return 0;
    }
    return palette;
}

// The top-level window of a window.
win::HWND top_level(win::HWND hwnd) {
    while (hwnd && win::GetParent(hwnd)) hwnd = win::GetParent(hwnd);
    return hwnd;
}

// The property holds an atom, not the text, so the old atom is deleted along with it. An empty or
// null name leaves the window without the property.
void replace_name_atom(win::HWND hwnd, win::LPCSTR name) {
    if (const win::ATOM old = win::RemoveProp(hwnd, "ICO")) win::DeleteAtom(old);
    if (name && *name)
        if (const win::ATOM atom = win::AddAtom(name)) win::SetProp(hwnd, "ICO", atom);
}

}  // namespace

// Repeated calls are harmless, since a default that already exists is kept. The bitmap is 16 by 16
// at 3 bytes a pixel, 768 bytes in all.
void load_default_pictures() {
    if (!defaultIcon) defaultIcon = win::LoadIcon(0, win::MAKEINTRESOURCE(win::IDI_APPLICATION));
    if (!defaultBitmap) {
        // A neutral grey square.
        std::vector<win::BYTE> bits(kDefaultSide * kDefaultSide * 3, 0xC0);
        defaultBitmap = win::CreateBitmap(kDefaultSide, kDefaultSide, 1, 24, bits.data());
    }
}

// Once defaultBitmap is 0, free_pictures can no longer recognise the old handle in a BMAP property
// and would delete it a second time, so windows showing it must be freed first.
void free_default_pictures() {
    if (defaultBitmap) win::DeleteObject(defaultBitmap);
    defaultBitmap = 0;
    defaultIcon = 0;  // a stock icon, never destroyed
}

win::HICON default_icon() {
    return defaultIcon;
}

win::HBITMAP default_bitmap() {
    return defaultBitmap;
}

// Builds a bitmap from a stream that starts at the file header; `available` counts the bytes from
// there. The reader is called in file order, and a short read ends the attempt with 0. On success
// the caller owns the bitmap and, if it passed `palette`, the palette too, which is 0 when none
// was made.
win::HBITMAP read_dib(const DibReader& read, std::size_t available, win::HPALETTE* palette) {
    if (palette) *palette = 0;
    if (available < kFileHeaderSize + kInfoHeaderSize) return 0;
    win::BYTE headers[kFileHeaderSize + kInfoHeaderSize];
    if (read(headers) != sizeof headers) return 0;
    win::BITMAPFILEHEADER file{};
    win::BITMAPINFOHEADER info{};
    std::memcpy(&file, headers, kFileHeaderSize);
    std::memcpy(&info, headers + kFileHeaderSize, kInfoHeaderSize);
    // Only the 40-byte information header; OS/2 files (12 bytes) and later
    // headers are refused.
    if (file.bfType != 0x4D42 || info.biSize != kInfoHeaderSize) return 0;
    // A negative height is valid and marks rows stored top-down; only a zero height is refused.
    if (info.biWidth <= 0 || info.biHeight == 0) return 0;

    // Widened before the sign change, because the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    const std::uint64_t height = static_cast<std::uint64_t>(
        info.biHeight < 0 ? -static_cast<std::int64_t>(info.biHeight) : info.biHeight);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes a row.
    const std::uint64_t needed =
        (static_cast<std::uint64_t>(info.biWidth) * info.biBitCount + 31) / 32 * 4 * height;
    const std::uint64_t image = info.biSizeImage ? info.biSizeImage : needed;
    if (!info.biSizeImage)
        info.biSizeImage = static_cast<win::DWORD>(std::min<std::uint64_t>(needed, 0xFFFFFFFFu));
    // The colour count: 2 to the power of the bits per pixel, kept in 16 bits.
    const std::uint64_t colours =
        info.biClrUsed ? info.biClrUsed
                       : (info.biBitCount < 16 ? (std::uint64_t{1} << info.biBitCount) : 0);
    // Everything after the file header. A 10 by 10 image at 8 bits has 12-byte rows, giving 40 +
    // 1024 + 120 = 1184 bytes.
    const std::uint64_t block = kInfoHeaderSize + 4 * colours + image;
    // A header that promises more than the file holds, or an image smaller
    // than its rows, is refused before anything is read or drawn from it.
    if (block > available - kFileHeaderSize || image < needed) return 0;
    // The GDI helpers work out table and pixel sizes on their own; both must fit within the sizes
    // used for the block, or drawing could run past its end.
    const std::size_t tableBytes = win::gdi::dib_color_count(info) * 4;
    const std::size_t bitsBytes = win::gdi::dib_bits_size(info);
    if (!bitsBytes || tableBytes > 4 * colours || bitsBytes > image) return 0;

    const win::HGLOBAL memory = win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(block));
    if (!memory) return 0;
    win::HBITMAP bitmap = 0;
    {
        win::GlobalLocked<win::BYTE> bytes(memory);
        if (bytes && bytes.size() >= block) {
            // The header goes in with biSizeImage filled in, followed directly by table and
            // pixels, so the block can be used as a BITMAPINFO.
            std::memcpy(bytes.get(), &info, kInfoHeaderSize);
            std::size_t at = kInfoHeaderSize;
            bool whole = true;
            while (whole && at < block) {
                // A block of 70000 bytes arrives as 32768, 32768 and then 4424, the first 40 bytes
                // being the header already copied.
                const std::size_t piece = std::min<std::size_t>(kReadPiece, block - at);
                whole = read(std::span<win::BYTE>(bytes.get() + at, piece)) == piece;
                at += piece;
            }
            if (whole) {
                const auto* header = reinterpret_cast<const win::BITMAPINFO*>(bytes.get());
                const win::BYTE* pixels = bytes.get() + kInfoHeaderSize + 4 * colours;
                const win::HDC screen = win::GetDC(0);
                win::HPALETTE made = 0;
                // With biClrUsed at 0, an 8-bit file counts 256 colours and gets a palette, while
                // a 4-bit file counts 16 and gets none. It must be realised before CreateDIBitmap,
                // which matches colours through the palette selected in the context.
                if (colours >= kPaletteColours)
                    made =
                        make_palette(screen, header->bmiColors, static_cast<std::size_t>(colours));
                bitmap = win::CreateDIBitmap(screen, &header->bmiHeader, win::CBM_INIT, pixels,
                                             header, win::DIB_RGB_COLORS);
                // A palette must not stay selected in a released context, nor be deleted while
                // selected.
                if (made)
                    win::SelectPalette(
                        screen,
                        static_cast<win::HPALETTE>(win::GetStockObject(win::DEFAULT_PALETTE)),
                        win::FALSE);
                win::ReleaseDC(0, screen);
                if (bitmap && palette)
                    *palette = made;
                else if (made)
                    win::DeleteObject(made);
            }
        }
    }
    win::GlobalFree(memory);
    return bitmap;
}

win::HBITMAP read_dib_file(win::LPCSTR name, win::HPALETTE* palette) {
    if (palette) *palette = 0;
    if (!name || !*name) return 0;
    win::OFSTRUCT of{};
    const win::HFILE file = win::OpenFile(name, &of, win::OF_READ);
    if (file == win::HFILE_ERROR) return 0;
    // Seeking to the end yields the length; the position must return to the start before the
    // reader runs. An empty file or a failed seek is not read.
    const win::LONG length = win::_llseek(file, 0, 2);
    win::_llseek(file, 0, 0);
    win::HBITMAP bitmap = 0;
    if (length > 0)
        bitmap = read_dib(
            [&](std::span<win::BYTE> buffer) -> std::size_t {
                const win::UINT got =
                    win::_lread(file, buffer.data(), static_cast<win::UINT>(buffer.size()));
                // A read error becomes 0 bytes, which read_dib sees as a short read.
                return got == static_cast<win::UINT>(-1) ? 0 : got;
            },
            static_cast<std::size_t>(length), palette);
    win::_lclose(file);
    return bitmap;
}

// Splits the name at `hash`: "shapes.dll#12" with hash 10 gives library "shapes.dll", property
// "$shapes.dll" and resource 12. The library handle is kept on the top-level window, so later
// loads from any of its children reuse it until free_pictures runs for that window.
win::HANDLE PM_LOADRESOURCE(win::HWND hwnd, win::LPCSTR name, std::size_t hash, char kind) {
    if (!name) return 0;
    const std::string text(name);
    if (hash >= text.size() || text[hash] != '#') return 0;
    const std::string library = text.substr(0, std::min(hash, kLibraryNameMax));
    const std::string property = "$" + library;
    const win::HWND top = top_level(hwnd);
    win::HINSTANCE instance = top ? win::GetProp(top, property.c_str()) : 0;
    if (!instance) {
        instance = win::LoadLibrary(library.c_str());
        // Values below 32 are error codes of LoadLibrary, not handles.
        if (instance < 32) return 0;
        // If the handle cannot be stored, nothing would release the library later, so it is let go
        // here.
        if (top && !win::SetProp(top, property.c_str(), instance)) {
            win::FreeLibrary(instance);
            return 0;
        }
    }
    const std::string resource = text.substr(hash + 1);
    // Text that does not begin with a number yields 0 and is looked up as a resource name instead.
    const long number = std::strtol(resource.c_str(), nullptr, 10);
    const win::LPCSTR id =
        number ? win::MAKEINTRESOURCE(static_cast<win::WORD>(number)) : resource.c_str();
    const win::HANDLE loaded = kind == 'I' ? win::HANDLE(win::LoadIcon(instance, id))
                                           : win::HANDLE(win::LoadBitmap(instance, id));
    // Without a window to keep the library it goes again at once.
    if (!top) win::FreeLibrary(instance);
    return loaded;
}

// The window's old icon and name go first, whatever the new name is, so after a failed load the
// window holds the default icon and the result is 0.
win::HICON PM_LOADICON(win::HWND hwnd, win::LPCSTR name) {
    if (hwnd) {
        if (const win::ATOM old = win::RemoveProp(hwnd, "ICO")) win::DeleteAtom(old);
        const win::HICON shown = win::GetWindowWord(hwnd, kIconWord);
        if (shown && shown != defaultIcon) win::DestroyIcon(shown);
        win::SetWindowWord(hwnd, kIconWord, defaultIcon);
    }
    if (!name || !*name || name[0] == '0') return 0;
    std::string file(name);
    win::UINT index = 0;
    if (const std::size_t semicolon = file.find(';'); semicolon != std::string::npos) {
        // "app.exe;2" means icon 2 of app.exe; without a semicolon the index is 0.
        index = static_cast<win::WORD>(std::strtol(file.c_str() + semicolon + 1, nullptr, 10));
        file.resize(semicolon);
    }
    win::HICON icon = 0;
    if (const std::size_t hash = file.find('#'); hash != std::string::npos)
        icon = PM_LOADRESOURCE(hwnd, file.c_str(), hash, 'I');
    else
        icon = win::ExtractIcon(hInstQuorvue, file.c_str(), index);
    if (icon == 1) icon = 0;  // not a program file
    if (hwnd && icon) {
        // Stores the name as given, including any index after the semicolon, and only after a
        // successful load.
        replace_name_atom(hwnd, name);
        win::SetWindowWord(hwnd, kIconWord, icon);
    }
    return icon;
}

// A failed load falls back to the default bitmap, yet the requested name is still recorded on the
// window. With a window, the bitmap and palette belong to its properties, even if the palette is
// also handed out; without one, the caller owns what it receives, apart from the shared default.
win::HBITMAP PM_LOADBITMAP(win::HWND hwnd, win::LPCSTR name, win::HPALETTE* palette) {
    win::HPALETTE made = 0;
    win::HBITMAP bitmap = 0;
    const std::string text = name ? name : "";
    if (const std::size_t hash = text.find('#'); hash != std::string::npos)
        bitmap = PM_LOADRESOURCE(hwnd, text.c_str(), hash, 'B');
    else
        bitmap = read_dib_file(text.c_str(), &made);
    if (!bitmap) bitmap = defaultBitmap;
    if (hwnd) {
        // The old bitmap is spared when it is the shared default or the very handle about to be
        // stored.
        if (const win::HBITMAP old = win::RemoveProp(hwnd, "BMAP");
            old && old != defaultBitmap && old != bitmap)
            win::DeleteObject(old);
        if (bitmap) win::SetProp(hwnd, "BMAP", bitmap);
        replace_name_atom(hwnd, text.c_str());
        if (const win::HPALETTE old = win::RemoveProp(hwnd, "PALT")) win::DeleteObject(old);
        if (made) win::SetProp(hwnd, "PALT", made);
    }
    if (palette)
        *palette = made;
    else if (made && !hwnd)
        win::DeleteObject(made);
    return bitmap;
}

win::HICON PM_LOADSTOCKICON(win::HWND hwnd, win::LPCSTR name) {
    const std::string text = name ? name : "";
    // A null or unrecognised name keeps this ordinal.
    win::WORD ordinal = win::IDI_APPLICATION;
    if (win::text::equal_nocase(text, "STOP") || text == "HAND")
        ordinal = win::IDI_HAND;
    else if (text == "INFO" || text == "ASTERISK")
        ordinal = win::IDI_ASTERISK;
    else if (text == "EXCLAMATION")
        ordinal = win::IDI_EXCLAMATION;
    else if (text == "QUESTION")
        ordinal = win::IDI_QUESTION;
    const win::HICON icon = win::LoadIcon(0, win::MAKEINTRESOURCE(ordinal));
    if (hwnd && icon) win::SendMessage(hwnd, win::STM_SETICON, icon, 0);
    return icon;
}

// Releases what the loaders attached to this window. Libraries hang on the top-level window, so
// they are freed only when that window is passed. `hasIconWord` must be false for windows without
// a word at kIconWord.
void free_pictures(win::HWND hwnd, bool hasIconWord) {
    if (const win::ATOM atom = win::RemoveProp(hwnd, "ICO")) win::DeleteAtom(atom);
    if (const win::HBITMAP bitmap = win::RemoveProp(hwnd, "BMAP");
        bitmap && bitmap != defaultBitmap)
        win::DeleteObject(bitmap);
    for (const char* key : {"BMPH", "PALT"})
        if (const win::HGDIOBJ object = win::RemoveProp(hwnd, key)) win::DeleteObject(object);
    if (hasIconWord)
        if (const win::HICON icon = win::GetWindowWord(hwnd, kIconWord);
            icon && icon != defaultIcon) {
            win::SetWindowWord(hwnd, kIconWord, 0);
            win::DestroyIcon(icon);
        }
    // Keys are collected first and removed afterwards, since removing properties during EnumProps
    // would change the list being walked.
    std::vector<std::string> libraries;
    win::EnumProps(hwnd, [&](win::HWND, win::LPCSTR key, win::HANDLE) {
        // An integer atom is not a pointer to text, so it must be ruled out before the first
        // character is read.
        if (key && !win::IS_INTATOM(key) && key[0] == '$') libraries.emplace_back(key);
        return win::TRUE;
    });
    for (const std::string& key : libraries)
        if (const win::HINSTANCE library = win::GetProp(hwnd, key.c_str());
            library && win::GetModuleUsage(library)) {
            win::RemoveProp(hwnd, key.c_str());
            win::FreeLibrary(library);
        }
}

}  // namespace quorvue
