/*
 * Spot-checks the catalogue that describes the run time's built-in routines by number. One test
 * covers numbering, names, class and result type, the other the argument words and the count of
 * required arguments.
 */
#include "basic/builtin_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace basic {
namespace {

TEST(BuiltinCatalogue, NumbersNamesAndClasses) {
    ASSERT_EQ(builtin_catalogue().size(), 290u);
    // Looking up n must give the entry that carries n, so a row inserted or left out in the middle
    // shows up here.
    for (int n = 0; n < kBuiltinCount; ++n) EXPECT_EQ(builtin_info(n).number, n);
    struct Case {
        int number;
        const char* name;
        bool command;
        WORD result;
    };
    // A name alone does not identify a routine: MSGBOX is command 0 and function 145, and str$ is
    // 229 and 252. Routines 163 and 164 have an empty name.
    const Case cases[] = {
        {0, "MSGBOX", true, BT_ANY},
        {145, "MSGBOX", false, BT_INTEGER},
        {38, "SelectListBoxItem", true, BT_ANY},
        {252, "str$", false, BT_STRING},
        {229, "str$", false, BT_STRING},
        {95, "val", false, BT_DOUBLE},
        {249, "rnd", false, BT_SINGLE},
        {232, "abs", false, BT_LONG},
        {163, "", true, BT_ANY},
        {164, "", true, BT_ANY},
        {289, "CStr", false, BT_STRING},
        {173, "erl", false, BT_INTEGER},
    };
    for (const Case& c : cases) {
        const BuiltinInfo& b = builtin_info(c.number);
        // Wrapped in std::string to compare characters, not pointers; case counts here.
        EXPECT_EQ(std::string(b.name), c.name) << c.number;
        EXPECT_EQ(b.command, c.command) << c.number;
        EXPECT_EQ(b.result, c.result) << c.number;
    }
    // Valid numbers end at 289, one below the count.
    EXPECT_THROW(builtin_info(290), std::out_of_range);
}

TEST(BuiltinCatalogue, Signatures) {
    // SelectListBoxItem with a text and an index is 38, with an index and a text 39.
    EXPECT_EQ(builtin_info(38).args[0], BT_STRING);
    EXPECT_EQ(builtin_info(38).args[1], BT_INTEGER);
    EXPECT_EQ(builtin_info(39).args[0], BT_INTEGER);
    EXPECT_EQ(builtin_info(39).args[1], BT_STRING);
    EXPECT_EQ(builtin_info(38).min_args, 2);
    EXPECT_EQ(builtin_info(38).arg_count, 3);
    const BuiltinInfo& mid = builtin_info(194);
    EXPECT_TRUE(mid.token);
    // An argument word is a base type with flag bits added for by-reference or array.
    EXPECT_EQ(mid.args[0], BT_STRING | BT_BYREF);
    EXPECT_EQ(builtin_info(83).args[0], BT_STRING | BT_ARRAY);
    const BuiltinInfo& write = builtin_info(150);
    EXPECT_EQ(write.arg_count, 30);
    EXPECT_EQ(write.min_args, 1);
    // Index 29 is the last of the 30 arguments: the channel and 29 by-reference variables.
    EXPECT_EQ(builtin_info(161).args[29], BT_ANY | BT_BYREF);
    EXPECT_TRUE(builtin_info(63).signature_known);  // CLIPBOARD$ (no arguments)
    // Zero arguments with signature_known set means none are taken; routine 80 below has no known
    // signature at all.
    EXPECT_EQ(builtin_info(63).arg_count, 0);
    EXPECT_FALSE(builtin_info(80).signature_known);  // len: given by its own routine
}

}  // namespace
}  // namespace basic
