// The Preferences dialog: what it shows of the record, what each control
// enables, and the record and settings file it leaves after OK or Cancel.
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
#include "win/profile.h"
#include "win/window.h"

namespace {

using entboxes_test::enabled;
using entboxes_test::EntboxesTest;
using entboxes_test::list_items;
using qvtest::DialogUser;

// Drives APPSETTINGDLG with a scripted user and compares the two places where preferences end up:
// the caller's record and the "Application Manager" section of Quorvue.ini. A test fills a
// Settings record, registers a script under the dialog's caption, then makes the call, during
// which the script reads and works the controls. OK answers 1 and writes both places, even when
// nothing was edited. Cancel, a null record or a busy engine answers 0 and writes neither.
constexpr int kShowSideBar = 8654, kNoSideBar = 8652, kRibbon = 8520, kStatusBar = 8519,
              kSideBarText = 8528, kWithWarning = 8649, kWithoutWarning = 8650, kDisable = 8651,
              kEntityFlags = 8523, kInherited = 8524, kUsingPreference = 8655,
              kCurrentApplication = 8656, kGroup = 8834, kTypes = 8551, kToDisplay = 8552,
              kAdd = 8597, kRemove = 8598, kAddAll = 8599;
constexpr char kCaption[] = "Application Manager Preferences";

// A record as Quorvue holds it: the two texts are blocks of the common library.
struct Settings {
    // Value-initialised, so any field the constructor does not set starts as zero or null.
    tagAPPSETTINGREC rec{};
    // The default tool list differs from the "11,12,3,4,6,10,5" that the dialog stores for a
    // visible side bar, so a test can tell whether the list was replaced.
    Settings(win::WORD nca, win::WORD bar, const char* outline, const char* tools = "3,5,4,6,1,2") {
        rec.impact_analysis = nca;
        rec.side_bar = bar;
        rec.outline_types = QVCDUPSTRING(outline);
        rec.side_bar_tools = QVCDUPSTRING(tools);
        // The four switches alternate 1, 0, 1, 0, so a mix-up between neighbouring fields shows up
        // in the tests.
        rec.status_bar = 1;
        rec.ribbon = 0;
        rec.show_flags = 1;
        rec.inherit_entities = 0;
    }
    // Frees the blocks the record holds at the end of the test, whether or not the call has
    // exchanged them.
    ~Settings() {
        QVCFREE(rec.outline_types);
        QVCFREE(rec.side_bar_tools);
    }
    std::string outline() const { return rec.outline_types ? rec.outline_types : "(null)"; }
    std::string tools() const { return rec.side_bar_tools ? rec.side_bar_tools : "(null)"; }
};

bool checked(DialogUser& d, int id) {
    return win::IsDlgButtonChecked(d.dialog(), id) != 0;
}
// Selects the items of a multiple-selection list box by index, as the
// person's clicks with Ctrl held would, and tells the dialog.
void select(DialogUser& d, int id, std::initializer_list<int> indexes) {
    // Adds to the current selection without clearing it.
    for (int i : indexes) win::SendDlgItemMessage(d.dialog(), id, win::LB_SETSEL, win::TRUE, i);
    // Selecting by message raises no notification, so the dialog is told by hand; its rule that
    // only one of the two lists has a selection depends on this.
    win::SendMessage(d.dialog(), win::WM_COMMAND, static_cast<win::WPARAM>(id),
                     win::MAKELONG(0, win::LBN_SELCHANGE));
}

// Answers "^" for a key that is not in the file, which keeps a missing key apart from an empty
// value.
std::string setting(const char* key) {
    char buffer[256] = {};
    win::GetPrivateProfileString("Application Manager", key, "^", buffer, sizeof buffer,
                                 "Quorvue.ini");
    return buffer;
}
std::vector<std::string> keys_in_order() {
    char buffer[1024] = {};
    // A null key name asks for the names of all keys in the section, in file order, each ended by
    // a zero byte. A missing section gives a length of 0 and so an empty result.
    const int n = win::GetPrivateProfileString("Application Manager", nullptr, "", buffer,
                                               sizeof buffer, "Quorvue.ini");
    std::vector<std::string> out;
    for (int at = 0; at < n;) {
        out.emplace_back(buffer + at);
        // Steps over the name and its zero byte: after "NCA" at 0 the next name starts at 4, and
        // after "Status Bar" there the next starts at 15.
        at += static_cast<int>(out.back().size()) + 1;
    }
    return out;
}

// Tests that expect nothing to be written check for an empty key list, so they rely on the section
// being empty when a test starts.
class Preferences : public EntboxesTest {};

TEST_F(Preferences, ShowsTheRecordAndOkWithoutChangesWritesItBackInOrder) {
    // Impact analysis 2 is "with warning", and side bar 0x104 is a visible bar with text.
    Settings s(2, 0x104, "QVWINEXE,DOC");
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        EXPECT_TRUE(checked(d, kShowSideBar));
        EXPECT_FALSE(checked(d, kNoSideBar));
        EXPECT_TRUE(checked(d, kSideBarText));
        EXPECT_TRUE(enabled(d, kSideBarText));
        EXPECT_TRUE(checked(d, kWithWarning));
        EXPECT_FALSE(checked(d, kWithoutWarning) || checked(d, kDisable));
        EXPECT_TRUE(checked(d, kStatusBar));
        EXPECT_FALSE(checked(d, kRibbon));
        EXPECT_TRUE(checked(d, kEntityFlags));
        EXPECT_FALSE(checked(d, kInherited));
        EXPECT_TRUE(checked(d, kUsingPreference));
        EXPECT_TRUE(enabled(d, kGroup) && enabled(d, kTypes) && enabled(d, kAddAll));
        // Every type by display name; a type without one by its native name.
        EXPECT_EQ(list_items(d, kTypes),
                  (std::vector<std::string>{"Table", "DOC", "Window", "Stored procedure"}));
        // The order is that of the record, Window before DOC, and not the order of the type list.
        EXPECT_EQ(list_items(d, kToDisplay), (std::vector<std::string>{"Window", "DOC"}));
        d.press("OK");
    });
    EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &s.rec), 1);
    EXPECT_EQ(s.rec.impact_analysis, 2);
    EXPECT_EQ(s.rec.side_bar, 0x104);
    EXPECT_EQ(s.outline(), "QVWINEXE,DOC");
    // The tool list is rewritten although nothing was edited, because the side bar is shown.
    EXPECT_EQ(s.tools(), "11,12,3,4,6,10,5");
    EXPECT_EQ((std::vector<win::WORD>{s.rec.status_bar, s.rec.ribbon, s.rec.show_flags,
                                      s.rec.inherit_entities}),
              (std::vector<win::WORD>{1, 0, 1, 0}));
    // The order of the keys in the file is part of what is checked, not just their presence.
    EXPECT_EQ(keys_in_order(),
              (std::vector<std::string>{"NCA", "Status Bar", "Ribbon", "Side Tool Bar",
                                        "Show Flags", "Inherit Entities", "OutLiner"}));
    EXPECT_EQ(setting("NCA"), "2");
    EXPECT_EQ(setting("Status Bar"), "Yes");
    EXPECT_EQ(setting("Ribbon"), "No");
    // The value is written in decimal: 0x104 is 256 + 4 = 260.
    EXPECT_EQ(setting("Side Tool Bar"), "260");
    EXPECT_EQ(setting("Show Flags"), "Yes");
    EXPECT_EQ(setting("Inherit Entities"), "No");
    EXPECT_EQ(setting("OutLiner"), "QVWINEXE,DOC");
    // The new tool list goes into the record only; no key is written for it.
    EXPECT_EQ(setting("SideBarToolList"), "^");
    EXPECT_TRUE(user().message_boxes().empty());
    EXPECT_EQ(commands(), (std::vector<std::string>{"RUN GET_ALL_TYPES 'SALESAPP', 1"}));
}

