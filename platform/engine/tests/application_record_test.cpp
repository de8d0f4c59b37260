// ADD_REPOS_APP: an application's record is changed only by its author or an
// administrator, and a new one never overwrites another.
#include <gtest/gtest.h>

#include "engine/dynamic_array.h"
#include "engine/hlvshell.h"
#include "engine/test_engine.h"
#include "shell_commands.h"

namespace {

using engine_test::last_error;
using engine_test::shell;

class ApplicationRecord : public ::testing::Test {
  protected:
    // Record A has "App" in field 1, "ADB" in field 2, three empty fields and the author "ANN" in
    // field 6. The literals are split after \xFE because a following A, D or B would be read as
    // more hex digits.
    void SetUp() override {
        eng.row("SYSAPPS", "A",
                "App\xFE"
                "ADB\xFE\xFE\xFE\xFE"
                "ANN");
        eng.user("ADB", "ANN", "secret1", 1);
        eng.user("ADB", "BOB", "bobpass", 1);
        ASSERT_NE(eng.open_session(), 0);
    }
    std::string row(const char* key) {
        const auto r = eng->store().read_row("SYSAPPS", key);
        // A marker text keeps a missing row distinct from an empty one.
        return r ? *r : "(none)";
    }
    engine::TestEngine eng;
};

TEST_F(ApplicationRecord, TheAuthorChangesItsRecordAndQuotesArriveSingle) {
    // Ends the session SetUp opened, so that the command runs as ANN.
    HSHELLCLOSESESSION();
    ASSERT_EQ(HSHELLOPENSESSION("", "ADB", "", "ANN", "secret1"), 0);
    EXPECT_TRUE(
        shell("RUN ADD_REPOS_APP 'a', 'O''Brien\xFE"
              "ADB\xFE\xFE\xFE\xFE"
              "ANN', '0'"));
    // The record given under 'a' lands in row "A", with the doubled quote reduced to one.
    EXPECT_EQ(row("A"),
              "O'Brien\xFE"
              "ADB\xFE\xFE\xFE\xFE"
              "ANN");
}

TEST_F(ApplicationRecord, OthersAndMissingApplicationsAreRefused) {
    HSHELLCLOSESESSION();
    ASSERT_EQ(HSHELLOPENSESSION("", "ADB", "", "BOB", "bobpass"), 0);
    EXPECT_FALSE(shell("RUN ADD_REPOS_APP 'A', 'Mine', '0'"));
    EXPECT_EQ(last_error().substr(0, 6), "REP162");
    EXPECT_FALSE(shell("RUN ADD_REPOS_APP 'NONE', 'X', '0'"));
    EXPECT_EQ(last_error().substr(0, 6), "REP160");
    // With '1' the command asks for a new application, so the existing A is refused; the '0' calls
    // above ask for a change.
    EXPECT_FALSE(shell("RUN ADD_REPOS_APP 'A', 'X', '1'"));
    EXPECT_EQ(last_error().substr(0, 6), "REP163");
    EXPECT_EQ(row("A"),
              "App\xFE"
              "ADB\xFE\xFE\xFE\xFE"
              "ANN");
    // A new application needs the right to change SYSAPPS.
    EXPECT_FALSE(shell("RUN ADD_REPOS_APP 'NEW', 'New', '1'"));
    EXPECT_EQ(last_error().substr(0, 6), "SSP340");
    EXPECT_EQ(row("NEW"), "(none)");
}

}  // namespace
