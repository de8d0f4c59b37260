// The entity chooser: selecting, compiling and deleting entities.
#include <gtest/gtest.h>

#include "controls/trv_functions.h"
#include "entboxes_fixture.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

using entboxes_test::EntboxesTest;

// Ids of the controls in the entity chooser. The tests use the same ones for selecting, executing,
// deleting and compiling.
constexpr int kOutline = 8501, kEntities = 8670, kTypeClass = 8804, kTreeDelete = 8512,
              kTreeCompile = 8510;

class OpenEntity : public EntboxesTest {
  protected:
    // Opens the outline's item of that name, as a double-click on it does.
    static void open(qvtest::DialogUser& d, const char* name) {
        // Walks the outline's items from the top and compares their texts. A child is found only
        // once its parent has been opened, so callers open a type before one of its classes.
        const win::HWND o = d.item(kOutline);
        for (int i = 0; i < TRVGETITEMCOUNT(o); ++i)
            if (std::string(TRVGETITEMTEXT(o, TRVGETITEMAT(o, i))) == name) {
                // The click position assumes rows 16 pixels high and an outline that is not
                // scrolled: item 3 is hit at y = 3 * 16 + 2 = 50, two pixels into its row.
                win::SendMessage(o, win::WM_LBUTTONDBLCLK, 0, win::MAKELPARAM(30, i * 16 + 2));
                // Stops at the first match, since the double-click can add children and shift the
                // indexes behind it.
                return;
            }
        // Records a failure but does not end the script, so the following steps still run and can
        // still close the dialog.
        ADD_FAILURE() << "no item " << name;
    }
    static std::string text(qvtest::DialogUser& d, int id) {
        char buffer[256] = {};
        win::GetWindowText(d.item(id), buffer, sizeof buffer);
        return buffer;
    }
    // Returns the names in the order of the list box, so comparisons with a vector check the order
    // too.
    static std::vector<std::string> entities(qvtest::DialogUser& d) {
        std::vector<std::string> out;
        const int n = static_cast<int>(win::SendMessage(d.item(kEntities), win::CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            win::SendMessage(d.item(kEntities), win::CB_GETLBTEXT, static_cast<win::WPARAM>(i),
                             reinterpret_cast<win::LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    }
    static std::vector<std::string> types(qvtest::DialogUser& d) {
        std::vector<std::string> out;
        const win::HWND o = d.item(kOutline);
        for (int i = 0; i < TRVGETITEMCOUNT(o); ++i) {
            const win::WORD item = TRVGETITEMAT(o, i);
            // Level 0 holds the types. Classes are children on a deeper level and are left out, so
            // the result does not depend on which types are open.
            if (TRVGETITEMLEVEL(o, item) == 0)
                out.push_back(std::string(TRVGETITEMTEXT(o, item)) + "=" +
                              TRVGETITEMDISPLAY(o, item));
        }
        return out;
    }
};

TEST_F(OpenEntity, SelectsAnEntityByTypeClassAndName) {
    char* key = nullptr;
    qvtest::when_dialog("Select Entity", [&](qvtest::DialogUser& d) {
        // Types with their display names; a type without one shows its name.
        EXPECT_EQ(types(d), (std::vector<std::string>{"DBTABLE=Table", "DOC=DOC", "QVWINEXE=Window",
                                                      "STPROC=Stored procedure"}));
        // The boxes for deleting and compiling a whole tree belong to those two tasks and stay
        // hidden when an entity is merely selected.
        EXPECT_FALSE(win::IsWindowVisible(d.item(kTreeDelete)));
        EXPECT_FALSE(win::IsWindowVisible(d.item(kTreeCompile)));
        open(d, "DOC");  // classes come as children
        open(d, "TXT");
        EXPECT_EQ(text(d, kTypeClass), "DOC/TXT");
        EXPECT_EQ(entities(d), (std::vector<std::string>{"README"}));
        d.set_text(kEntities, "readme");  // upper-cased before the test
        d.press("OK");
    });
    // The second argument sets the task, as the titles in these tests show: 1 selects, 2 executes,
    // 3 deletes and 4 compiles.
    EXPECT_EQ(OPENENTITYDLG(0, 1, "SALESAPP", nullptr, &key, 1), 1);
    EXPECT_EQ(take(key), "SALESAPP*DOC*TXT*README");
}

TEST_F(OpenEntity, ANameNotListedIsRefused) {
    char* key = nullptr;
    qvtest::when_dialog("Execute Entity", [&](qvtest::DialogUser& d) {
        open(d, "QVWINEXE");
        EXPECT_EQ(text(d, kTypeClass), "QVWINEXE/");
        // Typed in lower case, but the message names NOSUCH, so the text is put in upper case
        // before the list is searched.
        d.set_text(kEntities, "nosuch");
        d.press("OK");
        // An empty field is a second refusal with its own message. The dialog survives both, which
        // is why Cancel is needed to end it.
        d.set_text(kEntities, "");
        d.press("OK");
        d.press("Cancel");
    });
    user().answer_message_box(
        "Entity does not exist or user does not have access rights to this entity.\r\n( NOSUCH )",
        win::IDOK);
    user().answer_message_box("No entity selected.", win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 2, "SALESAPP", "QVWINEXE", &key, 1), 0);
    EXPECT_EQ(key, nullptr);
}

TEST_F(OpenEntity, PreselectsTheCallersKey) {
    // The key has four parts: application, type, class and name. The dialog must open DOC and BMP
    // and fill in LOGO without a click.
    char* key = QVCDUPSTRING("SALESAPP*DOC*BMP*LOGO");
    qvtest::when_dialog("Compile Entity", [&](qvtest::DialogUser& d) {
        EXPECT_EQ(text(d, kTypeClass), "DOC/BMP");
        EXPECT_EQ(text(d, kEntities), "LOGO");
        EXPECT_TRUE(win::IsWindowVisible(d.item(kTreeCompile)));
        EXPECT_FALSE(win::IsWindowVisible(d.item(kTreeDelete)));
        EXPECT_EQ(text(d, win::IDOK), "Compile");
        EXPECT_EQ(text(d, win::IDCANCEL), "Close");
        d.press("Close");
    });
    // Closing without compiling returns 0 and leaves the caller's key as it was.
    EXPECT_EQ(OPENENTITYDLG(0, 4, "SALESAPP", "DOC", &key, 1), 0);
    EXPECT_EQ(take(key), "SALESAPP*DOC*BMP*LOGO");
}

TEST_F(OpenEntity, KeysThatCannotBePreselectedSayWhy) {
    struct Case {
        const char* type;
        const char* key;
        const char* message;
    };
    // The three cases miss at different places: a type the application lacks, a class DOC does not
    // have, and a type with no key given. With a key the message names the entity, without one the
    // type.
    const Case cases[] = {
        {"MSG", "SALESAPP*MSG**HELLO",
         "Entity HELLO is protected, inherited from another application, or does not exist. "
         "Compilation of this entity is not allowed from the application SALESAPP."},
        {"DOC", "SALESAPP*DOC*ICO*LOGO",
         "Entity LOGO is protected, inherited from another application, or does not exist. "
         "Compilation of this entity is not allowed from the application SALESAPP."},
        {"MSG", nullptr,
         "Entities of type MSG are inherited from another application and cannot be "
         "deleted/compiled from the current application SALESAPP."},
    };
    for (const Case& k : cases) {
        char* key = k.key ? QVCDUPSTRING(k.key) : nullptr;
        user().answer_message_box(k.message, win::IDOK);
        // The message does not prevent the dialog from opening, so a script has to be ready to
        // close it.
        qvtest::when_dialog("Compile Entity", [](qvtest::DialogUser& d) { d.press("Close"); });
        EXPECT_EQ(OPENENTITYDLG(0, 4, "SALESAPP", k.type, &key, 1), 0);
        QVCFREE(key);
    }
}

TEST_F(OpenEntity, WithoutTypesTheDialogNeverOpens) {
    eng.row("SYSAPPS", "EMPTY", entboxes_test::application("Empty", "SALES", "ANN", ""));
    // This gives the application TABLES a single entity, a table, for the last check of this test.
    eng.row("SYSREPOS", "TABLES*DBTABLE**ORDERS", entboxes_test::entity("ANN"));
    char* key = nullptr;
    user().answer_message_box("No entity exists in the current application for deletion.",
                              win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 3, "EMPTY", nullptr, &key, 1), 0);
    user().answer_message_box("No entity exists in the current application for compilation.",
                              win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 4, "EMPTY", nullptr, &key, 1), 0);
    // Deleting never lists tables: an application of tables only has nothing.
    user().answer_message_box("Entities of type DBTABLE are inherited", win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 3, "TABLES", "DBTABLE", &key, 1), 0);
    // Three calls, three messages. No dialog script was registered, because none of the calls
    // should get as far as opening one.
    EXPECT_EQ(user().message_boxes().size(), 3u);
}

