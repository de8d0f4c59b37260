// The procedure language, run through requests: values, dynamic arrays,
// control flow, calls and commons.
#include <gtest/gtest.h>

#include "client_loop.h"
#include "engine/test_engine.h"

namespace {

using enginetest::run_request;

// The procedure is stored under name, which must match the one in source and command. Each
// returned value is one entry of results.
struct Case {
    const char* name;
    const char* source;
    const char* command;
    std::vector<std::string> results;
};

TEST(EngineLanguage, ProgramsGiveTheirResults) {
    // In CMP, "10" > "9" holds because both texts are numbers; compared as text, "10" would come
    // first. In LOOPS, S adds up to 10 and then has 3, 2 and 1 appended, giving 10321. In REPL,
    // R[3] = "c" first makes two empty fields before c; R[1,2] then puts a value mark and v into
    // field 1, and R[2,1,2] a subvalue mark and s into field 2. In ARR, reading R[5] past the end
    // gives empty text, and DCOUNT of empty text is 0, not 1.
    const Case cases[] = {
        {"ARITH",
         "PROCEDURE ARITH\nRETURN 1 + 2 * 3, (1 + 2) * 3, 7 / 2, -4 + 1",
         "RUN ARITH",
         {"7", "9", "3.5", "-3"}},
        {"CAT",
         "PROCEDURE CAT(A, B)\nRETURN A : \"-\" : B, LEN(A : B)",
         "RUN CAT 'x', 'it''s'",
         {"x-it's", "5"}},
        {"CMP",
         "PROCEDURE CMP\nRETURN 10 > 9, \"10\" > \"9\", \"b\" > \"a\", 2 = \"2\", NOT 0, 1 AND 0, "
         "1 OR 0",
         "RUN CMP",
         {"1", "1", "1", "1", "1", "0", "1"}},
        {"ARR",
         "PROCEDURE ARR\nR = \"a\" : FM : \"b\" : VM : \"c\" : SM : \"d\"\n"
         "RETURN R[1], R[2], R[2,2], R[2,2,2], R[5], DCOUNT(R, FM), DCOUNT(\"\", FM)",
         "RUN ARR",
         {"a",
          "b\xFD"
          "c\xFC"
          "d",
          "c\xFC"
          "d",
          "d", "", "2", "0"}},
        {"REPL",
         "PROCEDURE REPL\nR = \"\"\nR[3] = \"c\"\nR[1,2] = \"v\"\nR[2,1,2] = \"s\"\nRETURN R",
         "RUN REPL",
         {"\xFD"
          "v\xFE\xFC"
          "s\xFE"
          "c"}},
        {"LOOPS",
         "PROCEDURE LOOPS\nS = 0\nFOR I = 1 TO 4\n  S = S + I\nNEXT I\n"
         "FOR J = 3 TO 1 STEP -1\n  S = S : J\nNEXT\nK = 0\nWHILE K < 3\n  K = K + 1\nEND WHILE\n"
         "RETURN S, K",
         "RUN LOOPS",
         {"10321", "3"}},
        {"BRANCH",
         "PROCEDURE BRANCH(X)\nIF X = 1 THEN\n  R = \"one\"\nELSE IF X = 2 THEN\n  R = \"two\"\n"
         "ELSE\n  R = \"many\"\nEND IF\nRETURN R",
         "RUN BRANCH 2",
         {"two"}},
        {"BUILTINS",
         "PROCEDURE BUILTINS\nRETURN UPCASE(\"abc\"), FIELD(\"a,b,c\", \",\", 2), NUM(\"12\"), "
         "NUM(\"x\"), TRIM(\"  a b \")",
         "RUN BUILTINS",
         {"ABC", "b", "1", "0", "a b"}},
        {"NOVALUE", "PROCEDURE NOVALUE\nX = 1", "RUN NOVALUE", {}},
    };
    for (const auto& c : cases) {
        // Each case has an engine of its own, so no procedure or common is left over from the case
        // before.
        engine::TestEngine eng;
        eng.procedure(c.name, c.source);
        const auto out = run_request(eng.open_session(), c.command);
        // Status 3 ends a request that worked and 4 one that failed. The first output is added to
        // the message because it tells why a program failed.
        EXPECT_EQ(out.final_status, 3)
            << c.name << ": " << (out.outputs.empty() ? "" : out.outputs[0]);
        // For NOVALUE the list must be empty: a procedure without RETURN gives no result, not one
        // empty result.
        EXPECT_EQ(out.results, c.results) << c.name;
    }
}

TEST(EngineLanguage, CallsPassArgumentsAndCommonsAreShared) {
    engine::TestEngine eng;
    // For N = 5, R is 10 + 2 = 12. COUNT is set to 0 before the two calls of TWICE, each of which
    // adds 1, so it ends at 2. LAST is set only by BUMP, through the common named APP.
    eng.procedure("OUTER",
                  "PROCEDURE OUTER(N)\nCOMMON COUNT\nCOMMON /APP/ LAST\nCOUNT = 0\n"
                  "R = TWICE(N) + TWICE(1)\nCALL BUMP\nRETURN R, COUNT, LAST");
    // This COUNT is the caller's only because both procedures declare the unnamed COMMON; X is
    // passed as an argument.
    eng.procedure("TWICE", "PROCEDURE TWICE(X)\nCOMMON COUNT\nCOUNT = COUNT + 1\nRETURN X * 2");
    eng.procedure("BUMP", "PROCEDURE BUMP\nCOMMON /APP/ LAST\nLAST = \"bumped\"");
    // Native procedures are called the same way.
    eng.row("T", "K1", "rec");
    eng.procedure("NATIVE", "PROCEDURE NATIVE\nRETURN READ_ROW(\"T\", \"K1\")");
    const HSESSION s = eng.open_session();
    EXPECT_EQ(run_request(s, "RUN OUTER 5").results,
              (std::vector<std::string>{"12", "2", "bumped"}));
    EXPECT_EQ(run_request(s, "RUN NATIVE").results, std::vector<std::string>{"rec"});
    // A call's value holds every returned value; CALL @ calls by a name in a variable.
    eng.row("T", "K2", "");
    eng.procedure("PAIR", "PROCEDURE PAIR\nRETURN \"a\", \"b\"");
    eng.procedure("SETLAST", "PROCEDURE SETLAST(V)\nCOMMON /APP/ LAST\nLAST = V");
    eng.procedure("INDIRECT",
                  "PROCEDURE INDIRECT(WHO)\nCOMMON /APP/ LAST\nCALL @WHO(\"via \" : WHO)\n"
                  "RETURN PAIR(), LIST_KEYS(\"T\"), LAST");
    // The lower-case name still finds SETLAST, while WHO keeps its spelling in the text. The two
    // values of PAIR arrive as one result joined by a field mark, as do the two keys of T.
    EXPECT_EQ(run_request(s, "RUN INDIRECT 'setlast'").results,
              (std::vector<std::string>{"a\xFE"
                                        "b",
                                        "K1\xFEK2", "via setlast"}));
    EXPECT_EQ(run_request(s, "RUN INDIRECT ''").outputs.back(),
              "Runtime error in INDIRECT line 3: Bad procedure name \"\"");
}

TEST(EngineLanguage, RuntimeErrorsFailTheRequestWithAnOutputText) {
    // Each output is the last text of the failed request. Runtime errors name the procedure and
    // line, but a text raised by ERROR arrives unchanged, without that prefix. Endless recursion
    // ends in an error of its own. The missing END IF is reported at the line of its IF, and only
    // when P is run.
    struct Fail {
        const char* source;
        const char* output;
    } cases[] = {
        {"PROCEDURE P\nX = 1\nY = X / 0", "Runtime error in P line 3: Division by zero"},
        {"PROCEDURE P\nX = \"a\" + 1", "Runtime error in P line 2: Not a number: \"a\""},
        {"PROCEDURE P\nCALL NOWHERE", "Runtime error in P line 2: Procedure NOWHERE not found"},
        {"PROCEDURE P\nERROR \"REP119 in use\"", "REP119 in use"},
        {"PROCEDURE P\nCALL P", "Runtime error in P line 2: Too many nested calls"},
        {"PROCEDURE P\nX = \"\"\nX[0] = 1",
         "Runtime error in P line 3: Position 0 cannot be replaced"},
        {"PROCEDURE P\nIF 1 THEN", "Compile error in P line 2: IF without END IF"},
    };
    for (const auto& c : cases) {
        engine::TestEngine eng;
        eng.procedure("P", c.source);
        const auto out = run_request(eng.open_session(), "RUN P");
        EXPECT_EQ(out.final_status, 4) << c.source;
        // This must stop the test, because back() on an empty vector is undefined.
        ASSERT_FALSE(out.outputs.empty()) << c.source;
        EXPECT_EQ(out.outputs.back(), c.output);
    }
    engine::TestEngine eng;
    const auto out = run_request(eng.open_session(), "RUN MISSING 'a'");
    EXPECT_EQ(out.final_status, 4);
    // No procedure was running yet, so there is no "Runtime error in" prefix, unlike CALL NOWHERE
    // above.
    EXPECT_EQ(out.outputs.back(), "Procedure MISSING not found");
    // Position 7 is the opening quote, counted from 1. This engine has no procedure P, so the
    // command is parsed before the name is looked up.
    EXPECT_EQ(run_request(eng.open_session(), "RUN P 'x").outputs.back(),
              "Bad command: Unterminated quote at position 7");
}

TEST(EngineLanguage, TooManyArgumentsFail) {
    engine::TestEngine eng;
    eng.procedure("ONE", "PROCEDURE ONE(A)\nRETURN A");
    const HSESSION s = eng.open_session();
    // A missing argument is empty text and no error; only surplus arguments are refused.
    EXPECT_EQ(run_request(s, "RUN ONE").results, std::vector<std::string>{""});
    EXPECT_EQ(run_request(s, "RUN ONE 'a','b'").final_status, 4);
}

}  // namespace
