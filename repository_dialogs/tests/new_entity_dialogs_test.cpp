// New entity types, the chooser of the kind of entity, and new entities made
// one after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dynamic_array.h"
#include "entboxes_fixture.h"
#include "outline_user.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/window.h"

namespace {

using entboxes_test::click_item;
using entboxes_test::control_text;
using entboxes_test::enabled;
using entboxes_test::EntboxesTest;
using entboxes_test::fm;
using entboxes_test::open_item;
using entboxes_test::outline_items;
using qvtest::DialogUser;

// Ids of the Define New Entity Type dialog. The numbers are unique only within a dialog: 8804 is
// the type name here, but kShellText and kAuthor in the two dialogs below.
constexpr int kTypeName = 8804, kTypeTitle = 8805, kTypeDescription = 8806, kExecuteFlag = 8517;
// The chooser's four buttons, and the text that changes with them.
constexpr int kImage = 8642, kDocument = 8643, kPointer = 8644, kGeneral = 8645, kShellText = 8804;
// Ids of the New Entity dialog. 8806 is the application here and the description in the type
// dialog, so a constant must be used with the dialog it belongs to.
constexpr int kApplicationId = 8806, kTypeClass = 8807, kName = 8560, kAuthor = 8804, kTitle = 8568,
              kSubKey = 8569, kShareable = 8513, kPublishable = 8514, kAttributes = 834,
              kAccess = 8600, kUpdate = 8601, kDescription = 8602;

class NewType : public EntboxesTest {};

TEST_F(NewType, WritesTheTypeRowAfterTheNameIsTyped) {
    qvtest::when_dialog("Define New Entity Type", [](DialogUser& d) {
        EXPECT_EQ(win::GetFocus(), d.item(kTypeName));
        // The three are joined with "or" inside EXPECT_FALSE, so one enabled field is enough to
        // fail; the check after typing uses "and" for the opposite reason.
        EXPECT_FALSE(enabled(d, kTypeTitle) || enabled(d, kTypeDescription) ||
                     enabled(d, kExecuteFlag));
        d.type(kTypeName, "report");
        EXPECT_TRUE(enabled(d, kTypeTitle) && enabled(d, kTypeDescription) &&
                    enabled(d, kExecuteFlag));
        d.type(kTypeTitle, "Report's title");
        d.set_text(kTypeDescription, "Line one\r\nLine two");
        d.check(kExecuteFlag);
        d.press("OK");
    });
    EXPECT_EQ(NEWTYPEDLG(0), 1);
    // The extra parentheses keep the commas of the list from being taken as macro arguments. The
    // literal is split after the last \xFE because a digit right behind it would be read as part
    // of the hex escape. The apostrophe is doubled in the command and single in the row read back
    // below.
    EXPECT_EQ(commands(), (std::vector<std::string>{
                              "RUN LIST_KEYS 'SYSREPOSTYPES'",
                              "RUN WRITE_ROW 'SYSREPOSTYPES', 'REPORT', 'Report''s title\xFELine "
                              "one\r\nLine two\xFE"
                              "1', 1"}));
    EXPECT_EQ(eng->store().read_row("SYSREPOSTYPES", "REPORT"),
              fm({"Report's title", "Line one\r\nLine two", "1"}));
}

TEST_F(NewType, AnExistingTypeIsOverwrittenOnlyAfterYes) {
    qvtest::when_dialog("Define New Entity Type", [](DialogUser& d) {
        d.type(kTypeName, "STPROC");
        d.press("OK");
    });
    // Registered after the dialog script, but still before NEWTYPEDLG, which is when both are
    // used.
    user().answer_message_box(
        "This type is already defined in the repository!\r\nOverwrite existing definition?",
        win::IDNO);
    EXPECT_EQ(NEWTYPEDLG(0), 0);
    // After No, the log holds just the reading of the list, so nothing was written.
    EXPECT_EQ(commands().size(), 1u);

    qvtest::when_dialog("Define New Entity Type", [](DialogUser& d) {
        d.type(kTypeName, "STPROC");
        d.type(kTypeTitle, "Procedure");
        d.press("OK");
    });
    // This answer names no text, since the question was already checked word for word in the first
    // half.
    user().answer_message_box(win::IDYES);
    EXPECT_EQ(NEWTYPEDLG(0), 1);
    // Execute Flag unchecked: "0".
    EXPECT_EQ(eng->store().read_row("SYSREPOSTYPES", "STPROC"), fm({"Procedure", "", "0"}));
}

TEST_F(NewType, NamesThatWouldBreakKeysAndMarksAreRefused) {
    qvtest::when_dialog("Define New Entity Type", [](DialogUser& d) {
        d.press("OK");  // no name: nothing
        EXPECT_EQ(win::GetFocus(), d.item(kTypeName));
        // An asterisk separates the parts of an entity key, as in SALESAPP*DOC*TXT*NOTES, so a
        // name that contains one would split into two parts.
        d.type(kTypeName, "A*B");
        d.press("OK");
        EXPECT_EQ(win::GetFocus(), d.item(kTypeName));
        d.type(kTypeName, "GOOD");
        // \xFE separates the values of a row. Inside a title it would push the description and the
        // flag one place further.
        d.set_text(kTypeTitle, "Split\xFEtitle");
        d.press("OK");
        EXPECT_EQ(win::GetFocus(), d.item(kTypeTitle));
        d.press("Cancel");
    });
    // Two answers for three refusals: the empty name shows no box and just keeps the focus in its
    // field.
    user().answer_message_box("The entity name contains invalid character(s).", win::IDOK);
    user().answer_message_box("The Application/Entity title contains invalid characters.",
                              win::IDOK);
    EXPECT_EQ(NEWTYPEDLG(0), 0);
    EXPECT_FALSE(eng->store().read_row("SYSREPOSTYPES", "GOOD"));
    EXPECT_FALSE(eng->store().read_row("SYSREPOSTYPES", "A*B"));
}

TEST_F(NewType, ABusyEngineKeepsItShut) {
    // No dialog script is registered, since the call is expected to end at the message box. The
    // engine stays busy until the call has returned.
    eng.busy();
    user().answer_message_box(win::IDOK);
    EXPECT_EQ(NEWTYPEDLG(0), 0);
    eng.idle();
}

class NewEntity : public EntboxesTest {
  protected:
    // A missing row reads as "(none)", so a test can compare for presence and absence without
    // unwrapping an optional first.
    std::string record(const std::string& key) {
        return eng->store().read_row("SYSREPOS", key).value_or("(none)");
    }
};

TEST_F(NewEntity, TheChooserShowsWhatEachKindMakesAndOpensTheGeneralDialog) {
    // 9 is neither of the results expected below, 4 and 0, so a choice left unwritten would show.
    win::WORD choice = 9;
    char* key = nullptr;
    qvtest::when_dialog("Create New Entity", [](DialogUser& d) {
        EXPECT_TRUE(win::IsDlgButtonChecked(d.dialog(), kGeneral));
        EXPECT_EQ(control_text(d, kShellText), "Defining new entity in the application.");
        d.check(kImage);
        EXPECT_EQ(control_text(d, kShellText),
                  "Defining image ( BITMAP, ICON ) entity in the application.");
        d.check(kDocument);
        EXPECT_EQ(control_text(d, kShellText), "Defining document entity in the application.");
        d.check(kPointer);
        EXPECT_EQ(control_text(d, kShellText), "Defining pointer entity in the application.");
        // Goes back to the general kind after trying the others, because OK opens the dialog of
        // whichever kind is checked.
        d.check(kGeneral);
        d.press("OK");
    });
    qvtest::when_dialog("New Entity", [](DialogUser& d) {
        EXPECT_EQ(control_text(d, kApplicationId), "SALESAPP");
        EXPECT_EQ(control_text(d, kAuthor), "ANN");
        d.press("Close");
    });
    // The result is 0 and the key stays null because no entity was made, yet choice reports 4: the
    // kind was chosen even though its dialog was closed without an entity.
    EXPECT_EQ(CREATEENTITYDLG(0, "SALESAPP", "SALES", "ANN", "secret1", &key, &choice), 0);
    EXPECT_EQ(choice, 4);
    EXPECT_EQ(key, nullptr);

    qvtest::when_dialog("Create New Entity", [](DialogUser& d) { d.press("Cancel"); });
    // Cancelling the chooser sets choice back to 0, which is how a caller can tell it from a
    // chosen kind that led to no entity.
    EXPECT_EQ(CREATEENTITYDLG(0, "SALESAPP", "SALES", "ANN", "secret1", &key, &choice), 0);
    EXPECT_EQ(choice, 0);
}

TEST_F(NewEntity, MakesEntitiesOneAfterTheOther) {
    // The key starts with an earlier value to show that a made entity replaces it.
    char* key = QVCDUPSTRING("old key");
    qvtest::when_dialog("New Entity", [&](DialogUser& d) {
        // Table types are not offered; the first type is opened at once.
        EXPECT_EQ(outline_items(d, 0), (std::vector<std::string>{"DOC=DOC", "QVWINEXE=Window",
                                                                 "STPROC=Stored procedure"}));
        EXPECT_EQ(outline_items(d, 1), (std::vector<std::string>{"BMP=BMP", "TXT=TXT"}));
        // Both flags start checked although their controls are still disabled, so an entity is
        // shareable and publishable unless the user says otherwise.
        EXPECT_TRUE(win::IsDlgButtonChecked(d.dialog(), kShareable) &&
                    win::IsDlgButtonChecked(d.dialog(), kPublishable));
        for (int id : {kName, kTitle, kSubKey, kShareable, kAttributes, kAccess, kDescription,
                       static_cast<int>(win::IDOK)})
            EXPECT_FALSE(enabled(d, id)) << id;
        // A type with classes needs a class.
        click_item(d, "DOC");
        EXPECT_FALSE(enabled(d, kName));
        click_item(d, "TXT");
        EXPECT_EQ(control_text(d, kTypeClass), "DOC/TXT");
        EXPECT_TRUE(enabled(d, kName));
        EXPECT_EQ(win::GetFocus(), d.item(kName));
        // Choosing the class opens the name field alone. Everything else, Accept included, waits
        // for the first character of a name.
        EXPECT_FALSE(enabled(d, kTitle) || enabled(d, win::IDOK));
        d.type(kName, "notes");
        EXPECT_TRUE(enabled(d, kTitle) && enabled(d, kSubKey) && enabled(d, kUpdate) &&
                    enabled(d, win::IDOK));
        d.type(kTitle, "Release notes");
        d.type(kSubKey, "NOTES.TXT");
        // Unchecking one of the two flags lets the command and the row be told apart from the
        // defaults.
        d.check(kShareable, 0);
        d.press("Accept");
        EXPECT_EQ(control_text(d, kName), "notes");  // the dialog stays for the next one
        d.set_text(kName, "");
        EXPECT_FALSE(enabled(d, win::IDOK));  // no name, no Accept
        // A type without classes takes an entity directly.
        open_item(d, "STPROC");
        // Nothing follows the slash because this type has no classes. In the key the class part
        // stays empty, which gives the two asterisks in STPROC**NEW_PROC.
        EXPECT_EQ(control_text(d, kTypeClass), "STPROC/");
        d.type(kName, "new_proc");
        d.press("Accept");
        d.press("Close");
    });
    EXPECT_EQ(NEWENTDLG(0, "SALESAPP", "SALES", "ANN", &key), 1);
    // Two entities were made in one run, and the caller gets the key of the last.
    EXPECT_EQ(take(key), "SALESAPP*STPROC**NEW_PROC");
    const auto sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "RUN GET_ALL_CLASSES 'DOC', 'SALESAPP'"),
              sent.end());
    // Shareable was unchecked and Publishable left on, hence the '0' and '1' behind the key;
    // fields 20 and 21 of the stored row repeat them. The name typed as "notes" is in upper case
    // here.
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "RUN REPOSITORY 'NEW', 'SALESAPP*DOC*TXT*NOTES', '0', '1', '0', "
                        "'','','', '$PUBLIC', '$PUBLIC', 'Release notes', 'NOTES.TXT'"),
              sent.end());
    // No description was entered, so the separate command that would store one must not be sent.
    for (const auto& c : sent) EXPECT_EQ(c.find("SETDESCRIPTION"), std::string::npos);
    const std::string notes = record("SALESAPP*DOC*TXT*NOTES");
    // Field 1 is compared with the user of the session, not with the "ANN" passed to NEWENTDLG.
    EXPECT_EQ(engine::field(notes, '\xFE', 1), eng->session(session)->user);
    EXPECT_EQ(engine::field(notes, '\xFE', 2), "$PUBLIC");
    EXPECT_EQ(engine::field(notes, '\xFE', 4), "NOTES.TXT");
    EXPECT_EQ(engine::field(notes, '\xFE', 20), "0");
    EXPECT_EQ(engine::field(notes, '\xFE', 21), "1");
    EXPECT_EQ(engine::field(notes, '\xFE', 27), "Release notes");
    EXPECT_NE(record("SALESAPP*STPROC**NEW_PROC"), "(none)");
}

