// The text engine on a memory device context with a real font: line ends,
// fitting, breaking at blanks and inside words, heights and break offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "lyt/lyt.h"
#include "run.h"
#include "win/gdi.h"

namespace {

using namespace lyt;

// A memory device context with a real font selected, shared by the tests of line fitting, drawing
// and clipping. Expected values are written in terms of line_, widths_ and width(), measured from
// that font in SetUp, so they hold whatever the font's exact metrics are.
class TextWrap : public ::testing::Test {
  public:
    void SetUp() override {
        dc_.out = win::CreateCompatibleDC(0);
        ASSERT_NE(dc_.out, 0);
        // A surface large enough that every line is visible.
        const win::HDC screen = win::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        // The display context is needed only so that the bitmap is made compatible with it, and is
        // deleted straight away.
        bitmap_ = win::CreateCompatibleBitmap(screen, 1200, 600);
        win::DeleteDC(screen);
        old_bitmap_ = win::SelectObject(dc_.out, bitmap_);
        win::LOGFONT lf{};
        // A negative height asks for the character height without the internal leading. The line
        // height is therefore read back from the text metrics and not taken to be 40.
        lf.lfHeight = -40;
        std::strcpy(lf.lfFaceName, "Arial");
        font_ = win::CreateFontIndirect(&lf);
        old_ = win::SelectObject(dc_.out, font_);
        win::TEXTMETRIC tm{};
        win::GetTextMetrics(dc_.out, &tm);
        line_ = tm.tmHeight;
        ASSERT_GT(line_, 0);
        // Codes 0 to 255 inclusive fill the 256 entries exactly.
        win::GetCharWidth(dc_.out, 0, 255, widths_);
    }
    void TearDown() override {
        // A GDI object cannot be deleted properly while it is selected, so the previous font and
        // bitmap go back in before ours are deleted, and the context goes last.
        win::SelectObject(dc_.out, old_);
        win::DeleteObject(font_);
        win::SelectObject(dc_.out, old_bitmap_);
        win::DeleteObject(bitmap_);
        win::DeleteDC(dc_.out);
    }
    int width(const char* s) const {
        // The extent is packed into one value with the width in the low word, so this is good for
        // texts up to 65535 units wide.
        return win::LOWORD(win::GetTextExtent(dc_.out, s, static_cast<int>(std::strlen(s))));
    }
    // The lines drawn for a text in a rectangle, as the drawing record lists them.
    std::vector<std::string> drawn(const char* text, const win::RECT& r, DSTEXTWRAP& wrap,
                                   int bottom) {
        win::diag::clear_drawing_record();
        win::diag::start_drawing_record();
        // kDrawText sends the lines to the context, which puts them in the record. The tests of
        // heights pass 0 there and look only at the results.
        HVTDRAWTEXT(&dc_, 0, kDrawText, &r, bottom, 0, text, &wrap, nullptr);
        win::diag::stop_drawing_record();
        std::vector<std::string> lines;
        for (const std::string& call : win::diag::drawing_record()) {
            const auto q = call.find('"');
            if (call.find("ExtTextOut") == std::string::npos || q == std::string::npos) continue;
            // Takes what stands between the first two quotes. In memory: ExtTextOut(210,20,"x")
            // they are at 26 and 28, which gives a length of 28 - 26 - 1 = 1. A text with a quote
            // of its own would be cut short here.
            lines.push_back(call.substr(q + 1, call.find('"', q + 1) - q - 1));
        }
        win::diag::clear_drawing_record();
        return lines;
    }

