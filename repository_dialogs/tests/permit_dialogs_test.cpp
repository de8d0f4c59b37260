// The entry-point picker and the permit list editor: what they show, what
// each control enables and what they hand back to the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "entboxes_fixture.h"
#include "outline_user.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

using entboxes_test::control_text;
using entboxes_test::enabled;
using entboxes_test::EntboxesTest;
using entboxes_test::list_items;
using qvtest::DialogUser;

// Drives the modal calls SETENTRYPOINTDLG and SETPERMITDLG with a scripted user. A test puts the
// caller's text in a Slot, registers a script under the dialog's caption, and only then makes the
// call, since the script runs while the call is still waiting. Checks inside the script cover what
// the controls show; checks after it cover the answer and the text left in the Slot. The answer
// expected throughout is 1 when the text changed and 0 when it stayed the same, whether through
// Cancel, OK without a change, or a dialog that never opened.
constexpr int kNames = 8548, kNamesLabel = 8804, kNoEntryPoint = 8526, kNoBanner = 8527;
// 8804 is also kNamesLabel above: the two dialogs share the number, so an id means something only
// together with its dialog.
constexpr int kUsers = 8545, kPermits = 8546, kUsersLabel = 8804, kPermitsLabel = 8805, kAdd = 8597,
              kRemove = 8598, kAddAll = 8599, kNewUser = 8596;
// Separates the names in a permit list, so ANN and BOB are held as "ANN", this character, "BOB".
constexpr char kVm = '\xFD';

bool checked(DialogUser& d, int id) {
    return win::IsDlgButtonChecked(d.dialog(), id) != 0;
}
bool visible(DialogUser& d, int id) {
    return win::IsWindowVisible(d.item(id)) != 0;
}
// A list with no selection answers LB_GETCURSEL with a negative number, which must not be passed
// on as an index; "(none)" stands for that state.
std::string current_name(DialogUser& d) {
    const auto at = win::SendDlgItemMessage(d.dialog(), kNames, win::LB_GETCURSEL, 0, 0);
    if (at < 0) return "(none)";
    char buffer[256] = {};
    win::SendDlgItemMessage(d.dialog(), kNames, win::LB_GETTEXT, static_cast<win::WPARAM>(at),
                            reinterpret_cast<win::LPARAM>(buffer));
    return buffer;
}
// Selects items of a multiple-selection list by index and tells the dialog.
void select(DialogUser& d, int id, std::initializer_list<int> indexes) {
    // LB_SETSEL adds to the selection, so items selected earlier in the same list stay selected.
    for (int i : indexes) win::SendDlgItemMessage(d.dialog(), id, win::LB_SETSEL, win::TRUE, i);
    // A list box does not notify its parent of a selection made by message, so the notification is
    // sent by hand: the control id in wParam, the code in the high word of lParam. Without it the
    // dialog would not clear the other list.
    win::SendMessage(d.dialog(), win::WM_COMMAND, static_cast<win::WPARAM>(id),
                     win::MAKELONG(0, win::LBN_SELCHANGE));
}
int selected(DialogUser& d, int id) {
    return static_cast<int>(win::SendDlgItemMessage(d.dialog(), id, win::LB_GETSELCOUNT, 0, 0));
}

// A caller's text, a block of the common library freed at the end.
struct Slot {
    // Public because the tests pass its address, which lets the call put another block here; the
    // destructor frees whichever block is held last.
    char* p;
    explicit Slot(const char* text) : p(text ? QVCDUPSTRING(text) : nullptr) {}
    ~Slot() { QVCFREE(p); }
    // Tells a null pointer apart from an empty text, which is a valid result here.
    std::string s() const { return p ? p : "(null)"; }
};

// The second argument of SETENTRYPOINTDLG picks the variant: 1 lists windows for the entry point,
// 2 lists images for the logon banner.
class EntryPoint : public EntboxesTest {};