TEST_F(NewEntity, RefusesWhatCannotGoIntoARecord) {
    struct Case {
        const char* name;
        const char* title;
        const char* sub_key;
        const char* message;
        int focus;
    };
    const std::string too_long(250, 'N');
    // An apostrophe is refused even in a name, and control characters such as the tab in titles
    // and sub-keys. The last case is well formed and fails because QVWINEXE already has an entity
    // ORDERS.
    const Case cases[] = {
        {"A*B", "", "", "The entity name contains invalid character(s).", kName},
        {"O'NEIL", "", "", "The entity name contains invalid character(s).", kName},
        {"BAD\xFDNAME", "", "", "The entity name contains invalid character(s).", kName},
        {"GOOD", "Ann's", "", "The Application/Entity title contains invalid characters.", kTitle},
        {"GOOD", "say \"hi\"", "", "The Application/Entity title contains invalid characters.",
         kTitle},
        {"GOOD", "tab\there", "", "The Application/Entity title contains invalid characters.",
         kTitle},
        {"GOOD", "fine", "a\tb", "The sub-key contains invalid character(s).", kSubKey},
        {"GOOD", "fine", "mark\xFE", "The sub-key contains invalid character(s).", kSubKey},
        {"ORDERS", "", "", "This entity is already defined in the repository.", kName},
    };
    for (const Case& c : cases) {
        char* key = nullptr;
        qvtest::when_dialog("New Entity", [&](DialogUser& d) {
            open_item(d, "QVWINEXE");
            // Uses set_text so that the unusual bytes are put into the field as a whole and the
            // test is about Accept's own checks.
            d.set_text(kName, c.name);
            d.set_text(kTitle, c.title);
            d.set_text(kSubKey, c.sub_key);
            d.press("Accept");
            EXPECT_EQ(win::GetFocus(), d.item(c.focus)) << c.message;
            d.press("Close");
        });
        user().answer_message_box(c.message, win::IDOK);
        EXPECT_EQ(NEWENTDLG(0, "SALESAPP", "SALES", "ANN", &key), 0) << c.message;
        EXPECT_EQ(key, nullptr);
        for (const auto& sent : commands())
            EXPECT_EQ(sent.find("'NEW'"), std::string::npos) << c.message;
        // Empties the log so that the search for 'NEW' in the next case sees that case's commands
        // alone.
        eng->clear_log();
    }
    // A name too long for a key is cut by the field as the user types.
    char* key = nullptr;
    qvtest::when_dialog("New Entity", [&](DialogUser& d) {
        open_item(d, "QVWINEXE");
        d.type(kName, too_long);
        // The prefix SALESAPP*QVWINEXE** has 19 characters, which leaves 255 - 19 = 236 for the
        // name. Of the 250 typed, the last 14 are dropped, and the finished key is exactly 255
        // long.
        EXPECT_EQ(control_text(d, kName).size(), 255u - std::string("SALESAPP*QVWINEXE**").size());
        d.press("Accept");
        d.press("Close");
    });
    EXPECT_EQ(NEWENTDLG(0, "SALESAPP", "SALES", "ANN", &key), 1);
    EXPECT_EQ(take(key).size(), 255u);
}