    DrawContext dc_;
    win::HFONT font_ = 0;
    win::HGDIOBJ old_ = 0;
    win::HBITMAP bitmap_ = 0;
    win::HGDIOBJ old_bitmap_ = 0;
    int line_ = 0;
    int widths_[256] = {};
};

TEST(TextLines, EndOfLineAndNextLine) {
    struct Case {
        const char* text;
        // All four are offsets from the start of the text, not lengths. The limit is exclusive,
        // and "at" is where the search begins.
        int limit, at, end_of_line, next_line;
    };
    const Case cases[] = {
        {"abc", 3, 0, 3, 0},         // no return: the limit
        {"ab\rcd", 5, 0, 2, 0},      // at a letter the next line stays
        {"ab\rcd", 5, 2, 2, 3},      // one return
        {"ab\r\r\ncd", 7, 2, 2, 5},  // two returns and a line feed
        {"ab\r\n\ncd", 7, 2, 2, 4},  // only one line feed is passed
        {"ab\rcd", 2, 0, 2, 0},      // a return at the limit is not seen
        {"\r\r\r", 2, 0, 0, 2},      // never past the limit
    };
    // Both functions get the same start. For "ab\r\r\ncd" from offset 2 the line ends at once, at
    // 2, and the next one begins at 5, after two returns and the line feed.
    for (const Case& c : cases) {
        EXPECT_EQ(HVTENDOFLINE(c.text, c.limit, c.at), c.end_of_line) << c.text << " " << c.at;
        EXPECT_EQ(HVTNEXTLINE(c.text, c.limit, c.at), c.next_line) << c.text << " " << c.at;
    }
}

TEST_F(TextWrap, ClipLineStopsAtTheFirstCharacterThatDoesNotFit) {
    const char* t = "hello world";
    // The arguments after the widths are the room available, the tab width, the text, and the
    // start and end offsets. The result is the offset of the first character left out.
    EXPECT_EQ(HVTCLIPLINE(&dc_, widths_, width("hello"), 0, t, 0, 11), 5);
    // One unit short of the w, so the walk stops at offset 6, with the blank still counted as
    // fitting.
    EXPECT_EQ(HVTCLIPLINE(&dc_, widths_, width("hello w") - 1, 0, t, 0, 11), 6);
    EXPECT_EQ(HVTCLIPLINE(&dc_, widths_, 100000, 0, t, 0, 11), 11);
    // Starting at 6, three letters fit and the answer is 9: it counts from the start of the text,
    // not from the start of the line.
    EXPECT_EQ(HVTCLIPLINE(&dc_, widths_, width("wor"), 0, t, 6, 11), 9);
    // Nothing fits in no width; the end bounds the walk.
    EXPECT_EQ(HVTCLIPLINE(&dc_, widths_, 0, 0, t, 0, 11), 0);
    EXPECT_EQ(HVTCLIPLINE(&dc_, widths_, 100000, 0, t, 2, 4), 4);
}

TEST_F(TextWrap, LinesBreakAtTheLastBlankThatFitsAndLoseNoLetter) {
    struct Case {
        const char* text;
        const char* fits;  // the box is just wide enough for this
        std::vector<std::string> lines;
    };
    // In the case with three blanks only the first one is drawn, with "hello"; the other two
    // appear on neither line. The last case shows that a return at the very start makes an empty
    // line, which is drawn and counts towards the height.
    const Case cases[] = {
        {"hello world", "hello ", {"hello", "world"}},
        // The blank that stops fitting ends the line; the ones before it stay.
        {"hello   world", "hello ", {"hello ", "world"}},
        {"abcdefgh", "abc", {"abc", "def", "gh"}},  // a word wider than the box is cut
        {"one\r\ntwo", "one two three", {"one", "two"}},
        {"\r\nafter", "after", {"", "after"}},
    };
    for (const Case& c : cases) {
        // The rectangle is exactly as wide as the fitting text and one line high. With canGrow set
        // and a far bottom limit, its height does not stop the wrapping.
        const win::RECT r{10, 20, 10 + width(c.fits), 20 + line_};
        DSTEXTWRAP wrap{};
        wrap.canGrow = 1;
        const auto lines = drawn(c.text, r, wrap, 100000);
        std::vector<std::string> seen;
        for (const auto& l : lines) seen.push_back(l);
        EXPECT_EQ(seen, c.lines) << c.text;
        // The height is whole lines only: "\r\nafter" gives 2 * line_, although its first line is
        // empty.
        EXPECT_EQ(wrap.totalHeight, static_cast<SHORT>(line_ * c.lines.size())) << c.text;
        EXPECT_EQ(wrap.fittingHeight, wrap.totalHeight) << c.text;
        // A break offset of 0 means that no text is left over for another page.
        EXPECT_EQ(wrap.breakOffset, 0) << c.text;
    }
}

TEST_F(TextWrap, HeightsAndBreakOffsetsAtTheBottomLimit) {
    const char* text = "a\rbb\rccc";
    // Room for one and a half lines. The first line ends inside the rectangle, the second one
    // below its bottom.
    const win::RECT r{0, 100, 1000, 100 + line_ + line_ / 2};
    // May not grow: stops at the first line past the rectangle's bottom.
    DSTEXTWRAP fixed{};
    // The return value is the height that fits. The total is two lines because the line that
    // passes the bottom is still counted before the measuring stops; the third one is not reached.
    EXPECT_EQ(HVTDRAWTEXT(&dc_, 0, 0, &r, 100000, 0, text, &fixed, nullptr), line_);
    EXPECT_EQ(fixed.totalHeight, 2 * line_);
    EXPECT_EQ(fixed.fittingHeight, line_);
    EXPECT_EQ(fixed.breakOffset, 0);
    // May grow down to a limit: measured to the end, break where the first
    // line passed the limit.
    DSTEXTWRAP grow{};
    grow.canGrow = 1;
    // The limit is the same bottom edge, but now all three lines are measured. The second one is
    // the first to pass it, and "bb" starts at offset 2, so a following page would continue from
    // there.
    EXPECT_EQ(HVTDRAWTEXT(&dc_, 0, 0, &r, r.bottom, 0, text, &grow, nullptr), line_);
    EXPECT_EQ(grow.totalHeight, 3 * line_);
    EXPECT_EQ(grow.breakOffset, 2);
    // From a start offset up to an end offset.
    DSTEXTWRAP part{};
    part.canGrow = 1;
    // Offsets 2 to 4 hold just "bb", up to but not including the return at 4, so one line is
    // measured.
    part.start = 2;
    part.end = 4;
    EXPECT_EQ(HVTDRAWTEXT(&dc_, 0, 0, &r, 100000, 0, text, &part, nullptr), line_);
    // A start past the end measures nothing.
    DSTEXTWRAP past{};
    past.canGrow = 1;
    // The text is 8 characters long, so there is nothing to measure from 50.
    past.start = 50;
    EXPECT_EQ(HVTDRAWTEXT(&dc_, 0, 0, &r, 100000, 0, text, &past, nullptr), 0);
    EXPECT_EQ(past.totalHeight, 0);
}

TEST_F(TextWrap, DrawnLinesAreClippedToTheirLineAtTheAlignment) {
    const win::RECT r{10, 20, 210, 20 + 3 * line_};
    DSTEXTWRAP wrap{};
    win::diag::clear_drawing_record();
    win::diag::start_drawing_record();
    // With alignment 2 the lines are placed by their right end: x is 210, the rectangle's right
    // edge, for both lines whatever their width.
    HVTDRAWTEXT(&dc_, 0, kDrawText, &r, 100000, 2, "x\ry", &wrap, nullptr);
    win::diag::stop_drawing_record();
    std::vector<std::string> calls;
    for (const auto& c : win::diag::drawing_record())
        if (c.find("ExtTextOut") != std::string::npos)
            calls.push_back(c.substr(0, c.find(" font")));
    win::diag::clear_drawing_record();
    // The lower edges of the first and second line. Each clip rectangle spans the full width from
    // 10 to 210 but only its own line's height, so "x" is clipped at l1, where the clip of "y"
    // begins.
    const std::string l1 = std::to_string(20 + line_), l2 = std::to_string(20 + 2 * line_);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "memory: ExtTextOut(210,20,\"x\") clip=10,20,210," + l1,
                         "memory: ExtTextOut(210," + l1 + ",\"y\") clip=10," + l1 + ",210," + l2}));
}

