/*
 * Checks that a guarded call gives the body's result or, when the body throws, the caller's
 * failure answer, and that the failure's text can be read afterwards.
 */
#include "qv/barrier.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

TEST(Barrier, AnswersTheBodysResultOrTheFailureAnswerAndKeepsWhatFailed) {
    EXPECT_EQ(qv::guarded(0, [] { return 7; }), 7);
    EXPECT_EQ(qv::guarded(-1, []() -> int { throw std::runtime_error("bad record"); }), -1);
    EXPECT_STREQ(qv::last_barrier_failure(), "bad record");
    EXPECT_EQ(qv::guarded<const char*>(nullptr, []() -> const char* { throw std::bad_alloc(); }),
              nullptr);
    EXPECT_STREQ(qv::last_barrier_failure(), "out of memory");
    // An int is not a std::exception, so it lands in the catch-all and gets the fixed text.
    EXPECT_EQ(qv::guarded(0, []() -> int { throw 3; }), 0);
    EXPECT_STREQ(qv::last_barrier_failure(), "unknown failure");

    // Shows that the body really ran up to its throw in the form that takes no failure answer.
    bool ran = false;
    qv::guarded([&] {
        ran = true;
        throw std::logic_error("after the work");
    });
    EXPECT_TRUE(ran);
    EXPECT_STREQ(qv::last_barrier_failure(), "after the work");
}
