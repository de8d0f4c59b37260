// The repository command layer: the texts it sends, entity lists without
// system tables, the type cache, the checks and the state texts.
#include "repository_layer.h"

#include <gtest/gtest.h>

#include <functional>

#include "entboxes_fixture.h"
#include "list_moves.h"
#include "win/control_constants.h"
#include "win/message_box.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace {

using namespace entboxes;
using entboxes_test::EntboxesTest;
using entboxes_test::fm;

// Calls the repository functions one at a time and checks their results, the command texts in the
// engine's log and the message boxes they raise. The engine answers from rows the tests add with
// eng.row, or from a handler put in place of a native such as REPOS_LOCK. Message box answers are
// queued before the call that needs them. Texts returned as char pointers and flag arrays belong
// to the caller, so the tests pass them to take or QVCFREE.
class Layer : public EntboxesTest {};

TEST_F(Layer, EveryCommandTextIsSentAsWritten) {
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[] {
             // The quote in O'K is doubled in the command, so it cannot end the argument early.
             // The data is split after \xFE because b is a hex digit and would join the escape.
             CMWRITEROW("SYSREPOSTYPES", "O'K",
                        "a\xFE"
                        "b");
         },
         "RUN WRITE_ROW 'SYSREPOSTYPES', 'O''K', 'a\xFE"
         "b', 1"},
        {[] { CMGETCURRENTAPPID(); }, "RUN GETAPPID ''"},
        {[] { SETAPPID("SALESAPP"); }, "RUN SETAPPID 'SALESAPP'"},
        {[] { CMGETREPOSTYPES(nullptr); }, "RUN GET_REPOS_TYPES '', 1 "},
        {[] { CMGETREPOSTYPES("SALESAPP"); }, "RUN GET_REPOS_TYPES 'SALESAPP', 1"},
        {[] { CMGETREPOSCLASSES("SALESAPP", "DOC"); },
         "RUN GET_REPOS_CLASSES 'SALESAPP', 'DOC', 1"},
        {[] { CMLOADTYPECACHE("SALESAPP"); }, "RUN GET_ALL_TYPES 'SALESAPP', 1"},
        {[] { CMATTACHTRANS("C:\\OUT", "2"); }, "RUN REPOS_ATTACH_TRANS 'C:\\OUT', '2'"},
        {[] { CMFORMATDATETIME("10000.3600"); }, "RUN FORMAT '10000.3600', 'L20', 'DT2/^H'"},
        {[] { BCHECKLEGALUSER("SALES", "ANN", "#PW#x", 0); },
         "RUN BCHECKLEGALUSER 'SALES', 'ANN', '#PW#x', '0'"},
        {[] { CMLISTUSERLEVEL("ANN"); }, "RUN LIST_USERS"},
        {[] { CMCHECKENTITYEXISTS(0, "SALESAPP", "OTHER*QVWINEXE**NEW"); },
         "RUN REPOSITORY 'GETAPPID', 'OTHER*QVWINEXE**NEW'"},
        {[] {
             QVCFREE(CMLOADREPOSITORYNONSYSENTITY("SALESAPP", "DOC", "< null >", 0, nullptr, 1));
         },
         "RUN R_GET_REPOS_ENTITIES 'SALESAPP', 'DOC', '', 0, 0, 1"},
        {[] {
             std::uint32_t* flags = nullptr;
             QVCFREE(CMLOADREPOSITORYNONSYSENTITY("SALESAPP", "DOC", "TXT", 1, &flags, 0));
             QVCFREE(flags);
         },
         "RUN R_GET_REPOS_ENTITIES 'SALESAPP', 'DOC', 'TXT', 1, 0, 0"},
        {[] { CMSWAPDATABASE(0, "SALES", "ANN", "secret1", 0, 0); }, "RUN SWAP_DATABASE 'SALES'"},
    };
    for (const auto& k : cases) {
        eng->clear_log();
        k.call();
        const auto sent = commands();
        ASSERT_FALSE(sent.empty()) << k.text;
        EXPECT_EQ(sent.back(), k.text);
    }
    // The case with this password comes last in the table, because clearing the log before a
    // further case could wipe what is searched here.
    EXPECT_FALSE(logged_anywhere("secret1"));
}