// The outline text is a list of native type names, or "*" for every type, or "@" for the types of
// the current application. Each case opens on one such text, edits, presses OK and expects the
// same result in the record and in the file.
TEST_F(Preferences, TheTypeListsStoreWhatTheyShow) {
    struct Case {
        const char* name;
        const char* outline;
        std::function<void(DialogUser&)> edit;
        const char* stored;
    };
    const Case cases[] = {
        {"Add All, then one removed: the rest, not every type", "QVWINEXE",
         [](DialogUser& d) {
             // Add All shows the four types in the order Table, DOC, Window, Stored procedure.
             // Removing index 1 takes out DOC, and the other three are stored by name instead of
             // "*".
             d.press(kAddAll);
             select(d, kToDisplay, {1});
             d.press(kRemove);
         },
         "DBTABLE,QVWINEXE,STPROC"},
        {"every entry removed", "QVWINEXE,STPROC",
         [](DialogUser& d) {
             // A list the user has emptied is stored as "*", the same as every type, and not as an
             // empty text.
             select(d, kToDisplay, {0, 1});
             d.press(kRemove);
             EXPECT_TRUE(list_items(d, kToDisplay).empty());
         },
         "*"},
        {"Add All", "STPROC", [](DialogUser& d) { d.press(kAddAll); }, "*"},
        {"a type added once, not twice", "STPROC",
         [](DialogUser& d) {
             select(d, kTypes, {0, 3});  // Table and Stored procedure
             d.press(kAdd);
             EXPECT_EQ(list_items(d, kToDisplay),
                       (std::vector<std::string>{"Stored procedure", "Table"}));
             // Adding deselects the source.
             EXPECT_EQ(win::SendDlgItemMessage(d.dialog(), kTypes, win::LB_GETSELCOUNT, 0, 0), 0);
         },
         "STPROC,DBTABLE"},
        {"every type shown from the record", "*",
         [](DialogUser& d) { EXPECT_EQ(list_items(d, kToDisplay).size(), 4u); }, "*"},
        {"the current application", "*",
         [](DialogUser& d) {
             // Choosing the current application disables the type lists and their buttons, and "@"
             // is stored whatever the lists held.
             d.check(kCurrentApplication);
             EXPECT_FALSE(enabled(d, kGroup) || enabled(d, kTypes) || enabled(d, kAdd));
         },
         "@"},
        {"back to the preference from the current application", "@",
         [](DialogUser& d) {
             EXPECT_TRUE(checked(d, kCurrentApplication));
             EXPECT_FALSE(enabled(d, kGroup) || enabled(d, kToDisplay) || enabled(d, kRemove));
             d.check(kUsingPreference);
             EXPECT_TRUE(enabled(d, kGroup) && enabled(d, kToDisplay) && enabled(d, kRemove));
             // Index 2 is Window. The stored text is QVWINEXE alone, so opening on "@" left
             // nothing in the list of types to display.
             select(d, kTypes, {2});
             d.press(kAdd);
         },
         "QVWINEXE"},
    };
    for (const auto& c : cases) {
        // A new record for each case; the file carries over, but each OK writes OutLiner again.
        Settings s(1, 0x104, c.outline);
        qvtest::when_dialog(kCaption, [&](DialogUser& d) {
            c.edit(d);
            d.press("OK");
        });
        EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &s.rec), 1) << c.name;
        EXPECT_EQ(s.outline(), c.stored) << c.name;
        EXPECT_EQ(setting("OutLiner"), c.stored) << c.name;
    }
}

