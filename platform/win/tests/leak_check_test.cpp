/*
 * Checks the leak finder from both ends: what is allocated after a baseline must show up in
 * find_leaks and describe, and clean_up must bring the state back to that baseline. The second
 * case adds a counter of its own.
 */
#include "qvtest/leak_check.h"

#include <gtest/gtest.h>

#include "qvtest/test_window.h"
#include "win/atoms.h"
#include "win/desktop.h"
#include "win/kernel.h"

using namespace win;

TEST(LeakCheck, FindsABlockLeftAllocatedAndWhatElseIsAlive) {
    const qvtest::Baseline baseline = qvtest::take_baseline();
    EXPECT_TRUE(qvtest::find_leaks(baseline).empty());
    const HGLOBAL block = GlobalAlloc(GHND, 10);
    const ATOM atom = GlobalAddAtom("LEFT BEHIND");
    const HWND window = qvtest::create_test_window("Forgotten");
    const auto leaks = qvtest::find_leaks(baseline);
    const std::string text = qvtest::describe(leaks);
    EXPECT_NE(text.find("1 global blocks"), std::string::npos) << text;
    EXPECT_NE(text.find("1 global atoms (\"LEFT BEHIND\")"), std::string::npos) << text;
    EXPECT_NE(text.find("1 windows"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Forgotten\""), std::string::npos) << text;
    char handle[8];
    std::snprintf(handle, sizeof handle, "0x%04X", block);
    EXPECT_NE(text.find(handle), std::string::npos) << text;
    // Cleaning up frees it all, so the next test starts clean.
    qvtest::clean_up(baseline);
    EXPECT_TRUE(qvtest::find_leaks(baseline).empty());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFindAtom("LEFT BEHIND"), 0);
    (void)atom;
}

TEST(LeakCheck, OtherKindsRegisterTheirOwnCounters) {
    static std::size_t live = 0;
    // The lambda captures nothing, so live has to be static. Kinds that did not change since the
    // baseline are left out, hence one entry.
    static diag::CounterRegistrar registrar{{"test objects", [] { return live; }, {}}};
    const qvtest::Baseline baseline = qvtest::take_baseline();
    live = 2;
    const auto leaks = qvtest::find_leaks(baseline);
    ASSERT_EQ(leaks.size(), 1u);
    EXPECT_EQ(leaks[0].kind, "test objects");
    EXPECT_EQ(leaks[0].count, 2u);
    // The registrar is static and outlives the test, so a count left at 2 could show up in later
    // ones.
    live = 0;
}
