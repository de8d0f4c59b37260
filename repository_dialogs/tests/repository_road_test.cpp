// The road the application manager takes through the library: open an
// application with its user, then delete and compile its entities on the
// application's database, with the engine's own rights and error texts.
#include <gtest/gtest.h>

#include "controls/trv_functions.h"
#include "entboxes_fixture.h"
#include "qvtest/dialog_script.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

using entboxes_test::CallerTexts;
using entboxes_test::EntboxesTest;

// Follows one deletion from opening the application to the stored rows, once as ANN and once as
// BOB. open_as has to come first: it fills the caller's texts and leaves the session that the
// entity dialog then works in. delete_window plays the user's part in that dialog, and both tests
// compare the dialog's answer with what is left in the store: for ANN the entity row is gone,
// while BOB's refusal leaves the row in place and no lock.
class RepositoryRoad : public EntboxesTest {
  protected:
    // Opens SALESAPP as the user through the chooser.
    void open_as(const char* user, const char* password, CallerTexts& c) {
        qvtest::when_dialog("Open Application", [&](qvtest::DialogUser& d) {
            d.type(8566, user);
            d.type(8574, password);
            d.press("OK");
        });
        // A failed ASSERT ends just this helper, and the calling test goes on.
        ASSERT_EQ(
            OPENENTBOXES(0, 0, &c.application, &c.database, &c.user, &c.password, &c.entry, 1), 1);
    }
    static void delete_window(qvtest::DialogUser& d, const char* name) {
        const win::HWND o = d.item(8501);
        const win::WORD type = TRVFINDITEM(o, "QVWINEXE", 0);
        TRVSELECTITEM(o, type);
        // The selection is announced by hand with a WM_COMMAND: the control id goes in wParam, the
        // item in the low word of lParam and the code 7 in the high word.
        win::SendMessage(d.dialog(), win::WM_COMMAND, 8501, win::MAKELPARAM(type, 7));
        d.set_text(8670, name);
        d.press("Delete");
    }
};

TEST_F(RepositoryRoad, TheAuthorDeletesOnTheApplicationsDatabase) {
    CallerTexts c("SALESAPP", nullptr, nullptr);
    open_as("ann", "secret1", c);
    HSESSION s = 0;
    HSHELLGETSESSION(&s);
    ASSERT_EQ(eng->session(s)->database, "SALES");
    // The name was typed as "ann"; the session holds it in capitals.
    ASSERT_EQ(eng->session(s)->user, "ANN");
    char* key = nullptr;
    qvtest::when_dialog("Delete Entity", [&](qvtest::DialogUser& d) {
        delete_window(d, "CUSTOMERS");
        d.press("Close");
    });
    user().answer_message_box("Confirm delete entity?", win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 3, c.application, "QVWINEXE", &key, 1), 1);
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "SALESAPP*QVWINEXE**CUSTOMERS"));
    QVCFREE(key);
}

TEST_F(RepositoryRoad, AnotherUserSeesTheEnginesRefusal) {
    CallerTexts c("SALESAPP", nullptr, nullptr);
    open_as("BOB", "bobpass", c);
    char* key = nullptr;
    qvtest::when_dialog("Delete Entity", [&](qvtest::DialogUser& d) {
        delete_window(d, "CUSTOMERS");
        d.press("Close");
    });
    // The answers are queued in the order the boxes appear: the confirmation comes first, then the
    // engine's error.
    user().answer_message_box("Confirm delete entity?", win::IDOK);
    user().answer_message_box(
        "REP130 User BOB has no update rights to entity SALESAPP*QVWINEXE**CUSTOMERS\r\n",
        win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 3, c.application, "QVWINEXE", &key, 1), 0);
    EXPECT_EQ(user().message_boxes().back().text,
              "REP130 User BOB has no update rights to entity SALESAPP*QVWINEXE**CUSTOMERS\r\n");
    EXPECT_TRUE(eng->store().read_row("SYSREPOS", "SALESAPP*QVWINEXE**CUSTOMERS"));
    // The lock taken for the deletion was given back.
    EXPECT_FALSE(eng->store().read_row("SYSREPOSLOCKS", "SALESAPP*QVWINEXE**CUSTOMERS"));
    QVCFREE(key);
}

}  // namespace
