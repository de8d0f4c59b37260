// The imaging library, the OLE client item and the rich-text control on a
// memory device context: what they draw, read back pixel by pixel, and what
// they make of pictures and texts that are cut short or lie about themselves.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture_samples.h"
#include "reporting/imaging.h"
#include "reporting/ole_item.h"
#include "reporting/rich_text.h"
#include "win/dos_paths.h"
#include "win/gdi.h"

namespace {

using namespace rpt;

// Draws pictures, OLE items and RTF text into a white 400 by 200 memory bitmap and checks the
// pixels and the values returned. The Pictures fixture owns that bitmap, its device context and a
// temporary directory, where file() puts the sample bytes so that they can be opened by path.
// RichTextDrawing adds a draw call and a scan for ink, while the two reader tests check parsed
// text alone and need no device. White counts as untouched, so drawing again in the same place
// needs a repaint first. A COLORREF holds blue in its high byte, which makes 0x0000FF red.
constexpr win::COLORREF kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000,
                        kGrey = 0x808080;

// A 2 by 2 picture: red, green on top; blue, white below.
std::vector<std::uint8_t> bmp_file() {
    win::BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 2;
    h.biHeight = 2;  // bottom-up
    h.biPlanes = 1;
    h.biBitCount = 24;
    // Rows of 6 bytes padded to 8, bottom row first, blue-green-red.
    const std::uint8_t rows[16] = {0xFF, 0, 0,    0xFF, 0xFF, 0xFF, 0, 0,
                                   0,    0, 0xFF, 0,    0xFF, 0,    0, 0};
    win::BITMAPFILEHEADER f{};
    f.bfType = 0x4D42;
    // The pixels follow both headers directly: 14 + 40 = 54, and with the 16 bytes of rows the
    // file is 70 bytes long. The damaged cases further down count their offsets from this layout.
    f.bfOffBits = sizeof f + sizeof h;
    f.bfSize = f.bfOffBits + sizeof rows;
    std::vector<std::uint8_t> out(f.bfSize);
    std::memcpy(out.data(), &f, sizeof f);
    std::memcpy(out.data() + sizeof f, &h, sizeof h);
    std::memcpy(out.data() + f.bfOffBits, rows, sizeof rows);
    return out;
}

std::vector<std::uint8_t> png_file() {
    return picture_samples::png();
}

// The process id in the directory's name keeps test processes running side by side apart. The
// members are plain handles, so TearDown has to give back what SetUp made.
class Pictures : public ::testing::Test {
  public:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pictures-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        dc_ = win::CreateCompatibleDC(0);
        // In GDI a new memory context holds a one-pixel monochrome bitmap, and a bitmap made
        // compatible with it would be monochrome too. The screen's context is used for its colours
        // and can go once the bitmap exists.
        const win::HDC screen = win::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        bitmap_ = win::CreateCompatibleBitmap(screen, 400, 200);
        win::DeleteDC(screen);
        old_ = win::SelectObject(dc_, bitmap_);
        const win::RECT all{0, 0, 400, 200};
        // The checks take any other colour than white as something drawn, so the bitmap must start
        // out white.
        win::FillRect(dc_, &all, win::GetStockObject(win::WHITE_BRUSH));
    }
    void TearDown() override {
        // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
        win::SelectObject(dc_, old_);
        win::DeleteObject(bitmap_);
        win::DeleteDC(dc_);
        // The drive mapping is not held by the fixture and would outlast it, pointing at a
        // directory that is removed next.
        win::dos::map_drive('P', {});
        std::filesystem::remove_all(dir_);
    }
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        // The stream is a temporary, so the file is written out and closed before the path is
        // returned. A second call with the same name replaces the earlier content.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The four quarters of a 40 by 40 square at (x, 0).
    std::vector<win::COLORREF> quarters(int x = 0) const {
        // A 2 by 2 picture stretched to 40 by 40 gives each source pixel a 20 by 20 block.
        // Sampling at 10 and 30 hits the middle of the blocks, away from edges where scaling may
        // blend colours. The order is top left, top right, bottom left, bottom right.
        return {win::GetPixel(dc_, x + 10, 10), win::GetPixel(dc_, x + 30, 10),
                win::GetPixel(dc_, x + 10, 30), win::GetPixel(dc_, x + 30, 30)};
    }
    bool blank() const {
        // Looks at every fifth pixel each way, which is enough for a stretched picture but would
        // miss a thin line between the sampled points.
        for (int y = 0; y < 200; y += 5)
            for (int x = 0; x < 400; x += 5)
                if (win::GetPixel(dc_, x, y) != kWhite) return false;
        return true;
    }