TEST_F(EntryPoint, ShowsTheWindowsWithTheCurrentOneAndHandsBackAnotherChoice) {
    Slot name("ORDERS");
    qvtest::when_dialog("Setup Application Main Entry Point", [](DialogUser& d) {
        EXPECT_EQ(list_items(d, kNames), (std::vector<std::string>{"CUSTOMERS", "ORDERS"}));
        EXPECT_EQ(current_name(d), "ORDERS");
        // Both check boxes exist in the one dialog, and the variant decides which of them is
        // visible.
        EXPECT_TRUE(visible(d, kNoEntryPoint));
        EXPECT_FALSE(visible(d, kNoBanner));
        EXPECT_FALSE(checked(d, kNoEntryPoint));
        EXPECT_TRUE(enabled(d, kNames) && enabled(d, kNamesLabel));
        d.choose(kNames, "CUSTOMERS");
        d.press("OK");
    });
    EXPECT_EQ(SETENTRYPOINTDLG(0, 1, &name.p), 1);
    EXPECT_EQ(name.s(), "CUSTOMERS");
    EXPECT_TRUE(user().message_boxes().empty());
}

// Each case opens the dialog on a current name, acts, presses OK, and compares the answer and the
// name left behind. The answer follows the name, not the clicks: going from "" to "" is 0 even
// after the check box was changed.
TEST_F(EntryPoint, WhatEachChoiceAnswers) {
    struct Case {
        const char* name;
        const char* current;
        std::function<void(DialogUser&)> act;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {"the same window again changes nothing", "ORDERS", [](DialogUser&) {}, 0, "ORDERS"},
        {"no entry point over an existing one stores an empty name", "ORDERS",
         [](DialogUser& d) {
             // Checking the box also drops the list's selection, so no window name is left to be
             // stored.
             d.check(kNoEntryPoint);
             EXPECT_FALSE(enabled(d, kNames) || enabled(d, kNamesLabel));
             EXPECT_EQ(current_name(d), "(none)");
         },
         1, ""},
        {"none before and none after", "",
         [](DialogUser& d) {
             // An empty name opens the dialog with the box already checked.
             EXPECT_TRUE(checked(d, kNoEntryPoint));
             EXPECT_FALSE(enabled(d, kNames) || enabled(d, kNamesLabel));
         },
         0, ""},
        {"unchecked again with nothing chosen", "",
         [](DialogUser& d) {
             // Unchecking enables the list but selects nothing in it, so OK still leaves the name
             // empty.
             d.check(kNoEntryPoint, 0);
             EXPECT_TRUE(enabled(d, kNames) && enabled(d, kNamesLabel));
         },
         0, ""},
        {"a window chosen where there was none", "",
         [](DialogUser& d) {
             // The list is disabled while the box is checked, so it has to be unchecked before a
             // window is chosen.
             d.check(kNoEntryPoint, 0);
             d.choose(kNames, "ORDERS");
         },
         1, "ORDERS"},
    };
    for (const auto& c : cases) {
        Slot name(c.current);
        qvtest::when_dialog("Setup Application Main Entry Point", [&](DialogUser& d) {
            c.act(d);
            d.press("OK");
        });
        EXPECT_EQ(SETENTRYPOINTDLG(0, 1, &name.p), c.result) << c.name;
        EXPECT_EQ(name.s(), c.after) << c.name;
    }
    // Cancel after a different choice: the answer is 0 and the name is still ORDERS.
    Slot name("ORDERS");
    qvtest::when_dialog("Setup Application Main Entry Point", [](DialogUser& d) {
        d.choose(kNames, "CUSTOMERS");
        d.press("Cancel");
    });
    EXPECT_EQ(SETENTRYPOINTDLG(0, 1, &name.p), 0);
    EXPECT_EQ(name.s(), "ORDERS");
}

