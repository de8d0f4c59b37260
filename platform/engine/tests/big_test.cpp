// BIG, the value services the debugger calls, on the engine's memory.
#include "engine/big.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/test_engine.h"

namespace {

std::string text_of(FARPTR d) {
    const auto* p = static_cast<const std::uint8_t*>(BIGADDRESS(d, 16));
    if (!p) return "<none>";
    const std::uint16_t len = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
    FARPTR data;
    std::memcpy(&data, p + 4, 4);
    const void* bytes = len ? BIGADDRESS(data, len) : "";
    return bytes ? std::string(static_cast<const char*>(bytes), len) : "<bad>";
}

TEST(EngineBig, ArgumentsPushedAsTheDebuggerDoesReachARoutine) {
    engine::TestEngine eng;
    eng.procedure("SHOWN", "PROCEDURE SHOWN\nRETURN 1");
    ASSERT_NE(eng.open_session(), 0);
    const FARPTR state = BIGGETENGINESTATE();
    // The stack top at +342 is not aligned: it is read and written as bytes.
    void* top_at = BIGADDRESS(state + 342, 4);
    ASSERT_NE(top_at, nullptr);
    FARPTR top;
    std::memcpy(&top, top_at, 4);
    const FARPTR before = top;
    // A string argument: make the string, put its bytes, move the top up.
    BIGMAKESTRING(top, 5);
    BIGPUTBYTES(top, 0, "SHOWN", 5);
    top += 16;
    std::memcpy(top_at, &top, 4);
    EXPECT_EQ(BIGCALLBYNAME("HLV_LOADREC", 1), 0);
    std::memcpy(&top, top_at, 4);
    EXPECT_EQ(top, before);
    FARPTR context;
    std::memcpy(&context, BIGADDRESS(state + 354, 4), 4);
    EXPECT_EQ(text_of(context + 608), "PROCEDURE SHOWN\xFERETURN 1");
}

TEST(EngineBig, NumbersStringsCopiesAndElements) {
    engine::TestEngine eng;
    const FARPTR state = BIGGETENGINESTATE();
    FARPTR context;
    std::memcpy(&context, BIGADDRESS(state + 354, 4), 4);
    const FARPTR line = context + 16 * 36;  // entry 37
    BIGSTORELONG(line, (2 << 16) | 12);
    const FARPTR n = BIGGETNUMBER(line);
    const auto* nd = static_cast<const std::uint8_t*>(BIGADDRESS(n, 16));
    ASSERT_NE(nd, nullptr);
    EXPECT_EQ(nd[0], 5);
    std::int32_t v;
    std::memcpy(&v, nd + 8, 4);
    EXPECT_EQ(v, (2 << 16) | 12);
    EXPECT_EQ(text_of(BIGGETSTRING(line)), std::to_string((2 << 16) | 12));
    // A copy of a string owns its own bytes.
    const FARPTR result = context + 16 * 38;
    BIGMAKESTRING(context + 16 * 40, 3);
    BIGPUTBYTES(context + 16 * 40, 0, "abc", 3);
    BIGCOPYDESC(result, context + 16 * 40);
    BIGPUTBYTES(context + 16 * 40, 0, "xyz", 3);
    EXPECT_EQ(text_of(result), "abc");
    // Bytes past the string's end are refused.
    BIGPUTBYTES(result, 2, "long", 4);
    EXPECT_EQ(text_of(result), "abc");
    // The object-code array: elements by subscript; none past the end.
    eng.procedure("P", "PROCEDURE P\nRETURN 1");
    eng->program("P");
    const win::WORD first[2] = {1, 0}, past[2] = {2, 0};
    const FARPTR e = BIGGETELEMENT(context + 16 * 11, first);
    EXPECT_NE(e, 0u);
    EXPECT_EQ(e, eng->memory().program_element(1));
    EXPECT_EQ(BIGGETELEMENT(context + 16 * 11, past), 0u);
    EXPECT_EQ(BIGGETELEMENT(context + 16 * 35, first), 0u);  // not an array
    // Far pointers outside engine memory give nothing.
    EXPECT_EQ(BIGADDRESS(0, 1), nullptr);
    EXPECT_EQ(BIGADDRESS(state + 400, 100), nullptr);
}

TEST(EngineBig, FindFieldAndCompare) {
    const char names[] = "\x04MAIN\xFE\x03SUB\xFE";
    const win::WORD len = 11;
    EXPECT_EQ(BIGFINDFIELD(names, 0xFE, len, 0), 0);
    EXPECT_EQ(BIGFINDFIELD(names, 0xFE, len, 1), 5);
    EXPECT_EQ(BIGFINDFIELD(names, 0xFE, len, 2), 10);
    EXPECT_GE(BIGFINDFIELD(names, 0xFE, len, 3), len);
    EXPECT_TRUE(BIGCOMPAREBYTES("MAIN", names + 1, 4));
    EXPECT_FALSE(BIGCOMPAREBYTES("MAIX", names + 1, 4));
}

}  // namespace