    std::filesystem::path dir_;
    win::HDC dc_ = 0;
    win::HBITMAP bitmap_ = 0;
    win::HGDIOBJ old_ = 0;
};

TEST_F(Pictures, BitmapsPackedDibsAndPngFilesAreStretchedIntoTheirRectangle) {
    const std::vector<std::uint8_t> bmp = bmp_file();
    // A packed DIB is the same data without the 14-byte file header, so it starts at the info
    // header.
    const std::vector<std::uint8_t> dib(bmp.begin() + 14, bmp.end());
    const std::vector<win::COLORREF> expected = {kRed, kGreen, kBlue, kWhite};
    win::dos::map_drive('P', dir_);
    // The last name reaches the first file through the mapped drive, and in capitals although it
    // was written as a.bmp, so the lookup must ignore case.
    const std::string files[] = {file("a.bmp", bmp), file("a.dib", dib), file("a.png", png_file()),
                                 "P:\\A.BMP"};
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const win::RECT r{0, 0, 40, 40};
        const DWORD image = IMAGEMANOPENFILE(f.c_str(), nullptr);
        ASSERT_NE(image, 0u);
        EXPECT_EQ(IMAGEMANDRAW(image, dc_, &r, nullptr), 1);
        EXPECT_EQ(IMAGEMANCLOSE(image), 1);
        EXPECT_EQ(quarters(), expected);
        const win::RECT all{0, 0, 400, 200};
        // Without this repaint the previous picture would still be there and satisfy the next
        // check.
        win::FillRect(dc_, &all, win::GetStockObject(win::WHITE_BRUSH));
    }
}

TEST_F(Pictures, PicturesThatAreCutShortOrLieDrawNothing) {
    std::vector<std::uint8_t> bmp = bmp_file();
    std::vector<std::uint8_t> png = png_file();
    // Takes the bytes by value, so each case damages its own copy. In the BMP, offset 10 is where
    // the pixels start, 18 is the width (14 + 4) and 28 the bit count (14 + 14).
    auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // PNG stores its numbers high byte first: 100000 goes in as 00 01 86 A0.
    auto big_endian = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        return b;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"rows cut short", {bmp.begin(), bmp.end() - 4}},
        {"header cut short", {bmp.begin(), bmp.begin() + 30}},
        {"rows said to lie past the end", with(bmp, 10, 4000)},
        {"a width beyond any picture", with(bmp, 18, 0x7FFFFFFF)},
        {"a negative width", with(bmp, 18, 0xFFFFFFFE)},
        {"an unknown bit count", with(bmp, 28, 7)},
        {"a PNG cut short", {png.begin(), png.begin() + png.size() / 2}},
        {"a PNG of 100000 by 100000", big_endian(png, 16, 100000)},
        {"a PNG with its header damaged", with(png, 12, 0)},
        {"no picture at all", {'h', 'e', 'l', 'l', 'o'}},
        {"an empty file", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same bytes are refused twice, first from memory and then through a file and the
        // handle calls.
        EXPECT_FALSE(read_picture(c.bytes.data(), c.bytes.size()));
        const std::string f = file("bad", c.bytes);
        const win::RECT r{0, 0, 40, 40};
        const DWORD image = IMAGEMANOPENFILE(f.c_str(), nullptr);
        // Opening gives a handle even for a bad file; the failure shows only when drawing returns
        // 0. Such a handle is still closed like any other.
        EXPECT_NE(image, 0u);
        EXPECT_EQ(IMAGEMANDRAW(image, dc_, &r, nullptr), 0);
        IMAGEMANCLOSE(image);
    }
    // Files that are not there, or on a drive that is not mapped, give a
    // handle that draws nothing too.
    for (const char* name : {"", "/no/such/picture.bmp", "Q:\\PICS\\LOGO.BMP"}) {
        SCOPED_TRACE(name);
        const win::RECT r{0, 0, 40, 40};
        const DWORD image = IMAGEMANOPENFILE(name, nullptr);
        EXPECT_NE(image, 0u);
        EXPECT_EQ(IMAGEMANDRAW(image, dc_, &r, nullptr), 0);
        EXPECT_EQ(IMAGEMANCLOSE(image), 1);
    }
    // Nothing repaints between the cases, so one look at the end covers them together.
    EXPECT_TRUE(blank());
    // A number that was not handed out as a handle is refused.
    EXPECT_EQ(IMAGEMANCLOSE(12345678), 0);
}