// As the cases show, the side bar value is 1 for none; otherwise the high byte is 1 with text and
// 2 without, and the low byte is 4 for the bar this dialog offers and 2 for the main window's own.
// OK turns 0x202 into 0x204 and 0x102 into 0x104, even with no edit.
TEST_F(Preferences, SideBarChoices) {
    // The four flags describe the controls as the dialog opens, before the edit; the stored value
    // and the tool list are what OK leaves.
    struct Case {
        win::WORD bar;
        bool show, none, text, text_enabled;
        std::function<void(DialogUser&)> edit;
        win::WORD stored;
        const char* tools;
    };
    const auto nothing = [](DialogUser&) {};
    const Case cases[] = {
        // The main window's own side bar: no button of this dialog stands for it.
        {0x202, false, false, false, true, nothing, 0x204, "11,12,3,4,6,10,5"},
        {0x102, false, false, true, true, nothing, 0x104, "11,12,3,4,6,10,5"},
        {0x202, false, false, false, true, [](DialogUser& d) { d.check(kNoSideBar); }, 1,
         "3,5,4,6,1,2"},
        {1, false, true, false, false, nothing, 1, "3,5,4,6,1,2"},
        {1, false, true, false, false,
         [](DialogUser& d) {
             // The text box is disabled while there is no side bar, so the bar must be chosen
             // first. With text checked as well, 1 becomes 0x104.
             d.check(kShowSideBar);
             EXPECT_TRUE(enabled(d, kSideBarText));
             d.check(kSideBarText);
         },
         0x104, "11,12,3,4,6,10,5"},
        {0x104, true, false, true, true,
         [](DialogUser& d) {
             // Choosing no side bar clears the text box, and going back does not check it again,
             // so 0x104 ends as 0x204.
             d.check(kNoSideBar);
             EXPECT_FALSE(checked(d, kSideBarText));
             EXPECT_FALSE(enabled(d, kSideBarText));
             d.check(kShowSideBar);
         },
         0x204, "11,12,3,4,6,10,5"},
    };
    for (const auto& c : cases) {
        Settings s(3, c.bar, "*");
        qvtest::when_dialog(kCaption, [&](DialogUser& d) {
            EXPECT_EQ(checked(d, kShowSideBar), c.show) << c.bar;
            EXPECT_EQ(checked(d, kNoSideBar), c.none) << c.bar;
            EXPECT_EQ(checked(d, kSideBarText), c.text) << c.bar;
            EXPECT_EQ(enabled(d, kSideBarText), c.text_enabled) << c.bar;
            EXPECT_TRUE(checked(d, kWithoutWarning));
            c.edit(d);
            d.press("OK");
        });
        EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &s.rec), 1);
        EXPECT_EQ(s.rec.side_bar, c.stored) << c.bar;
        // The tool list is replaced whenever a bar is stored; with the value 1 the record keeps
        // the list it came with.
        EXPECT_EQ(s.tools(), c.tools) << c.bar;
        // The file holds the decimal form, so 0x204 reads as 516.
        EXPECT_EQ(setting("Side Tool Bar"), std::to_string(c.stored));
        EXPECT_EQ(s.rec.impact_analysis, 3);
    }
}