TEST_F(OpenEntity, DeletesAfterConfirmationAndReloadsTheList) {
    char* key = nullptr;
    qvtest::when_dialog("Delete Entity", [&](qvtest::DialogUser& d) {
        // The list for selecting has four types; deleting offers three, since tables are left out.
        EXPECT_EQ(types(d).size(), 3u);  // no DBTABLE
        EXPECT_EQ(text(d, win::IDOK), "Delete");
        open(d, "QVWINEXE");
        EXPECT_EQ(entities(d), (std::vector<std::string>{"CUSTOMERS", "ORDERS"}));
        d.set_text(kEntities, "ORDERS");
        d.press("Delete");  // Cancel at the question
        // The first question was answered with Cancel, so ORDERS must still be there for the
        // second try. The field is set again so that this does not depend on what it holds after
        // the cancel.
        d.set_text(kEntities, "ORDERS");
        d.press("Delete");
        EXPECT_EQ(entities(d), (std::vector<std::string>{"CUSTOMERS"}));
        d.press("Close");
    });
    // The two answers are used in order: Cancel for the first press of Delete and OK for the
    // second.
    user().answer_message_box("Confirm delete entity?\r\n( SALESAPP*QVWINEXE**ORDERS )",
                              win::IDCANCEL);
    user().answer_message_box("Confirm delete entity?", win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 3, "SALESAPP", nullptr, &key, 1), 1);
    // The second button, Cancel, is the default, so a hasty Enter does not delete.
    EXPECT_EQ(user().message_boxes()[0].style,
              win::MB_OKCANCEL | win::MB_ICONEXCLAMATION | win::MB_DEFBUTTON2);
    // Both the entity and its lock row must be gone. A lock row left behind would still name an
    // entity that no longer exists.
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "SALESAPP*QVWINEXE**ORDERS"));
    EXPECT_FALSE(eng->store().read_row("SYSREPOSLOCKS", "SALESAPP*QVWINEXE**ORDERS"));
    // The caller gets the key of the deleted entity, although it passed in a null one.
    EXPECT_EQ(take(key), "SALESAPP*QVWINEXE**ORDERS");
    const auto sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "RUN REPOSITORY 'DESTROY', 'SALESAPP*QVWINEXE**ORDERS'"),
              sent.end());
}