TEST_F(EntryPoint, TheLogonBannerListsBitmapImages) {
    Slot name("");
    // With no image entities there is only a message box and no dialog, so no script is registered
    // for this first call.
    user().answer_message_box(win::IDOK);
    EXPECT_EQ(SETENTRYPOINTDLG(0, 2, &name.p), 0);
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(user().message_boxes()[0].text,
              "No image entities are defined in the current application for the logon banner.");

    // One bitmap and one icon are added; the third part of the key tells them apart, and only the
    // BMP entity SPLASH may be listed.
    eng.row("SYSREPOS", "SALESAPP*IMAGE*BMP*SPLASH", entboxes_test::entity("ANN"));
    eng.row("SYSREPOS", "SALESAPP*IMAGE*ICO*APPICON", entboxes_test::entity("ANN"));
    qvtest::when_dialog("Setup Application Logon Banner", [](DialogUser& d) {
        EXPECT_EQ(list_items(d, kNames), (std::vector<std::string>{"SPLASH"}));
        EXPECT_EQ(control_text(d, kNamesLabel), "Banner Name:");
        EXPECT_TRUE(visible(d, kNoBanner));
        EXPECT_FALSE(visible(d, kNoEntryPoint));
        EXPECT_TRUE(checked(d, kNoBanner));
        d.check(kNoBanner, 0);
        d.choose(kNames, "SPLASH");
        d.press("OK");
    });
    EXPECT_EQ(SETENTRYPOINTDLG(0, 2, &name.p), 1);
    EXPECT_EQ(name.s(), "SPLASH");
}

// Only a message box answer is prepared: the call must give up before the dialog opens and leave
// the name alone.
TEST_F(EntryPoint, ABusyEngineKeepsItShut) {
    Slot name("ORDERS");
    eng.busy();
    user().answer_message_box(win::IDOK);
    EXPECT_EQ(SETENTRYPOINTDLG(0, 1, &name.p), 0);
    eng.idle();
    EXPECT_EQ(name.s(), "ORDERS");
}

// The third argument of SETPERMITDLG is the mode: 1 for user creation, 2 for entity access, 3 for
// entity update. The second makes the dialog read-only.
class Permits : public EntboxesTest {};

TEST_F(Permits, ShowsTheDatabaseUsersAndAddsEachOnce) {
    Slot permits("ANN");
    qvtest::when_dialog("User Create Permission", [](DialogUser& d) {
        EXPECT_EQ(list_items(d, kUsers), (std::vector<std::string>{"ANN", "BOB", "LOCKED"}));
        EXPECT_EQ(list_items(d, kPermits), (std::vector<std::string>{"ANN"}));
        EXPECT_EQ(control_text(d, kUsersLabel), "Database User:");
        EXPECT_EQ(control_text(d, kPermitsLabel), "Permission:");
        EXPECT_TRUE(enabled(d, kNewUser) && enabled(d, kAdd) && enabled(d, kUsers));
        // Selects ANN and BOB. ANN is already permitted, so Add appends BOB alone.
        select(d, kUsers, {0, 1});
        d.press(kAdd);
        EXPECT_EQ(list_items(d, kPermits), (std::vector<std::string>{"ANN", "BOB"}));
        // Add clears the selection in the source list.
        EXPECT_EQ(selected(d, kUsers), 0);
        // A selection in one list clears the other's.
        select(d, kPermits, {0});
        select(d, kUsers, {2});
        EXPECT_EQ(selected(d, kPermits), 0);
        d.press("OK");
    });
    EXPECT_EQ(SETPERMITDLG(0, 0, 1, &permits.p, "ANN", "SALES"), 1);
    EXPECT_EQ(permits.s(), std::string("ANN") + kVm + "BOB");
    // The users come from a single engine command that carries the database name given as the last
    // argument.
    EXPECT_EQ(commands(), (std::vector<std::string>{"RUN GET_DB_USERS 'SALES'"}));
}

TEST_F(Permits, PublicStandsForEveryone) {
    Slot permits((std::string("$PUBLIC") + kVm + "BOB").c_str());
    qvtest::when_dialog("User Create Permission", [](DialogUser& d) {
        // ANN is selected, but $PUBLIC already covers every user, so Add leaves the permits as
        // they are. The selection is cleared all the same.
        select(d, kUsers, {0});
        d.press(kAdd);
        EXPECT_EQ(list_items(d, kPermits), (std::vector<std::string>{"$PUBLIC", "BOB"}));
        EXPECT_EQ(selected(d, kUsers), 0);
        // Add All does not copy the users one by one: it replaces the whole list, BOB included,
        // with the single entry $PUBLIC.
        d.press(kAddAll);
        EXPECT_EQ(list_items(d, kPermits), (std::vector<std::string>{"$PUBLIC"}));
        d.press("OK");
    });
    EXPECT_EQ(SETPERMITDLG(0, 0, 1, &permits.p, nullptr, "SALES"), 1);
    EXPECT_EQ(user().beeps().size(), 1u);
    EXPECT_EQ(permits.s(), "$PUBLIC");
}

