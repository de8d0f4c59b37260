// What the engine lets each user change: rows by table and level, entity
// records by author, permits and level.
#include <gtest/gtest.h>

#include <string>

#include "client_loop.h"
#include "engine/test_engine.h"
#include "engine/dynamic_array.h"

namespace {

using engine::RQST_DONE;
using engine::RQST_FAILED;

// The final status of a command, and its error text when it failed.
std::pair<win::WORD, std::string> run(HSESSION s, const std::string& command) {
    // A failed request leaves its message as the last output. After a success the text is whatever
    // was printed last, so callers look at it only when the command was refused.
    const auto out = enginetest::run_request(s, command);
    return {out.final_status, out.outputs.empty() ? "" : out.outputs.back()};
}

// At level 0 single rows of ordinary tables may change, but not a whole table, a DICT. table or
// SYSREPOS. Level 1 adds whole tables and dictionaries, yet not SYSREPOSLOCKS or SYSAPPS, which
// level 2 may change. The lower-case sysrepos shows that case does not get round the rule.
TEST(EngineRights, RowsOfTablesChangeByTheUsersLevel) {
    engine::TestEngine eng;
    eng.user("SALES", "RUNNER", "pw", 0)
        .user("SALES", "DEV", "pw", 1)
        .user("SALES", "ADMIN", "pw", 2);
    // The cases share one engine and run in order, so the first writes the row that the second
    // deletes. A key of '*' stands for every row of the table and needs more rights than a single
    // key.
    struct Case {
        const char* user;
        const char* command;
        bool allowed;
    } cases[] = {
        {"RUNNER", "RUN WRITE_ROW 'ORDERS', '1', 'x'", true},
        {"RUNNER", "RUN DELETE_ROW 'ORDERS', '1'", true},
        {"RUNNER", "RUN DELETE_ROW 'ORDERS', '*'", false},
        {"RUNNER", "RUN WRITE_ROW 'DICT.ORDERS', 'NAME', 'x'", false},
        {"RUNNER", "RUN WRITE_ROW 'sysrepos', 'K', 'x'", false},
        {"DEV", "RUN DELETE_ROW 'ORDERS', '*'", true},
        {"DEV", "RUN WRITE_ROW 'DICT.ORDERS', 'NAME', 'x'", true},
        {"DEV", "RUN DELETE_ROW 'SYSREPOSLOCKS', 'K'", false},
        {"DEV", "RUN WRITE_ROW 'SYSAPPS', 'DEMO', 'x'", false},
        {"ADMIN", "RUN WRITE_ROW 'SYSAPPS', 'DEMO', 'x'", true},
        {"ADMIN", "RUN DELETE_ROW 'SYSAPPS', '*'", true},
    };
    for (const auto& c : cases) {
        const HSESSION s = eng.open_session("SALES", c.user, "pw");
        ASSERT_NE(s, 0);
        const auto [status, error] = run(s, c.command);
        EXPECT_EQ(status, c.allowed ? RQST_DONE : RQST_FAILED) << c.user << ": " << c.command;
        if (!c.allowed) {
            // rfind with position 0 can match only at the start, so this tests for a prefix that
            // ends in the user's name.
            EXPECT_EQ(error.rfind("SSP340 User " + std::string(c.user), 0), 0u) << error;
        }
    }
    // Nothing refused was written.
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "K"));
}

TEST(EngineRights, TheShellCopiesAndDeletesTablesOnlyForThoseWhoMayChangeThem) {
    engine::TestEngine eng;
    eng.user("SALES", "RUNNER", "pw", 0).row("ORDERS", "1", "x");
    // The shell calls take no session handle; they act for the session opened here, and so with
    // RUNNER's rights.
    ASSERT_NE(eng.open_session("SALES", "RUNNER", "pw"), 0);
    EXPECT_NE(HSHELLDELETETABLE("ORDERS", 0), 0);
    // The table written to decides: RUNNER may change ORDERS, but copying its rows into SYSREPOS
    // is refused, and the message read below names the target.
    EXPECT_NE(HSHELLCOPYROWS("ORDERS", "", "SYSREPOS", "", 2, 0), 0);
    char err[200];
    HSHELLGETLASTERROR(err, sizeof err);
    EXPECT_STREQ(err, "SSP340 User RUNNER may not change rows of SYSREPOS");
    EXPECT_TRUE(eng->store().read_row("ORDERS", "1"));
    EXPECT_TRUE(eng->store().keys("SYSREPOS").empty());
    // The same copy into an ordinary table is allowed, even though ORDERS2 had no rows before.
    EXPECT_EQ(HSHELLCOPYROWS("ORDERS", "", "ORDERS2", "", 2, 0), 0);
}

