// The procedures the application manager and its dialogs call: types with
// display names, storages and families as text pairs, classes, entity flags,
// the REPOSITORY verbs, deleting an application, dates, and the reasons a
// login is refused.
#include <gtest/gtest.h>

#include <optional>

#include "engine/dynamic_array.h"
#include "engine/hlvshell.h"
#include "engine/test_engine.h"
#include "shell_commands.h"

namespace {

using engine_test::last_error;
using engine_test::shell;

// Application A has entities of three types and B has one window, which A's window uses. The tests
// rely on that link to show where a request stops at the border of an application.
class ManagerProcedures : public ::testing::Test {
  protected:
    void SetUp() override {
        // A type's fields are its display name, a letter and its verbs, separated by value marks.
        // The verbs decide what REPOSITORY accepts: STPROC lists COMPILE but not EXECUTE. DOC has
        // no display name.
        eng.row("SYSREPOSTYPES", "QVWINEXE",
                "Window\xFEW\xFE"
                "EXECUTE\xFD"
                "COMPILE");
        eng.row("SYSREPOSTYPES", "STPROC",
                "Stored procedure\xFEP\xFE"
                "COMPILE");
        eng.row("SYSREPOSTYPES", "DOC",
                "\xFE"
                "D\xFE"
                "GETDOCUMENT");
        eng.row("SYSREPOSSTORAGE", "DESIGN", "Application design");
        eng.row("SYSREPOSSTORAGE", "DATA", "Data");
        // A family's fields are its display name, its storage and its types, the types separated
        // by value marks.
        eng.row("SYSREPOSTYPEFAMILIES", "FORMS",
                "Windows\xFE"
                "DESIGN\xFEQVWINEXE\xFDMSG");
        eng.row("SYSREPOSTYPEFAMILIES", "LOGIC",
                "Procedures\xFE"
                "DESIGN\xFESTPROC");
        eng.row("SYSREPOSTYPEFAMILIES", "FILES",
                "Files\xFE"
                "DATA\xFE"
                "DOC");
        // Field 2 is the application's database and field 6 its author, whom DEL_APP asks for.
        eng.row("SYSAPPS", "A",
                "App\xFE"
                "ADB\xFE\xFE\xFE\xFE"
                "ANN");
        for (const char* key : {"A*QVWINEXE**MAIN", "A*STPROC**CALC", "A*STPROC**UTIL",
                                "A*DOC*TXT*README", "B*QVWINEXE**OTHER"})
            eng.row("SYSREPOS", key, "ANN\xFE$PUBLIC\xFE");
        eng.row("SYSREPOSDOCS", "A*QVWINEXE**MAIN", "A*DOC*TXT*README");
        eng.row("SYSREPOSUSES", "A*QVWINEXE**MAIN",
                "A*STPROC**CALC\xFE"
                "B*QVWINEXE**OTHER");
        eng.user("ADB", "ANN", "secret1", 1);
        // GONE logs in with the right password later and is still refused, so the -1 is what shuts
        // this user out.
        eng.user("ADB", "GONE", "goneaway", -1);
        eng.procedure("CALC", "PROCEDURE CALC(X)\nRETURN X");
        // The parameter list is left open on purpose, so that compiling UTIL fails.
        eng.procedure("UTIL", "PROCEDURE UTIL(\nRETURN");
        ASSERT_NE(eng.open_session(), 0);
    }
    engine::TestEngine eng;
};

TEST_F(ManagerProcedures, TypesStoragesFamiliesAndClasses) {
    // Each type is followed by a value mark and its display name. DOC has none, so its value mark
    // is followed directly by the field mark.
    EXPECT_EQ(shell("RUN GET_ALL_TYPES 'A', 1").value(),
              "DOC\xFD\xFEQVWINEXE\xFDWindow\xFESTPROC\xFDStored procedure");
    EXPECT_EQ(shell("RUN GET_REPOS_TYPES 'A', 1").value(), "DOC\xFEQVWINEXE\xFESTPROC");
    // Only types with entities in the application are listed, and B holds nothing but a window.
    EXPECT_EQ(shell("RUN GET_REPOS_TYPES 'B', 1").value(), "QVWINEXE");
    // The empty id is the session's current application.
    ASSERT_TRUE(shell("RUN SETAPPID 'B'"));
    EXPECT_EQ(shell("RUN GET_REPOS_TYPES '', 1 ").value(), "QVWINEXE");
    // The answer holds the entity's name alone, not its whole key.
    EXPECT_EQ(shell("RUN R_GET_REPOS_ENTITIES '', 'QVWINEXE', '', 0, 0, 0").value(), "OTHER");
    ASSERT_TRUE(shell("RUN SETAPPID 'A'"));
    EXPECT_EQ(shell("RUN GET_REPOS_TYPES '', 1 ").value(), "DOC\xFEQVWINEXE\xFESTPROC");
    EXPECT_EQ(shell("RUN R_GET_REPOS_ENTITIES '', 'QVWINEXE', '', 0, 0, 0").value(), "MAIN");
    using namespace std::string_literals;
    // The answer is a run of texts each ended by a zero byte, name and display name in turn, with
    // one more zero byte at the end. The s suffix is needed because a plain literal would be cut
    // at the first zero.
    EXPECT_EQ(shell("RUN GET_REPOS_STORAGE_NAMES '' ").value(),
              "DATA\0Data\0DESIGN\0Application design\0\0"s);
    EXPECT_EQ(shell("RUN GET_REPOS_TYPE_FAMILIES ''").value(),
              "FILES\0Files\0FORMS\0Windows\0LOGIC\0Procedures\0\0"s);
    // Only families of the storage asked for appear, so FILES, which lies in DATA, is left out.
    // The value mark between a family's types becomes a comma.
    EXPECT_EQ(shell("RUN QVNOTES_GET_REPOS_TYPES 'DESIGN'").value(),
              "FORMS\0QVWINEXE,MSG\0LOGIC\0STPROC\0\0"s);
    EXPECT_EQ(shell("RUN QVNOTES_GET_REPOS_CLASSES 'A', 'DOC', 'DATA', 'FILES'").value(),
              "TXT\0TXT\0\0"s);
    // A's procedures have no class in their keys. The answer is then wholly empty, without even
    // the closing zero byte.
    EXPECT_EQ(shell("RUN QVNOTES_GET_REPOS_CLASSES 'A', 'STPROC', 'DESIGN', 'LOGIC'").value(), "");
    EXPECT_EQ(shell("RUN QVNOTES_GET_REPOS_CLASSES '', 'DOC', 'DATA', 'FILES'").value(),
              "TXT\0TXT\0\0"s);  // A is current
    ASSERT_TRUE(shell("RUN SETAPPID 'B'"));
    EXPECT_EQ(shell("RUN QVNOTES_GET_REPOS_CLASSES '', 'DOC', 'DATA', 'FILES'").value(), "");
}

TEST_F(ManagerProcedures, EntityFlags) {
    // E needs evaluation (value 18), C checked out, D has documents.
    std::string evaluate = "ANN";
    // The text starts as field 1, and the 17 steps from 2 to 18 add one field mark each. The last
    // also adds "1", which therefore lands in field 18.
    for (int v = 2; v <= 18; ++v)
        evaluate += v == 18 ? "\xFE"
                              "1"
                            : "\xFE";
    eng.row("SYSREPOS", "A*STPROC**CALC", evaluate);
    eng.row("SYSREPOSCHECKOUTS", "A*STPROC**UTIL", "1");
    // Each answer is a key, a value mark and the entity's flags. The third argument filters by
    // flag, as one letter or as a list in brackets, and an empty type means all types.
    const std::pair<const char*, const char*> cases[] = {
        {"RUN R_GET_REPOS_ENTITY_FLAGS 'A', 'QVWINEXE', ['E','C','D']",
         "A*QVWINEXE**MAIN\xFD"
         "D"},
        {"RUN R_GET_REPOS_ENTITY_FLAGS '', '', 'D'",
         "A*QVWINEXE**MAIN\xFD"
         "D"},
        {"RUN R_GET_REPOS_ENTITY_FLAGS 'A', '', 'C'",
         "A*STPROC**UTIL\xFD"
         "C"},
        {"RUN R_GET_REPOS_ENTITY_FLAGS 'A', 'STPROC', 'E'",
         "A*STPROC**CALC\xFD"
         "E"},
        {"RUN R_GET_REPOS_ENTITY_FLAGS 'A', 'STPROC', ''",
         "A*STPROC**CALC\xFD"
         "E\xFE"
         "A*STPROC**UTIL\xFD"
         "C"},
    };
    // The second command has an empty application id, so A must be current before the loop.
    ASSERT_TRUE(shell("RUN SETAPPID 'A'"));
    for (const auto& [command, answer] : cases)
        EXPECT_EQ(shell(command).value(), answer) << command;
    // The empty id is the current application: B's entities are not A's.
    ASSERT_TRUE(shell("RUN SETAPPID 'B'"));
    // OTHER has no flag but is listed with an empty value, so an empty filter does not drop
    // entities without flags.
    EXPECT_EQ(shell("RUN R_GET_REPOS_ENTITY_FLAGS '', '', ''").value(), "B*QVWINEXE**OTHER\xFD");
}

TEST_F(ManagerProcedures, RepositoryVerbs) {
    EXPECT_EQ(shell("RUN REPOSITORY 'GETAPPID', 'A*STPROC**CALC'").value(), "A");
    // There is no such entity in C; the answer is the application that does hold it.
    EXPECT_EQ(shell("RUN REPOSITORY 'GETAPPID', 'C*QVWINEXE**OTHER'").value(), "B");  // inherited
    EXPECT_EQ(shell("RUN REPOSITORY 'GETAPPID', 'A*STPROC**NONE'").value(), "");
    // A malformed key gives an empty answer, not a failed request.
    EXPECT_EQ(shell("RUN REPOSITORY 'GETAPPID', 'NOSTARS'").value(), "");
    EXPECT_TRUE(shell("RUN REPOSITORY 'COMPILE', 'A*STPROC**CALC', '0'"));
    EXPECT_FALSE(shell("RUN REPOSITORY 'COMPILE', 'A*STPROC**UTIL', '0'"));
    // The error names the entity's key, and the compiler's own message follows after a tab.
    EXPECT_NE(last_error().find("REP152 Compilation of A*STPROC**UTIL failed\tLine"),
              std::string::npos);
    EXPECT_FALSE(shell("RUN REPOSITORY 'COMPILE', 'A*DOC*TXT*README', '0'"));
    EXPECT_TRUE(shell("RUN REPOSITORY 'EXECUTE', 'A*QVWINEXE**MAIN'"));
    EXPECT_FALSE(shell("RUN REPOSITORY 'EXECUTE', 'A*STPROC**CALC'"));
    // The answer comes from the SYSREPOSDOCS row. GETDOCUMENT works here although the window's
    // type does not list it among its verbs.
    EXPECT_EQ(shell("RUN REPOSITORY 'GETDOCUMENT', 'A*QVWINEXE**MAIN'").value(),
              "A*DOC*TXT*README");
    EXPECT_FALSE(shell("RUN REPOSITORY 'FLY', 'A*QVWINEXE**MAIN'"));
    // A tree delete takes what the entity uses in its own application.
    eng.row("SYSREPOSLOCKS", "A*STPROC**UTIL", "BOB");
    // BOB's lock refuses the delete. UTIL is not used by MAIN, so the lock does not hinder the
    // tree delete that follows.
    EXPECT_FALSE(shell("RUN REPOSITORY 'DESTROY', 'A*STPROC**UTIL'"));
    EXPECT_NE(last_error().find("REP133"), std::string::npos);
    EXPECT_TRUE(shell("RUN REPOSITORY 'TDESTROY', 'A*QVWINEXE**MAIN'"));
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "A*QVWINEXE**MAIN"));
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "A*STPROC**CALC"));
    // MAIN uses OTHER as well as CALC, but OTHER belongs to B and must survive.
    EXPECT_TRUE(eng->store().read_row("SYSREPOS", "B*QVWINEXE**OTHER"));
    EXPECT_FALSE(shell("RUN REPOSITORY 'DESTROY', 'A*QVWINEXE**MAIN'"));
    EXPECT_NE(last_error().find("REP120"), std::string::npos);
}

