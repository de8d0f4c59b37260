// The type outlines of the library's dialogs.
#include "outline_support.h"

#include <cstring>
#include <vector>

#include "controls/trv.h"
#include "controls/trv_functions.h"
#include "messages.h"
#include "module_state.h"
#include "qv/marks.h"
#include "repository_layer.h"
#include "win/gdi.h"
#include "win/message_box.h"
#include "win/resources.h"

namespace entboxes {

namespace {

// Draws the two level pictures in memory and registers them as bitmap resources, from which
// CMLOADLEVELBITMAPS later loads a pair of handles for each outline. make_type_outline joins such
// a pair to a new outline and a type list, after which display names can replace the type names
// shown. register_level_bitmaps has to run before the first outline is made.
constexpr int kSide = 16;

// A picture of the outline levels: "parent" a closed box, "self" a dot, in
// dark blue on white.
std::vector<win::BYTE> level_picture(bool parent) {
    // Bitmap rows must fill a multiple of 4 bytes; 16 pixels of 3 bytes give 48, so no padding is
    // needed.
    constexpr int kRow = kSide * 3;
    win::BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kSide;
    h.biHeight = kSide;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = kRow * kSide;
    // A bitmap resource is the info header followed by the pixels, without a file header. Filling
    // with 255 makes the background white.
    std::vector<win::BYTE> bytes(sizeof h + h.biSizeImage, 255);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // A positive height stores rows from the bottom up, so y 4 is the lower edge of the
            // box and y 6 a line just above it. The dot has radius 3 around (8, 8).
            const bool ink = parent ? (x >= 3 && x <= 12 && y >= 4 && y <= 11 &&
                                       (x == 3 || x == 12 || y == 4 || y == 11 || y == 6))
                                    : ((x - 8) * (x - 8) + (y - 8) * (y - 8) <= 9);
            if (!ink) continue;
            win::BYTE* px = bytes.data() + sizeof h + y * kRow + x * 3;
            // Pixels are stored blue, green, red, so 128, 0, 0 is dark blue.
            px[0] = 128;
            px[1] = px[2] = 0;
        }
    return bytes;
}

}  // namespace

void register_level_bitmaps(win::HINSTANCE instance) {
    // Static, so the pictures are drawn once and their bytes outlive the call.
    static const std::vector<win::BYTE> parent = level_picture(true), self = level_picture(false);
    win::resources::register_resource(instance, win::RT_BITMAP, "parent", parent);
    win::resources::register_resource(instance, win::RT_BITMAP, "self", self);
}

void CMLOADLEVELBITMAPS(win::HBITMAP* pair) {
    pair[0] = win::LoadBitmap(instance(), "parent");
    pair[1] = win::LoadBitmap(instance(), "self");
}

void CMFREELEVELBITMAPS(win::HBITMAP* pair) {
    for (int i = 0; i < 2; ++i)
        if (pair[i]) {
            win::DeleteObject(pair[i]);
            // Zeroed so that the same pair can be passed again without a double delete.
            pair[i] = 0;
        }
}

// On success the caller owns both the outline and the pair, and must destroy the outline before
// freeing the pictures.
win::HWND make_type_outline(win::HWND dialog, win::HWND control, const char* name,
                            const std::string& types, win::HBITMAP* pair) {
    CMLOADLEVELBITMAPS(pair);
    const auto outline = static_cast<win::HWND>(TRVCREATEOUTLINE(control, name, 2, 0, pair));
    if (!outline) {
        show_message(dialog, 72, win::MB_ICONINFORMATION);
        CMFREELEVELBITMAPS(pair);
        return 0;
    }
    if (!TRVLOADLIST(outline, 0, 0, types.c_str(), 0, static_cast<char>(qv::FIELD_MARK), 1,
                     nullptr)) {
        show_message(dialog, 73, win::MB_ICONINFORMATION);
        TRVDESTROYOUTLINE(outline);
        CMFREELEVELBITMAPS(pair);
        return 0;
    }
    return outline;
}

bool CMSHOWTYPEDISPLAYNAMES(win::HWND outline, const std::string& application,
                            const std::string& types, char separator) {
    ModuleState& m = module();
    if (!m.types_loaded || m.native_types.empty()) CMLOADTYPECACHE(application);
    // Tested again because loading may leave the cache empty.
    if (!m.types_loaded || m.native_types.empty()) {
        for (int i = 0; i < 3; ++i) win::MessageBeep(0);
        return false;
    }
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = types.find(separator, at);
        // Cuts out one type per round; the last has no separator behind it and takes the rest.
        // With FORM;MENU and a semicolon the rounds give FORM from 0 and MENU from 5.
        const std::string type = types.substr(at, end == std::string::npos ? end : end - at);
        // A type without a mapping or without an item keeps its text, and an empty display name
        // falls back to the type itself.
        if (const auto display = map_type(m.native_types, m.display_types, type))
            if (const win::WORD item = TRVFINDITEM(outline, type.c_str(), 0))
                TRVSETITEMTEXT(outline, item, display->empty() ? type.c_str() : display->c_str());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    TRVENDUPDATE(outline);
    return true;
}

bool CMGETOUTLINETYPECLASS(win::HWND outline, std::string& type,
                           std::optional<std::string>& klass) {
    const win::WORD item = TRVGETSELITEM(outline);
    if (!item) return false;
    const char* name = TRVGETITEMTEXT(outline, item);
    // Level 0 holds types; below it the item is a class and its parent gives the type.
    if (TRVGETITEMLEVEL(outline, item) == 0) {
        type = name ? name : "";
        klass.reset();
        return true;
    }
    const char* parent = TRVGETITEMTEXT(outline, TRVGETPARENT(outline, item));
    type = parent ? parent : "";
    klass = name ? name : "";
    return true;
}

}  // namespace entboxes
