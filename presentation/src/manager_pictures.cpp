// Each picture is a disc in its own colour on the button face's gray, with a
// darker rim: the ribbon's and the outline's 16 by 15, the side tool bar's
// 32 by 32.
#include "manager_pictures.h"

#include <cstring>
#include <vector>

#include "win/gdi.h"
#include "win/resources.h"

namespace quorvue {

namespace {

struct Picture {
    const char* name;
    int width, height;
    win::BYTE red, green, blue;
};

// The size given here fixes the row length, disc and registered bytes worked out in disc_of. The
// five entries from ent_type to trvlev5 are the ones AM_INITMANAGER loads through
// kLevelBitmapNames, so a name changed here must change there too.
constexpr Picture kPictures[] = {
    {"EntNew", 16, 15, 0, 128, 0},        {"EntProp", 16, 15, 0, 0, 192},
    {"EntShip", 16, 15, 128, 0, 128},     {"SearchWin", 16, 15, 0, 128, 192},
    {"SearchTbl", 16, 15, 192, 128, 0},   {"SearchSSP", 16, 15, 128, 64, 0},
    {"ViewAll", 16, 15, 64, 64, 192},     {"ViewAppType", 16, 15, 0, 96, 160},
    {"ViewCheckIn", 16, 15, 192, 0, 0},   {"ViewFlag", 16, 15, 224, 160, 0},
    {"Refresh", 16, 15, 0, 160, 96},      {"CheckIn", 16, 15, 160, 0, 64},
    {"CheckOut", 16, 15, 64, 0, 160},     {"ButDB", 32, 32, 0, 96, 160},
    {"ButXTU", 32, 32, 192, 128, 0},      {"ButQFR", 32, 32, 0, 128, 192},
    {"ButYXK", 32, 32, 128, 64, 0},       {"ButRD", 32, 32, 160, 0, 64},
    {"ButPOPUP", 32, 32, 128, 0, 128},    {"ButRptBldr", 32, 32, 192, 0, 0},
    {"ButPLNQ", 32, 32, 0, 160, 96},      {"ButMsg", 32, 32, 224, 160, 0},
    {"ButHelp", 32, 32, 64, 64, 192},     {"ButLotusNotes", 32, 32, 224, 192, 0},
    {"ButNotesGMX", 32, 32, 160, 128, 0}, {"ent_type", 16, 15, 0, 0, 160},
    {"ent_class", 16, 15, 0, 128, 128},   {"ent_entid", 16, 15, 0, 128, 0},
    {"trvlev4", 16, 15, 128, 128, 0},     {"trvlev5", 16, 15, 128, 0, 0},
};

// A 24-bit DIB (without its file header) of the picture.
std::vector<win::BYTE> disc_of(const Picture& p) {
    // DIB rows are padded to a multiple of four bytes: 16 pixels take 48 bytes and 32 take 96,
    // while a 17-pixel row would go from 51 to 52.
    const int row = (p.width * 3 + 3) / 4 * 4;
    win::BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = p.width;
    h.biHeight = p.height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = static_cast<win::DWORD>(row * p.height);
    // The fill value 192 is the gray background; the header is then copied over the first bytes.
    std::vector<win::BYTE> bytes(sizeof h + h.biSizeImage, 192);
    std::memcpy(bytes.data(), &h, sizeof h);
    // Half the shorter side less one keeps the disc off the edges: 16 by 15 gives 6, 32 by 32
    // gives 15.
    const int radius = (p.height < p.width ? p.height : p.width) / 2 - 1;
    const int cx = p.width / 2, cy = p.height / 2;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 > radius * radius) continue;
            // Compares squared distances, so no root is needed. With radius 6 the rim is where d2
            // runs from 26 to 36.
            const bool rim = d2 > (radius - 1) * (radius - 1);
            win::BYTE* px = bytes.data() + sizeof h + y * row + x * 3;
            // A 24-bit DIB stores blue first, then green, then red.
            px[0] = static_cast<win::BYTE>(rim ? p.blue / 2 : p.blue);
            px[1] = static_cast<win::BYTE>(rim ? p.green / 2 : p.green);
            px[2] = static_cast<win::BYTE>(rim ? p.red / 2 : p.red);
        }
    return bytes;
}

}  // namespace

void register_manager_pictures(win::HINSTANCE instance) {
    // Built once and kept until the program ends, in the order of kPictures, because the loop
    // below pairs name and bytes by index.
    static const std::vector<std::vector<win::BYTE>> dibs = [] {
        std::vector<std::vector<win::BYTE>> all;
        for (const Picture& p : kPictures) all.push_back(disc_of(p));
        return all;
    }();
    for (std::size_t i = 0; i < dibs.size(); ++i)
        win::resources::register_resource(instance, win::RT_BITMAP, kPictures[i].name, dibs[i]);
}

}  // namespace quorvue
