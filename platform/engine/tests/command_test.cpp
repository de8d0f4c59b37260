/*
 * Checks how parse_command turns a command text into a verb, a procedure name and a list of
 * arguments. The cases cover quoting, spacing, nested lists, numbered placeholders filled from a
 * separate argument list, and texts that must be refused with CommandError. Most compare plain
 * strings through the values helper, which reduces each parsed argument to its value.
 */
#include "engine/command.h"

#include <gtest/gtest.h>

#include "engine/dynamic_array.h"

namespace {

using engine::Argument;
using engine::parse_command;

// Drops the verb, the procedure name and the argument kinds, so tests that need those call
// parse_command directly.
std::vector<std::string> values(std::string_view text,
                                const std::vector<std::string>* args = nullptr) {
    std::vector<std::string> out;
    for (const auto& a : parse_command(text, args).arguments) out.push_back(a.value());
    return out;
}

TEST(EngineCommand, EveryQuotingFormGivesTheSameArguments) {
    using V = std::vector<std::string>;
    const std::string fm(1, engine::FIELD_MARK);
    // Inside quotes a doubled quote stands for one, so '''' is a single quote character. Blanks
    // around commas do not matter and a trailing comma adds no argument, but '' counts as an empty
    // one.
    struct Case {
        const char* text;
        V args;
    } cases[] = {
        {"RUN START_QVWIN 'a','it''s'", {"a", "it's"}},
        {"RUN START_QVWIN 'a', 'it''s'", {"a", "it's"}},
        {"RUN START_QVWIN 'a' , 'it''s'", {"a", "it's"}},
        {"RUN START_QVWIN  'a','it''s' ", {"a", "it's"}},
        {"RUN START_QVWIN 'a', 'it''s',", {"a", "it's"}},
        {"Run START_QVWIN 'a','it''s'", {"a", "it's"}},
        {"RUN SetDebugger 'SPY', 1", {"SPY", "1"}},
        {"RUN UPDATE_INDEX 'SYSREPOSLOCKS', '', 1", {"SYSREPOSLOCKS", "", "1"}},
        {"RUN X ''", {""}},
        {"RUN X '',''", {"", ""}},
        {"RUN X ''''", {"'"}},
        {"RUN LIST_USERS", {}},
        {"RUN GET_REPOS_TYPES '', 1 ", {"", "1"}},
        {"RUN READ_ROW 'SYSTABLES' , 'DICT.T'", {"SYSTABLES", "DICT.T"}},
        {"RUN X 'a\xFE"
         "b'",
         {"a" + fm + "b"}},
        {"RUN X 0, 1, -3", {"0", "1", "-3"}},
        // The event command: its fixed part formatted with ", ", the parameters
        // completed by the request layer with ",".
        {"RUN RUN_EVENT 'R', 'W.OK', 'PUSHBUTTON', 'CLICK*OK', '10','20'",
         {"R", "W.OK", "PUSHBUTTON", "CLICK*OK", "10", "20"}},
        {"RUN RUN_EVENT 'R', 'W', 'WINDOW', 'CLOSE'", {"R", "W", "WINDOW", "CLOSE"}},
    };
    // The command text is printed on failure, as all cases share this line.
    for (const auto& c : cases) EXPECT_EQ(values(c.text), c.args) << c.text;
}

TEST(EngineCommand, NamesAreUpperCasedAndListsBecomeDynamicArrays) {
    const auto cmd = parse_command("Run DeleteApplication 'X'");
    EXPECT_EQ(cmd.verb, "RUN");
    EXPECT_EQ(cmd.procedure, "DELETEAPPLICATION");

    // "[['%s'],'%s']": nested lists, values at VALUE_MARK, inner ones at SUBVALUE_MARK.
    const auto list = parse_command("RUN ISTABLEEXIST [['C:\\DATA'],'DBF'], 'T', 0");
    // Stops the test here if the count is wrong, since the next checks index the list.
    ASSERT_EQ(list.arguments.size(), 3u);
    EXPECT_EQ(list.arguments[0].kind, Argument::Kind::List);
    // The outer comma becomes \xFD. The inner list has a single item, so no subvalue mark appears.
    EXPECT_EQ(list.arguments[0].value(),
              "C:\\DATA\xFD"
              "DBF");
    // An empty item inside a list: "[,'type']".
    EXPECT_EQ(values("RUN ATTACH_TABLE [,'DBF'],'DICT.T','DB'")[0],
              "\xFD"
              "DBF");
    // Index 5 is the final ''. It is reached only because the empty list [] takes a place of its
    // own at index 4.
    EXPECT_EQ(values("RUN CREATE_TABLE [['x'],'y'],'t',0,'db',[],''")[5], "");
}

TEST(EngineCommand, PlaceholdersTakeTheRequestArguments) {
    // The quote is not doubled here and the field mark stands as it is: placeholder values are
    // used unchanged, not parsed as command text.
    const std::vector<std::string> args = {"ORDERS", "it's",
                                           "r\xFE"
                                           "2",
                                           "1"};
    EXPECT_EQ(values("RUN WRITE_ROW #1, #2, #3, #4", &args),
              (std::vector<std::string>{"ORDERS", "it's",
                                        "r\xFE"
                                        "2",
                                        "1"}));
    // A placeholder past the arguments set is empty.
    EXPECT_EQ(values("RUN X #5", &args), std::vector<std::string>{""});
}

TEST(EngineCommand, MalformedCommandsAreRefusedWithAReason) {
    // Placeholders count from 1, so #0 is refused, and so is #20, whereas #5 with four arguments
    // is merely empty. 'a' 'b' fails for want of a comma.
    for (const char* bad : {"", "   ", "RUN", "RUN X 'open", "RUN X 'a' 'b'", "RUN X [1,2",
                            "RUN X #0", "RUN X #20"}) {
        EXPECT_THROW(parse_command(bad), engine::CommandError) << bad;
    }
    // The loop above already proves that this text throws; this part checks that the message gives
    // the reason.
    try {
        parse_command("RUN X 'open");
    } catch (const engine::CommandError& e) {
        EXPECT_NE(e.text.find("Unterminated quote"), std::string::npos);
    }
}

}  // namespace
