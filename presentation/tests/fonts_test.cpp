/*
 * Checks how a font written as text becomes a LOGFONT, a cache key and a shared font handle. The
 * first test converts texts without any window. The second builds a form whose controls name a
 * font or leave it out, then asks them for their font with WM_GETFONT. The handles are kept as
 * properties of the form, so a cached font belongs to one form and is expected to go when that
 * form is destroyed.
 */
#include "fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "object_registry.h"
#include "request_fixture.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

// The literal is broken wherever a digit follows a mark, because a hex escape swallows the hex
// digits after it: \xFC and 700 in one piece would be a single character out of range.
const std::string kArial =
    "Arial\xFC-13\xFC"
    "700\xFC"
    "1\xFC"
    "0\xFC"
    "0\xFC"
    "0\xFC"
    "34\xFC"
    "0\xFC"
    "0\xFC"
    "0\xFC"
    "0";

TEST(FontText, ReadsAndWritesTheFontText) {
    const win::LOGFONT lf = logfont_of_text(kArial);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfPitchAndFamily, 34);
    // Twelve parts go in and sixteen come out: the writer adds four zeros that the reader does
    // without.
    EXPECT_EQ(PM_FONTTEXTOFLOGFONT(0, &lf), kArial +
                                                "\xFC"
                                                "0\xFC"
                                                "0\xFC"
                                                "0\xFC"
                                                "0");
    EXPECT_EQ(font_cache_key(kArial), "?Arial,-13,700,1,0,0,0,34,0,0,0,0");
    // 100 characters give a key of 65, so a long text is cut.
    EXPECT_EQ(font_cache_key(std::string(100, 'x')).size(), 65u);
    // The face name has room for 31 characters and the terminator.
    EXPECT_STREQ(logfont_of_text(std::string(40, 'F')).lfFaceName, std::string(31, 'F').c_str());
}

using Fonts = RequestTest;

TEST_F(Fonts, ControlsTakeTheirFontOrTheFormsAndShareCachedOnes) {
    std::string list =
        "F\xFD\xFDWINDOW\xFD\xFD"
        "0\xFD"
        "0\xFD"
        "300\xFD"
        "200\xFD"
        "F\xFD"
        "1\xFD"
        "1";
    // Counted from 0, the list so far ends in field 10, so eight marks lead to field 18.
    list += std::string("\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD") + kArial;  // field 18
    for (const char* name : {"F.A", "F.B"})
        list += std::string("\xFE") + name +
                "\xFD\xFDPUSHBUTTON\xFD"
                "F\xFD"
                "0\xFD"
                "0\xFD"
                "50\xFD"
                "20\xFD"
                "X\xFD"
                "1\xFD"
                "1";
    list += std::string(
                "\xFE"
                "F.C\xFD\xFDPUSHBUTTON\xFD"
                "F\xFD"
                "0\xFD"
                "0\xFD"
                "50\xFD"
                "20\xFD"
                "X\xFD"
                "1\xFD"
                "1\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD") +
            "Courier\xFC-10";
    const win::HWND form = PM_CREATEFROMDEFINITIONS(list, 0);
    ASSERT_NE(form, 0);
    const win::HFONT formFont = win::GetProp(form, "FONT");
    ASSERT_NE(formFont, 0);
    EXPECT_EQ(static_cast<win::HFONT>(win::SendMessage(find_object("F.A"), win::WM_GETFONT, 0, 0)),
              formFont);
    EXPECT_EQ(static_cast<win::HFONT>(win::SendMessage(find_object("F.B"), win::WM_GETFONT, 0, 0)),
              formFont);
    const win::HFONT courier =
        static_cast<win::HFONT>(win::SendMessage(find_object("F.C"), win::WM_GETFONT, 0, 0));
    EXPECT_NE(courier, formFont);
    EXPECT_EQ(win::GetProp(form, font_cache_key("Courier\xFC-10").c_str()), courier);
    // The same text again reuses the cached font.
    EXPECT_EQ(PM_CREATEFONT(find_object("F.A"), "Courier\xFC-10", nullptr), courier);
    win::DestroyWindow(form);  // the leak check sees both fonts go
}

}  // namespace
}  // namespace quorvue::testing