TEST_F(Pictures, AnEmbeddedObjectShowsItsPresentationOrAMarkedPlaceholder) {
    OleClientItem with_picture;
    EXPECT_TRUE(with_picture.load(file("ole.png", png_file())));
    EXPECT_TRUE(with_picture.has_presentation());
    with_picture.draw(dc_, {0, 0, 40, 40});
    EXPECT_EQ(quarters(), (std::vector<win::COLORREF>{kRed, kGreen, kBlue, kWhite}));
    // Data without a picture, and a file that is gone: a frame with both
    // diagonals, crossing in the middle.
    OleClientItem without;
    // load() tells whether the file could be read, has_presentation() whether a picture was found
    // in it. Four bytes that are no picture give true and then false.
    EXPECT_TRUE(without.load(file("ole.bin", {1, 2, 3, 4})));
    EXPECT_FALSE(without.has_presentation());
    OleClientItem gone;
    EXPECT_FALSE(gone.load((dir_ / "missing").string()));
    // The two items are drawn at 100 and 200, clear of each other and of the picture at 0. A side
    // of 41 pixels has a true middle at 20, where the diagonals meet.
    for (auto [item, x] : {std::pair{&without, 100}, std::pair{&gone, 200}}) {
        item->draw(dc_, {x, 0, x + 41, 41});
        EXPECT_EQ(win::GetPixel(dc_, x, 20), kGrey);       // the frame
        EXPECT_EQ(win::GetPixel(dc_, x + 20, 20), kGrey);  // the crossing
        // On the middle row, column 10 lies between the diagonals, which pass that column at rows
        // 10 and 30, so it must stay white.
        EXPECT_EQ(win::GetPixel(dc_, x + 10, 20), kWhite);
    }
}

TEST(RichTextReader, FormattingParagraphsTablesAndEscapes) {
    const RichText t = read_rich_text(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard\\qc\\f1\\fs28 Big {\\b bold\\b0  }\\cf1 red\\par"
        "\\pard\\qr \\i it\\'e9\\{\\}\\\\\\u8364?\\par plain}");
    EXPECT_TRUE(t.well_formed);
    ASSERT_EQ(t.faces.size(), 2u);
    EXPECT_EQ(t.faces[1], "Times New Roman");
    // The colour table opens with a bare semicolon, which counts as entry 0, so the red one is
    // entry 1 and matches \cf1.
    ASSERT_EQ(t.colours.size(), 2u);
    EXPECT_EQ(t.colours[1], kRed);
    std::string shown;
    for (const RichChar& c : t.chars) shown += c.c;
    EXPECT_EQ(shown, "Big bold red\rit\xe9{}\\?\rplain");
    ASSERT_EQ(t.paragraphs.size(), 3u);
    EXPECT_EQ(t.paragraphs[0].alignment, 1);
    EXPECT_EQ(t.paragraphs[1].alignment, 2);
    EXPECT_EQ(t.paragraphs[2].alignment, 2);  // paragraph formatting carries on
    const RichFormat& big = t.formats[t.chars[0].format];
    EXPECT_EQ(big.half_points, 28);
    EXPECT_EQ(big.font, 1);
    EXPECT_FALSE(big.bold);
    // The indexes count in the shown text: 4 is the b of bold, 8 the blank behind it, 9 the r of
    // red and 13 the i of the second paragraph.
    EXPECT_TRUE(t.formats[t.chars[4].format].bold);
    EXPECT_FALSE(t.formats[t.chars[8].format].bold);  // the blank after \b0
    EXPECT_EQ(t.formats[t.chars[9].format].colour, 1);
    EXPECT_TRUE(t.formats[t.chars[13].format].italic);
    // Every character knows where it stands in the RTF text.
    const std::string source = "{\\rtf1";
    // The first shown character has index 0 in the text but lies behind the tables in the RTF, so
    // its source must be past the opening word.
    EXPECT_GT(t.chars[0].source, static_cast<int>(source.size()));
}

