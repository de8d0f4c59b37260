// The common library's engine commands and repository requests, against the
// engine stand-in.
#include <gtest/gtest.h>

#include <string>

#include "common/divirude.h"
#include "engine/dynamic_array.h"
#include "engine/test_engine.h"

namespace {

// Reads a returned block as a string and releases it; "<null>" marks a null pointer, which these
// tests must tell from an empty answer.
std::string take(char* block) {
    if (!block) return "<null>";
    std::string s(block);
    QVCFREE(block);
    return s;
}

class CommonEngine : public ::testing::Test {
  protected:
    // Field 1 is the title and field 2 the database. The four marks after DEMODB leave fields 3 to
    // 5 empty and put ANN in field 6; field 7 holds the two values BOB and CY.
    static constexpr char kDemoApplication[] =
        "Demo application\xFE"
        "DEMODB\xFE\xFE\xFE\xFE"
        "ANN\xFE"
        "BOB\xFD"
        "CY";
    void SetUp() override {
        eng_.row("SYSREPOSTYPES", "QVWINEXE",
                 "Window\xFEWindows\xFE"
                 "EXECUTE\xFD"
                 "COMPILE");
        eng_.row("SYSREPOSTYPES", "DOC",
                 "Document\xFE"
                 "Documents\xFE"
                 "GETDOCUMENT");
        // The keys have four parts joined by "*": application, type, class and name. The QVWINEXE
        // entities have an empty class, hence the two stars in a row.
        eng_.row("SYSREPOS", "DEMO*QVWINEXE**MAIN", "main record");
        eng_.row("SYSREPOS", "DEMO*QVWINEXE**POPUP_MAIN", "popup");
        eng_.row("SYSREPOS", "DEMO*DOC*TXT*README", "doc");
        eng_.row("SYSREPOS", "OTHER*DOC*BMP*LOGO", "logo");
        eng_.row("SYSAPPS", "DEMO", kDemoApplication);
        eng_.user("DEMODB", "ANN", "secret1", 2);
        session_ = eng_.open_session();
        ASSERT_NE(session_, 0);
    }
    engine::TestEngine eng_;
    HSESSION session_ = 0;
};

TEST_F(CommonEngine, RunCommandShapesRowsAndFields) {
    win::WORD status = 0;
    // Defaults: rows at FIELD_MARK, fields at TAB.
    EXPECT_EQ(take(QVCRUNCOMMAND("RUN READ_ROW 'SYSREPOSTYPES', 'QVWINEXE', 0, 1", nullptr, nullptr,
                                 &status)),
              "Window\tWindows\tEXECUTE\xFD"
              "COMPILE");
    // Status 3 goes with a command that gave an answer.
    EXPECT_EQ(status, 3);
    EXPECT_EQ(take(QVCRUNCOMMAND("RUN LIST_KEYS 'SYSREPOSTYPES'", nullptr, nullptr, &status)),
              "DOC\xFEQVWINEXE");
    // A delimiter may be longer than one character; this one suits the building of a quoted list.
    EXPECT_EQ(take(QVCRUNCOMMAND("RUN LIST_KEYS 'SYSREPOSTYPES'", "','", nullptr, &status)),
              "DOC','QVWINEXE");
    // No answer and failure are both null; the status tells them apart.
    EXPECT_EQ(take(QVCRUNCOMMAND("RUN READ_ROW 'SYSAPPS', 'NONE'", nullptr, nullptr, &status)),
              "<null>");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(take(QVCRUNCOMMAND("RUN NOT_THERE", nullptr, nullptr, &status)), "<null>");
    EXPECT_EQ(status, 4);
    EXPECT_EQ(take(QVCRUNCOMMAND(nullptr, nullptr, nullptr, &status)), "<null>");
    // The shell's own delimiters are back afterwards.
    char d[8];
    HSHELLGETFIELDDELIM(d);
    EXPECT_STREQ(d, "\xFE");
}

TEST_F(CommonEngine, CheckedAndSessionCommands) {
    char* error = nullptr;
    EXPECT_TRUE(QVCRUNCOMMANDCHECKED(0, "RUN WRITE_ROW 'T', 'K', 'v', 1", &error));
    // Success leaves the error pointer null, so there is nothing to free.
    EXPECT_EQ(error, nullptr);
    EXPECT_FALSE(QVCRUNCOMMANDCHECKED(0, "RUN SWAP_DATABASE 'NOWHERE'", &error));
    EXPECT_EQ(take(error), "SSP322 Database NOWHERE not found");

    char* answer = nullptr;
    // MAP returns three fields: its two arguments and the second one again with "N_" in front. The
    // call below asks for the value mark between fields, so the marks written as FM in the
    // procedure arrive as \xFD.
    eng_.procedure("MAP", "PROCEDURE MAP(T, C)\nRETURN T : FM : C : FM : \"N_\" : C");
    EXPECT_EQ(QVCSESSIONCOMMANDEX(session_, "RUN MAP 'DBF','NAME'", engine::kFieldMarkText,
                                  engine::kValueMarkText, &answer, &error),
              3);
    EXPECT_EQ(take(answer), "DBF\xFDNAME\xFDN_NAME");
    // A procedure may be called with fewer arguments than it declares and still succeeds.
    EXPECT_EQ(QVCSESSIONCOMMANDEX(session_, "RUN MAP 'x'", nullptr, nullptr, &answer, &error), 3);
    // Frees the block before the next call stores a new pointer in the same variable.
    take(answer);
    eng_.procedure("BAD", "PROCEDURE BAD\nERROR \"Not valid\"");
    EXPECT_EQ(QVCSESSIONCOMMANDEX(session_, "RUN BAD", nullptr, nullptr, &answer, &error), 4);
    // A failed command leaves no answer, even though the variable was used before, and puts the
    // procedure's own message in error.
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(take(error), "Not valid");
    EXPECT_EQ(QVCSESSIONCOMMAND(session_, "RUN WRITE_ROW 'T', 'K', 'w', 1", &answer), 3);
    EXPECT_EQ(take(answer), "1");
    // No session has the handle 777. The check asks just for something other than 3, so it does
    // not fix which failure status is given.
    EXPECT_NE(QVCSESSIONCOMMAND(777, "RUN LIST_USERS", nullptr), 3);
    // A procedure that never ends is stopped.
    eng_.procedure("FOREVER", "PROCEDURE FOREVER\nWHILE 1\nEND WHILE");
    EXPECT_EQ(QVCSESSIONCOMMANDEX(session_, "RUN FOREVER", nullptr, nullptr, &answer, &error), 4);
    EXPECT_EQ(take(error), "The procedure did not end; it was stopped");
}

// The result is 0 for an engine ready to work, -1 for a busy one and -2 for one that has ended.
// With a null caption no message box is shown.
TEST_F(CommonEngine, CheckEngineTellsBusyAndEnded) {
    EXPECT_EQ(QVCCHECKENGINE(0, nullptr), 0);
    eng_.busy();
    EXPECT_EQ(QVCCHECKENGINE(0, nullptr), -1);
    eng_.ended();
    EXPECT_EQ(QVCCHECKENGINE(0, nullptr), -2);
    eng_.idle();
}

TEST_F(CommonEngine, TheEmptyApplicationIdIsTheCurrentOneWithThoseItInherits) {
    // No current application yet: nothing.
    EXPECT_EQ(take(QVCGETENTITYTYPES("")), "<null>");
    EXPECT_EQ(take(QVCGETENTITIES("", "QVWINEXE", "")), "<null>");
    EXPECT_EQ(take(QVCRUNCOMMAND("RUN SETAPPID 'DEMO'", nullptr, nullptr, nullptr)), "1");
    EXPECT_EQ(take(QVCGETENTITYTYPES("")), "DOC\xFEQVWINEXE");
    EXPECT_EQ(take(QVCGETENTITYCLASSES("", "DOC")), "TXT");
    EXPECT_EQ(take(QVCGETENTITIES("", "QVWINEXE", "")), "MAIN\xFEPOPUP_MAIN");
    // The one BMP entity belongs to OTHER, which DEMO does not inherit from yet.
    EXPECT_EQ(take(QVCGETENTITIES("", "DOC", "BMP")), "<null>");
    // DEMO inherits from OTHER (field 14), OTHER from DEMO: the loop is walked once.
    eng_.row("SYSAPPS", "DEMO",
             std::string(kDemoApplication) + "\xFE\xFE\xFE\xFE\xFE\xFE\xFEOTHER");
    // Twelve marks after field 2 put DEMO in field 14. The DEMO record above gets there with seven
    // marks after its field 7.
    eng_.row("SYSAPPS", "OTHER",
             "Other\xFE"
             "DEMODB\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE"
             "DEMO");
    // BMP comes from OTHER and TXT from DEMO, merged into one list.
    EXPECT_EQ(take(QVCGETENTITYCLASSES("", "DOC")), "BMP\xFETXT");
    EXPECT_EQ(take(QVCGETENTITIES("", "DOC", "BMP")), "LOGO");
    // OTHER inherits from DEMO, which has a TXT document, but naming the application limits the
    // search to its own entities.
    EXPECT_EQ(take(QVCGETENTITIES("OTHER", "DOC", "TXT")), "<null>");  // a named one: its own
}

TEST_F(CommonEngine, RepositoryListsAndRecords) {
    EXPECT_EQ(take(QVCGETENTITYCLASSES("DEMO", "DOC")), "TXT");
    EXPECT_EQ(take(QVCGETENTITYCLASSES("DEMO", "QVWINEXE")), "");  // one class, the empty one
    // With 1 as the first of the three closing numbers each name is followed by a value mark;
    // QVCGETENTITIES sends 0 there and gets bare names.
    EXPECT_EQ(take(QVCRUNCOMMAND("RUN R_GET_REPOS_ENTITIES 'DEMO', 'QVWINEXE', '', 1, 0, 0",
                                 engine::kFieldMarkText, engine::kFieldMarkText, nullptr)),
              "MAIN\xFD\xFEPOPUP_MAIN\xFD");

    // Uses lists: set then get; the record; an unknown operation.
    EXPECT_EQ(take(QVCREPOSREQUEST(3, "DEMO*QVWINEXE**MAIN", "DEMO*QVWINEXE**POPUP_MAIN")), "1");
    EXPECT_EQ(take(QVCREPOSREQUEST(2, "DEMO*QVWINEXE**MAIN", "")), "DEMO*QVWINEXE**POPUP_MAIN");
    EXPECT_EQ(take(QVCREPOSREQUEST(0, "DEMO*QVWINEXE**MAIN", "")), "<null>");
    EXPECT_EQ(take(QVCREPOSREQUEST(23, "DEMO*QVWINEXE**MAIN", "")), "main record");
    EXPECT_EQ(take(QVCREPOSREQUEST(24, "DEMO*QVWINEXE**NONE", "x")), "<null>");
    char err[100];
    // The request itself gives just a null pointer, so the reason has to be read from the shell's
    // last error.
    HSHELLGETLASTERROR(err, sizeof err);
    EXPECT_NE(std::string(err).find("REP120"), std::string::npos);
    EXPECT_EQ(take(QVCREPOSREQUEST(77, "DEMO*QVWINEXE**MAIN", "")), "<null>");

    EXPECT_EQ(take(QVCGETAPPRECORD("DEMO")),
              "Demo application\xFE"
              "DEMODB\xFE\xFE\xFE\xFE"
              "ANN\xFE"
              "BOB\xFD"
              "CY");
    EXPECT_EQ(take(QVCGETAPPRECORD("NONE")), "<null>");
    EXPECT_EQ(QVCGETUSERLEVEL("DEMO", "ANN"), 2);
    EXPECT_EQ(QVCGETUSERLEVEL("DEMO", "TUVENK"), 9);  // a SYSPROG user
    EXPECT_EQ(QVCGETUSERLEVEL("DEMO", "NOBODY"), -1);
}

// The codes depend on the call. Locking gives 0 when the lock is taken, 3 when this session
// already holds it, 2 when another user does, 1 when the entity is checked out and -1 when it does
// not exist. Querying gives 10 for a free entity, 3 for one's own lock, 0 for another user's and 1
// for a check-out. Note that 0 is success in one and a foreign lock in the other.
TEST_F(CommonEngine, EntityLocks) {
    const char* key = "DEMO*QVWINEXE**MAIN";
    EXPECT_EQ(QVCQUERYENTITYLOCK(key), 10);
    EXPECT_EQ(QVCLOCKENTITY(key), 0);
    EXPECT_EQ(QVCLOCKENTITY(key), 3);
    EXPECT_EQ(QVCQUERYENTITYLOCK(key), 3);
    EXPECT_EQ(QVCLOCKENTITY("DEMO*QVWINEXE**NONE"), -1);
    // Another user.
    HSHELLOPENSESSION("", "DEMODB", "", "ANN", "secret1");
    EXPECT_EQ(QVCLOCKENTITY(key), 2);
    EXPECT_EQ(QVCQUERYENTITYLOCK(key), 0);
    EXPECT_EQ(QVCUNLOCKENTITY(key), 2);
    // Returns to the session that took the lock; the other user's attempt to release it was
    // refused with 2.
    HSHELLATTACHSESSION(session_);
    EXPECT_EQ(QVCUNLOCKENTITY(key), 0);
    EXPECT_EQ(QVCQUERYENTITYLOCK(key), 10);
    // A check-out row blocks locking although the lock itself was released just before.
    eng_.row("SYSREPOSCHECKOUTS", key, "CHK1");
    EXPECT_EQ(QVCLOCKENTITY(key), 1);
    EXPECT_EQ(QVCQUERYENTITYLOCK(key), 1);
}

TEST_F(CommonEngine, PreparedPasswordLogsIn) {
    char* login = QVCPREPAREPASSWORD("ANN", "secret1");
    ASSERT_NE(login, nullptr);
    // The prepared text stands where the password would be, so the plain password is not part of
    // the command. The string copies it, which allows the block to be freed before the command
    // runs.
    const std::string cmd = std::string("RUN BCHECKLEGALUSER 'DEMODB', 'ANN', '") + login + "', 0";
    QVCFREE(login);
    EXPECT_EQ(take(QVCRUNCOMMAND(cmd.c_str(), nullptr, nullptr, nullptr)), "1");
}

}  // namespace
