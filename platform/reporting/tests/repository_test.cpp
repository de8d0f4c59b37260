// The data engine's repository: items stored and loaded as global blocks of
// their exact bytes, listed, tested, locked, and refused when their names
// could not come back out of a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reporting/modules.h"
#include "win/global_lock.h"

namespace {

using namespace rpt;

// Stores reports and queries through the repository calls, reads them back as strings and checks
// what is listed, refused or locked. The repository and the current user live in the modules, not
// in the fixture, so SetUp closes the repository and sets the user before each test. The loading
// and listing calls return global memory handles, which block() turns into strings and frees.
class Repository : public ::testing::Test {
  protected:
    void SetUp() override {
        dq_close_repository();
        kt_set_user("ME");
    }
    void TearDown() override {
        // Has to run as the lock's owner; the test that locks the item ends as that user.
        KTUNLOCKREPORT("Held");
        dq_close_repository();
    }
    // Takes over the handle and frees it, so a handle can be passed only once. Handle 0 gives
    // "(none)", which differs from the empty string of an empty block.
    static std::string block(WORD h) {
        if (!h) return "(none)";
        win::GlobalLocked<char> b(h);
        std::string s(b.get(), b.size());
        // The lock object lives until the function returns, so it must let go before the block is
        // freed.
        b.release();
        win::GlobalFree(h);
        return s;
    }
};

TEST_F(Repository, ItemsComeBackWithTheirExactBytes) {
    // The length of 7 takes in the literal's closing zero, so zeros inside and at the end must
    // both survive.
    const std::string bytes("a\0b\xFE\tc", 7);
    const char* const names[] = {"x'); DROP TABLE reports; --", "say \"hi\"", "C:\\R\\A.RPT"};
    for (const char* name : names) {
        ASSERT_EQ(DQSAVEREPORT(name, bytes.data(), bytes.size(), "CUST\xFEORDERS", nullptr, "0"), 1)
            << name;
        EXPECT_EQ(block(DQLOADREPORT(name, 0)), bytes) << name;
        EXPECT_EQ(DQREPORTEXISTS(name), 1) << name;
        EXPECT_EQ(DQQUERYEXISTS(name), 0) << name;
        EXPECT_EQ(block(DQLOADQUERY(name)), "(none)") << name;
    }
    ASSERT_EQ(DQSAVEQUERY("Q.ktq", "qq", 2, ""), 1);
    // Names are found in any case, while the list keeps the case they were stored in.
    EXPECT_EQ(block(DQLOADQUERY("q.KTQ")), "qq");
    // Entries are a name, a tab and the kind, joined by 0xFE with one zero at the end. They come
    // in order of name, not of saving.
    EXPECT_EQ(block(DQLISTREPORTS(1)), std::string("C:\\R\\A.RPT\tReport\xFEsay \"hi\"\tReport\xFE"
                                                   "x'); DROP TABLE reports; --\tReport") +
                                           '\0');
    EXPECT_EQ(block(DQLISTQUERIES(1)), std::string("Q.ktq\tQuery") + '\0');
}

TEST_F(Repository, ExternalItemsAreNamedByKtAndNotLoaded) {
    const std::string path = "/data/reports/Big.rpv";
    // With the flag "1" the bytes are the path of an outside file, not the report itself.
    ASSERT_EQ(DQSAVEREPORT("Big", path.data(), path.size(), "", nullptr, "1"), 1);
    char name[kExternalNameSize] = {'x'};
    ASSERT_EQ(KTGETEXTERNALNAME("Big", name), 1);
    EXPECT_STREQ(name, path.c_str());
    EXPECT_EQ(block(DQLOADREPORT("Big", 0)), "(none)");
    // Stored inline again, it is no longer external.
    ASSERT_EQ(DQSAVEREPORT("Big", "abc", 3, "", nullptr, "0"), 1);
    EXPECT_EQ(KTGETEXTERNALNAME("Big", name), 0);
    // The buffer still held the path from the first call, so the failing call must have emptied
    // it.
    EXPECT_STREQ(name, "");
    EXPECT_EQ(block(DQLOADREPORT("Big", 0)), "abc");
}

TEST_F(Repository, StoresThatCannotBeListedOrReadBackAreRefused) {
    // A path this long would leave no room for the closing zero in a name buffer of that size.
    const std::string too_long(kExternalNameSize, 'p');
    struct Case {
        const char* what;
        int result;
    };
    // The calls run while the table is built; the loop below only compares their results.
    const Case cases[] = {
        {"empty name", DQSAVEREPORT("", "a", 1, "", nullptr, "0")},
        {"null name", DQSAVEREPORT(nullptr, "a", 1, "", nullptr, "0")},
        {"tab", DQSAVEREPORT("a\tb", "a", 1, "", nullptr, "0")},
        {"separator", DQSAVEQUERY("a\xFE"
                                  "b",
                                  "a", 1, "")},
        {"flag", DQSAVEREPORT("a", "a", 1, "", nullptr, "2")},
        {"no flag", DQSAVEREPORT("a", "a", 1, "", nullptr, nullptr)},
        {"no data", DQSAVEREPORT("a", nullptr, 5, "", nullptr, "0")},
        {"path too long", DQSAVEREPORT("a", too_long.data(), too_long.size(), "", nullptr, "1")},
        {"path with zero", DQSAVEREPORT("a", "p\0q", 3, "", nullptr, "1")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, 0) << c.what;
    // An empty list is a block with a single zero, not handle 0. It also shows that no refused
    // item was stored.
    EXPECT_EQ(block(DQLISTREPORTS(1)), std::string(1, '\0'));
    EXPECT_EQ(block(DQLISTQUERIES(1)), std::string(1, '\0'));
}

TEST_F(Repository, AnotherUsersLockKeepsTheItem) {
    ASSERT_EQ(DQSAVEREPORT("Held", "v1", 2, "", nullptr, "0"), 1);
    kt_set_user("OTHER");
    ASSERT_EQ(kt_lock_report("Held"), 1);
    EXPECT_EQ(block(DQLOADREPORT("Held", 0)), "v1");  // the lock's owner reads it
    kt_set_user("ME");
    EXPECT_EQ(block(DQLOADREPORT("Held", 0)), "(none)");
    // The lock stops both loading and saving for others, though the item can still be seen to
    // exist. The last load shows that the refused save changed nothing.
    EXPECT_EQ(DQSAVEREPORT("Held", "v2", 2, "", nullptr, "0"), 0);
    EXPECT_EQ(DQREPORTEXISTS("Held"), 1);
    kt_set_user("OTHER");
    EXPECT_EQ(block(DQLOADREPORT("Held", 0)), "v1");
}

TEST_F(Repository, PictureFilesAreRegisteredOncePerItem) {
    EXPECT_EQ(DQADDREPOSITORYGRAPHIC("R", "C:\\P\\A.BMP"), 1);
    // The item's name matches in any case, so this repeat succeeds but adds no second line to the
    // list.
    EXPECT_EQ(DQADDREPOSITORYGRAPHIC("r", "C:\\P\\A.BMP"), 1);
    EXPECT_EQ(DQADDREPOSITORYGRAPHIC("R", "C:\\P\\B.BMP"), 1);
    EXPECT_EQ(DQADDREPOSITORYGRAPHIC("R", ""), 0);
    EXPECT_EQ(dq_repository_graphics("R"), "C:\\P\\A.BMP\nC:\\P\\B.BMP\n");
}

}  // namespace
