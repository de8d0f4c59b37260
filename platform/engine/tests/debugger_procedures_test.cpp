// The routines the debugger calls by name: HLVDEBUGPROC answers from the
// repository itself and hands every request about windows to their owner.
#include <gtest/gtest.h>

#include "engine/dynamic_array.h"
#include "engine/test_engine.h"

namespace {

// Pushes the arguments as strings, as the debugger does, and calls the routine;
// its result text.
std::string call(engine::Engine& e, const std::vector<std::string>& args) {
    engine::EngineMemory& mem = e.memory();
    engine::FarPtr top = mem.stack_top();
    for (const auto& a : args) {
        mem.set_string(top, a);
        top += engine::kDescSize;
    }
    mem.set_stack_top(top);
    e.call_by_name("HLVDEBUGPROC", static_cast<int>(args.size()));
    return mem.string_of(mem.context_entry(engine::CTX_RESULT));
}

TEST(DebuggerProcedures, WindowRequestsGoToTheirOwnerAndRepositoryListsAreTheEngines) {
    engine::TestEngine eng;
    ASSERT_NE(eng.open_session(), 0);
    // Without an owner of windows no stop is in an event handler.
    EXPECT_EQ(call(*eng, {"ISEVENTCONTEXT", "1", "1", ""}), "0");
    EXPECT_EQ(call(*eng, {"GET_PROPERTY", "1", "2", "MAIN", "TEXT"}), "");
    std::vector<std::vector<std::string>> asked;
    eng->set_window_objects([&](const std::vector<std::string>& request) {
        asked.push_back(request);
        return std::string(request[0] == "ISEVENTCONTEXT" ? "1" : "Hello");
    });
    EXPECT_EQ(call(*eng, {"ISEVENTCONTEXT", "1", "1", ""}), "1");
    // Only the counted arguments go on.
    EXPECT_EQ(call(*eng, {"GET_PROPERTY", "1", "2", "MAIN", "TEXT", "extra"}), "Hello");
    EXPECT_EQ(asked.back(), (std::vector<std::string>{"GET_PROPERTY", "MAIN", "TEXT"}));
    EXPECT_EQ(call(*eng, {"GET_PROPERTY", "1", "9", "MAIN"}), "Hello");
    EXPECT_EQ(asked.back(), (std::vector<std::string>{"GET_PROPERTY", "MAIN"}));

    eng.row("SYSREPOS", "APP*STPROC*P*SUB", "").row("SYSREPOS", "APP*STPROCINS*I*INS", "");
    eng.row("SYSREPOS", "OTHER*STPROC*P*X", "");
    eng->memory().set_application(
        "APP\xFE"
        "rest");
    EXPECT_EQ(call(*eng, {"GET_REPOS_ENTITIES", "1", "3", "", "STPROC", ""}), "APP*STPROC*P*SUB");
    EXPECT_EQ(call(*eng, {"GET_REPOS_ENTITIES", "1", "3", "OTHER", "STPROC", ""}),
              "OTHER*STPROC*P*X");
    EXPECT_EQ(call(*eng, {"FINDINSERTINPROGRAM", "1", "2", "SUB", "WORD"}), "");
    EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
