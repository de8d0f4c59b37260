/*
 * Checks fonts and text output by comparing measurements with each other rather than with stored
 * pictures. Most expectations come from the DC itself: extents against summed character widths,
 * and drawn pixels against the extent and text metrics measured beforehand. Fonts are held by a
 * scope guard or by hand, and in both cases the DC gets another font back before the font is
 * deleted. Extents arrive packed in one value, with the width in the low word and the height in
 * the high word. Drawing tests wipe the bitmap to white between cases, because the ink box counts
 * whatever is not white.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "gdi_support.h"
#include "win/gdi.h"

using namespace win;
using gditest::MemoryDc;

namespace {

// A font selected into a DC for the length of a scope.
struct UseFont {
    HDC dc;
    HFONT font;
    // What the DC held before, kept so that the destructor can put it back.
    HGDIOBJ old;
    // A negative height asks for a character height and a positive one for a cell height, as
    // CreateFont defines it.
    UseFont(HDC d, const char* face, int height, int weight = FW_NORMAL, BYTE pitch = 0) : dc(d) {
        font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, pitch, face);
        old = SelectObject(dc, font);
    }
    ~UseFont() {
        // The order matters: a font should not be deleted while a DC still has it selected. A
        // UseFont must also be declared after its DC, so that it is destroyed first.
        SelectObject(dc, old);
        DeleteObject(font);
    }
};

// Asks for one character at a time, as a range whose first and last are the same. The loop
// variable is unsigned so that a byte such as 0xC4 is looked up as 196 and not as a negative
// number.
int sum_of_widths(HDC dc, const std::string& s) {
    int total = 0;
    for (unsigned char c : s) {
        int w = 0;
        GetCharWidth(dc, c, c, &w);
        total += w;
    }
    return total;
}

}  // namespace

TEST(GdiText, FacesMapToMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        BYTE pitch;
        // The name GetTextFace must answer. An old name such as Helv is reported as asked for,
        // although it measures like Arial, while an unknown face is reported under the name of its
        // substitute.
        const char* reported;
        const char* same_metrics_as;
    };
    // Faces of one family measure alike; unknown faces follow the pitch and family.
    const Case cases[] = {
        {"Helv", 0, "Helv", "Arial"},
        {"MS Sans Serif", 0, "MS Sans Serif", "Arial"},
        {"system", 0, "System", "Arial"},
        {"Tms Rmn", 0, "Tms Rmn", "Times New Roman"},
        {"Courier", 0, "Courier", "Courier New"},
        {"No Such Face", FIXED_PITCH | FF_MODERN, "Courier New", "Courier New"},
        {"No Such Face", VARIABLE_PITCH | FF_ROMAN, "Times New Roman", "Times New Roman"},
        {"", 0, "Arial", "Arial"},
    };
    MemoryDc dc(4, 4);
    const std::string sample = "The quick brown fox, 0123456789 \xE9\x80";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.pitch));
        int expected = 0;
        // The reference values are taken in a scope of their own, so the reference font is out of
        // the DC and deleted before the face under test is selected.
        TEXTMETRIC want{};
        {
            UseFont f(dc, c.same_metrics_as, -13);
            expected = LOWORD(GetTextExtent(dc, sample.data(), int(sample.size())));
            GetTextMetrics(dc, &want);
        }
        UseFont f(dc, c.face, -13, FW_NORMAL, c.pitch);
        char face[LF_FACESIZE] = {};
        // The returned length leaves out the closing zero, so "Helv" gives 4.
        EXPECT_EQ(GetTextFace(dc, sizeof face, face), int(std::strlen(c.reported)));
        EXPECT_STREQ(face, c.reported);
        EXPECT_EQ(LOWORD(GetTextExtent(dc, sample.data(), int(sample.size()))), expected);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        EXPECT_EQ(tm.tmHeight, want.tmHeight);
        EXPECT_EQ(tm.tmAveCharWidth, want.tmAveCharWidth);
    }
}

TEST(GdiText, HeightsFollowThePlatformsRules) {
    MemoryDc dc(4, 4);
    struct Case {
        const char* face;
        int height;
    };
    const Case cases[] = {{"Arial", -13},       {"Arial", 13},       {"Times New Roman", -16},
                          {"Courier New", -11}, {"Courier New", 20}, {"Helv", -11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        UseFont f(dc, c.face, c.height);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // Arial at -13 must have tmHeight less tmInternalLeading equal to exactly 13, while
        // Courier New at 20 may have a cell of 19 to 21.
        if (c.height < 0)  // the character height, without internal leading
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height);
        else  // the cell height
            EXPECT_NEAR(tm.tmHeight, c.height, 1);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        // A text measures the sum of its characters.
        const std::string s = "Wij\tMMM.,;i\xC4";
        // The tab in this text counts as an ordinary character with its own width; only the tabbed
        // functions move to tab stops.
        EXPECT_EQ(LOWORD(GetTextExtent(dc, s.data(), int(s.size()))), sum_of_widths(dc, s));
        EXPECT_EQ(HIWORD(GetTextExtent(dc, s.data(), int(s.size()))), tm.tmHeight);
    }
    // Fixed pitch: every character as wide as the average; the pitch bit says so.
    UseFont mono(dc, "Courier New", -13);
    int widths[256];
    ASSERT_TRUE(GetCharWidth(dc, 0, 255, widths));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(widths['i'], widths['W']);
    EXPECT_EQ(widths['i'], tm.tmAveCharWidth);
    // The bit is set for variable pitch, contrary to what one might expect, so a fixed-pitch font
    // has it clear.
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 0);
    // 256 is no byte value, so the whole range is refused, even though its start is valid.
    EXPECT_FALSE(GetCharWidth(dc, 10, 256, widths));
}

// In device units and without extra spacing every prefix of a text measures
// the sum of its characters' widths, for every byte, face, size, weight,
// slant and stretch, on the screen and on a printer; scaled or spaced it need
// not, which is why a caller may sum widths only in the first case.
TEST(GdiText, EveryPrefixMeasuresTheSumOfItsCharacterWidthsInDeviceUnits) {
    // A width other than zero stretches the font to that average character width, and a height of
    // zero asks for the default size.
    struct Face {
        const char* name;
        int height, width, weight;
        BYTE italic, pitch;
    };
    const Face faces[] = {
        {"Arial", -13, 0, FW_NORMAL, 0, 0}, {"Arial", -40, 0, FW_BOLD, 0, 0},
        {"Arial", 0, 0, FW_NORMAL, 1, 0},   {"Arial", -50, 9, FW_NORMAL, 0, 0},
        {"Arial", 200, 0, FW_NORMAL, 0, 0}, {"Times New Roman", -16, 0, FW_BOLD, 1, 0},
        {"Courier New", -20, 0, 0, 0, 0},   {"Helv", -8, 0, FW_NORMAL, 0, 0},
        {"System", 16, 0, FW_BOLD, 0, 0},   {"No Such Face", -11, 0, 0, 0, FF_ROMAN},
        {"Line Printer", -7, 30, 0, 0, 0},
    };
    // Every byte alone, and texts of bytes picked by a fixed sequence.
    std::vector<std::string> texts;
    // The count-and-character form of the constructor is needed here, since it also makes a
    // one-byte string out of the zero byte.
    for (int c = 0; c < 256; ++c) texts.emplace_back(1, static_cast<char>(c));
    // The fixed seed gives the same texts on each run, so a reported prefix can be found again.
    // The arithmetic is unsigned, where overflow wraps by definition.
    unsigned seed = 12345;
    for (int n = 0; n < 60; ++n) {
        std::string t;
        // Lengths grow from 1 in steps of 3 up to 59 * 3 + 1 = 178 bytes.
        for (int i = 0; i < n * 3 + 1; ++i) {
            seed = seed * 1103515245u + 12345u;
            t += static_cast<char>((seed >> 16) & 0xFF);
        }
        texts.push_back(t);
    }
    texts.emplace_back("Order 100123 by phone");
    // An information context answers measurements for the printer without starting any output.
    const HDC printer = CreateIC("PSCRIPT", "PDF", "FILE:", nullptr);
    ASSERT_NE(printer, 0);
    MemoryDc screen(4, 4);
    // The explicit HDC(screen) gives both list entries one type, and MemoryDc itself cannot be
    // copied.
    for (const HDC dc : {HDC(screen), printer}) {
        for (const Face& f : faces) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.height));
            // UseFont passes zero for width and slant, so this font is made directly and has to be
            // taken out of the DC and deleted at the end of the pass.
            const HFONT font = CreateFont(f.height, f.width, 0, 0, f.weight, f.italic, 0, 0,
                                          ANSI_CHARSET, 0, 0, 0, f.pitch, f.name);
            const HGDIOBJ old = SelectObject(dc, font);
            // These are the two conditions of the rule: one logical unit is one device unit, and
            // no extra space is added between characters.
            ASSERT_EQ(GetMapMode(dc), MM_TEXT);
            ASSERT_EQ(GetTextCharacterExtra(dc), 0);
            int widths[256];
            ASSERT_TRUE(GetCharWidth(dc, 0, 255, widths));
            int differ = 0;
            for (const std::string& t : texts) {
                int sum = 0;
                // The sum grows by one character per step, so at step n it covers exactly the
                // first n bytes and can be compared with the extent of that prefix.
                for (std::size_t n = 1; n <= t.size(); ++n) {
                    sum += widths[static_cast<unsigned char>(t[n - 1])];
                    // The count goes up only on a mismatch, because of the short circuit. The
                    // first four are reported one by one, and the total is checked after the loop,
                    // so a broken font does not flood the log.
                    if (LOWORD(GetTextExtent(dc, t.data(), int(n))) != sum && ++differ < 5)
                        ADD_FAILURE() << "prefix " << n << " of a text of " << t.size();
                }
            }
            EXPECT_EQ(differ, 0);
            SelectObject(dc, old);
            DeleteObject(font);
        }
    }
    DeleteDC(printer);
    // Scaled, or with extra space between characters, a text does not
    // measure the sum of the widths GetCharWidth answers.
    UseFont f(screen, "Arial", -13);
    const std::string t = "Wij MMM.,;i\xC4 and more text";
    // Both sides are measured anew at each call, so the lambda sees whatever spacing and mapping
    // the DC has at that moment.
    auto mismatch = [&] {
        return LOWORD(GetTextExtent(screen, t.data(), int(t.size()))) != sum_of_widths(screen, t);
    };
    SetTextCharacterExtra(screen, 2);
    EXPECT_TRUE(mismatch());
    // Spacing goes back to zero so that the next mismatch can come from the scale alone.
    SetTextCharacterExtra(screen, 0);
    SetMapMode(screen, MM_ANISOTROPIC);
    // With 3 logical units on 2 device units, widths no longer come out whole. Rounding each
    // character by itself then adds up differently from rounding the text once. The extents count
    // only because the mapping mode was set to MM_ANISOTROPIC first.
    SetWindowExt(screen, 3, 3);
    SetViewportExt(screen, 2, 2);
    EXPECT_TRUE(mismatch());
    SetMapMode(screen, MM_TEXT);
}

TEST(GdiText, BoldIsWiderAndTheStockFontsMeasure) {
    MemoryDc dc(4, 4);
    int regular = 0, bold = 0;
    {
        UseFont f(dc, "Arial", -13);
        regular = LOWORD(GetTextExtent(dc, "Quorvex", 7));
    }
    {
        UseFont f(dc, "Arial", -13, FW_BOLD);
        bold = LOWORD(GetTextExtent(dc, "Quorvex", 7));
    }
    EXPECT_GT(bold, regular);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);  // the DC's default: the system font
    // No size was requested here, so these are the fixed measures of the stock system font.
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    // Stock fonts belong to the system, so they are selected without being deleted afterwards.
    SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    int w[2];
    GetCharWidth(dc, 'i', 'i', &w[0]);
    GetCharWidth(dc, 'M', 'M', &w[1]);
    EXPECT_EQ(w[0], w[1]);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, MeasuringFollowsTheFontAndScaleOfEachCall) {
    struct Step {
        const char* face;
        int height;
        int scale;      // device units per logical unit
        bool new_font;  // a font made anew for this step, else the last one kept
    };
    // One DC and font object through changes of mapping, a font deleted and
    // another made in its place, each step measured as a DC of its own would.
    const Step steps[] = {{"Arial", -16, 1, true},          {"Arial", -16, 2, false},
                          {"Arial", -16, 3, false},         {"Arial", -16, 1, false},
                          {"Courier New", -30, 1, true},    {"Times New Roman", 14, 2, true},
                          {"Times New Roman", 14, 1, false}};
    const std::string text = "Wij\tMMM.,;i\xC4";
    // Returns six measurements as one vector, so that a single comparison covers them all. With a
    // window extent of 1 and a viewport extent of scale, one logical unit becomes scale device
    // units.
    auto measure = [&](HDC dc, int scale) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExt(dc, 1, 1);
        SetViewportExt(dc, scale, scale);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        const DWORD ext = GetTextExtent(dc, text.data(), int(text.size()));
        return std::vector<int>{tm.tmHeight, tm.tmAscent, tm.tmAveCharWidth,
                                LOWORD(ext), HIWORD(ext), sum_of_widths(dc, text)};
    };
    MemoryDc dc(4, 4);
    HFONT font = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.face) + " " + std::to_string(s.height) + " x" +
                     std::to_string(s.scale));
        if (s.new_font) {
            // The stock font takes the old font's place so that the old one is free to be deleted.
            // The new font may receive the same handle value, in which case measurements
            // remembered by handle alone would be stale.
            SelectObject(dc, GetStockObject(SYSTEM_FONT));
            if (font) DeleteObject(font);
            font =
                CreateFont(s.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, s.face);
            SelectObject(dc, font);
        }
        // In the second step the font was selected at scale 1 and is now measured at 2, so the
        // scale must be taken at the time of measuring and not when the font was selected.
        const std::vector<int> got = measure(dc, s.scale);
        MemoryDc fresh(4, 4);
        UseFont f(fresh, s.face, s.height);
        EXPECT_EQ(got, measure(fresh, s.scale));
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(GdiText, TextOutDrawsWithinItsExtentAndAlignment) {
    struct Case {
        UINT align;
        int x;
        int left;  // expected ink left relative to x, as a fraction of the extent
    };
    MemoryDc dc(200, 40);
    UseFont f(dc, "Arial", -16);
    const DWORD ext = GetTextExtent(dc, "Hello", 5);
    const int w = LOWORD(ext), h = HIWORD(ext);
    // The third value is an absolute x: text right-aligned at 150 occupies 150 - w up to 150, and
    // centred text at 100 starts half its width earlier.
    const Case cases[] = {
        {TA_LEFT, 50, 50}, {TA_RIGHT, 150, 150 - w}, {TA_CENTER, 100, 100 - w / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        PatBlt(dc, 0, 0, 200, 40, WHITENESS);
        SetTextAlign(dc, c.align);
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, c.x, 10, "Hello", 5);
        const RECT ink = gditest::ink_box(dc, 200, 40);
        EXPECT_GE(ink.left, c.left);
        // One pixel of overhang past the cell is allowed on the right.
        EXPECT_LE(ink.right, c.left + w + 1);
        // Requires a fair amount of ink, so that drawing only a fragment does not pass.
        EXPECT_GT(ink.right - ink.left, w / 2);
        EXPECT_GE(ink.top, 10);
        EXPECT_LE(ink.bottom, 10 + h);
    }
    // Opaque mode fills the character cell with the background colour.
    SetTextAlign(dc, TA_LEFT);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 255, 0));
    PatBlt(dc, 0, 0, 200, 40, WHITENESS);
    TextOut(dc, 5, 5, "Hello", 5);
    // The cell covers x from 5 to 5 + w - 1 and y from 5 to 5 + h - 1. Its first and last pixels
    // are green, and column 5 + w is already outside.
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 5 + w - 1, 5 + h - 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 5 + w, 5), RGB(255, 255, 255));
    // TA_UPDATECP draws at the current position and moves it on.
    SetTextAlign(dc, TA_UPDATECP);
    // With TA_UPDATECP the coordinates given to TextOut are ignored, so the text starts at 10 and
    // leaves the position at 10 + w.
    MoveTo(dc, 10, 0);
    TextOut(dc, 0, 0, "Hello", 5);
    EXPECT_EQ(LOWORD(GetCurrentPosition(dc)), 10 + w);
    // Baseline alignment puts the ascent above y.
    SetTextAlign(dc, TA_BASELINE);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    PatBlt(dc, 0, 0, 200, 40, WHITENESS);
    TextOut(dc, 5, 30, "Hello", 5);
    // The background is still opaque green, which makes the top of the cell visible: its first row
    // is the ascent above y = 30, and the row before that stays white.
    EXPECT_EQ(GetPixel(dc, 5, 30 - tm.tmAscent), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 5, 30 - tm.tmAscent - 1), RGB(255, 255, 255));
}

TEST(GdiText, ExtTextOutClipsAndFillsItsRectangle) {
    MemoryDc dc(100, 30);
    UseFont f(dc, "Arial", -16);
    SetBkMode(dc, TRANSPARENT);
    // The text starts at 5, left of the clip, and eight wide letters run past its right edge, so
    // both sides are cut.
    RECT clip{10, 5, 30, 25};
    ExtTextOut(dc, 5, 5, ETO_CLIPPED, &clip, "WWWWWWWW", 8, nullptr);
    const RECT ink = gditest::ink_box(dc, 100, 30);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);
    // Without this bound, a call that drew next to nothing could satisfy the two limits above.
    EXPECT_GT(ink.right, 20);
    PatBlt(dc, 0, 0, 100, 30, WHITENESS);
    SetBkColor(dc, RGB(255, 0, 0));
    RECT opaque{60, 0, 90, 30};
    // The character count is zero, so no glyph is drawn, yet ETO_OPAQUE still fills the rectangle
    // with the background colour.
    ExtTextOut(dc, 60, 0, ETO_OPAQUE, &opaque, "", 0, nullptr);
    EXPECT_EQ(GetPixel(dc, 89, 29), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 90, 29), RGB(255, 255, 255));
    // Explicit advances place each character.
    PatBlt(dc, 0, 0, 100, 30, WHITENESS);
    const int dx[3] = {30, 30, 30};
    ExtTextOut(dc, 0, 0, 0, nullptr, "iii", 3, dx);
    // The advances put the letters at 0, 30 and 60, so the ink of the third must reach at least
    // 61. At natural widths three narrow letters would end far earlier.
    EXPECT_GE(gditest::ink_box(dc, 100, 30).right, 61);
}

TEST(GdiText, TabbedTextFollowsItsTabStops) {
    MemoryDc dc(400, 30);
    UseFont f(dc, "Arial", -13);
    const int ab = LOWORD(GetTextExtent(dc, "ab", 2));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    struct Case {
        const char* text;
        std::vector<int> stops;
        int width;
    };
    // Without stops, tabs fall at every 8 average widths. A single stop repeats, so two tabs with
    // a stop at 40 lead to 80. With several, a tab goes to the next stop beyond the text so far:
    // "a" to 20, then "b" to 100.
    const Case cases[] = {
        {"a\tb", {}, 8 * tm.tmAveCharWidth + LOWORD(GetTextExtent(dc, "b", 1))},
        {"a\tb", {40}, 40 + LOWORD(GetTextExtent(dc, "b", 1))},
        {"a\t\tb", {40}, 80 + LOWORD(GetTextExtent(dc, "b", 1))},
        {"a\tb\tc", {20, 100}, 100 + LOWORD(GetTextExtent(dc, "c", 1))},
        {"ab", {20}, ab},
        {"a\t", {50}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int n = int(std::strlen(c.text));
        const DWORD e = GetTabbedTextExtent(dc, c.text, n, int(c.stops.size()), c.stops.data());
        EXPECT_EQ(LOWORD(e), c.width);
        EXPECT_EQ(HIWORD(e), tm.tmHeight);
        // The last argument is the origin the stops count from. It equals the x of the text, so
        // the drawn width matches the measured one; with a stop at 40, the "b" lands at 50 on the
        // bitmap.
        const LONG drawn =
            TabbedTextOut(dc, 10, 0, c.text, n, int(c.stops.size()), c.stops.data(), 10);
        EXPECT_EQ(LOWORD(drawn), c.width);
    }
}

TEST(GdiText, DrawTextMeasuresWrapsAlignsAndUnderlinesMnemonics) {
    MemoryDc dc(300, 200);
    UseFont f(dc, "Arial", -13);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int file = LOWORD(GetTextExtent(dc, "File", 4));
    // DT_CALCRECT on one line: the text's extent; the '&' is not counted.
    RECT r{10, 10, 10, 10};
    // A length of -1 means the text ends at its zero. DT_CALCRECT draws nothing and instead grows
    // the empty rectangle from its top left corner.
    EXPECT_EQ(DrawText(dc, "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(r.right - r.left, file);
    EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
    r = RECT{0, 0, 0, 0};
    // A doubled '&' stands for one literal '&', so the text measures as three characters.
    DrawText(dc, "A&&B", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, LOWORD(GetTextExtent(dc, "A&B", 3)));
    r = RECT{0, 0, 0, 0};
    DrawText(dc, "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(r.right, LOWORD(GetTextExtent(dc, "&File", 5)));
    // Line ends and word wrapping.
    struct Case {
        const char* text;
        int width;
        UINT format;
        int lines;
    };
    const int word = LOWORD(GetTextExtent(dc, "alpha beta gamma", 16));
    // A carriage return with its line feed ends one line, not two. At word + 2 there is room for
    // three words and "delta" wraps; at 5 no word fits, so each gets a line of its own and
    // overflows it.
    const Case cases[] = {
        {"one\r\ntwo\nthree", 300, 0, 3},
        {"alpha beta gamma delta", word + 2, DT_WORDBREAK, 2},
        {"alpha beta gamma delta", 300, DT_WORDBREAK, 1},
        {"alpha beta gamma delta", 5, DT_WORDBREAK, 4},  // a word never breaks inside
        {"one\ntwo", 300, DT_SINGLELINE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RECT cr{0, 0, c.width, 0};
        const int h = DrawText(dc, c.text, -1, &cr, c.format | DT_CALCRECT);
        EXPECT_EQ(h, c.lines * tm.tmHeight);
        EXPECT_EQ(cr.bottom, c.lines * tm.tmHeight);
    }
    // Alignment inside the rectangle.
    SetBkMode(dc, TRANSPARENT);
    struct Align {
        UINT format;
        int left;
    };
    const Align aligns[] = {
        {DT_LEFT, 20}, {DT_CENTER, 20 + (200 - file) / 2}, {DT_RIGHT, 220 - file}};
    for (const Align& a : aligns) {
        SCOPED_TRACE(a.format);
        PatBlt(dc, 0, 0, 300, 200, WHITENESS);
        RECT box{20, 20, 220, 120};
        // The box is 200 wide and 100 high. DT_VCENTER works only together with DT_SINGLELINE, and
        // leaves half of the spare height above the text.
        DrawText(dc, "File", 4, &box, a.format | DT_SINGLELINE | DT_VCENTER);
        const RECT ink = gditest::ink_box(dc, 300, 200);
        EXPECT_GE(ink.left, a.left);
        EXPECT_LE(ink.right, a.left + file + 1);
        EXPECT_GE(ink.top, 20 + (100 - tm.tmHeight) / 2);
        EXPECT_LE(ink.bottom, 20 + (100 - tm.tmHeight) / 2 + tm.tmHeight);
    }
    // The mnemonic's letter is underlined: ink below the baseline under 'F' only.
    PatBlt(dc, 0, 0, 300, 200, WHITENESS);
    RECT box{0, 0, 300, 50};
    DrawText(dc, "&File", -1, &box, DT_SINGLELINE);
    // The underline is expected half the descent below the baseline, but at least one row: a
    // descent of 3 gives 1, one of 6 gives 3.
    const int under_y = tm.tmAscent + std::max(1, tm.tmDescent / 2);
    const int f_width = LOWORD(GetTextExtent(dc, "F", 1));
    // No letter of "File" reaches below the baseline, so black at this row can only be the
    // underline. The second probe lies just past the 'F' and must be white.
    EXPECT_EQ(GetPixel(dc, 1, under_y), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, f_width + 2, under_y), RGB(255, 255, 255));
}