TEST_F(Layer, KeysAreBuiltAndTakenApart) {
    EXPECT_EQ(CMBUILDENTITYID("A", "DBTABLE", nullptr, "DICT.T"), "A*DBTABLE**DICT.T");
    EXPECT_EQ(CMBUILDENTITYID("A", "DBTABLE", "< null >", "T"), "A*DBTABLE**T");
    EXPECT_EQ(CMBUILDENTITYID("A", "DOC", "TXT", "R"), "A*DOC*TXT*R");
    // "A*T**" takes 5 characters, so the full key would be 305 long; it is cut to 255 and 250 of
    // the N's remain.
    EXPECT_EQ(CMBUILDENTITYID("A", "T", "", std::string(300, 'N')).size(), 255u);
    // Parts count from 1, and part 4 runs to the end, so a name may hold a separator.
    EXPECT_EQ(key_part("A*DOC*TXT*R*S", 4), "R*S");
    EXPECT_EQ(key_part("A*DOC**R", 3), "");
    EXPECT_EQ(key_part("A*DOC", 4), "");
}

TEST_F(Layer, EntityListsLeaveOutSystemAndIndexTables) {
    // SYSAPPS goes as a system table, SYSTABLES does too behind its DICT. prefix, and "!" marks an
    // index. XSYSAPPS stays, because a system name further inside a name does not count.
    const std::string tables =
        fm({"SYSAPPS", "DICT.SYSTABLES", "!ORDERS_IX", "ORDERS", "XSYSAPPS"});
    EXPECT_EQ(CMFILTERENTITYLIST(tables, "DBTABLE", false, nullptr), fm({"ORDERS", "XSYSAPPS"}));
    const std::string columns = fm({"SYSCOLUMNS.NAME", "ORDERS.NAME", "!X.Y", "DICT.SYSAPPS.ID"});
    EXPECT_EQ(CMFILTERENTITYLIST(columns, "DBCOLUMN", false, nullptr), "ORDERS.NAME");
    // Other types pass as they came without flags.
    EXPECT_EQ(CMFILTERENTITYLIST(tables, "QVWINEXE", false, nullptr), tables);
    // With flags: one word per kept name, 0 where there are no letters.
    std::vector<std::uint32_t> flags;
    EXPECT_EQ(CMFILTERENTITYLIST(fm({"A\xFD"
                                     "EC",
                                     "B",
                                     "C\xFD"
                                     "D",
                                     "SYSAPPS\xFD"
                                     "E"}),
                                 "DBTABLE", true, &flags),
              fm({"A", "B", "C"}));
    // Letters add up as bits: E is 1, C is 2 and D is 4, so EC gives 3. The words line up with the
    // kept names; SYSAPPS drops out together with its own word.
    EXPECT_EQ(flags, (std::vector<std::uint32_t>{3, 0, 4}));
}

TEST_F(Layer, TheExportedListHandsBackNamesAndFlagWords) {
    std::uint32_t* flags = nullptr;
    EXPECT_EQ(take(CMLOADREPOSITORYNONSYSENTITY("SALESAPP", "DBTABLE", "", 1, &flags, 0)),
              fm({"DICT.ORDERS", "ORDERS"}));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags[0], 0u);
    QVCFREE(flags);
    // These two rows give ORDERS its letters: C is 2 and D is 4, together 6. CUSTOMERS, first in
    // the list, has neither and stays 0.
    eng.row("SYSREPOSDOCS", "SALESAPP*QVWINEXE**ORDERS", "SALESAPP*DOC*TXT*README");
    eng.row("SYSREPOSCHECKOUTS", "SALESAPP*QVWINEXE**ORDERS", "1");
    EXPECT_EQ(take(CMLOADREPOSITORYNONSYSENTITY("SALESAPP", "QVWINEXE", "", 1, &flags, 0)),
              fm({"CUSTOMERS", "ORDERS"}));
    EXPECT_EQ(flags[0], 0u);
    EXPECT_EQ(flags[1], 6u);  // C and D
    QVCFREE(flags);
    EXPECT_EQ(CMLOADREPOSITORYNONSYSENTITY("SALESAPP", "QVWINEXE", "", 0, nullptr, 2), nullptr);
}