// Reverses all four switches, from 1, 0, 1, 0 to 0, 1, 0, 1, and moves impact analysis from 1
// (disabled) to 3 (without warning). Switches are numbers in the record and Yes or No in the file.
TEST_F(Preferences, SwitchesAndImpactAnalysis) {
    Settings s(1, 1, "*");
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        EXPECT_TRUE(checked(d, kDisable));
        d.check(kWithoutWarning);
        d.check(kStatusBar, 0);
        d.check(kRibbon);
        d.check(kEntityFlags, 0);
        d.check(kInherited);
        d.press("OK");
    });
    EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &s.rec), 1);
    EXPECT_EQ(s.rec.impact_analysis, 3);
    EXPECT_EQ((std::vector<win::WORD>{s.rec.status_bar, s.rec.ribbon, s.rec.show_flags,
                                      s.rec.inherit_entities}),
              (std::vector<win::WORD>{0, 1, 0, 1}));
    EXPECT_EQ(setting("NCA"), "3");
    EXPECT_EQ(setting("Status Bar"), "No");
    EXPECT_EQ(setting("Ribbon"), "Yes");
    EXPECT_EQ(setting("Show Flags"), "No");
    EXPECT_EQ(setting("Inherit Entities"), "Yes");
    EXPECT_EQ(setting("Side Tool Bar"), "1");
}

