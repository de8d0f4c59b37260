#include <gtest/gtest.h>

#include <string>

#include "common/divirude.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace {

// The switch's value, or "<absent>"; the block is freed.
std::string switch_value(const char* line, const char* name) {
    const win::HGLOBAL block = QVCGETSWITCH(line, name);
    if (!block) return "<absent>";
    std::string value = win::block_text(block);
    EXPECT_GT(win::GlobalSize(block), value.size());  // room for the closing zero
    win::GlobalFree(block);
    return value;
}

TEST(CommonCommandLine, SwitchesAreFoundByNameWithTheirValues) {
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"/AP=DEMO /UN=Ann", "AP", "DEMO"},
        {"/AP=DEMO /UN=Ann", "UN", "Ann"},
        {"-ap=demo", "AP", "demo"},  // the name folds, the value keeps its case
        {"/AP=DEMO", "ap", "DEMO"},
        {"/DV", "DV", ""},  // present without a value
        {"/AP=", "AP", ""},
        {"/AP=a=b", "AP", "a=b"},  // the first "=" ends the name
        {"  /PW=x  ", "PW", "x"},
        {"/AP=1 /AP=2", "AP", "1"},  // the first one counts
        {"/DVX", "DV", "<absent>"},
        {"AP=X", "AP", "<absent>"},  // not a switch without "/" or "-"
        {"/ /- -", "", "<absent>"},
        {"", "AP", "<absent>"},
        {nullptr, "AP", "<absent>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(switch_value(c.line, c.name), c.value)
            << (c.line ? c.line : "<null>") << " " << c.name;
}

}  // namespace