// While a page is printed each font's measures are taken once per device
// context, and are the measures of that font, not of the one measured before.
TEST_F(TextWrap, FontMeasuresAreKeptPerFontWhileAPageIsPrinted) {
    win::LOGFONT lf{};
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "Courier New");
    const win::HFONT small = win::CreateFontIndirect(&lf);
    // With no print information set in the run there is no page being printed, and the lookup
    // returns null instead of measuring.
    EXPECT_EQ(cached_font_measures(dc_.out, font_), nullptr) << "no page is printed";
    CPrintInfo info;
    // The run keeps a pointer to this local, so it is reset to null before the test returns.
    run().info = &info;
    // The first round fills the cache and the second reads it back. Switching between two fonts in
    // every round would expose measures handed out for the wrong one.
    for (int round = 0; round < 2; ++round) {
        for (win::HFONT f : {font_, small}) {
            // The font must be selected before measuring, since measure_font gets only the context
            // and reads whatever font is in it.
            win::SelectObject(dc_.out, f);
            const FontMeasures fresh = measure_font(dc_.out);
            const FontMeasures* kept = cached_font_measures(dc_.out, f);
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->line_height, fresh.line_height);
            EXPECT_EQ(kept->tab_width, fresh.tab_width);
            EXPECT_EQ(kept->widths, fresh.widths);
        }
    }
    EXPECT_NE(cached_font_measures(dc_.out, font_)->widths['W'],
              cached_font_measures(dc_.out, small)->widths['W']);
    // Four lookups leave two entries, one for each font.
    EXPECT_EQ(run().fonts.size(), 2u);
    run().info = nullptr;
    // The run is shared by all tests in the program. Its entries go before the small font is
    // deleted, so that no kept measures outlive the font they belong to.
    run().fonts.clear();
    win::SelectObject(dc_.out, font_);
    win::DeleteObject(small);
}