TEST_F(Preferences, CancelLeavesRecordAndFileAlone) {
    Settings s(2, 0x104, "QVWINEXE");
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        // Both edits would change the result under OK: the side bar to 1 and the outline to "*".
        d.check(kNoSideBar);
        d.press(kAddAll);
        d.press("Cancel");
    });
    EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &s.rec), 0);
    EXPECT_EQ(s.rec.side_bar, 0x104);
    EXPECT_EQ(s.outline(), "QVWINEXE");
    EXPECT_EQ(s.tools(), "3,5,4,6,1,2");
    EXPECT_TRUE(keys_in_order().empty());
    // Without a record the call answers 0; no script is registered for it.
    EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", nullptr), 0);
}

TEST_F(Preferences, SelectingInOneListClearsTheOtherAndEmptyButtonsBeep) {
    Settings s(1, 0x104, "QVWINEXE,STPROC");
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        select(d, kToDisplay, {0});
        select(d, kTypes, {1});
        EXPECT_EQ(win::SendDlgItemMessage(d.dialog(), kToDisplay, win::LB_GETSELCOUNT, 0, 0), 0);
        // This selection clears the one in the type list, which is why the Add below has nothing
        // to add and beeps.
        select(d, kToDisplay, {1});
        EXPECT_EQ(win::SendDlgItemMessage(d.dialog(), kTypes, win::LB_GETSELCOUNT, 0, 0), 0);
        d.press(kAdd);  // nothing selected in "Types:"
        // Clears the other list in turn, so Remove has nothing to remove and gives the second
        // beep.
        select(d, kTypes, {0});
        d.press(kRemove);  // nothing selected in "Types to Display:"
        // This button asks for help: the press leaves one help request with the number 8040 and
        // the dialog stays open for Cancel.
        d.press(803);
        d.press("Cancel");
    });
    EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &s.rec), 0);
    EXPECT_EQ(user().beeps().size(), 2u);
    ASSERT_EQ(user().help_requests().size(), 1u);
    EXPECT_EQ(user().help_requests()[0].data, 8040u);
}

// The type cache cannot be read: the lists stay empty, and the record's types
// are kept unless the user edits the lists.
TEST_F(Preferences, TypesTheEngineDoesNotListAreKept) {
    // Replaces the engine procedure with one that fails; this has to be in place before the dialog
    // asks for the types.
    eng.native("GET_ALL_TYPES",
               [](engine::NativeCall&) { throw engine::ProcError{"SSP100 No types"}; });
    Settings s(1, 0x104, "QVWINEXE,STPROC");
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        EXPECT_TRUE(list_items(d, kTypes).empty());
        EXPECT_TRUE(list_items(d, kToDisplay).empty());
        d.press("OK");
    });
    EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &s.rec), 1);
    // The list on screen was empty here too, but the user did not empty it, so the names are kept
    // instead of becoming "*".
    EXPECT_EQ(s.outline(), "QVWINEXE,STPROC");
    EXPECT_EQ(setting("OutLiner"), "QVWINEXE,STPROC");
}

// The call ends after a message box, and no key reaches the settings file.
TEST_F(Preferences, ABusyEngineKeepsTheDialogShut) {
    Settings s(1, 0x104, "*");
    eng.busy();
    user().answer_message_box(win::IDOK);
    EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &s.rec), 0);
    eng.idle();
    EXPECT_TRUE(keys_in_order().empty());
}

}  // namespace
