// The engine's memory as the debugger reads it: object code in the object-code
// array, loaded names, the current procedure and line, the control string, and
// a breakpoint patched into the code.
#include <gtest/gtest.h>

#include <cstring>

#include "client_loop.h"
#include "engine/dynamic_array.h"
#include "engine/runtime_errors.h"
#include "engine/test_engine.h"

namespace {

using engine::EngineMemory;
using engine::FarPtr;

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

TEST(EngineMemory, DescriptorsAndTheStateBlockSitAtTheirOffsets) {
    EngineMemory mem;
    engine::Arena& a = mem.arena();
    const std::uint8_t* state = a.at(mem.state(), engine::kStateSize);
    ASSERT_NE(state, nullptr);
    const FarPtr context = u32(state + engine::STATE_CONTEXT);
    EXPECT_EQ(context, mem.context_entry(1));
    EXPECT_EQ(mem.context_entry(39) - context, 608u);
    EXPECT_EQ(mem.context_entry(173) - context, 2752u);
    mem.set_string(mem.context_entry(36), "PROC");
    const std::uint8_t* d = a.at(mem.context_entry(36), 16);
    EXPECT_EQ(u16(d), engine::DESC_STRING);
    EXPECT_EQ(u16(d + 2), 4);
    EXPECT_EQ(std::memcmp(a.at(u32(d + 4), 4), "PROC", 4), 0);
    mem.set_line(12, 3);
    d = a.at(mem.context_entry(37), 16);
    EXPECT_EQ(u16(d), engine::DESC_LONG);
    EXPECT_EQ(u32(d + 8), (3u << 16) | 12u);
    // Far pointers outside any block read nothing.
    EXPECT_EQ(a.at(0), nullptr);
    EXPECT_EQ(a.at(mem.state() + engine::kStateSize, 1), nullptr);
    EXPECT_EQ(a.at(0x7FFF0000), nullptr);
}

TEST(EngineMemory, LoadedProgramsAreListedWithTheirObjectCode) {
    engine::TestEngine eng;
    eng.procedure("MAIN", "PROCEDURE MAIN\nX = SUB(1)\nRETURN X");
    eng.procedure("SUB", "PROCEDURE SUB(A)\nRETURN A + 1");
    const HSESSION s = eng.open_session();
    EngineMemory& mem = eng->memory();
    mem.set_control("0000000");
    EXPECT_EQ(enginetest::run_request(s, "RUN MAIN").results, std::vector<std::string>{"2"});
    EXPECT_EQ(mem.control()[5], '1');  // programs changed since the last stop
    EXPECT_EQ(mem.string_of(mem.context_entry(engine::CTX_LOADED_NAMES)),
              "\x04MAIN\xFE\x03SUB\xFE");
    engine::Arena& a = mem.arena();
    const std::uint8_t* arr = a.at(mem.context_entry(engine::CTX_OBJECT_CODE), 16);
    EXPECT_EQ(u16(arr), engine::DESC_ARRAY);
    EXPECT_EQ(u16(arr + 12), 2);
    const auto sub = eng->program("SUB");
    const std::uint8_t* elem = a.at(u32(arr + 4) + 16 * 2, 16);
    ASSERT_NE(elem, nullptr);
    EXPECT_EQ(u16(elem + 2), sub->program.code.size());
    const std::uint8_t* code = a.at(u32(elem + 4), sub->program.code.size());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(std::memcmp(code, sub->program.code.data(), sub->program.code.size()), 0);
    EXPECT_EQ(code[sub->program.line_map[1]], engine::OP_LINE);
}

TEST(EngineMemory, ABreakpointInTheCodeCallsTheDebugger) {
    engine::TestEngine eng;
    eng.procedure("STEPS", "PROCEDURE STEPS\nX = 1\nX = X + 1\nRETURN X");
    const HSESSION s = eng.open_session();
    auto prog = eng->program("STEPS");
    EngineMemory& mem = eng->memory();
    std::size_t len = 0;
    std::uint8_t* code = mem.program_code(prog->element, len);
    code[prog->program.line_map[2]] = engine::OP_BREAK;  // as the debugger patches it
    std::vector<std::string> stops;
    eng->set_debugger([&]() {
        stops.push_back(
            mem.string_of(mem.context_entry(engine::CTX_PROC_NAME)) + ":" +
            std::to_string(u32(mem.arena().at(mem.context_entry(37), 16) + 8) & 0xFFFF));
        return 0;
    });
    EXPECT_EQ(enginetest::run_request(s, "RUN STEPS").results, std::vector<std::string>{"2"});
    EXPECT_EQ(stops, std::vector<std::string>{"STEPS:3"});
    // Tracing stops at every line; an abort written into the control string ends the request.
    stops.clear();
    mem.set_control("0100000");
    eng->set_debugger([&]() {
        stops.push_back("stop");
        mem.set_control("0001100");
        return 0;
    });
    const auto out = enginetest::run_request(s, "RUN STEPS");
    EXPECT_EQ(out.final_status, 4);
    EXPECT_EQ(out.outputs.back(), "Runtime error in STEPS line 2: Aborted by the debugger");
    EXPECT_EQ(stops.size(), 1u);
}

TEST(EngineMemory, AReloadedProcedureRunsItsNewCode) {
    engine::TestEngine eng;
    eng.procedure("V", "PROCEDURE V\nRETURN 1");
    const HSESSION s = eng.open_session();
    EXPECT_EQ(enginetest::run_request(s, "RUN V").results, std::vector<std::string>{"1"});
    eng.procedure("V", "PROCEDURE V\nRETURN 2");
    EXPECT_EQ(enginetest::run_request(s, "RUN V").results, std::vector<std::string>{"2"});
    EXPECT_EQ(eng->memory().string_of(eng->memory().context_entry(engine::CTX_LOADED_NAMES)),
              "\x01V\xFE");
}

}  // namespace