TEST(RichTextReader, BrokenTextReadsAsFarAsItGoesAndIsMarked) {
    // Text after a surplus closing brace is still shown, and unknown control words are dropped
    // without marking the text as broken. A group opened with \* and an unknown word is hidden
    // whole.
    const struct {
        const char* text;
        const char* shown;
        bool well_formed;
    } cases[] = {
        {"{\\rtf1 open {\\b group", "open group", false},
        {"{\\rtf1 closed}} twice}", "closed twice", false},
        {"{\\rtf1 \\frobnicate42 unknown\\xyz  words}", "unknown words", true},
        {"{\\rtf1 cut \\'4", "cut ", false},
        {"{\\rtf1 ends in \\", "ends in ", false},
        {"{\\*\\unknowndest hidden}shown", "shown", true},
        {"not rtf at all", "not rtf at all", true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RichText t = read_rich_text(c.text);
        std::string shown;
        for (const RichChar& ch : t.chars) shown += ch.c;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(t.well_formed, c.well_formed);
    }
    // Deep nesting ends at a limit instead of growing without end.
    const RichText deep = read_rich_text(std::string(100000, '{') + "x");
    EXPECT_FALSE(deep.well_formed);
    // The x behind the braces is still read, although the nesting went past the limit.
    ASSERT_EQ(deep.chars.size(), 1u);
}

class RichTextDrawing : public Pictures {
  public:
    // Draws into a 400 by 200 rectangle; the wrap record.
    DSTEXTWRAP draw(const char* text, int measure_only = 0, SHORT start = 0, SHORT end = 0,
                    int bottom = 200, SHORT grow = 1) {
        // The record for DRAWRICHTEXT points at this context, so both have to live until the call
        // returns.
        DrawContext context{dc_, dc_};
        DSRTFSTUFF rtf{&context, 96, 0, 0};
        // Carries values both ways: canGrow, start and end go in, the heights and the break offset
        // come out. A start and end of 0 take the whole text.
        DSTEXTWRAP wrap{};
        wrap.canGrow = grow;
        wrap.start = start;
        wrap.end = end;
        const win::RECT r{0, 0, 400, 200};
        DRAWRICHTEXT(text, measure_only, &r, bottom, &wrap, &rtf);
        return wrap;
    }
    // The columns [first, last] that hold ink of any colour, or of `colour`.
    std::pair<int, int> ink(int top, int bottom, win::COLORREF colour = CLR_ANY) const {
        // Stays {-1, -1} when no column holds ink. Rows run from top up to but not including
        // bottom.
        int first = -1, last = -1;
        for (int x = 0; x < 400; ++x)
            for (int y = top; y < bottom; ++y) {
                const win::COLORREF c = win::GetPixel(dc_, x, y);
                // With a colour given only exact matches count, so blended edges of letters are
                // left out.
                if (colour == CLR_ANY ? c != kWhite : c == colour) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        return {first, last};
    }
    void clear() {
        const win::RECT all{0, 0, 400, 200};
        win::FillRect(dc_, &all, win::GetStockObject(win::WHITE_BRUSH));
    }
    // A colour leaves the top byte of a COLORREF zero, so this value cannot be mistaken for one.
    static constexpr win::COLORREF CLR_ANY = 0xFFFFFFFF;
};

TEST_F(RichTextDrawing, BoldSizeColourAndAlignmentShowOnThePage) {
    // Measuring draws nothing.
    const DSTEXTWRAP measured = draw("{\\rtf1 Hello}", 1);
    EXPECT_GT(measured.totalHeight, 0);
    EXPECT_EQ(measured.fittingHeight, measured.totalHeight);
    EXPECT_TRUE(blank());
    draw("{\\rtf1 Hello}");
    const auto plain = ink(0, 40);
    clear();
    draw("{\\rtf1\\b Hello}");
    const auto bold = ink(0, 40);
    EXPECT_NEAR(bold.first, plain.first, 1);
    EXPECT_GT(bold.second, plain.second);  // bold letters are wider
    clear();
    const DSTEXTWRAP big = draw("{\\rtf1\\fs48 Hello}");
    EXPECT_GT(big.totalHeight, measured.totalHeight * 3 / 2);
    clear();
    // Red text, centred and right-aligned paragraphs.
    draw("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\qc\\cf1 mid\\par\\qr end}");
    // Both paragraphs use the default size, so the height measured for one line also splits the
    // page into the rows of the first and the second paragraph.
    const int line = measured.totalHeight;
    const auto mid = ink(0, line, kRed);
    // The middle of the 400 columns is 200, and a short word centred there stays within 50 of it.
    // The right-aligned one has to end near column 399.
    EXPECT_GT(mid.first, 150);
    EXPECT_LT(mid.second, 250);
    const auto end = ink(line, 2 * line, kRed);
    EXPECT_GT(end.first, 300);
    EXPECT_GE(end.second, 380);
}

TEST_F(RichTextDrawing, ATextThatDoesNotFitBreaksAtALineAndResumesThere) {
    std::string text = "{\\rtf1 ";
    for (int i = 0; i < 30; ++i) text += "line" + std::to_string(i) + "\\par ";
    text += "}";
    const DSTEXTWRAP all = draw(text.c_str(), 1);
    // Each of the 30 paragraphs takes one line, and the last \par adds no empty one.
    const int line = all.totalHeight / 30;
    ASSERT_GT(line, 0);
    // Room for four lines: the text breaks at the fifth, in RTF offsets.
    const DSTEXTWRAP cut = draw(text.c_str(), 1, 0, 0, 4 * line);
    EXPECT_EQ(cut.fittingHeight, 4 * line);
    EXPECT_EQ(cut.totalHeight, all.totalHeight);
    // The offset counts RTF characters, not shown ones: 7 for the opening and 10 for each of the
    // four lines before it make 47.
    EXPECT_EQ(cut.breakOffset, static_cast<SHORT>(text.find("line4")));
    // Shown up to the break, then from it.
    const DSTEXTWRAP first = draw(text.c_str(), 1, 0, cut.breakOffset);
    EXPECT_EQ(first.totalHeight, 4 * line);
    const DSTEXTWRAP rest = draw(text.c_str(), 1, cut.breakOffset);
    EXPECT_EQ(rest.totalHeight, 26 * line);
    // A text that may not grow stops at its rectangle and reports no break.
    const DSTEXTWRAP fixed = draw(text.c_str(), 1, 0, 0, 200, 0);
    EXPECT_EQ(fixed.breakOffset, 0);
    EXPECT_LE(fixed.fittingHeight, 200);
}

TEST_F(RichTextDrawing, BrokenTextDrawsWhatItHolds) {
    // Each text still holds letters to show among unclosed or surplus braces, bad hex digits, a
    // huge font size or a colour number beyond its table, so the height must be above 0.
    for (const char* text : {"{\\rtf1 {\\b open", "}}}} x {{{", "\\'zz\\u-3\\fs99999999 big",
                             "{\\rtf1 \\colortbl;\\red999;}\\cf77 colour"}) {
        SCOPED_TRACE(text);
        const DSTEXTWRAP w = draw(text);
        EXPECT_GT(w.totalHeight, 0);
        clear();
    }
}

}  // namespace