TEST_F(Layer, TypeNamesTranslateThroughTheCache) {
    ASSERT_TRUE(CMLOADTYPECACHE("SALESAPP"));
    // Unknown types are dropped; a type without a display name keeps its own.
    EXPECT_EQ(take(CMTRANSLATEDISPTYPE("STPROC,NOSUCH,DOC,QVWINEXE", ",")),
              "Stored procedure,DOC,Window");
    const std::string displays = fm({"Window", "Stored procedure"}),
                      natives = fm({"QVWINEXE", "STPROC"});
    EXPECT_EQ(take(CMMAPTONATIVETYPE(displays.c_str(), natives.c_str(), "Stored procedure")),
              "STPROC");
    EXPECT_EQ(take(CMMAPTODISPTYPE(displays.c_str(), natives.c_str(), "QVWINEXE")), "Window");
    // A name that is not in the lists gives null, while the translation above kept DOC as it was;
    // callers have to test for it.
    EXPECT_EQ(CMMAPTODISPTYPE(displays.c_str(), natives.c_str(), "DOC"), nullptr);
    std::string n, d;
    // B has no display name and C has one part too many. B still gets an empty entry, so both
    // results stay the same length, and "extra" is left out.
    CMSPLITTYPELIST(fm({"A\xFD"
                        "Alpha",
                        "B",
                        "C\xFD"
                        "Gamma\xFD"
                        "extra"}),
                    n, d);
    EXPECT_EQ(n, fm({"A", "B", "C"}));
    EXPECT_EQ(d, fm({"Alpha", "", "Gamma"}));
}

TEST_F(Layer, LockRefusalsShowTheirMessages) {
    const std::string key = "SALESAPP*QVWINEXE**ORDERS";
    EXPECT_TRUE(CMLOCKENTITY(0, key));
    EXPECT_TRUE(CMUNLOCKENTITY(0, key));
    // SYSREPOSLOCKS gives two messages depending on the holder: BOB counts as someone else, TUVENK
    // as this station.
    struct Case {
        const char* table;
        const char* holder;
        const char* message;
    } cases[] = {
        {"SYSREPOSCHECKOUTS", "1",
         "The entity SALESAPP*QVWINEXE**ORDERS \r\nis currently checked out elsewhere.\r\r\n"
         "Delete/update of this entity is not allowed."},
        {"SYSREPOSLOCKS", "BOB",
         "The entity SALESAPP*QVWINEXE**ORDERS \r\nis currently locked.\r\r\nDeletion/updating of "
         "this entity is not allowed."},
        {"SYSREPOSLOCKS", "TUVENK",
         "This entity is currently locked by this station.\r\n( SALESAPP*QVWINEXE**ORDERS )"},
    };
    for (const Case& k : cases) {
        eng.row(k.table, key, k.holder);
        user().answer_message_box(k.message, win::IDOK);
        EXPECT_FALSE(CMLOCKENTITY(0, key));
        EXPECT_EQ(user().message_boxes().back().text, k.message);
        EXPECT_EQ(user().message_boxes().back().style, win::MB_OK);
        // A row left behind could decide the next case's message in place of its own.
        eng->store().delete_row(k.table, key);
    }
    // Any other status: message 31, whose "%" before ")" prints the ")".
    eng.native("REPOS_LOCK", [](engine::NativeCall& c) { c.results.push_back("4"); });
    user().answer_message_box(
        "Entity does not exist or user does not have access rights to this entity.\r\n( " + key +
            " )",
        win::IDOK);
    EXPECT_FALSE(CMLOCKENTITY(0, key));
    // Status -1 counts as locked, so it is no refusal like 4.
    eng.native("REPOS_LOCK", [](engine::NativeCall& c) { c.results.push_back("-1"); });
    EXPECT_TRUE(CMLOCKENTITY(0, key));
}

