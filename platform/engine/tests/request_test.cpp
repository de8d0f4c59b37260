// The life of a request: statuses, results, output, callbacks and replies,
// release, and the engine's state.
#include <gtest/gtest.h>

#include <cstring>

#include "client_loop.h"
#include "engine/test_engine.h"
#include "engine/dynamic_array.h"

namespace {

using enginetest::run_request;

// The count-and-character constructor turns the mark into a one-character string, so the expected
// callback texts below can be joined with +.
const std::string PM(1, engine::PART_MARK);

// FLOW goes once through each kind of event: PRINT gives output, $S calls back to the client and
// waits, and RETURN hands over the results. The same texts are then checked twice, as the client
// collected them in out and as the engine wrote them to its log.
TEST(EngineRequest, StatusesRunThroughOutputCallbackResultsAndDone) {
    engine::TestEngine eng;
    eng.procedure("FLOW",
                  "PROCEDURE FLOW(A)\nPRINT \"working on \" : A\n"
                  "OLD = $S(\"FORM.NAME\", \"TEXT\", A)\nRETURN \"old was \" : OLD, \"second\"");
    // The lambda answers every callback with Bob. That answer becomes the value of $S, so OLD is
    // Bob and the first result reads "old was Bob".
    const auto out = run_request(eng.open_session(), "RUN FLOW 'Ann'",
                                 [](const std::string&) { return std::string("Bob"); });
    // 5 comes from the PRINT, 10 from the $S, 2 from the RETURN and 3 from the end. Both returned
    // values share the single status 2.
    EXPECT_EQ(out.statuses, (std::vector<win::WORD>{5, 10, 2, 3}));
    EXPECT_EQ(out.outputs, std::vector<std::string>{"working on Ann"});
    EXPECT_EQ(eng.logged("output"), std::vector<std::string>{"working on Ann"});
    EXPECT_EQ(out.callbacks,
              std::vector<std::string>{"$S" + PM + "FORM.NAME" + PM + "TEXT" + PM + "Ann"});
    EXPECT_EQ(out.results, (std::vector<std::string>{"old was Bob", "second"}));
    // The log holds the exact texts in order.
    EXPECT_EQ(eng.logged("reply"), std::vector<std::string>{"Bob"});
    EXPECT_EQ(eng.logged("result"), (std::vector<std::string>{"old was Bob", "second"}));
    // The log entry of a creation is the command text with the mode added in brackets.
    EXPECT_EQ(eng.logged("create"), std::vector<std::string>{"RUN FLOW 'Ann' (mode 9)"});
    // The test releases nothing itself: the one release is made inside run_request.
    EXPECT_EQ(eng.logged("release").size(), 1u);
}

// A callback text is the function name and its arguments joined by PM. No answer function is
// passed here, and the procedure has no RETURN, yet the request still ends with 3.
TEST(EngineRequest, CallbackTextsOfEveryKind) {
    engine::TestEngine eng;
    // RM inside an argument arrives as the byte FF, so one $G carries two controls and two
    // properties without adding parts: "W.C" : RM : "W" stays a single part.
    eng.procedure(
        "CB",
        "PROCEDURE CB\nX = $G(\"W.C\" : RM : \"W\", \"TEXT\" : RM : \"TYPE\")\n"
        "X = $M(\"W.L\", \"INSERT\", \"item\", 2)\nX = $U(\"BEEP\", 1)\n"
        "X = $B(\"Save?\", \"Editor\", 4)\nX = GET_EVENT(\"W\", 0)\nX = $U(\"WINCOUNT\")");
    const auto out = run_request(eng.open_session(), "RUN CB");
    EXPECT_EQ(out.final_status, 3);
    // Two texts differ from the plain pattern. $B has an empty part before its first argument,
    // hence the two marks in a row, and GET_EVENT goes out as a $U whose first part is the
    // routine's name.
    EXPECT_EQ(out.callbacks, (std::vector<std::string>{
                                 "$G" + PM + "W.C\xFFW" + PM + "TEXT\xFFTYPE",
                                 "$M" + PM + "W.L" + PM + "INSERT" + PM + "item" + PM + "2",
                                 "$U" + PM + "BEEP" + PM + "1",
                                 "$B" + PM + PM + "Save?" + PM + "Editor" + PM + "4",
                                 "$U" + PM + "GET_EVENT" + PM + "W" + PM + "0",
                                 "$U" + PM + "WINCOUNT",
                             }));
}

// There are two ways to fill #1, #2 and so on: on a created request through its handle, or on a
// command prepared without a handle and then submitted to a session. The row written the first way
// is read back the second way.
TEST(EngineRequest, ArgumentsFillPlaceholdersAndSubmitCommandRuns) {
    engine::TestEngine eng;
    const HSESSION s = eng.open_session();
    HRQST r = 0;
    const std::string cmd = "RUN WRITE_ROW #1, #2, #3, #4";
    ASSERT_EQ(HCAPICREATEREQUEST(s, cmd.c_str(), 0, 5, 0, &r), 0);
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the b would become part of the escape. The record is three bytes long, which is the
    // length passed for argument 3.
    const char rec[] =
        "a\xFE"
        "b";
    // Arguments are numbered from 1, as in the placeholders, and carry their length in bytes
    // without a terminator: 6 for DICT.T.
    EXPECT_EQ(HCAPISETREQUESTARG(r, 1, "DICT.T", 6), 0);
    EXPECT_EQ(HCAPISETREQUESTARG(r, 2, "COL", 3), 0);
    EXPECT_EQ(HCAPISETREQUESTARG(r, 3, rec, 3), 0);
    EXPECT_EQ(HCAPISETREQUESTARG(r, 4, "1", 1), 0);
    // A refused argument number leaves the request usable: the four arguments already set stay in
    // place and the start below succeeds.
    EXPECT_NE(HCAPISETREQUESTARG(r, 20, "x", 1), 0);
    EXPECT_EQ(HCAPISTARTREQUEST(r), 0);
    RQSTSTATUS st = 0;
    // WRITE_ROW reports status 2 before it is done, so it takes two waits to reach 3.
    EXPECT_EQ(HCAPIWAITREQUEST(r, &st), 0);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(HCAPIWAITREQUEST(r, &st), 0);
    EXPECT_EQ(st, 3);
    HCAPIRELEASEREQUEST(r);
    EXPECT_EQ(eng->store().read_row("DICT.T", "COL"), std::string("a\xFE"
                                                                  "b"));

    // Neither the command nor its arguments name a session or a request. HCAPISUBMITCOMMAND binds
    // them to the session, starts the request and hands back its handle, so no HCAPISTARTREQUEST
    // follows.
    ASSERT_EQ(HCAPISETCOMMAND("RUN READ_ROW #1, #2", 0), 0);
    ASSERT_EQ(HCAPISETARGUMENT(1, "DICT.T", 6), 0);
    ASSERT_EQ(HCAPISETARGUMENT(2, "COL", 3), 0);
    ASSERT_EQ(HCAPISUBMITCOMMAND(s, 0, &r), 0);
    EXPECT_EQ(HCAPIWAITREQUEST(r, &st), 0);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(enginetest::result_value(r, 1),
              "a\xFE"
              "b");
    // Results are numbered from 1, and a length of -1 says that there is no result of that number.
    EXPECT_EQ(HCAPIGETRESULTLENGTH(r, 2), -1);
    HCAPIRELEASEREQUEST(r);
}

// With no # in the command, the arguments are added behind those already written there: 'first'
// stays A, argument 1 becomes B and argument 2 becomes C.
TEST(EngineRequest, ArgumentsWithoutPlaceholdersFollowTheCommandsOwn) {
    engine::TestEngine eng;
    eng.procedure("JOIN", "PROCEDURE JOIN(A, B, C)\nRETURN A : \"|\" : B : \"|\" : C");
    const HSESSION s = eng.open_session();
    HRQST r = 0;
    ASSERT_EQ(HCAPICREATEREQUEST(s, "RUN JOIN 'first'", 0, 9, 0, &r), 0);
    HCAPISETREQUESTARG(r, 1, "two", 3);
    HCAPISETREQUESTARG(r, 2, "th\0ree", 6);  // bytes, zeros included
    ASSERT_EQ(HCAPISTARTREQUEST(r), 0);
    RQSTSTATUS st = 0;
    HCAPIWAITREQUEST(r, &st);
    ASSERT_EQ(st, 2);
    // 5 for first, 1 for the bar, 3 for two, 1 for the bar and 6 for the last argument with its
    // zero byte make 16. The terminator is not counted.
    EXPECT_EQ(HCAPIGETRESULTLENGTH(r, 1), 16);
    char buf[32];
    HCAPIGETRESULT(r, 1, buf, sizeof buf);
    // Both strings are built with an explicit length, since a comparison as C strings would end at
    // the zero byte inside the third part.
    EXPECT_EQ(std::string(buf, 16), std::string("first|two|th\0ree", 16));
    HCAPIRELEASEREQUEST(r);
}

TEST(EngineRequest, ResultBuffersAreBoundedByTheirSize) {
    engine::TestEngine eng;
    eng.procedure("LONG", "PROCEDURE LONG\nRETURN \"abcdef\"");
    const HSESSION s = eng.open_session();
    HRQST r = 0;
    ASSERT_EQ(HCAPICREATEREQUEST(s, "RUN LONG", 0, 9, 0, &r), 0);
    ASSERT_EQ(HCAPISTARTREQUEST(r), 0);
    RQSTSTATUS st = 0;
    HCAPIPOLLREQUEST(r, &st);
    ASSERT_EQ(st, 2);
    // The buffer starts full of x, so the zero after abc must come from the call. Of the six
    // letters three fit beside the terminator. The call still returns 0, so a caller that needs
    // the whole value has to ask for its length first.
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(HCAPIGETRESULT(r, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "abc");
    HCAPIRELEASEREQUEST(r);
}

// The engine refuses or tolerates each wrong call and also notes it in violations(), which the
// test reads through seen while eng is alive.
TEST(EngineRequest, ProtocolFaultsOfTheClientAreCaught) {
    engine::Engine* seen = nullptr;
    {
        engine::TestEngine eng;
        seen = &*eng;
        eng.procedure("ASK", "PROCEDURE ASK\nX = $U(\"WINCOUNT\")\nRETURN X");
        const HSESSION s = eng.open_session();
        HRQST r = 0;
        ASSERT_EQ(HCAPICREATEREQUEST(s, "RUN ASK", 0, 9, 0, &r), 0);
        ASSERT_EQ(HCAPISTARTREQUEST(r), 0);
        RQSTSTATUS st = 0;
        HCAPIPOLLREQUEST(r, &st);
        ASSERT_EQ(st, 10);
        // Polling again without an answer does not lose the callback: the status is 1, and the
        // reply below is still accepted.
        HCAPIPOLLREQUEST(r, &st);  // polled past the callback
        EXPECT_EQ(st, 1);
        EXPECT_EQ(HCAPIREPLY(r, "3", 1), 0);
        EXPECT_NE(HCAPIREPLY(r, "4", 1), 0);  // a second reply
        HCAPIRELEASEREQUEST(r);
        RQSTSTATUS after = 0;
        EXPECT_NE(HCAPIPOLLREQUEST(r, &after), 0);  // used after release
        // A released handle is still recognised and gets its own error, unlike a number that was
        // never a handle, which gives ERR_HANDLE.
        EXPECT_EQ(HCAPIGETLASTERROR(), engine::ERR_RELEASED);
        // The three are the poll past the callback, the second reply and the poll after the
        // release. violations() refers to the engine's own list, so clearing it through the cast
        // empties the real one.
        EXPECT_EQ(seen->violations().size(), 3u);
        // The faults were the point of this test: clear them before the check.
        const_cast<std::vector<std::string>&>(seen->violations()).clear();
    }
}

// ASK halts at its $U until the client replies, which lets the test keep the first request open
// for as long as it needs.
TEST(EngineRequest, TwoRequestsNeverRunAtOnce) {
    engine::TestEngine eng;
    eng.procedure("ASK", "PROCEDURE ASK\nX = $U(\"WINCOUNT\")\nRETURN X");
    const HSESSION s = eng.open_session();
    HRQST first = 0, second = 0;
    ASSERT_EQ(HCAPICREATEREQUEST(s, "RUN ASK", 0, 9, 0, &first), 0);
    ASSERT_EQ(HCAPISTARTREQUEST(first), 0);
    // A second request may be created while the first runs; only its start is refused.
    ASSERT_EQ(HCAPICREATEREQUEST(s, "RUN ASK", 0, 9, 0, &second), 0);
    EXPECT_EQ(HCAPISTARTREQUEST(second), engine::ERR_BUSY);
    // Busy while it runs; idle while it waits for the client's answer.
    char state[20] = {};
    RQSTSTATUS st = 0;
    // The 20 bytes are the ten 16-bit words of the state block. On a little-endian machine
    // state[0] is the low byte of the first word, enough to tell 0 from 1.
    HCAPIGETENGINESTATE(s, state);
    EXPECT_EQ(state[0], 1);
    HCAPIPOLLREQUEST(first, &st);
    ASSERT_EQ(st, 10);
    HCAPIGETENGINESTATE(s, state);
    EXPECT_EQ(state[0], 0);
    // The shell refuses too while the request is outstanding.
    win::DWORD len = 0;
    EXPECT_EQ(HSHELLEXECUTE("RUN LIST_KEYS 'T'", 0, &len), 4);
    HCAPIREPLY(first, "1", 1);
    while (st != 3) HCAPIPOLLREQUEST(first, &st);
    HCAPIRELEASEREQUEST(first);
    // The refused start did no harm to the second request: the same handle starts once the first
    // is finished and released. The first loop below answers each callback with an empty text, and
    // the second polls on to 3.
    EXPECT_EQ(HCAPISTARTREQUEST(second), 0);
    while (HCAPIPOLLREQUEST(second, &st) == 0 && st == 10) HCAPIREPLY(second, "", 0);
    while (st != 3) HCAPIPOLLREQUEST(second, &st);
    HCAPIRELEASEREQUEST(second);
}

// The call itself returns 0 in each of these states; the answer is in the first word of the block:
// 0 when idle, -2 when the engine has ended, and another value when busy.
TEST(EngineRequest, EngineStatesAsTheClientReadsThem) {
    engine::TestEngine eng;
    const HSESSION s = eng.open_session();
    std::int16_t block[10];
    // The block is cleared before each call so that a value left from the previous one cannot
    // satisfy a check.
    auto state = [&]() {
        std::memset(block, 0, sizeof block);
        return HCAPIGETENGINESTATE(s, block);
    };
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(block[0], 0);
    // busy() sets the state with no request running. A request can still be created then, and the
    // same one starts after idle().
    eng.busy();
    EXPECT_EQ(state(), 0);
    EXPECT_NE(block[0], 0);
    EXPECT_NE(block[0], -2);
    HRQST r = 0;
    ASSERT_EQ(HCAPICREATEREQUEST(s, "RUN LIST_USERS", 0, 9, 0, &r), 0);
    EXPECT_EQ(HCAPISTARTREQUEST(r), engine::ERR_BUSY);
    eng.idle();
    EXPECT_EQ(HCAPISTARTREQUEST(r), 0);
    // The engine ends under a running request: the request fails.
    EXPECT_EQ(HCAPISTOPENGINE(1), 0);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(block[0], -2);
    RQSTSTATUS st = 0;
    // The client learns of the end at its next poll, as status 4. The session handle still answers
    // state queries, but new requests on it are refused.
    HCAPIPOLLREQUEST(r, &st);
    EXPECT_EQ(st, 4);
    HCAPIRELEASEREQUEST(r);
    EXPECT_NE(HCAPICREATEREQUEST(s, "RUN LIST_USERS", 0, 9, 0, &r), 0);
}

TEST(EngineRequest, AScriptedEndReadsTheSame) {
    engine::TestEngine eng;
    const HSESSION s = eng.open_session();
    eng.ended();
    std::int16_t block[10] = {};
    HCAPIGETENGINESTATE(s, block);
    EXPECT_EQ(block[0], -2);
}

// Calls that return a length report a bad handle as -1, while the others return a nonzero code and
// leave the reason to HCAPIGETLASTERROR.
TEST(EngineRequest, BadHandlesAndArgumentsAreRefused) {
    engine::TestEngine eng;
    const HSESSION s = eng.open_session();
    HRQST r = 0;
    EXPECT_NE(HCAPICREATEREQUEST(999, "RUN X", 0, 9, 0, &r), 0);
    EXPECT_NE(HCAPICREATEREQUEST(s, nullptr, 0, 9, 0, &r), 0);
    EXPECT_NE(HCAPISTARTREQUEST(4321), 0);
    EXPECT_EQ(HCAPIGETLASTERROR(), engine::ERR_HANDLE);
    RQSTSTATUS st = 0;
    EXPECT_NE(HCAPIPOLLREQUEST(4321, &st), 0);
    EXPECT_EQ(HCAPIGETRESULTLENGTH(4321, 1), -1);
    EXPECT_EQ(HCAPIGETOUTPUTLENGTH(4321), -1);
    // Polling before the start is an error.
    ASSERT_EQ(HCAPICREATEREQUEST(s, "RUN LIST_USERS", 0, 9, 0, &r), 0);
    EXPECT_NE(HCAPIPOLLREQUEST(r, &st), 0);
    HCAPIRELEASEREQUEST(r);
}

}  // namespace