TEST_F(OpenEntity, ImpactAnalysisCancelsAndTreeDeleteTakesWhatIsUsed) {
    // The two rows state one relation from both ends: ADD_ORDER is used by ORDERS, and ORDERS uses
    // ADD_ORDER. The first is read to find the users of an entity, the second to find what a tree
    // deletion takes along.
    eng.row("SYSREPOSUSEDBY", "SALESAPP*STPROC**ADD_ORDER", "SALESAPP*QVWINEXE**ORDERS");
    eng.row("SYSREPOSUSES", "SALESAPP*QVWINEXE**ORDERS", "SALESAPP*STPROC**ADD_ORDER");
    char* key = nullptr;
    qvtest::when_dialog("Delete Entity", [&](qvtest::DialogUser& d) {
        open(d, "STPROC");
        d.set_text(kEntities, "ADD_ORDER");
        d.press("Delete");  // the analysis lists ORDERS; Cancel
        open(d, "QVWINEXE");
        d.check(kTreeDelete);
        d.set_text(kEntities, "ORDERS");
        d.press("Delete");  // ORDERS has no users: asked, OK
        d.press("Close");
    });
    // Answers the impact analysis, which lists the users of the entity about to be deleted; its
    // first line must be ORDERS. Cancel here keeps ADD_ORDER.
    qvtest::when_dialog("Application Designer", [](qvtest::DialogUser& d) {
        char buffer[128] = {};
        win::SendMessage(d.item(101), win::LB_GETTEXT, 0, reinterpret_cast<win::LPARAM>(buffer));
        EXPECT_STREQ(buffer, "SALESAPP*QVWINEXE**ORDERS");
        d.press("Cancel");
    });
    // One answer is enough for two presses of Delete: the first ended at the analysis, before the
    // question was reached.
    user().answer_message_box("Confirm delete entity?", win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 3, "SALESAPP", nullptr, &key, 2), 1);
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "SALESAPP*QVWINEXE**ORDERS"));
    // ADD_ORDER was not picked in the second deletion. It goes because ORDERS uses it and the tree
    // box was checked.
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "SALESAPP*STPROC**ADD_ORDER"));
    EXPECT_FALSE(eng->store().read_row("SYSREPOSLOCKS", "SALESAPP*STPROC**ADD_ORDER"));
    const auto sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "RUN REPOSITORY 'TDESTROY', 'SALESAPP*QVWINEXE**ORDERS'"),
              sent.end());
    QVCFREE(key);
}