TEST_F(Layer, AnEntityThatExistsIsNotWrittenOver) {
    // 0 means the caller may write and 1 that it must not. A new key passes without a message box.
    EXPECT_EQ(CMCHECKENTITYEXISTS(0, "SALESAPP", "SALESAPP*QVWINEXE**NEW"), 0);
    user().answer_message_box("This entity is already defined in the repository.", win::IDOK);
    EXPECT_EQ(CMCHECKENTITYEXISTS(0, "SALESAPP", "SALESAPP*QVWINEXE**ORDERS"), 1);
    // An inherited one: asked.
    user().answer_message_box("Overwrite existing inherited entity?", win::IDNO);
    EXPECT_EQ(CMCHECKENTITYEXISTS(0, "SALESAPP", "SALESAPP*QVWINEXE**ITEMS"), 1);
    user().answer_message_box("Overwrite existing inherited entity?", win::IDYES);
    EXPECT_EQ(CMCHECKENTITYEXISTS(0, "SALESAPP", "SALESAPP*QVWINEXE**ITEMS"), 0);
    EXPECT_EQ(user().message_boxes().back().style, win::MB_ICONQUESTION | win::MB_YESNO);
}

TEST_F(Layer, PermitsFollowTheUpdateAndAccessLists) {
    // The arguments of entity are author, access list and update list. In the checks below, 1 asks
    // for update and 2 for access, so CY has access to P but may not update it.
    eng.row("SYSREPOS", "SALESAPP*STPROC**P", entboxes_test::entity("ANN", "CY", "BOB"));
    eng.row("SYSREPOS", "SALESAPP*STPROC**OPEN", entboxes_test::entity("ANN", "", ""));
    // Two fields, so the update list is absent and not empty. DAN is refused here even with
    // $PUBLIC access, while the empty lists of OPEN let him in.
    eng.row("SYSREPOS", "SALESAPP*STPROC**SHORT", "ANN\xFE$PUBLIC");
    EXPECT_TRUE(CMCHECKPERMIT(1, "SALESAPP*STPROC**P", "BOB"));
    EXPECT_FALSE(CMCHECKPERMIT(1, "SALESAPP*STPROC**P", "CY"));
    EXPECT_TRUE(CMCHECKPERMIT(2, "SALESAPP*STPROC**P", "CY"));
    EXPECT_FALSE(CMCHECKPERMIT(2, "SALESAPP*STPROC**P", "DAN"));
    EXPECT_TRUE(CMCHECKPERMIT(1, "SALESAPP*STPROC**OPEN", "DAN"));
    EXPECT_FALSE(CMCHECKPERMIT(2, "SALESAPP*STPROC**SHORT", "DAN"));  // no update list
    EXPECT_FALSE(CMCHECKPERMIT(2, "SALESAPP*STPROC**NONE", "DAN"));
    // Set after the refusals above, since ownership would turn DAN's answers around.
    set_application_owner("DAN");  // the owner may do everything
    EXPECT_TRUE(CMCHECKPERMIT(1, "SALESAPP*STPROC**P", "DAN"));
}