namespace {

void push_string(EngineMemory& mem, std::string_view s) {
    const FarPtr top = mem.stack_top();
    mem.set_string(top, s);
    mem.set_stack_top(top + 16);
}

TEST(EngineMemory, RoutinesCalledByNameTakeTheirArgumentsOffTheStack) {
    engine::TestEngine eng;
    eng.procedure("SHOWN", "PROCEDURE SHOWN\nX = 1\nRETURN X");
    ASSERT_NE(eng.open_session(), 0);
    EngineMemory& mem = eng->memory();
    const FarPtr base = mem.stack_top();
    push_string(mem, "SHOWN");
    EXPECT_EQ(eng->call_by_name("HLV_LOADREC", 1), 0);
    EXPECT_EQ(mem.stack_top(), base);
    EXPECT_EQ(mem.string_of(mem.context_entry(engine::CTX_RESULT)),
              "PROCEDURE SHOWN\xFEX = 1\xFERETURN X");
    push_string(mem, "*SHOWN");
    EXPECT_EQ(eng->call_by_name("HLV_LOADREC", 1), 0);
    EXPECT_EQ(mem.string_of(mem.context_entry(engine::CTX_RESULT)),
              eng->program("SHOWN")->program.object_record());
    push_string(mem, "NOPE");
    EXPECT_EQ(eng->call_by_name("HLV_LOADREC", 1), 0);
    EXPECT_EQ(mem.string_of(mem.context_entry(engine::CTX_RESULT)), "");
    // Numbers as longs; the debugger switched off and on again.
    FarPtr top = mem.stack_top();
    mem.set_long(top, 23);
    mem.set_long(top + 16, 0);
    mem.set_string(top + 32, "");
    mem.set_string(top + 48, "");
    mem.set_stack_top(top + 64);
    EXPECT_EQ(eng->call_by_name("HLV_SET_ENV", 4), 0);
    EXPECT_FALSE(eng->debugger_enabled());
    EXPECT_EQ(mem.stack_top(), base);
    // An unknown routine, and more arguments than the stack holds.
    EXPECT_EQ(eng->call_by_name("NO_SUCH_ROUTINE", 0), 1);
    EXPECT_EQ(eng->call_by_name("HLV_LOADREC", 3), 1);
    EXPECT_EQ(mem.stack_top(), base);
}

}  // namespace