TEST_F(OpenEntity, AnalysisWithoutWarningDeletesAtOnce) {
    eng.row("SYSREPOSUSEDBY", "SALESAPP*STPROC**ADD_ORDER", "SALESAPP*QVWINEXE**ORDERS");
    char* key = nullptr;
    qvtest::when_dialog("Delete Entity", [&](qvtest::DialogUser& d) {
        open(d, "STPROC");
        d.set_text(kEntities, "ADD_ORDER");
        d.press("Delete");  // neither the analysis nor the question is shown
        // ADD_ORDER was the one entity of its type, so the reloaded list is empty.
        EXPECT_TRUE(entities(d).empty());
        d.press("Close");
    });
    // The last argument is 3 here. With 2 and the same SYSREPOSUSEDBY row, the test above got the
    // analysis dialog; with 3 the entity is deleted without a question.
    EXPECT_EQ(OPENENTITYDLG(0, 3, "SALESAPP", nullptr, &key, 3), 1);
    EXPECT_TRUE(user().message_boxes().empty());
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "SALESAPP*STPROC**ADD_ORDER"));
    QVCFREE(key);
}

TEST_F(OpenEntity, ALockedEntityIsNotDeleted) {
    // The lock row names BOB as the holder, and the deletion must stop there.
    eng.row("SYSREPOSLOCKS", "SALESAPP*QVWINEXE**ORDERS", "BOB");
    // The key preselects the entity, so Delete can be pressed without opening a type or typing a
    // name.
    char* key = QVCDUPSTRING("SALESAPP*QVWINEXE**ORDERS");
    qvtest::when_dialog("Delete Entity", [&](qvtest::DialogUser& d) {
        d.press("Delete");
        d.press("Close");
    });
    user().answer_message_box(
        "The entity SALESAPP*QVWINEXE**ORDERS \r\nis currently locked.\r\r\nDeletion/updating of "
        "this entity is not allowed.",
        win::IDOK);
    EXPECT_EQ(OPENENTITYDLG(0, 3, "SALESAPP", "QVWINEXE", &key, 1), 0);
    EXPECT_EQ(user().message_boxes().back().style, win::MB_OK);
    // The row must still be there, which together with the result 0 shows that nothing was
    // deleted.
    EXPECT_TRUE(eng->store().read_row("SYSREPOS", "SALESAPP*QVWINEXE**ORDERS"));
    QVCFREE(key);
}

TEST_F(OpenEntity, CompileShowsTheEnginesErrorByLines) {
    // The parameter list is never closed, so compiling fails for certain, and the line break gives
    // the engine a line to report.
    eng.procedure("ADD_ORDER", "PROCEDURE ADD_ORDER(\nRETURN");
    char* key = nullptr;
    qvtest::when_dialog("Compile Entity", [&](qvtest::DialogUser& d) {
        open(d, "STPROC");
        d.set_text(kEntities, "ADD_ORDER");
        d.press("Compile");
        // The second press compiles the same entity with the tree box checked, which must send
        // TCOMPILE instead of COMPILE.
        d.check(kTreeCompile);
        d.press("Compile");
        d.press("Close");
    });
    // The text is given up to "Line ", leaving open the line number and what follows it.
    user().answer_message_box("REP152 Compilation of SALESAPP*STPROC**ADD_ORDER failed\r\nLine ",
                              win::IDOK);
    user().answer_message_box("REP152", win::IDOK);
    // Both compilations failed, so the dialog returns 0 although it was used twice.
    EXPECT_EQ(OPENENTITYDLG(0, 4, "SALESAPP", nullptr, &key, 1), 0);
    const std::string shown = user().message_boxes()[0].text;
    // The message ends with a line break, so the last line from the engine is closed like the ones
    // before it.
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
    EXPECT_EQ(user().message_boxes()[0].style, win::MB_OK);
    const auto sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "RUN REPOSITORY 'COMPILE', 'SALESAPP*STPROC**ADD_ORDER', '0'"),
              sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "RUN REPOSITORY 'TCOMPILE', 'SALESAPP*STPROC**ADD_ORDER', '0'"),
              sent.end());
    QVCFREE(key);
}

}  // namespace