// Measures sum a font's widths only where the desktop's extents are those
// sums: in device units without extra space, of a font that was selected.
TEST_F(TextWrap, FontMeasuresSumOnlyInDeviceUnitsWithoutSpacing) {
    const FontMeasures plain = measure_font(dc_.out);
    // When this flag is set, the width of a text may be taken as the sum of its characters'
    // widths, without asking the device context for the extent.
    EXPECT_TRUE(plain.sums);
    EXPECT_EQ(plain.max_width, *std::max_element(plain.widths.begin(), plain.widths.end()));
    EXPECT_GE(plain.max_width, widths_[int{'W'}]);
    struct Setup {
        const char* name;
        void (*apply)(win::HDC);
    };
    const Setup setups[] = {
        {"spaced", [](win::HDC h) { win::SetTextCharacterExtra(h, 1); }},
        {"scaled",
         [](win::HDC h) {
             // The mode is set before the extents because the fixed mapping modes ignore them.
             // Three logical units become two device units, so rounded widths no longer add up.
             win::SetMapMode(h, win::MM_ANISOTROPIC);
             win::SetWindowExt(h, 3, 3);
             win::SetViewportExt(h, 2, 2);
         }},
        {"inches", [](win::HDC h) { win::SetMapMode(h, win::MM_LOENGLISH); }},
    };
    for (const Setup& setup : setups) {
        // Saving and restoring the context undoes each setup, so that one does not carry over into
        // the next.
        const int saved = win::SaveDC(dc_.out);
        setup.apply(dc_.out);
        EXPECT_FALSE(measure_font(dc_.out).sums) << setup.name;
        win::RestoreDC(dc_.out, saved);
    }
    // With no device context there is nothing to measure, and the sums must not be relied on.
    EXPECT_FALSE(measure_font(0).sums);
    // Kept for what is not a font, the measures are the DC's font's.
    CPrintInfo info;
    run().info = &info;
    const win::HGDIOBJ brush = win::GetStockObject(win::GRAY_BRUSH);
    EXPECT_TRUE(cached_font_measures(dc_.out, font_)->sums);
    // The handle given must be a font for its measures to be summed. The same context answers true
    // for font_ and false for a brush or a null handle.
    EXPECT_FALSE(cached_font_measures(dc_.out, brush)->sums);
    EXPECT_FALSE(cached_font_measures(dc_.out, 0)->sums);
    run().info = nullptr;
    run().fonts.clear();
}