TEST_F(NewEntity, ADescriptionGoesWithEveryEntityMadeAfterIt) {
    char* key = nullptr;
    qvtest::when_dialog("New Entity", [&](DialogUser& d) {
        open_item(d, "QVWINEXE");
        d.type(kName, "first");
        d.type(kTitle, "First one");
        // Opens the Entity Description dialog, whose script is registered further down but still
        // before NEWENTDLG runs.
        d.press(kDescription);
        d.press("Accept");
        d.type(kName, "second");
        d.press("Accept");
        d.press("Close");
    });
    qvtest::when_dialog("Entity Description", [&](DialogUser& d) {
        // The description dialog shows the complete key in upper case although the entity has not
        // been accepted yet, so the key is built from the fields as they stand.
        EXPECT_EQ(control_text(d, 8804), "SALESAPP*QVWINEXE**FIRST");
        EXPECT_EQ(control_text(d, 8805), "First one");
        d.type(8567, "Shared words");
        d.press("OK");
    });
    EXPECT_EQ(NEWENTDLG(0, "SALESAPP", "SALES", "ANN", &key), 1);
    EXPECT_EQ(take(key), "SALESAPP*QVWINEXE**SECOND");
    const auto sent = commands();
    // The description was entered once, before the first Accept, and must be sent again for the
    // second entity without reopening its dialog.
    for (const char* name : {"FIRST", "SECOND"})
        EXPECT_NE(std::find(sent.begin(), sent.end(),
                            std::string("RUN REPOSITORY 'SETDESCRIPTION', 'SALESAPP*QVWINEXE**") +
                                name + "', 'Shared words'"),
                  sent.end())
            << name;
    EXPECT_EQ(
        engine::field(*eng->store().read_row("SYSREPOS", "SALESAPP*QVWINEXE**SECOND"), '\xFE', 28),
        "Shared words");
}

TEST_F(NewEntity, AnEngineThatRefusesHandsBackNoKey) {
    // Replaces the engine's REPOSITORY procedure. GETAPPID has to pass so that the refusal hits
    // the later call, the one that makes the entity.
    eng.native("REPOSITORY", [](engine::NativeCall& c) {
        if (c.arg(1) == "GETAPPID") return;
        throw engine::ProcError{"REP124 No room\tfor the entity"};
    });
    char* key = nullptr;
    qvtest::when_dialog("New Entity", [&](DialogUser& d) {
        open_item(d, "QVWINEXE");
        d.type(kName, "fresh");
        d.press("Accept");
        d.press("Close");
    });
    // The tab in the engine's text is shown as a line break, and another one ends the message.
    user().answer_message_box("REP124 No room\r\nfor the entity\r\n", win::IDOK);
    EXPECT_EQ(NEWENTDLG(0, "SALESAPP", "SALES", "ANN", &key), 0);
    EXPECT_EQ(key, nullptr);
}

}  // namespace