// Field 1 of a record is its author, field 2 lists who may read it and field 3 who may change it,
// with value marks between names. $PUBLIC admits everybody, so RUNNER at level 0 may write B
// through REPOS_REQUEST although WRITE_ROW on SYSREPOS is refused at that level.
TEST(EngineRights, EntityRecordsChangeForTheirAuthorTheirPermitsAndAdministrators) {
    const std::string FM = engine::kFieldMarkText, VM = engine::kValueMarkText;
    engine::TestEngine eng;
    eng.user("SALES", "ANN", "pw", 1).user("SALES", "BOB", "pw", 1).user("SALES", "CAROL", "pw", 1);
    eng.user("SALES", "ADMIN", "pw", 2).user("SALES", "RUNNER", "pw", 0);
    // ANN's entity: BOB may read it, CAROL may change it.
    const std::string a = "ANN" + FM + "BOB" + FM + "CAROL" + VM + "DAN";
    // An entity everybody may change.
    const std::string b = "ANN" + FM + "$PUBLIC" + FM + "$PUBLIC";
    // For a record that does not exist yet there are no permits to consult: operation 1 on NEW is
    // refused to RUNNER at level 0 and allowed to BOB at level 1, while operation 20 on it is open
    // to RUNNER too.
    struct Case {
        const char* user;
        const char* key;
        int operation;  // 24 writes the record, 23 reads it
        bool allowed;
    } cases[] = {
        {"ANN", "DEMO*PROC**A", 24, true},      {"CAROL", "DEMO*PROC**A", 24, true},
        {"BOB", "DEMO*PROC**A", 24, false},     {"BOB", "DEMO*PROC**A", 23, true},
        {"RUNNER", "DEMO*PROC**A", 23, false},  {"ADMIN", "DEMO*PROC**A", 24, true},
        {"RUNNER", "DEMO*PROC**B", 24, true},   {"BOB", "DEMO*PROC**A", 9, false},
        {"RUNNER", "DEMO*PROC**NEW", 1, false}, {"BOB", "DEMO*PROC**NEW", 1, true},
        {"RUNNER", "DEMO*PROC**NEW", 20, true},
    };
    for (const auto& c : cases) {
        // Each case needs fresh records. An allowed write replaces A with the text below, which is
        // $PUBLIC in both lists; without this reset, BOB's write after ANN's would be allowed.
        eng.row("SYSREPOS", "DEMO*PROC**A", a).row("SYSREPOS", "DEMO*PROC**B", b);
        eng->store().delete_row("SYSREPOS", "DEMO*PROC**NEW");
        const HSESSION s = eng.open_session("SALES", c.user, "pw");
        ASSERT_NE(s, 0);
        const std::string command = "RUN REPOS_REQUEST " + std::to_string(c.operation) + ", '" +
                                    c.key + "', 'ANN" + FM + "$PUBLIC" + FM + "$PUBLIC'";
        const auto [status, error] = run(s, command);
        EXPECT_EQ(status, c.allowed ? RQST_DONE : RQST_FAILED)
            << c.user << " " << c.operation << " " << c.key << ": " << error;
        if (!c.allowed) {
            // Refusals here carry a REP13 code instead of the SSP340 of the table rules; only the
            // start of the message is checked.
            EXPECT_EQ(error.rfind("REP13", 0), 0u) << error;
        }
    }
}

}  // namespace