// Lines fitted from the widths break exactly where the extents break them:
// every start of many texts in many widths and fonts, and whole texts
// wrapped and drawn.
TEST_F(TextWrap, FittingByWidthsBreaksWhereTheExtentsBreak) {
    std::vector<std::string> texts = {
        "hello world",
        "Order 100123 by phone",
        "one two three four five six seven eight nine ten eleven twelve thirteen",
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
        "tabs\tbetween\twords and\tmore",
        "lines\r\nand\r\rreturns\nhere",
        "   blanks   at    both ends   ",
        "\xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80\x89\x97 \xBC\xBD\xBE WWWWMMMM iiiilll",
        "x",
    };
    std::string all;
    // Code 0 is left out because the texts are passed as C strings and would end there.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    texts.push_back(all);
    std::string wide;
    // Two hundred characters, mostly wide ones, so that wrapping happens at many of the widths
    // tried.
    for (int i = 0; i < 40; ++i) wide += "W@M% ";
    texts.push_back(wide);
    struct Face {
        const char* name;
        int height, width, weight;
    };
    const Face faces[] = {{"Arial", -40, 0, win::FW_NORMAL},
                          {"Courier New", -20, 0, win::FW_NORMAL},
                          {"Times New Roman", -13, 0, win::FW_BOLD},
                          {"Arial", -30, 7, win::FW_NORMAL}};
    for (const Face& face : faces) {
        SCOPED_TRACE(face.name);
        win::LOGFONT lf{};
        lf.lfHeight = face.height;
        lf.lfWidth = face.width;
        lf.lfWeight = face.weight;
        std::strcpy(lf.lfFaceName, face.name);
        const win::HFONT f = win::CreateFontIndirect(&lf);
        win::SelectObject(dc_.out, f);
        const FontMeasures summed = measure_font(dc_.out);
        ASSERT_TRUE(summed.sums);
        // The copies differ only in this flag, so that one draw fits lines by adding widths and
        // the other by asking for extents. A difference in their output can then come only from
        // that choice.
        FontMeasures measured = summed;
        measured.sums = false;
        for (const std::string& t : texts) {
            const int n = static_cast<int>(t.size());
            const int full = win::LOWORD(win::GetTextExtent(dc_.out, t.data(), n));
            // The edges: negative and no room, one unit on either side of the full text, and
            // around 0xFFFF, where an extent returned in a word ends.
            std::vector<int> widths = {-5,       0,           1,      full,    full - 1,
                                       full + 1, 0xFFFF - 10, 0xFFFF, 0x10000, 100000};
            // The ordinary widths go in steps of 7 up to a little past the full text, but stay
            // below 3000 to keep the number of combinations down.
            for (int w = 2; w < std::min(full + 3 * summed.max_width, 3000); w += 7)
                widths.push_back(w);
            for (const int w : widths) {
                // The start runs up to and including n, where there is no character left to fit.
                for (int start = 0; start <= n; ++start) {
                    const int old = HVTCLIPLINE(&dc_, summed.widths.data(), w, summed.tab_width,
                                                t.c_str(), start, n);
                    ASSERT_EQ(fit_line(&dc_, summed, w, t.c_str(), start, n), old)
                        << "width " << w << " from " << start << " of \"" << t << "\"";
                }
                // The rectangle and the bottom limit use the line height of the fixture's own
                // font, so with the smaller faces more lines fit above the limit than the three it
                // is sized for.
                const win::RECT r{10, 20, 10 + w, 20 + 4 * line_};
                DSTEXTWRAP a{}, b{};
                a.canGrow = b.canGrow = 1;
                win::diag::clear_drawing_record();
                win::diag::start_drawing_record();
                draw_text(&dc_, 0, kDrawText, &r, 20 + 3 * line_, 0, t.c_str(), &a, nullptr, summed,
                          nullptr);
                // This has to be a copy: the record is cleared on the next line and filled again
                // by the second draw.
                const std::vector<std::string> by_widths = win::diag::drawing_record();
                win::diag::clear_drawing_record();
                draw_text(&dc_, 0, kDrawText, &r, 20 + 3 * line_, 0, t.c_str(), &b, nullptr,
                          measured, nullptr);
                win::diag::stop_drawing_record();
                EXPECT_EQ(by_widths, win::diag::drawing_record()) << w << " " << t;
                win::diag::clear_drawing_record();
                EXPECT_EQ(std::tie(a.totalHeight, a.fittingHeight, a.breakOffset),
                          std::tie(b.totalHeight, b.fittingHeight, b.breakOffset))
                    << w << " " << t;
            }
        }
        // Past the largest extent the desktop answers in a word.
        const std::string longest(0x10000 / std::max(1, summed.widths['W']) + 50, 'W');
        const int n = static_cast<int>(longest.size());
        // Here every width is tried, not one in seven. If a W were 38 units wide, the text would
        // have 65536 / 38 + 50 = 1774 letters, or 67412 units, which is beyond what the word can
        // hold.
        for (int w = 0xFFFF - 2 * summed.max_width; w <= 0xFFFF + 2; ++w)
            for (const int start : {0, 1, 7})
                ASSERT_EQ(fit_line(&dc_, summed, w, longest.c_str(), start, n),
                          HVTCLIPLINE(&dc_, summed.widths.data(), w, summed.tab_width,
                                      longest.c_str(), start, n))
                    << "width " << w << " from " << start;
        // The face is taken out of the context before it is deleted.
        win::SelectObject(dc_.out, font_);
        win::DeleteObject(f);
    }
}

