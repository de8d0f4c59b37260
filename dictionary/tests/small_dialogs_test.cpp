// The Column Heading dialog driven by the scripted user, the multi-line text
// conversions and the data-type check.
#include "small_dialogs.h"

#include <string>

#include "common/divirude.h"
#include "dictkit_fixture.h"
#include "qvtest/dialog_script.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/window.h"

namespace dictkit_test {
namespace {

// Covers three small helpers: the heading dialog, the conversion between lines and value marks,
// and the engine's check of a data type. The heading tests share one string through successive
// dialogs, so each step also shows what the one before left. The data-type tests open a session
// for the call and close it themselves.
class SmallDialogs : public DictkitTest {};

TEST_F(SmallDialogs, HeadingIsReplacedOnOk) {
    // The dialog gets the address of this pointer and may replace the string, so it has to come
    // from the library's allocator; QVCFREE at the end frees whichever string is current.
    char* text = QVCDUPSTRING("Old");
    std::string shown;
    qvtest::when_dialog("Column Heading", [&](qvtest::DialogUser& d) {
        char buffer[64] = {};
        win::GetDlgItemText(d.dialog(), 101, buffer, sizeof buffer);
        shown = buffer;
        d.set_text(101, "Order\r\nAmount");
        d.press("OK");
    });
    EXPECT_EQ(RUNHEADINGDLGBOX(0, &text), 1);
    EXPECT_EQ(shown, "Old");
    EXPECT_STREQ(text, "Order\r\nAmount");
    qvtest::when_dialog("Column Heading", [](qvtest::DialogUser& d) {
        d.set_text(101, "ignored");
        d.press("Cancel");
    });
    // Cancel returns 0 and leaves the caller's string as it was.
    EXPECT_EQ(RUNHEADINGDLGBOX(0, &text), 0);
    EXPECT_STREQ(text, "Order\r\nAmount");
    // A separator byte typed into the heading is refused: OK beeps and the
    // dialog stays.
    qvtest::when_dialog("Column Heading", [](qvtest::DialogUser& d) {
        d.set_text(101, "Order\xFE");
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        d.press("Cancel");
    });
    EXPECT_EQ(RUNHEADINGDLGBOX(0, &text), 0);
    EXPECT_STREQ(text, "Order\r\nAmount");
    EXPECT_EQ(user().beeps().size(), 1u);
    QVCFREE(text);
}

// Only the pair of carriage return and line feed becomes a value mark, the byte 0xFD. A lone one
// of either stays, as "a\rb\n" shows, and an empty text gives no value at all.
TEST_F(SmallDialogs, LinesAndValueMarks) {
    const auto marked = dictkit::LinesToValueMarks("one\r\ntwo\r\nthree");
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(*marked, "one\xFDtwo\xFDthree");
    EXPECT_EQ(dictkit::ValueMarksToLines(*marked), "one\r\ntwo\r\nthree");
    EXPECT_FALSE(dictkit::LinesToValueMarks("").has_value());
    EXPECT_EQ(*dictkit::LinesToValueMarks("a\rb\n"), "a\rb\n");
}

TEST_F(SmallDialogs, DataTypeCheckShowsTheEnginesRefusal) {
    HSESSION s = eng.open_session();
    EXPECT_EQ(VALIDDATATYPEBONDSUBS(0, s, "PRICE", "RTP57", "DECIMAL"), 1);
    // Queued after the accepted DECIMAL, because only the refusal of BLOB shows a box.
    user().answer_message_box(win::IDOK);
    EXPECT_EQ(VALIDDATATYPEBONDSUBS(0, s, "PRICE", "RTP57", "BLOB"), 0);
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_NE(user().message_boxes()[0].text.find("BLOB"), std::string::npos);
    HSHELLCLOSESESSION();
}

TEST_F(SmallDialogs, DataTypeCheckRefusesSeparatorBytes) {
    HSESSION s = eng.open_session();
    // Emptied after the session is opened, so that an empty log below proves that no command was
    // sent.
    eng->clear_log();
    // A value mark would split the column list of the command.
    EXPECT_EQ(VALIDDATATYPEBONDSUBS(0, s, "PRICE", "RTP57", "VARCHAR\xFDLONG"), 0);
    // Data type, column name and table type are tried in turn, with a different separator byte in
    // each.
    EXPECT_EQ(VALIDDATATYPEBONDSUBS(0, s, "PR\xFEICE", "RTP57", "VARCHAR"), 0);
    EXPECT_EQ(VALIDDATATYPEBONDSUBS(0, s, "PRICE", "RTP57\xFCX", "VARCHAR"), 0);
    EXPECT_TRUE(eng->log().empty());
    EXPECT_TRUE(user().message_boxes().empty());
    HSHELLCLOSESESSION();
}

}  // namespace
}  // namespace dictkit_test
