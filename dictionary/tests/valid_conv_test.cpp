// The Validation/Conversion/Display dialog: choosing patterns into the boxes,
// driven by the scripted user, and the texts stored on OK.
#include "valid_conv.h"

#include <string>

#include "common/divirude.h"
#include "dictkit_fixture.h"
#include "module_state.h"
#include "qvtest/dialog_script.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/resources.h"
#include "win/window.h"

namespace dictkit_test {
namespace {

class ValidConv : public DictkitTest {};

TEST_F(ValidConv, PatternRules) {
    std::string box = dictkit::apply_pattern("", "(MD2)", true);
    EXPECT_EQ(box, "(MD2)");
    box = dictkit::apply_pattern(box, "nN", true);
    EXPECT_EQ(box, "(MD2)\r\nnN");
    box = dictkit::apply_pattern(box, "<<None>>", true);
    EXPECT_EQ(box, "<<None>>");
    EXPECT_EQ(dictkit::apply_pattern(box, "(D)", true), "(D)");
    EXPECT_EQ(dictkit::apply_pattern("MD4", "D2/", false), "D2/");
    EXPECT_EQ(dictkit::apply_pattern("MD4", "<<Default>>", false), "<<Default>>");
}

std::string item(unsigned number) {
    return win::resources::string(dictkit::instance(), number);
}

TEST_F(ValidConv, ChosenPatternsAreStored) {
    char* texts[2] = {QVCDUPSTRING("(D)"), QVCDUPSTRING("MD4")};
    char* old[2] = {texts[0], texts[1]};
    std::string shown;
    qvtest::when_dialog("Validation/Conversion/Display", [&](qvtest::DialogUser& d) {
        d.choose(101, item(309));  // nN
        d.key(win::VK_RETURN);
        d.choose(102, item(354));  // D2/
        d.key(win::VK_RETURN);
        char buffer[64] = {};
        win::GetDlgItemText(d.dialog(), 103, buffer, sizeof buffer);
        shown = buffer;
        // OK while a list has the focus chooses its pattern; from elsewhere it stores.
        win::SetFocus(d.item(103));
        d.press("OK");
    });
    EXPECT_EQ(RUNVALIDCONVDLGBOX(0, texts), 1);
    EXPECT_EQ(shown, "(D)\r\nnN");
    EXPECT_STREQ(texts[0], "(D)\xFDnN");
    EXPECT_STREQ(texts[1], "D2/");
    for (char* t : {texts[0], texts[1], old[0], old[1]}) QVCFREE(t);
}

// A separator byte typed into either box is refused: OK beeps and the dialog
// stays; nothing is handed back.
TEST_F(ValidConv, TypedSeparatorBytesAreRefused) {
    char* texts[2] = {nullptr, nullptr};
    qvtest::when_dialog("Validation/Conversion/Display", [](qvtest::DialogUser& d) {
        d.set_text(103, "(D)\xFCnN");
        win::SetFocus(d.item(103));
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        d.set_text(103, "(D)");
        d.set_text(104, "MD4\xFF");
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        d.press("Cancel");
    });
    EXPECT_EQ(RUNVALIDCONVDLGBOX(0, texts), 0);
    EXPECT_EQ(texts[0], nullptr);
    EXPECT_EQ(texts[1], nullptr);
    EXPECT_EQ(user().beeps().size(), 2u);
}

}  // namespace
}  // namespace dictkit_test
