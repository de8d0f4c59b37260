// The exports of the VEKCOM11 library as a host binds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/builtins_table.h"
#include "vekcom/vekcom11.h"
#include "win/kernel.h"

namespace {

// Filled by keep and never cleared, so the count checked at the end covers both script compiles of
// the test.
std::vector<std::string> g_texts;
void keep(win::HWND, std::int16_t, win::LPCSTR text) {
    g_texts.emplace_back(text);
}

TEST(VekcomExports, VersionCompileAndRegistration) {
    EXPECT_EQ(COMPILERVERSION(), 262);
    EXPECT_EQ(WEP(0), 1);
    basic::BuiltinsTableWriter w;
    w.procedure({.name = "bell", .routine = 300});
    const std::vector<uint8_t> table = w.finish();
    EXPECT_EQ(REGISTEREXTENSIONPTR(0x3001, table.data()), 0);
    basic::tagMODULEREC m{};
    // The result 0 means success. The handles in m are released before m is reused, because the
    // next compile writes its own over them.
    EXPECT_EQ(COMPILE(0x3001, 1, "SUB main\n bell\nEND SUB\n", &m, keep), 0);
    for (win::HGLOBAL h : {m.hCode, m.hData, m.hDebug})
        if (h) win::GlobalFree(h);
    EXPECT_EQ(UNREGISTEREXTENSIONS(0x3001), 0);
    // With the table gone, `bell` is an unknown name, so the same script now fails. The result is
    // 2, the line of the call, and keep receives exactly one text.
    EXPECT_EQ(COMPILE(0x3001, 1, "SUB main\n bell\nEND SUB\n", &m, keep), 2);
    ASSERT_EQ(g_texts.size(), 1u);
    for (win::HGLOBAL h : {m.hCode, m.hData, m.hDebug})
        if (h) win::GlobalFree(h);
    EXPECT_EQ(COMPILE(0, 1, nullptr, nullptr, nullptr), 0);  // an absent text is an empty one
}

}  // namespace