namespace {

// The descriptor's value as the debugger would read it.
std::string desc_text(EngineMemory& mem, FarPtr d) {
    std::string s;
    return mem.value_text(d, s) ? s : "<none>";
}

TEST(EngineMemory, AtAStopTheFramesCallChainAndCommonsAreInMemory) {
    engine::TestEngine eng;
    eng.procedure("OUTER",
                  "PROCEDURE OUTER\nCOMMON TOTAL\nTOTAL = 5\nR = INNER(\"in\")\nRETURN R, TOTAL");
    eng.procedure("INNER",
                  "PROCEDURE INNER(A)\nCOMMON TOTAL\nCOMMON /APP/ USER\nUSER = \"ann\"\n"
                  "B = A : \"!\"\nRETURN B : TOTAL : A[2]");
    const HSESSION s = eng.open_session();
    EngineMemory& mem = eng->memory();
    auto inner = eng->program("INNER");
    std::size_t len = 0;
    std::uint8_t* code = mem.program_code(inner->element, len);
    const auto line5 = inner->program.line_map[5];  // RETURN B : TOTAL
    code[line5] = engine::OP_BREAK;
    int stops = 0;
    eng->set_debugger([&]() -> int {
        ++stops;
        engine::Arena& a = mem.arena();
        const std::uint8_t* state = a.at(mem.state(), engine::kStateSize);
        // The instruction pointer: the byte before it is the opcode that stopped.
        const FarPtr ip = u32(state + engine::STATE_IP);
        EXPECT_EQ(*a.at(ip - 1), engine::OP_BREAK);
        // Locals of the current frame at +32 + 16 * n: A, B.
        const FarPtr frame = u32(state + engine::STATE_FRAME);
        EXPECT_EQ(desc_text(mem, frame + 32), "in");
        EXPECT_EQ(desc_text(mem, frame + 32 + 16), "in!");
        // Labeled common /APP/ through the frame's table at +20; blank common at +350.
        const FarPtr table = u32(a.at(frame + 20, 4));
        EXPECT_EQ(desc_text(mem, u32(a.at(table, 4))), "ann");
        EXPECT_EQ(desc_text(mem, u32(state + engine::STATE_BLANK_COMMON)), "5");
        // The call chain: current activation, its program, its caller.
        const FarPtr call = u32(state + engine::STATE_CALL);
        const FarPtr act = u32(a.at(call + 4, 4));
        EXPECT_EQ(u32(a.at(act + 4, 4)), mem.program_element(inner->element));
        EXPECT_EQ(u16(a.at(act + 24, 2)), 2);
        const FarPtr caller = u32(a.at(act, 4));
        EXPECT_NE(caller, 0u);
        if (!caller) return 0;
        const FarPtr outer_act = u32(a.at(caller + 4, 4));
        EXPECT_EQ(u32(a.at(outer_act, 4)), 0u);  // the outermost has no caller
        // The debugger changes A through HLV_REPLACEOP (a reference to the
        // variable, field 2), B and TOTAL directly; the run goes on with the new values.
        FarPtr top = mem.stack_top();
        std::uint8_t* ref = a.at(top, 16);
        std::memset(ref, 0, 16);
        const FarPtr a_desc = frame + 32;
        std::memcpy(ref + 8, &a_desc, 4);
        mem.set_long(top + 16, 2);
        mem.set_long(top + 32, 0);
        mem.set_long(top + 48, 0);
        mem.set_string(top + 64, "two");
        mem.set_stack_top(top + 80);
        EXPECT_EQ(eng->call_by_name("HLV_REPLACEOP", 5), 0);
        EXPECT_EQ(desc_text(mem, a_desc), "in\xFEtwo");
        // A copy in place of a reference cannot name a variable.
        mem.set_string(top, "copy");
        for (int i = 1; i <= 3; ++i) mem.set_long(top + 16 * static_cast<FarPtr>(i), 65535);
        mem.set_string(top + 64, "x");
        mem.set_stack_top(top + 80);
        EXPECT_EQ(eng->call_by_name("HLV_REPLACEOP", 5), 1);
        mem.set_string(top, "");
        mem.set_string(top + 64, "");
        mem.set_string(frame + 32 + 16, "changed");
        mem.set_long(u32(state + engine::STATE_BLANK_COMMON), 7);
        return 0;
    });
    EXPECT_EQ(enginetest::run_request(s, "RUN OUTER").results,
              (std::vector<std::string>{"changed7two", "7"}));
    EXPECT_EQ(stops, 1);
    // Nothing of the stop stays behind.
    const std::uint8_t* state = mem.arena().at(mem.state(), engine::kStateSize);
    EXPECT_EQ(u32(state + engine::STATE_FRAME), 0u);
    EXPECT_EQ(u32(state + engine::STATE_CALL), 0u);
}

}  // namespace