// A text that is one line fitting its rectangle is answered from the marked
// widths exactly as the lines are measured; every other text is left to them.
TEST_F(TextWrap, OneFittingLineAnswersAsTheLinesAreMeasured) {
    // The cache is bypassed: the record is put together by hand from the context, the font and its
    // measures, and mark_widths then prepares it for one_fitting_line.
    MeasuredFont kept{dc_.out, font_, measure_font(dc_.out)};
    mark_widths(kept);
    ASSERT_TRUE(kept.marked);
    const std::string longest(MeasuredFont::kLongestMarked, 'i');
    const std::string too_long(MeasuredFont::kLongestMarked + 1, 'i');
    const std::vector<std::string> texts = {"x",
                                            "Order 100123 by phone",
                                            "abc",
                                            "abcd",
                                            "abcde",
                                            "two words",
                                            "  blanks  ",
                                            "tab\there",
                                            "\tfirst",
                                            "line\rbreak",
                                            "last\r",
                                            "line\nfeed",
                                            "\xC4\xD6\xDC WWW",
                                            longest,
                                            too_long};
    // Counts the answers given. Without it the test would also pass if one_fitting_line declined
    // every text.
    int answered = 0;
    for (const std::string& t : texts) {
        const int full = width(t.c_str());
        std::vector<int> widths = {
            -1, 0, 1, full - 1, full, full + 1, 0xFFFF - kept.measures.max_width, 0xFFFF};
        for (const int w : widths)
            for (const int grow : {0, 1})
                for (const int bottom : {20 + line_ - 1, 20 + line_, 100000})
                    for (const auto& [start, end] :
                         {std::pair{0, 0}, {-1, 0}, {0, 2}, {0, 100000}, {2, 0}, {3, 1}}) {
                        // When growing, the rectangle is exactly one line high. Otherwise it is
                        // one unit shorter, so that even the first line passes its bottom.
                        const win::RECT r{10, 20, 10 + w, 20 + line_ - (grow ? 0 : 1)};
                        DSTEXTWRAP a{}, b{};
                        a.canGrow = b.canGrow = static_cast<SHORT>(grow);
                        a.start = b.start = static_cast<SHORT>(start);
                        // An end of 100000 does not fit a SHORT and arrives as 100000 - 131072 =
                        // -31072, so that pair tries a negative end. An end of 0 stands for the
                        // whole text.
                        a.end = b.end = static_cast<SHORT>(end);
                        const std::optional<SHORT> one =
                            one_fitting_line(kept, r, bottom, t.c_str(), &a);
                        const SHORT lines = draw_text(&dc_, 0, 0xA, &r, bottom, 0, t.c_str(), &b,
                                                      nullptr, kept.measures, nullptr);
                        // Declining is always allowed, because the caller can still measure the
                        // lines. Only an answer that was given has to match.
                        if (!one) continue;
                        ++answered;
                        const auto where = testing::Message()
                                           << "\"" << t << "\" width " << w << " grow " << grow
                                           << " bottom " << bottom << " from " << start << " to "
                                           << end;
                        EXPECT_EQ(*one, lines) << where;
                        EXPECT_EQ(std::tie(a.totalHeight, a.fittingHeight, a.breakOffset),
                                  std::tie(b.totalHeight, b.fittingHeight, b.breakOffset))
                            << where;
                        // Only a whole text of one line, without a tab, that fits.
                        EXPECT_EQ(b.totalHeight, line_) << where;
                        // A line feed is not in this set: on its own it does not end a line, so a
                        // text that contains one may still be answered.
                        EXPECT_TRUE(t.find_first_of("\t\r") == std::string::npos) << where;
                        EXPECT_LE(t.size(), MeasuredFont::kLongestMarked) << where;
                        EXPECT_LE(start, 0) << where;
                    }
    }
    EXPECT_GT(answered, 100);
    // Widths that do not sum to the extents are not marked.
    MeasuredFont unsummed = kept;
    // The copy arrives already marked, so mark_widths has to take the mark away and not merely
    // leave it unset.
    unsummed.measures.sums = false;
    mark_widths(unsummed);
    EXPECT_FALSE(unsummed.marked);
    DSTEXTWRAP wrap{};
    // "abc" would fit easily here; the answer is empty only because the widths are not marked.
    EXPECT_FALSE(one_fitting_line(unsummed, {0, 0, 1000, 100}, 1000, "abc", &wrap));
}

