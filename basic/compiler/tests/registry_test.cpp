// Registering extension tables, entry points, built-in names and overloads.
#include <gtest/gtest.h>

#include <set>

#include "basic/builtins_table.h"
#include "compile_fixture.h"
#include "symbols.h"
#include "win/resources.h"

namespace vekcom::testing {
namespace {

// Tables byte by byte, for the malformed ones the writer does not make.
struct Table {
    // The raw table as it will be handed over. Nothing checks or completes it, which is what
    // allows broken tables to be built.
    std::vector<uint8_t> b;
    // Appends a 16-bit word with the low byte first, so w(300) adds 0x2C and then 0x01. Returning
    // the table itself allows the calls to be chained in field order.
    Table& w(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    // Appends the characters and a closing zero byte, without any limit on the length.
    Table& s(const char* text) {
        for (const char* p = text; *p; ++p) b.push_back(uint8_t(*p));
        b.push_back(0);
        return *this;
    }
};

// The size goes along with the data, which is what lets a table that stops too early be noticed. A
// result of 0 means accepted and 1 refused.
int reg(win::HINSTANCE module, const std::vector<uint8_t>& t) {
    return register_extension_table(module, t.data(), t.size());
}
int reg(win::HINSTANCE module, const Table& t) {
    return reg(module, t.b);
}

TEST(VekcomRegistry, RegistrationCountsAndRefusals) {
    const std::vector<uint8_t> only_end = basic::BuiltinsTableWriter().finish();
    // Registrations of the same module are counted. After two of them the first unregister returns
    // 1, the number still open, and the second returns 0. A further call finds nothing and returns
    // 0 as well, so the count does not go below zero.
    EXPECT_EQ(reg(0x2001, only_end), 0);
    EXPECT_EQ(reg(0x2001, only_end), 0);
    EXPECT_EQ(unregister_extensions(0x2001), 1);
    EXPECT_EQ(unregister_extensions(0x2001), 0);
    EXPECT_EQ(unregister_extensions(0x2001), 0);

    Table class3;
    class3.w(1).w(3).s("odd").w(0).w(0).w(0).w(0xFFFF).w(0xFFFF);
    EXPECT_EQ(reg(0x2002, class3), 1);
    Table type6;
    type6.w(2).w(6).s("dlg").w(0).w(0xFFFF).w(0xFFFF);
    EXPECT_EQ(reg(0x2003, type6), 1);
    // Ends right after the routine number, in the middle of a declaration. It has to be refused
    // instead of being read beyond its end.
    Table truncated;
    truncated.w(1).w(1).s("cmd").w(300);
    EXPECT_EQ(reg(0x2004, truncated), 1);
    // Well formed except for its name of 80 characters, which is too long to be accepted.
    Table long_name;
    long_name.w(1).w(1).s(std::string(80, 'n').c_str()).w(300).w(0).w(0).w(0xFFFF).w(0xFFFF);
    EXPECT_EQ(reg(0x2005, long_name), 1);
    EXPECT_EQ(unregister_extensions(0x2002), 0);
}

TEST(VekcomRegistry, HostEntriesAndCommandsReachCompiledCode) {
    basic::BuiltinsTableWriter w;
    // The order matters here: entries get consecutive places as they are declared, so onstop must
    // come directly after onstart.
    w.procedure({.kind = basic::BPROC_ENTRY, .name = "onstart"});
    w.procedure({.kind = basic::BPROC_ENTRY, .name = "onstop"});
    w.procedure({.name = "hello", .routine = 300, .args = {basic::BT_STRING}});
    w.procedure({.kind = basic::BPROC_FUNCTION,
                 .name = "answer#",
                 .routine = 301,
                 .result = basic::BT_DOUBLE});
    w.long_constant("BIG", 65536);
    const std::vector<uint8_t> t = w.finish();
    ASSERT_EQ(reg(0x2010, t), 0);
    int first = Library::get().entry_index("onstart");
    // Index 0 is not available to extensions because it is the place of SUB main.
    ASSERT_GT(first, 0);
    EXPECT_EQ(Library::get().entry_index("onstop"), first + 1);

    // The script defines the entries in the reverse order of the table, so a mix-up of source
    // order and table order would show. It is compiled for module 0x2010, which makes that
    // module's names visible.
    Compiled c = compile_text(
        "SUB onstop\n hello \"x\"\n d# = answer#\n l& = BIG\nEND SUB\nSUB onstart\nEND SUB\n",
        0x2010);
    ASSERT_EQ(c.result, 0) << c.message();
    uint16_t table = uint16_t(c.data[16] | c.data[17] << 8);
    // Reads entry i as a 16-bit value, low byte first; the shift binds tighter than the OR.
    auto entry = [&](int i) { return c.data[table + 2 * i] | c.data[table + 2 * i + 1] << 8; };
    // The script has no SUB main, so its place stays 0. onstop comes first in the source and its
    // code starts at 4, while onstart must lie somewhere after it.
    EXPECT_EQ(entry(0), 0);
    EXPECT_EQ(entry(first + 1), 4);
    EXPECT_GT(entry(first), 4);
    EXPECT_NE(c.listing().find("CALLB 300"), std::string::npos);
    EXPECT_NE(c.listing().find("CALLB 301"), std::string::npos);
    // 65536 is one more than 16 bits can hold, so the constant has to reach the code as a 32-bit
    // value.
    EXPECT_NE(c.listing().find("STLI32 -14, 65536"), std::string::npos) << c.listing();

    // Without the module the names are unknown, and a type character must fit.
    EXPECT_EQ(compile_text("SUB main\n hello \"x\"\nEND SUB\n").result, 2);
    Compiled wrong = compile_text("SUB main\n d# = answer\nEND SUB\n", 0x2010);
    EXPECT_NE(wrong.message().find("encountered: reserved name"), std::string::npos)
        << wrong.message();

    // Registered again after it was unregistered, the entries keep their places.
    EXPECT_EQ(unregister_extensions(0x2010), 0);
    // If every registration took new places, 25 rounds with two entries each would use up fifty
    // and move onstart. The index checked afterwards must be the first one.
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(reg(0x2010, t), 0);
        ASSERT_EQ(unregister_extensions(0x2010), 0);
    }
    EXPECT_EQ(Library::get().entry_index("onstart"), first);
}

struct OverloadCase {
    const char* statement;
    const char* call;
};

TEST(VekcomRegistry, BuiltInOverloadsChooseByArgumentType) {
    // The same name leads to different routines depending on the argument types, their order or
    // their number, and on whether the call is a statement or an expression. Not every type has a
    // routine of its own: abs of an integer uses 232, the one for a long, while str$ has separate
    // routines for both.
    const OverloadCase cases[] = {
        {"MsgBox \"a\"", "CALLB 0"},
        {"x = MsgBox(\"a\")", "CALLB 145"},
        {"s$ = str$(i%)", "CALLB 252"},
        {"s$ = str$(n&)", "CALLB 229"},
        {"s$ = str$(d#)", "CALLB 227"},
        {"SelectListBoxItem \"t\", 1", "CALLB 38"},
        {"SelectListBoxItem 1, \"t\"", "CALLB 39"},
        {"x = instr(1, \"ab\", \"b\")", "CALLB 97"},
        {"x = instr(\"ab\", \"b\")", "CALLB 142"},
        {"r& = abs(n&)", "CALLB 232"},
        {"r! = abs(f!)", "CALLB 230"},
        {"r& = abs(i%)", "CALLB 232"},
        {"x = len(\"abc\")", "CALLB 80"},
        {"s$ = MID$(\"abc\", 2)", "CALLB 79"},
        {"s$ = curdir$", "CALLB 48"},
    };
    for (const OverloadCase& k : cases) {
        Compiled c = compile_text("SUB main\n i% = 1 : n& = 1 : d# = 1 : f! = 1\n " +
                                  std::string(k.statement) + "\nEND SUB\n");
        ASSERT_EQ(c.result, 0) << k.statement << ": " << c.message();
        // The newline closes the number; without it, a search for "CALLB 38" would also accept
        // "CALLB 380".
        EXPECT_NE(c.listing().find(std::string(k.call) + "\n"), std::string::npos)
            << k.statement << "\n"
            << c.listing();
    }
}

TEST(VekcomRegistry, OwnTableCoversTheCatalogue) {
    // Every run-time routine but the two PRINT calls has a declaration.
    std::string calls;
    Compiled c = compile_text("");
    ASSERT_EQ(c.result, 0);
    std::set<int> numbers;
    for (SymbolSet* s : {Library::get().own_set})
        for (const ProcRecord& p : s->procs())
            if (!(p.flags & PROC_ENTRY)) numbers.insert(p.routine);
    for (int n = 0; n < 290; ++n) EXPECT_EQ(numbers.count(n), n == 163 || n == 164 ? 0u : 1u) << n;
}

TEST(VekcomRegistry, ResourceTablesAndNestedCompiles) {
    basic::BuiltinsTableWriter w;
    w.procedure({.name = "ping", .routine = 310});
    EXPECT_EQ(register_extensions(0x2020), 1);  // no resource attached
    // Static because the resource stays registered after the test has returned.
    static std::vector<uint8_t> bytes;
    bytes = w.finish();
    win::resources::register_resource(0x2020, win::RT_RCDATA, "BUILTINS", bytes);
    EXPECT_EQ(register_extensions(0x2020), 0);
    // The second registration is counted like one from memory, so two unregister calls are needed
    // below. The first attempt, which failed, must not count: otherwise the results would be 2 and
    // 1.
    EXPECT_EQ(register_extensions(0x2020), 0);
    EXPECT_NE(compile_text("SUB main\n ping\nEND SUB\n", 0x2020).listing().find("CALLB 310"),
              std::string::npos);
    EXPECT_EQ(unregister_extensions(0x2020), 1);
    EXPECT_EQ(unregister_extensions(0x2020), 0);
}

// The report callback has no parameter for the test's own data, so the place for the inner result
// is passed through this global.
Compiled* g_inner = nullptr;
void compile_again(win::HWND, std::int16_t, win::LPCSTR) {
    // A compile started from inside the report of another one.
    *g_inner = compile_text("SUB main\n y = \nEND SUB\n");
}

TEST(VekcomRegistry, CompileInsideAReportKeepsBothApart) {
    Compiled inner;
    g_inner = &inner;
    tagMODULEREC m{};
    EXPECT_EQ(compile(0, 1, "SUB main\n\n\n x = (\nEND SUB\n", &m, compile_again), 4);
    free_module(m);
    EXPECT_EQ(inner.result, 2);
    EXPECT_EQ(inner.message().rfind("line 2 : Syntax error\r\n", 0), 0u);
}

TEST(VekcomRegistry, OmittedArgumentsPassZero) {
    Compiled c = compile_text("SUB main\n x$ = item$(\"a b\", 1, , \" \")\nEND SUB\n");
    ASSERT_EQ(c.result, 0) << c.message();
    // The third argument is left out between two commas, and the code must still store a 0 in its
    // slot.
    EXPECT_NE(c.listing().find("STGI -8, 0"), std::string::npos) << c.listing();
    // Only optional arguments may be left out. The second one is required, so the same gap in its
    // place is an error.
    EXPECT_EQ(compile_text("SUB main\n x$ = item$(\"a b\", , 1)\nEND SUB\n").message(),
              "line 2 : item$: Missing parameter(s)\r\n");
}

}  // namespace
}  // namespace vekcom::testing