// One Slot serves three runs in a row, so each run starts from the text the run before it left.
TEST_F(Permits, RemoveCancelAndNothingChanged) {
    Slot permits((std::string("ANN") + kVm + "BOB").c_str());
    qvtest::when_dialog("User Create Permission", [](DialogUser& d) {
        d.press(kRemove);  // nothing selected: nothing happens
        select(d, kPermits, {0});
        d.press(kRemove);
        EXPECT_EQ(list_items(d, kPermits), (std::vector<std::string>{"BOB"}));
        d.press("Cancel");
    });
    // BOB alone was on screen, but Cancel throws the removal away and both names remain.
    EXPECT_EQ(SETPERMITDLG(0, 0, 1, &permits.p, nullptr, "SALES"), 0);
    EXPECT_EQ(permits.s(), std::string("ANN") + kVm + "BOB");

    qvtest::when_dialog("User Create Permission", [](DialogUser& d) { d.press("OK"); });
    EXPECT_EQ(SETPERMITDLG(0, 0, 1, &permits.p, nullptr, "SALES"), 0);

    qvtest::when_dialog("User Create Permission", [](DialogUser& d) {
        select(d, kPermits, {0, 1});
        d.press(kRemove);
        d.press("OK");
    });
    // Removing both entries is a change like any other: the answer is 1 and the text becomes
    // empty, not null.
    EXPECT_EQ(SETPERMITDLG(0, 0, 1, &permits.p, nullptr, "SALES"), 1);
    EXPECT_EQ(permits.s(), "");
}

// The mode sets the caption and the label, and New User is enabled in mode 1 only. Read-only
// disables the editing controls but not New User, as the case {1, 1} shows.
TEST_F(Permits, EntityModesAndReadOnly) {
    struct Case {
        win::WORD read_only, mode;
        const char* caption;
        const char* label;
        bool new_user, editing;
    };
    const Case cases[] = {
        {0, 2, "Entity Access Permission", "Access Permit:", false, true},
        {0, 3, "Entity Update Permission", "Update Permit:", false, true},
        {1, 1, "User Create Permission", "Permission:", true, false},
        {1, 3, "Entity Update Permission", "Update Permit:", false, false},
    };
    for (const auto& c : cases) {
        Slot permits("BOB");
        qvtest::when_dialog(c.caption, [&](DialogUser& d) {
            EXPECT_EQ(control_text(d, kPermitsLabel), c.label) << c.caption;
            EXPECT_EQ(enabled(d, kNewUser), c.new_user) << c.caption;
            for (int id : {kAdd, kRemove, kAddAll, kUsersLabel, kUsers})
                EXPECT_EQ(enabled(d, id), c.editing) << c.caption << " " << id;
            // The permit list stays enabled even when read-only.
            EXPECT_TRUE(enabled(d, kPermits));
            d.press("OK");
        });
        // No case edits anything, so OK answers 0 in all of them.
        EXPECT_EQ(SETPERMITDLG(0, c.read_only, c.mode, &permits.p, nullptr, "STOCKDB"), 0);
        EXPECT_EQ(permits.s(), "BOB");
    }
}

// As with the entry point, a busy engine leads to a message box, the answer 0 and an unchanged
// permit list.
TEST_F(Permits, ABusyEngineKeepsItShut) {
    Slot permits("BOB");
    eng.busy();
    user().answer_message_box(win::IDOK);
    EXPECT_EQ(SETPERMITDLG(0, 0, 1, &permits.p, nullptr, "SALES"), 0);
    eng.idle();
    EXPECT_EQ(permits.s(), "BOB");
}

}  // namespace
