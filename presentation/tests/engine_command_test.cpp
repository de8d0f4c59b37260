/*
 * Runs a table of cases through build_engine_command, which turns a list split by \xFE into quoted
 * arguments after a command.
 */
#include "engine_command.h"

#include <gtest/gtest.h>

namespace quorvue {
namespace {

TEST(EngineCommand, QuotesEachArgumentAndDoublesQuotes) {
    struct Case {
        const char* command;
        const char* list;
        const char* text;
    };
    // A null list adds no argument, an empty one adds '', and \xFD stays inside its value.
    const Case cases[] = {
        {"RUN X", "a\xFEit's", "RUN X 'a','it''s'"},
        {"RUN X",
         "a\xFE\xFE"
         "b",
         "RUN X 'a','','b'"},
        {"RUN X", "", "RUN X ''"},
        {"RUN X", nullptr, "RUN X"},
        {"RUN START_QVWIN", "''", "RUN START_QVWIN ''''''"},
        {"RUN X",
         "a\xFD"
         "b",
         "RUN X 'a\xFD"
         "b'"},
    };
    for (const Case& c : cases) EXPECT_EQ(build_engine_command(c.command, c.list), c.text);
}

}  // namespace
}  // namespace quorvue
