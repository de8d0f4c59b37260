// Icons and bitmaps from files and libraries, picture lists, and owner-drawn
// bitmap buttons and list items, checked on the pixels they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "control_methods.h"
#include "definition.h"
#include "form_fixture.h"
#include "object_registry.h"
#include "picture_drawing.h"
#include "picture_files.h"
#include "property_request.h"
#include "qv/marks.h"
#include "win/control_constants.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/tasks.h"
#include "win/user.h"
#include "win/window.h"

namespace quorvue::testing {
namespace {

// A COLORREF keeps red in its low byte and blue in its third, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr win::COLORREF kBlack = 0x000000, kRed = 0x0000FF, kBlue = 0xFF0000;
constexpr int kSide = 6;  // each image of the strip: 6 x 6, a black frame round its colour

// The defaults describe a good file: two 6 x 6 images side by side, 24 bits, bottom row first. A
// test case overrides a field or two and leaves the rest valid, so a refusal can be traced to the
// field it changed. The values are written as given, even when they contradict the data that
// follows.
struct DibParts {
    // A negative height marks a file whose rows run from the top down.
    win::LONG width = 2 * kSide, height = kSide;
    win::WORD bits = 24;
    // Zero claims the full table for the bit depth, 256 colours at 8 bits.
    win::DWORD colours = 0;  // biClrUsed
    win::DWORD sizeImage = 0;
    win::DWORD headerSize = 40;
    char magic[2] = {'B', 'M'};
    // Counts the colours really written, apart from the claim in colours, so that a header can
    // promise 100,000 entries over a table of 256.
    std::size_t tableEntries = 0;
    std::size_t cut = 0;  // bytes dropped from the end
};

// Bitmap files store numbers low byte first, and the casts drop the higher bits: 0x0203 becomes 03
// 02.
void put16(std::vector<win::BYTE>& out, unsigned v) {
    out.push_back(static_cast<win::BYTE>(v));
    out.push_back(static_cast<win::BYTE>(v >> 8));
}
// The low half goes first, so 0x00010203 becomes 03 02 01 00.
void put32(std::vector<win::BYTE>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The pixel of the two-image strip: a black frame, red inside image 1 and
// blue inside image 2.
win::COLORREF strip_pixel(int x, int y) {
    // The column within its own image: x = 8 gives 2, inside image 2, while columns 0, 5, 6 and 11
    // of the strip belong to the frames.
    const int ix = x % kSide;
    if (ix == 0 || ix == kSide - 1 || y == 0 || y == kSide - 1) return kBlack;
    return x < kSide ? kRed : kBlue;
}

// The image rows of a bitmap file (bottom row first), as the parts say.
std::vector<win::BYTE> image_rows(const DibParts& p) {
    // A header that lies about its height still comes with a few rows only.
    const long rows = std::min<long>(p.height < 0 ? -p.height : p.height, 4 * kSide);
    // Rows of a bitmap are padded to whole groups of 4 bytes. For 12 pixels of 24 bits, (288 + 31)
    // / 32 * 4 gives 36 bytes; at 4 bits the 48 bits of a row take 8 bytes.
    const std::size_t stride = (static_cast<std::size_t>(p.width) * p.bits + 31) / 32 * 4;
    std::vector<win::BYTE> out(stride * static_cast<std::size_t>(rows), 0);
    if (p.bits != 24) {
        // At other depths the tests look at no pixels, so a repeating pattern is enough to fill
        // the rows.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<win::BYTE>(i * 7);
        return out;
    }
    for (long r = 0; r < rows; ++r) {
        // Turns the row's place in the file into a row of the picture. With a height of 6, file
        // row 0 is picture row 5; with -6 it is picture row 0.
        const long y = p.height > 0 ? rows - 1 - r : r;
        for (long x = 0; x < p.width; ++x) {
            const win::COLORREF c = strip_pixel(static_cast<int>(x), static_cast<int>(y));
            win::BYTE* px =
                &out[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(x) * 3];
            // A 24-bit pixel is stored as blue, green, red, the reverse of a COLORREF's bytes, so
            // blue comes from the top of the value and red from the bottom.
            px[0] = static_cast<win::BYTE>(c >> 16);
            px[1] = static_cast<win::BYTE>(c >> 8);
            px[2] = static_cast<win::BYTE>(c);
        }
    }
    return out;
}

// Puts together the 14-byte file header, a 40-byte information header, the colour table and the
// rows. The information header takes 40 bytes even when headerSize names another length, so that
// case differs from a good file in that one field.
std::vector<win::BYTE> bitmap_file(const DibParts& p) {
    const std::vector<win::BYTE> rows = image_rows(p);
    std::vector<win::BYTE> info;
    put32(info, p.headerSize);
    put32(info, static_cast<std::uint32_t>(p.width));
    put32(info, static_cast<std::uint32_t>(p.height));
    put16(info, 1);
    put16(info, p.bits);
    put32(info, 0);
    put32(info, p.sizeImage);
    put32(info, 2835);
    put32(info, 2835);
    put32(info, p.colours);
    put32(info, 0);
    // Entry i is written as the bytes 3i, 2i, i and 0, which a colour table reads as blue, green,
    // red and a spare byte. Entry 5 is 0x050A0F and so holds blue 15, green 10 and red 5.
    for (std::size_t i = 0; i < p.tableEntries; ++i)
        put32(info, static_cast<std::uint32_t>(i * 0x010203));
    info.insert(info.end(), rows.begin(), rows.end());
    std::vector<win::BYTE> file{static_cast<win::BYTE>(p.magic[0]),
                                static_cast<win::BYTE>(p.magic[1])};
    // The size is taken before the cut below, so a shortened file still claims its full length.
    put32(file, static_cast<std::uint32_t>(14 + info.size()));
    put32(file, 0);
    // Offset of the rows from the start of the file: 54 without a table, 1078 with 256 entries.
    put32(file, static_cast<std::uint32_t>(14 + 40 + 4 * p.tableEntries));
    file.insert(file.end(), info.begin(), info.end());
    // The cut is held to the file's length, because the unsigned subtraction would otherwise wrap
    // to a huge size.
    file.resize(file.size() - std::min(p.cut, file.size()));
    return file;
}

// Adds the two things the picture tests share: putting a file on the emulated drive C, and reading
// back single pixels, either from a bitmap or from what a window has drawn.
class Pictures : public FormTest {
  protected:
    // Writes the bytes as C:\<name> and answers the DOS path.
    std::string write_file(const std::string& name, const std::vector<win::BYTE>& bytes) {
        // Binary mode keeps bytes that look like line ends unchanged. The stream closes as the
        // function returns, so the file is complete before the caller uses its path.
        std::ofstream out(drive_c() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return "C:\\" + name;
    }
    // A bitmap's pixels can be read only through a device context that has it selected. The old
    // object is selected again before the context goes, which leaves the bitmap free for the
    // caller to delete.
    static win::COLORREF pixel_of(win::HBITMAP bitmap, int x, int y) {
        const win::HDC dc = win::CreateCompatibleDC(0);
        const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
        const win::COLORREF c = win::GetPixel(dc, x, y);
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
        return c;
    }
    // Reads what is on the window at this moment in client coordinates. Tests call UpdateWindow
    // first, so that a pending paint has been carried out.
    static win::COLORREF pixel_on(win::HWND hwnd, int x, int y) {
        const win::HDC dc = win::GetDC(hwnd);
        const win::COLORREF c = win::GetPixel(dc, x, y);
        win::ReleaseDC(hwnd, dc);
        return c;
    }
};

// Each case is written to disk and loaded by its DOS path. A refusal shows as the default picture
// and not as a zero handle, so the tests compare with default_bitmap().
TEST_F(Pictures, BitmapFilesAreReadOrRefusedForTheDefaultPicture) {
    struct Case {
        const char* what;
        DibParts parts;
        bool loads;
        bool palette;
    };
    // Of the files that load, only the one with all 256 colours also yields a palette; the
    // 16-colour file and the 8-bit file with 20 colours load without one. The refused files have
    // headers that disagree with their data or name a form that is not taken.
    const Case cases[] = {
        {"24 bits", {}, true, false},
        {"top-down rows", {.height = -kSide}, true, false},
        {"256 colours", {.bits = 8, .tableEntries = 256}, true, true},
        {"16 colours", {.bits = 4, .tableEntries = 16}, true, false},
        {"a short colour table", {.bits = 8, .colours = 20, .tableEntries = 20}, true, false},
        {"one byte short", {.cut = 1}, false, false},
        {"OS/2 header", {.headerSize = 12}, false, false},
        {"a later header", {.headerSize = 108}, false, false},
        {"not BM", {.magic = {'X', 'M'}}, false, false},
        // Says its image has 10 bytes: its rows would be read past them.
        {"image size too small", {.sizeImage = 10}, false, false},
        {"image size past the end", {.sizeImage = 1000000}, false, false},
        // A table of 100,000 colours in a small file.
        {"colour count past the end",
         {.bits = 8, .colours = 100000, .tableEntries = 256},
         false,
         false},
        {"more colours than bits", {.bits = 8, .colours = 300, .tableEntries = 300}, false, false},
        {"no width", {.width = 0}, false, false},
        {"a height past the end", {.height = 0x7FFFFFFF}, false, false},
        {"16 bits", {.bits = 16}, false, false},
    };
    // Gives each case a file of its own, P0.BMP, P1.BMP and so on.
    int n = 0;
    for (const Case& c : cases) {
        const std::string path =
            write_file("P" + std::to_string(n++) + ".BMP", bitmap_file(c.parts));
        // Cleared for each case, so a palette handle from an earlier case cannot pass for a new
        // one.
        win::HPALETTE palette = 0;
        const win::HBITMAP bitmap = PM_LOADBITMAP(0, path.c_str(), &palette);
        ASSERT_NE(bitmap, 0) << c.what;
        EXPECT_EQ(bitmap != default_bitmap(), c.loads) << c.what;
        EXPECT_EQ(palette != 0, c.palette) << c.what;
        if (c.palette) {
            win::PALETTEENTRY entry{};
            EXPECT_EQ(win::GetPaletteEntries(palette, 5, 1, &entry), 1u);
            // Table entry 5 holds blue 15, green 10, red 5.
            EXPECT_EQ(entry.peRed, 5);
            EXPECT_EQ(entry.peGreen, 10);
            EXPECT_EQ(entry.peBlue, 15);
            // One entry is answered even for index 255, so the palette reaches to the end of the
            // table.
            EXPECT_EQ(win::GetPaletteEntries(palette, 255, 1, &entry), 1u);
        }
        // The samples lie at (2, 1) inside image 1, (8, 4) inside image 2 and (0, 0) on the frame.
        // Red and blue in their places show that the byte order and the row padding were read
        // properly.
        if (c.parts.bits == 24 && c.loads) {
            win::BITMAP bm{};
            win::GetObject(bitmap, sizeof bm, &bm);
            EXPECT_EQ(bm.bmWidth, 2 * kSide);
            EXPECT_EQ(bm.bmHeight, kSide);
            EXPECT_EQ(pixel_of(bitmap, 2, 1), kRed) << c.what;
            EXPECT_EQ(pixel_of(bitmap, kSide + 2, kSide - 2), kBlue) << c.what;
            EXPECT_EQ(pixel_of(bitmap, 0, 0), kBlack) << c.what;
        }
        // The default picture is shared and later cases compare with it, so only a bitmap made for
        // this case is deleted.
        if (bitmap != default_bitmap()) win::DeleteObject(bitmap);
        if (palette) win::DeleteObject(palette);
    }
    // A missing file and an empty name take the same way out as a bad file, and the caller may
    // pass no place for a palette.
    EXPECT_EQ(PM_LOADBITMAP(0, "C:\\NOWHERE.BMP", nullptr), default_bitmap());
    EXPECT_EQ(PM_LOADBITMAP(0, "", nullptr), default_bitmap());
}

// Two buttons find their picture in a library, one asks it for an unknown number and one names an
// unknown library. The module's use count then shows how often the library was loaded and when it
// was let go.
TEST_F(Pictures, LibrariesAreLoadedOncePerTopLevelWindow) {
    // Static storage keeps the bytes in place after the test function returns.
    static std::vector<win::BYTE> resource;
    const std::vector<win::BYTE> file = bitmap_file(DibParts{});
    resource.assign(file.begin() + 14, file.end());  // a resource has no file header
    const win::HMODULE library = win::tasks::register_module("PICS.DLL");
    // The same picture is registered under a number and under a name, to cover both spellings
    // after the "#" in a definition.
    win::resources::register_resource(library, win::RT_BITMAP, win::MAKEINTRESOURCE(12), resource);
    win::resources::register_resource(library, win::RT_BITMAP, "STRIP", resource);

    build_form({"F||WINDOW||0|0|300|200|Pictures|1|1",
                "F.A||PUSHBMP|F|10|10|40|20|hint A|1|1|0|0||PICS.DLL#12",
                "F.B||PUSHBMP|F|60|10|40|20|hint B|1|1|0|0||PICS.DLL#STRIP",
                "F.C||PUSHBMP|F|110|10|40|20||1|1|0|0||PICS.DLL#13",
                "F.D||PUSHBMP|F|160|10|40|20||1|1|0|0||NOLIB.DLL#12"});
    const win::HWND a = find_object("F.A"), b = find_object("F.B");
    ASSERT_NE(a, 0);
    // The control keeps its bitmap handle in the window property BMAP, where the test can read it
    // without painting.
    const win::HBITMAP first = win::GetProp(a, "BMAP");
    EXPECT_NE(first, default_bitmap());
    EXPECT_EQ(pixel_of(first, kSide + 2, 2), kBlue);
    EXPECT_NE(win::GetProp(b, "BMAP"), default_bitmap());
    // An unknown resource or library: the default picture.
    EXPECT_EQ(win::GetProp(find_object("F.C"), "BMAP"), default_bitmap());
    EXPECT_EQ(win::GetProp(find_object("F.D"), "BMAP"), default_bitmap());
    // The library's handle sits on the form under "$" and the file name. All the form's controls
    // can find it there, and a library that failed to load leaves no handle behind.
    EXPECT_EQ(win::GetProp(form, "$PICS.DLL"), library);
    EXPECT_EQ(win::GetProp(form, "$NOLIB.DLL"), 0);
    // Three buttons name PICS.DLL, yet it is loaded once.
    EXPECT_EQ(win::GetModuleUsage(library), 1);
    EXPECT_EQ(PM_OBJECTPROPERTY("F.A", "BITMAP", "", PR_GET), "PICS.DLL#12");

    // The form owns the library's one use, so destroying it must bring the count back to zero
    // before the module is unregistered.
    win::DestroyWindow(form);
    EXPECT_EQ(win::GetModuleUsage(library), 0);
    win::resources::unregister(library);
}

// Sets the icon in two ways, as a property and by PM_LOADICON, and after each reads both the
// handle in the form's window word and the name that the property answers.
TEST_F(Pictures, IconsComeFromProgramFilesOrNone) {
    build_form({"F||WINDOW||0|0|300|200|Icons|1|1|0|0||||"});
    const win::HICON application = win::LoadIcon(0, win::MAKEINTRESOURCE(win::IDI_APPLICATION));
    // Setting a property answers its former value, which is empty here because the definition
    // names no icon.
    EXPECT_EQ(PM_OBJECTPROPERTY("F", "ICON", "NOTEPAD.EXE", PR_SET), "");
    EXPECT_EQ(win::GetWindowWord(form, 10), application);
    EXPECT_EQ(PM_OBJECTPROPERTY("F", "ICON", "", PR_GET), "NOTEPAD.EXE");
    // A fourth icon the program does not have, a file that is not a program,
    // and "0": no icon, the default one stands in.
    for (const char* name : {"NOTEPAD.EXE;3", "README.TXT", "0", "0NOTEPAD.EXE", ""}) {
        // The call answers 0, while the window word receives the default icon and the stored name
        // is cleared. The three checks together show that a failed load does not leave the former
        // icon or its name in place.
        EXPECT_EQ(PM_LOADICON(form, name), 0) << name;
        EXPECT_EQ(win::GetWindowWord(form, 10), default_icon()) << name;
        EXPECT_EQ(PM_OBJECTPROPERTY("F", "ICON", "", PR_GET), "") << name;
    }
    EXPECT_EQ(PM_LOADSTOCKICON(0, "stop"), win::LoadIcon(0, win::MAKEINTRESOURCE(win::IDI_HAND)));
    EXPECT_EQ(PM_LOADSTOCKICON(0, "INFO"),
              win::LoadIcon(0, win::MAKEINTRESOURCE(win::IDI_ASTERISK)));
    // Only STOP is compared without regard to case.
    EXPECT_EQ(PM_LOADSTOCKICON(0, "question"), application);
}

// Runs each text through the parser and its list back through the formatter. The two need not
// agree letter for letter: values out of range and pictures past the fourth come back corrected or
// not at all.
TEST_F(Pictures, PictureListsAndTheirText) {
    struct Case {
        const char* text;
        // Each picture takes one byte, the first in the lowest: the column in the high four bits,
        // the image number less one in the low four. "2,3-4" gives 0x11 for image 2 in column 1
        // and 0x42 for image 3 in column 4, together 0x4211.
        win::DWORD list;
        const char* rest;
        const char* written;
    };
    // A picture without a column goes to column 1, and an image or column out of range becomes 1.
    // In the fourth text, 17 becomes 0x10, 0-3 becomes 0x30 and 5-16 becomes 0x14. Four bytes hold
    // four pictures, so the fifth of "1,2,3,4,5" is dropped. Without a separator the whole text is
    // the rest and the list is 0.
    const Case cases[] = {
        {"2,3-4:Two pictures", 0x4211, "Two pictures", "2,3-4:"},
        {"1:One", 0x10, "One", "1:"},
        {"16-15:Last", 0xFF, "Last", "16-15:"},
        {"17,0-3,5-16:Out of range", 0x143010, "Out of range", "1,1-3,5:"},
        {"1,2,3,4,5:Five", 0x13121110, "Five", "1,2,3,4:"},
        {":Empty", 0, "Empty", ""},
        {"No separator", 0, "No separator", ""},
    };
    for (const Case& c : cases) {
        std::string_view rest;
        EXPECT_EQ(PM_PARSEPICTURES(c.text, ':', &rest), c.list) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
        EXPECT_EQ(PM_FORMATPICTURES(c.list, ':'), c.written) << c.text;
    }
    // Bitmap buttons: a strip of fewer images falls back.
    struct Image {
        // Image numbers count from 0, and -1 says that the strip has nothing to show for the
        // wanted one. Image 3 of 2 falls back to 1 and image 4 of 4 to 0, but image 3 of 1 gives
        // -1.
        int wanted, count, shown;
    };
    const Image images[] = {{0, 1, 0}, {1, 1, -1}, {2, 1, -1}, {3, 2, 1}, {3, 1, -1},
                            {4, 1, 0}, {5, 1, -1}, {5, 2, 1},  {5, 6, 5}, {4, 4, 0}};
    for (const Image& i : images)
        EXPECT_EQ(button_image(i.wanted, i.count), i.shown) << i.wanted << " of " << i.count;
}

// Follows a picture list from the definition into the item data, then on to the pixels of the
// drawn item, and lastly through the UPDATE and INSERT methods.
TEST_F(Pictures, OwnerDrawnListItemsDrawTheirPicturesAndText) {
    const std::string strip = write_file("STRIP.BMP", bitmap_file(DibParts{}));
    // The definition names the strip, gives two items, of which only the first has a picture list,
    // and ends with the number of images in the strip.
    const std::string list = std::string("F.L||LISTBOX|F|10|10|200|100||1|1|1350565888|1024||") +
                             strip + "||||||||2,1-3:Blue red^Plain|||||2";
    build_form({"F||WINDOW||0|0|300|200|List|1|1", list.c_str()});
    const win::HWND hwnd = find_object("F.L");
    ASSERT_NE(hwnd, 0);
    // Image 2 in column 1 is 0x11 and image 1 in column 3 is 0x30 in the next byte. The list is
    // kept as the item's data, and the item's text no longer carries it.
    EXPECT_EQ(win::SendMessage(hwnd, win::LB_GETITEMDATA, 0, 0), 0x3011);
    char text[32] = {};
    win::SendMessage(hwnd, win::LB_GETTEXT, 0, reinterpret_cast<win::LPARAM>(text));
    EXPECT_STREQ(text, "Blue red");
    win::RECT item{};
    win::SendMessage(hwnd, win::LB_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&item));
    const int height = item.bottom - item.top;
    // The vertical centring below needs an item at least as high as an image.
    ASSERT_GE(height, kSide);
    win::UpdateWindow(hwnd);
    // Placement 2: two pixels from the column's left edge, centred vertically.
    const int y = (height - kSide) / 2 + kSide / 2;
    // The image covers x = 2 to 7 and the sample is its middle, x = 5, clear of the black frame.
    EXPECT_EQ(pixel_on(hwnd, 2 + kSide / 2, y), kBlue);             // image 2, column 1
    // Columns are one image wide, so column 3 starts at 12 and its image has its middle at 17.
    EXPECT_EQ(pixel_on(hwnd, 2 * kSide + 2 + kSide / 2, y), kRed);  // image 1, column 3
    EXPECT_EQ(pixel_on(hwnd, 2 + kSide / 2, height + y), kRed);     // no list: image 1
    // The text starts 4 pixels after the last column; the rest is the window's.
    EXPECT_EQ(pixel_on(hwnd, 190, y), win::GetSysColor(win::COLOR_WINDOW));

    // Selected: the highlight fills the item.
    win::SendMessage(hwnd, win::LB_SETCURSEL, 0, 0);
    win::UpdateWindow(hwnd);
    EXPECT_EQ(pixel_on(hwnd, 190, y), win::GetSysColor(win::COLOR_HIGHLIGHT));
    // The picture is drawn over the highlight and keeps its own colours.
    EXPECT_EQ(pixel_on(hwnd, 2 + kSide / 2, y), kBlue);

    // UPDATE answers the old list and sets the new one; INSERT takes pictures too.
    EXPECT_EQ(control_method(hwnd, OT_LISTBOX, "UPDATE", with_marks("1|3-2")), "2,1-3");
    EXPECT_EQ(win::SendMessage(hwnd, win::LB_GETITEMDATA, 0, 0), 0x22);
    // There is no item 9, so the answer is empty.
    EXPECT_EQ(control_method(hwnd, OT_LISTBOX, "UPDATE", with_marks("9|1")), "");
    // INSERT answers the new item's number, counted from 1; its data is then found at index 2 as
    // 0x21, image 2 in column 2.
    EXPECT_EQ(control_method(hwnd, OT_LISTBOX, "INSERT", with_marks("3|2-2:Third")), "3");
    EXPECT_EQ(win::SendMessage(hwnd, win::LB_GETITEMDATA, 2, 0), 0x21);
}

// The button is first painted by the normal way, then drawn in the pressed and the released state
// by messages the test makes itself, which needs no mouse input.
TEST_F(Pictures, BitmapButtonsPickTheirImageAndShowTheirHint) {
    const std::string strip = write_file("STRIP.BMP", bitmap_file(DibParts{}));
    // The 2 at the end tells how many images the strip holds, so each is 6 pixels wide. The button
    // of 24 x 12 stretches one of them by 4 across and 2 down.
    const std::string button =
        "F.GO||PUSHBMP|F|10|10|24|12|Go on|1|1|0|0||" + strip + "|||||||||||||2";
    build_form({"F||WINDOW||0|0|300|200|Buttons|1|1", button.c_str(),
                "F.ST||STATUS|F|0|180|300|20|Ready|1|1"});
    const win::HWND hwnd = find_object("F.GO"), status = find_object("F.ST");
    ASSERT_NE(hwnd, 0);
    win::UpdateWindow(hwnd);
    // Image 0 stretched over the button: red.
    EXPECT_EQ(pixel_on(hwnd, 12, 6), kRed);

    const win::HDC dc = win::GetDC(hwnd);
    // An owner-drawn button has its owner draw it, so the message goes to the form. The sample at
    // (12, 6) comes from pixel (3, 3) of the image, inside the frame.
    win::DRAWITEMSTRUCT item{win::ODT_BUTTON, 0, 0, win::ODA_SELECT, win::ODS_SELECTED, hwnd, dc,
                             {0, 0, 24, 12},  0};
    win::SendMessage(form, win::WM_DRAWITEM, 0, reinterpret_cast<win::LPARAM>(&item));
    EXPECT_EQ(win::GetPixel(dc, 12, 6), kBlue);  // pressed: image 1
    char shown[32] = {};
    win::GetWindowText(status, shown, sizeof shown);
    // Drawing the pressed state also puts the button's hint on the status line.
    EXPECT_STREQ(shown, "Go on");
    // With the selected state gone, the status line must get its earlier text back.
    item.itemState = 0;
    win::SendMessage(form, win::WM_DRAWITEM, 0, reinterpret_cast<win::LPARAM>(&item));
    win::GetWindowText(status, shown, sizeof shown);
    EXPECT_STREQ(shown, "Ready");
    EXPECT_EQ(win::GetPixel(dc, 12, 6), kRed);
    win::ReleaseDC(hwnd, dc);
}

// The same strip is sampled at points chosen so that stretching and drawing at its own size give
// different colours.
TEST_F(Pictures, ABitmapControlShowsItsPictureStretchedOrAtItsSize) {
    const std::string strip = write_file("STRIP.BMP", bitmap_file(DibParts{}));
    const std::string picture = "F.P||BITMAP|F|10|10|48|24||1|1|0|0||" + strip;
    build_form({"F||WINDOW||0|0|300|200|Picture|1|1", picture.c_str()});
    const win::HWND hwnd = find_object("F.P");
    ASSERT_NE(hwnd, 0);
    win::UpdateWindow(hwnd);
    // The strip of 12 x 6 stretched over 48 x 24: image 2 is blue at the right.
    EXPECT_EQ(pixel_on(hwnd, 8, 12), kRed);
    // The strip is enlarged 4 times, so (32, 12) shows strip pixel (8, 3), inside image 2.
    EXPECT_EQ(pixel_on(hwnd, 32, 12), kBlue);
    // IMAGECLIP: drawn at its own size, the rest left to the form's brush.
    EXPECT_EQ(PM_OBJECTPROPERTY("F.P", "IMAGECLIP", "1", PR_SET), "0");
    // The property change has to be painted before the pixels are read again.
    win::UpdateWindow(hwnd);
    // At its own size this is strip pixel (8, 3), blue; stretched, the same spot belonged to image
    // 1.
    EXPECT_EQ(pixel_on(hwnd, 8, 3), kBlue);
    // This spot was blue while the strip was stretched, and now lies outside its 12 x 6 pixels.
    EXPECT_NE(pixel_on(hwnd, 30, 12), kBlue);
    // A picture that cannot be read: the default one, under the name given.
    EXPECT_EQ(PM_OBJECTPROPERTY("F.P", "BITMAP", "C:\\NONE.BMP", PR_SET), strip);
    EXPECT_EQ(win::GetProp(hwnd, "BMAP"), default_bitmap());
    // The property answers the name it was given, although the window holds the default picture.
    EXPECT_EQ(PM_OBJECTPROPERTY("F.P", "BITMAP", "", PR_GET), "C:\\NONE.BMP");
}

TEST_F(Pictures, ARadioBitmapWithOneImageCheckedAndFocusedIsDrawnInverted) {
    const std::string strip = write_file("STRIP.BMP", bitmap_file(DibParts{}));
    // The closing 1 makes the whole strip a single image, which leaves no separate picture for the
    // checked and focused state.
    const std::string radio = "F.R||RADIOBMP|F|10|10|24|12||1|1|0|0||" + strip + "|||||||||1||||1";
    build_form({"F||WINDOW||0|0|300|200|Radio|1|1", radio.c_str()});
    const win::HWND hwnd = find_object("F.R");
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(win::GetProp(form, "ARAD"), hwnd);  // set by its definition
    const win::HDC dc = win::GetDC(hwnd);
    // Only the focus comes from the message. That the button is the checked one is known from the
    // form's ARAD property.
    win::DRAWITEMSTRUCT item{win::ODT_BUTTON, 0, 0, win::ODA_DRAWENTIRE, win::ODS_FOCUS, hwnd, dc,
                             {0, 0, 24, 12},  0};
    win::SendMessage(form, win::WM_DRAWITEM, 0, reinterpret_cast<win::LPARAM>(&item));
    // The strip of one 12 x 6 image: red inverted is cyan, black white.
    EXPECT_EQ(win::GetPixel(dc, 6, 6), 0xFFFF00u);
    // The corner belongs to the black frame, so the inversion covers the whole image and not just
    // its coloured inside.
    EXPECT_EQ(win::GetPixel(dc, 0, 0), 0xFFFFFFu);
    win::ReleaseDC(hwnd, dc);
}

// The expected widths are built from the measured width of one "a" and the tab stops, so they hold
// for any font whose pieces fit their columns.
TEST_F(Pictures, TabbedTextIsMeasuredAndDrawnInColumns) {
    build_form({"F||WINDOW||0|0|300|200|Text|1|1"});
    const win::HDC dc = win::GetDC(form);
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(dc, &tm);
    const int a = win::LOWORD(win::GetTextExtent(dc, "a", 1));
    const int stops[] = {40, 100};
    // Without the column flag the desktop measures; with it each tab goes to
    // the next stop, the last piece adds its width.
    int at = 10;
    // The three pieces start at 0, 40 and 100, measured from the start position, so the width is
    // 100 plus one "a".
    const win::SIZE both = PM_TEXTEXTENT(dc, "a\taa\ta", {2, stops}, true, &at);
    EXPECT_EQ(both.cx, 100 + a);  // the stops count from the start position
    // The position is moved on by the measured width, from 10 to 110 plus one "a", ready for a
    // text that follows.
    EXPECT_EQ(at, 10 + both.cx);
    EXPECT_EQ(both.cy, tm.tmHeight);
    int from = 0;
    const win::SIZE one = PM_TEXTEXTENT(dc, "a\ta", {1, stops}, true, &from);
    EXPECT_EQ(one.cx, 40 + a);  // a single stop is the interval
    int measured = 0;
    // Without the column flag the result must equal what Windows itself measures for the same
    // stop.
    EXPECT_EQ(PM_TEXTEXTENT(dc, "a\tb", {1, stops}, false, &measured).cx,
              win::LOWORD(win::GetTabbedTextExtent(dc, "a\tb", 3, 1, stops)));

    // In columns, a piece too long for its column is cut before the next one.
    win::RECT r{0, 0, 200, 20};
    // A white ground makes every black pixel found below ink from the text.
    win::FillRect(dc, &r, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
    win::SetTextColor(dc, 0);
    win::SetBkMode(dc, win::TRANSPARENT);
    // Twenty letters W are far wider than the first column of 40 pixels, so the piece has to be
    // cut there.
    PM_DRAWTABBEDTEXT(dc, r, "WWWWWWWWWWWWWWWWWWWW\tW", {2, stops}, true);
    // Both results are needed: the gap alone would also hold if nothing had been drawn.
    bool inked = false, gap = true;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < tm.tmHeight; ++y) {
            if (win::GetPixel(dc, x, y) == 0) inked = true;
            // The last half of an average character before the stop at 40 must stay free, so that
            // the cut piece does not touch the next column.
            if (x >= 40 - tm.tmAveCharWidth / 2 && win::GetPixel(dc, x, y) == 0) gap = false;
        }
    EXPECT_TRUE(inked);
    EXPECT_TRUE(gap);
    win::ReleaseDC(form, dc);
}

}  // namespace
}  // namespace quorvue::testing