TEST_F(ManagerProcedures, LoginRefusalsCarryTheirCodes) {
    const struct {
        const char* db;
        const char* user;
        const char* password;
        const char* code;
    } cases[] = {
        {"ADB", "ANN", "secret1", ""},           {"ADB", "ANN", "wrong", "SSP322"},
        {"ADB", "NOBODY", "x", "SSP320"},        {"ADB", "GONE", "goneaway", "SSP327"},
        {"NOWHERE", "ANN", "secret1", "SSP314"},
    };
    for (const auto& k : cases) {
        // The command carries a token made from user and password, never the plain password.
        const std::string token = eng->prepare_password(k.user, k.password);
        const auto answer = shell(std::string("RUN BCHECKLEGALUSER '") + k.db + "', '" + k.user +
                                  "', '" + token + "', '0'");
        // A refused login is still a request that worked: the answer is "0" and the reason is in
        // the last error. Without an answer the next line could not read it, so the test stops
        // here.
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, *k.code ? "0" : "1") << k.user;
        if (*k.code) {
            EXPECT_EQ(last_error().substr(0, 6), k.code);
        }
    }
}

TEST_F(ManagerProcedures, DeletingAnApplicationTakesItsEntities) {
    HSHELLCLOSESESSION();
    // The fixture's session is closed first, because DEL_APP checks the user logged in, and A's
    // author is ANN.
    ASSERT_EQ(HSHELLOPENSESSION("", "ADB", "", "ANN", "secret1"), 0);
    EXPECT_FALSE(shell("RUN DEL_APP 'B'"));  // ANN is not its author
    EXPECT_TRUE(shell("RUN DEL_APP 'A'"));
    EXPECT_FALSE(eng->store().read_row("SYSAPPS", "A"));
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "A*STPROC**CALC"));
    EXPECT_TRUE(eng->store().read_row("SYSREPOS", "B*QVWINEXE**OTHER"));
}

TEST_F(ManagerProcedures, FormatsInternalDates) {
    // Day 1 is 1 January 1968 and the part after the point is the seconds of the day. L20 pads the
    // 17 characters on the right to 20.
    EXPECT_EQ(shell("RUN FORMAT '1.0', 'L20', 'DT2/^H'").value(), "01/01/68 00:00:00   ");
    // Second 86399 is the last of a day, 23 * 3600 + 59 * 60 + 59.
    EXPECT_EQ(shell("RUN FORMAT '12000.86399', 'L20', 'DT2/^H'").value(), "11/07/00 23:59:59   ");
    // One second more is refused and not carried over into the next day.
    EXPECT_FALSE(shell("RUN FORMAT '1.86400', 'L20', 'DT2/^H'"));
    EXPECT_FALSE(shell("RUN FORMAT 'x', 'L20', 'DT2/^H'"));
    EXPECT_EQ(shell("RUN FORMAT 'ab', 'R4', ''").value(), "  ab");
}

}  // namespace