TEST_F(Layer, UserLevelsAndStateTexts) {
    HSHELLCLOSESESSION();
    ASSERT_EQ(HSHELLOPENSESSION("", "SALES", "", "ANN", "secret1"), 0);
    EXPECT_EQ(CMLISTUSERLEVEL("ANN"), 1);
    EXPECT_EQ(CMLISTUSERLEVEL("NOBODY"), 0);
    EXPECT_EQ(CMLOCKSTATETEXT("-2").value(), "Check Out Error");
    EXPECT_EQ(CMLOCKSTATECODE("Checked In").value(), "3");
    EXPECT_FALSE(CMLOCKSTATECODE("checked in"));
    EXPECT_EQ(CMCHECKOUTSTATETEXT("-4").value(), "Partial Check-In");
    EXPECT_FALSE(CMCHECKOUTSTATETEXT("4"));
    // Days stand before the point and seconds of the day after it: 3661 is 1 hour, 1 minute and 1
    // second. The 17 characters are padded to 20.
    EXPECT_EQ(CMFORMATDATETIME("10000.3661"), "05/18/95 01:01:01   ");
    EXPECT_EQ(CMFORMATDATETIME(""), "");
    EXPECT_EQ(CMFORMATDATETIME("not a date"), "");
    // A writable array, because the split puts string ends over the separators in place. The first
    // piece is 16 characters long, so the second starts at 17. Four separators answer 3, so the
    // result is not the number of pieces.
    char filter[] = "Document (*.DOC)|*.DOC|Text (*.TXT)|*.TXT|";
    EXPECT_EQ(CMSPLITFILTER(filter, '|'), 3);
    EXPECT_STREQ(filter + 17, "*.DOC");
    EXPECT_EQ(CMSPLITFILTER(nullptr, '|'), -1);
    EXPECT_EQ(CMREPLACECHAR("a\tb\tc", '\t', ' '), "a b c");
}

TEST_F(Layer, NamesMoveBetweenListBoxesOnce) {
    const win::HWND parent = win::CreateWindow("Static", "", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
    const auto list = [&](int id) {
        // LB_SETSEL and LB_GETSELCOUNT work on multiple-selection lists, so the style is needed.
        return win::CreateWindow("ListBox", "", win::WS_CHILD | win::LBS_MULTIPLESEL, 0, 0, 50, 50,
                                 parent, static_cast<win::HMENU>(id), 0, nullptr);
    };
    const win::HWND from = list(1), to = list(2);
    for (const char* s : {"ANN", "BOB", "CY"})
        win::SendMessage(from, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(s));
    win::SendMessage(to, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>("ANN"));
    win::SendMessage(from, win::LB_SETSEL, win::TRUE, -1);
    // ANN is already in the target and CY is the name to leave out, so BOB alone goes over. The
    // two refusals give false and one beep between them.
    EXPECT_FALSE(CMMOVESELECTEDITEMS(from, to, 3, "CY"));
    EXPECT_EQ(user().beeps().size(), 1u);
    EXPECT_EQ(win::SendMessage(to, win::LB_GETCOUNT, 0, 0), 2);  // ANN once, BOB
    EXPECT_EQ(win::SendMessage(from, win::LB_GETSELCOUNT, 0, 0), 0);

    const win::HWND label = win::CreateWindow("Static", "DOC/TXT", win::WS_CHILD, 0, 0, 50, 10,
                                              parent, static_cast<win::HMENU>(3), 0, nullptr);
    // With true the whole list is taken, whatever is selected; with false and nothing selected
    // there is no value at all. The label's "DOC/TXT" supplies type and class.
    EXPECT_EQ(CMLISTTOENTITYIDS("A", label, from, true).value(),
              fm({"A*DOC*TXT*ANN", "A*DOC*TXT*BOB", "A*DOC*TXT*CY"}));
    EXPECT_FALSE(CMLISTTOENTITYIDS("A", label, from, false));
    win::SetWindowText(label, "DBTABLE/");
    win::SendMessage(from, win::LB_SETSEL, win::TRUE, 1);
    EXPECT_EQ(CMLISTTOENTITYIDS("A", label, from, false).value(), "A*DBTABLE**BOB");
    win::SendMessage(from, win::LB_SETSEL, win::TRUE, -1);
    EXPECT_TRUE(CMMOVESELECTEDENTITIES("A", "DOC", "TXT", from, to, 3, nullptr, false));
    // The two bare names do not count as duplicates of the entities, so all three are added: 2 + 3
    // = 5.
    EXPECT_EQ(win::SendMessage(to, win::LB_GETCOUNT, 0, 0), 5);
    win::DestroyWindow(parent);
}

}  // namespace