// A stored page's visibility test answers as RectVisible does, for
// rectangles inside, across, beside, empty and inverted, whatever the
// clipping area and the mapping.
TEST_F(TextWrap, ClipTestAnswersAsRectVisible) {
    struct Setup {
        const char* name;
        void (*apply)(win::HDC);
    };
    const Setup setups[] = {
        {"no clipping", [](win::HDC) {}},
        {"one rectangle", [](win::HDC h) { win::IntersectClipRect(h, 100, 100, 400, 300); }},
        {"two rectangles",
         [](win::HDC h) {
             // Cutting out the middle leaves two visible strips, from 100 to 200 and from 250 to
             // 400.
             win::IntersectClipRect(h, 100, 100, 400, 300);
             win::ExcludeClipRect(h, 200, 100, 250, 300);
         }},
        {"nothing", [](win::HDC h) { win::IntersectClipRect(h, 100, 100, 100, 300); }},
        {"moved origin",
         [](win::HDC h) {
             // The origin is moved first, so the clip rectangle is given in the new coordinates:
             // logical 100, 100 lies at device 63, 112.
             win::SetWindowOrg(h, 37, -12);
             win::IntersectClipRect(h, 100, 100, 400, 300);
         }},
        {"scaled",
         [](win::HDC h) {
             win::SetMapMode(h, win::MM_ANISOTROPIC);
             win::SetWindowExt(h, 3, 3);
             win::SetViewportExt(h, 2, 2);
             win::IntersectClipRect(h, 100, 100, 400, 300);
         }},
        {"mirrored",
         [](win::HDC h) {
             win::SetMapMode(h, win::MM_ANISOTROPIC);
             win::SetWindowExt(h, 1, -1);
             win::SetViewportExt(h, 1, -1);
             win::SetViewportOrg(h, 0, 500);
             win::IntersectClipRect(h, 100, 100, 400, 300);
         }},
    };
    // Values just before, on and just after the clip edges at 100 and 400, with 210 and 240 inside
    // the strip that one setup cuts out. Combining them freely also yields empty rectangles and
    // ones with left past right.
    const int xs[] = {-10, 99, 100, 101, 210, 240, 399, 400, 401, 700};
    const int ys[] = {-10, 99, 100, 101, 200, 299, 300, 301, 500};
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.name);
        const int saved = win::SaveDC(dc_.out);
        setup.apply(dc_.out);
        // Built after the setup is applied, since it has to reflect the clipping and mapping in
        // force at this point.
        const ClipTest clip(dc_.out);
        int differ = 0;
        for (int l : xs)
            for (int r : xs)
                for (int t : ys)
                    for (int b : ys) {
                        const win::RECT rect{l, t, r, b};
                        // The counter goes up only on a mismatch and is shared with the item check
                        // below, so at most four are printed for a setup while all are counted.
                        if (clip.visible(rect) != (win::RectVisible(dc_.out, &rect) != 0) &&
                            ++differ < 5)
                            ADD_FAILURE() << l << "," << t << "," << r << "," << b;
                        // A stored page's item: its rectangle widened.
                        const int m = ClipTest::kItemMargin;
                        const win::RECT wide{l - m, t - m, r + m, b + m};
                        // item_visible gets the plain rectangle and adds the margin itself, so it
                        // is compared with RectVisible on the widened one.
                        if (clip.item_visible(rect) != (win::RectVisible(dc_.out, &wide) != 0) &&
                            ++differ < 5)
                            ADD_FAILURE() << "item " << l << "," << t << "," << r << "," << b;
                    }
        EXPECT_EQ(differ, 0);
        win::RestoreDC(dc_.out, saved);
    }
}

TEST(ValueText, RealsBecomeTheTextsTheFormatterReads) {
    struct Case {
        double value;
        const char* text;
    };
    // Rounding to nine decimals can carry into the whole part, as 2.9999999996 shows. 1e10 is
    // still written out in full, while 1e11 already takes an exponent.
    const Case cases[] = {
        {12.5, "12.500000000"},
        {-0.25, "-0.250000000"},
        {2.9999999996, "3.000000000"},
        {-2.9999999996, "-3.000000000"},
        {0, "0.000000000"},
        {1e11, "1.000000000E11"},
        {5e11, "5.000000000E11"},
        {-0.5, "-0.500000000"},
        {1e10, "10000000000.000000000"},
        // The exponent is cut toward zero, so small values keep a mantissa
        // below 1.
        {1e-11, "0.100000000E-10"},
    };
    for (const Case& c : cases) {
        char buf[100] = {};
        lyt::real_to_value_text(c.value, buf);
        EXPECT_STREQ(buf, c.text) << c.value;
    }
}

