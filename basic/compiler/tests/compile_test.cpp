#include <gtest/gtest.h>

#include "compile_fixture.h"

namespace vekcom::testing {
namespace {

TEST(Compile, Smoke) {
    Compiled c = compile_text("SUB main\n x = 1 + 2\n IF x > 2 THEN x = x * 3\nEND SUB\n");
    EXPECT_EQ(c.result, 0) << c.message();
    std::cout << c.listing();
}

}  // namespace
}  // namespace vekcom::testing