namespace {

// A runtime error stops in the debugger on the failing line: the control
// string marks a fatal error and context entry 173 holds the code and its
// arguments; when the debugger returns, the request fails with the message.
TEST(EngineMemory, ARuntimeErrorStopsInTheDebuggerOnItsLine) {
    engine::TestEngine eng;
    eng.procedure("DIVIDE", "PROCEDURE DIVIDE\nX = 1\nY = X / 0\nRETURN Y");
    eng.procedure("WORDS", "PROCEDURE WORDS\nRETURN 1 + \"ONE\"");
    const HSESSION s = eng.open_session();
    EngineMemory& mem = eng->memory();
    struct Stop {
        std::string procedure, control, error;
        std::uint32_t line = 0;
        bool frame = false;
    };
    std::vector<Stop> stops;
    eng->set_debugger([&]() {
        Stop st;
        st.procedure = mem.string_of(mem.context_entry(engine::CTX_PROC_NAME));
        st.control = mem.control();
        st.error = mem.string_of(mem.context_entry(engine::CTX_ERROR));
        st.line = u32(mem.arena().at(mem.context_entry(engine::CTX_LINE), 16) + 8) & 0xFFFF;
        // The locals are laid out for the debugger as at any stop.
        const std::uint8_t* state = mem.arena().at(mem.state(), engine::kStateSize);
        st.frame = u32(state + engine::STATE_FRAME) != 0;
        stops.push_back(st);
        mem.set_control("0001100");  // Abort
        return 0;
    });
    mem.set_control("0000000");
    auto out = enginetest::run_request(s, "RUN DIVIDE");
    EXPECT_EQ(out.final_status, 4);
    EXPECT_EQ(out.outputs.back(), "Runtime error in DIVIDE line 3: Division by zero");
    out = enginetest::run_request(s, "RUN WORDS");
    EXPECT_EQ(out.outputs.back(), "Runtime error in WORDS line 2: Not a number: \"ONE\"");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].procedure, "DIVIDE");
    EXPECT_EQ(stops[0].line, 3u);
    EXPECT_EQ(stops[0].control.substr(3, 2), "11");
    EXPECT_EQ(stops[0].error, std::string("\0\0RT016\0", 8));
    EXPECT_TRUE(stops[0].frame);
    EXPECT_EQ(stops[1].error, std::string("\0\0RT015\0ONE\0", 12));
    // After the stop the error is gone and the control string tells no error.
    EXPECT_EQ(mem.string_of(mem.context_entry(engine::CTX_ERROR)), "");
    EXPECT_EQ(mem.control().substr(3, 2), "00");
    // The abort the debugger asked for is not shown to it again.
    EXPECT_EQ(stops.size(), 2u);
}

TEST(EngineMemory, TheErrorFileHoldsAMessageLineForEveryCode) {
    const std::string file = engine::runtime_error_file();
    EXPECT_NE(file.find("RT016: Division by zero\r\n"), std::string::npos);
    EXPECT_NE(file.find("RT002: Too many arguments for %1% (%2% for %3%)\r\n"), std::string::npos);
    EXPECT_EQ(engine::runtime_error_message("RT002", {"P", "3", "%1%"}),
              "Too many arguments for P (3 for %1%)");
    EXPECT_EQ(engine::runtime_error_message("RT999", {}), "RT999");
}

}  // namespace