// The value text is "%s%ld.%09lu" of the whole part and the nine rounded
// decimals within 10^-10..10^10 (with "E%d" outside), for any value: read
// back, it is what printf writes of its parts and stands within half a unit
// of the ninth decimal of the value.
TEST(ValueText, RealsAreWrittenAsPrintfWritesThem) {
    std::vector<double> values = {0.0,    -0.0,     1e10,         -1e10,         1e-10,
                                  -1e-10, 0.5,      -0.5,         1e-9,          5e-10,
                                  1e11,   1e-11,    0.9999999995, -0.9999999995, 9999999999.9999999,
                                  1234.5, -1234.565};
    // Values of every size and sign from a fixed sequence, with cents and
    // with nine decimals near a rounding edge.
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    // A xorshift generator. Its state must not be 0, from which it would stay at 0; the fixed
    // start gives the same values on every run.
    const auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (int i = 0; i < 200000; ++i) {
        // Dropping 11 bits leaves 53, as many as a double holds exactly; divided by 2 to the 53rd
        // they give a value from 0 up to but not including 1. The scale then runs from -12 to 12.
        const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
        const int scale = static_cast<int>(next() % 25) - 12;
        double v = unit * std::pow(10.0, scale);
        if (i % 3 == 0) v = std::round(v * 100) / 100;
        // Adds 0, 0.5 or 1 billionth to a whole number; the middle one lies on the edge between
        // two ninth decimals. Where i is a multiple of 15 this replaces the rounding to cents.
        if (i % 5 == 0) v = std::floor(v) + 0.0000000005 * static_cast<double>(next() % 3);
        values.push_back(next() & 1 ? -v : v);
    }
    int differ = 0;
    for (double v : values) {
        char buf[100];
        lyt::real_to_value_text(v, buf);
        // The sign is kept apart because the whole part cannot carry it: "-0.250000000" would read
        // back as a whole part of 0. Added to buf, the flag skips the minus.
        const bool minus = buf[0] == '-';
        long whole = 0;
        unsigned long decimals = 0;
        int exponent = 0, read = 0;
        const bool exp = std::strchr(buf, 'E') != nullptr;
        if (exp)
            std::sscanf(buf + minus, "%ld.%9luE%d%n", &whole, &decimals, &exponent, &read);
        else
            std::sscanf(buf + minus, "%ld.%9lu%n", &whole, &decimals, &read);
        // Writing the parts out again and comparing the texts catches a wrong form that the
        // numbers alone would hide, such as decimals without their leading zeros.
        char again[100];
        if (exp)
            std::snprintf(again, sizeof again, "%s%ld.%09luE%d", minus ? "-" : "", whole, decimals,
                          exponent);
        else
            std::snprintf(again, sizeof again, "%s%ld.%09lu", minus ? "-" : "", whole, decimals);
        const double shown =
            (minus ? -1 : 1) * (static_cast<double>(whole) + static_cast<double>(decimals) / 1e9);
        // The second term allows for the limited precision of large doubles: at 1e10 it is
        // 0.00001. Texts with an exponent are checked for their form only.
        const bool near = exp || std::fabs(shown - v) <= 0.5e-9 + std::fabs(v) * 1e-15;
        if ((std::strcmp(again, buf) != 0 || !near) && ++differ < 5)
            ADD_FAILURE() << v << ": " << buf;
    }
    EXPECT_EQ(differ, 0);
}

TEST(ValueText, FloatToString) {
    char buf[64];
    // There is no zero before the point, and 15 decimals are written out in full.
    EXPECT_STREQ(FLOATTOSTRING(buf, 0.001, 20), ".001000000000000");
    EXPECT_STREQ(FLOATTOSTRING(buf, -12.5, 20), "-12.500000000000000");
    // The last argument is the room in the buffer including the terminator: with 4, three digits
    // remain, cut off and not rounded.
    EXPECT_STREQ(FLOATTOSTRING(buf, 123456.0, 4), "123");
}

}  // namespace
