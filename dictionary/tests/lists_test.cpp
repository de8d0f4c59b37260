// Column names, data types and names of an open dictionary in two calls, and
// the impact analysis of its pending changes.
#include <cstring>
#include <string>
#include <vector>

#include "dictionary_lists.h"
#include "dictkit_fixture.h"

namespace dictkit_test {
namespace {

// Reads the lists of an open dictionary back from a table ABC whose columns are planted in the
// engine. SetUp writes the rows before LOADDICT, and every test works on that one handle. Most
// lists come in two forms: one fills the caller's buffer and returns the size, the other returns a
// global block that take() reads and frees. The impact test swaps in a fake analyzer, which leaves
// what it was handed in the shared record seen.
class Lists : public DictkitTest {
  protected:
    void SetUp() override {
        DictkitTest::SetUp();
        table("ABC", "C:\\DATA", "RTP57");
        eng.row("DICT.ABC", "A", column("F", "1", ""));
        // Product usage (the last field) 1: for the other product only.
        eng.row("DICT.ABC", "BB", column("F", "2", "") + "1");
        eng.row("DICT.ABC", "C", column("F", "3", ""));
        db = LOADDATABASE("", "TUVENK", "", nullptr);
        win::WORD out = 0;
        dict = LOADDICT(db, "ABC", 33, &out);
        ASSERT_NE(dict, 0);
    }
    // The analyzer is set for the whole library, so it is taken out here even when a test stops
    // early. The dictionary closes before the database it was loaded from.
    void TearDown() override {
        dictkit::set_impact_analyzer(nullptr);
        CLOSEDICT(dict);
        CLOSEDATABASE(db);
        DictkitTest::TearDown();
    }
    HDB db = 0;
    HDICT dict = 0;
};

// Sizes count two closing zero bytes: "A,BB,C" is 6 characters, so 8. An empty delimiter puts a
// zero byte between the names. With 0 as the last argument BB is left out, because its field 34
// holds 1.
TEST_F(Lists, ColumnNames) {
    EXPECT_EQ(GETCOLNAMES(dict, nullptr, 0, ",", 1), 8u);
    char buffer[8];
    EXPECT_EQ(GETCOLNAMES(dict, buffer, sizeof buffer, ",", 1), 8u);
    EXPECT_STREQ(buffer, "A,BB,C");
    EXPECT_EQ(GETCOLNAMES(dict, buffer, sizeof buffer, "", 1), 8u);
    EXPECT_EQ(std::string(buffer, 8), std::string("A\0BB\0C\0\0", 8));
    EXPECT_EQ(take(WINGETCOLNAMES(dict, ",", 0)), "A,C");
    EXPECT_EQ(take(WINGETCOLNAMES(dict, nullptr, 1)), "A\nBB\nC");
    // Too small: only a zero byte.
    std::memset(buffer, 'x', sizeof buffer);
    // Seven bytes would hold the text and one zero byte but not the second. The needed size still
    // comes back, so the result alone does not tell whether the buffer was filled.
    EXPECT_EQ(GETCOLNAMES(dict, buffer, 7, ",", 1), 8u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
}

// Here a short buffer gives 0, unlike GETCOLNAMES, which returns the needed size.
TEST_F(Lists, NamesAndTypes) {
    EXPECT_EQ(GETTBLNAME(dict, nullptr, 0), 4u);
    char name[4];
    EXPECT_EQ(GETTBLNAME(dict, name, 3), 0u);
    EXPECT_EQ(GETTBLNAME(dict, name, 4), 4u);
    EXPECT_STREQ(name, "ABC");
    EXPECT_EQ(take(WINGETTBLNAME(dict)), "ABC");
    char type[6];
    EXPECT_EQ(GETDICTATTR(dict, 1, type, 5), 0);
    EXPECT_EQ(GETDICTATTR(dict, 1, type, 6), 6);
    EXPECT_STREQ(type, "RTP57");
    EXPECT_EQ(GETDICTATTR(dict, 3, type, 6), 0);
    const win::DWORD size = GETDATATYPES(dict, nullptr, 0, "", ",");
    // Filled with x so that the two zero bytes at the end are known to be written by the call.
    std::vector<char> types(size, 'x');
    EXPECT_EQ(GETDATATYPES(dict, types.data(), size, "", ","), size);
    EXPECT_EQ(std::string(types.data()), "VARCHAR,Text");
    EXPECT_EQ(types[size - 1], '\0');
    EXPECT_EQ(types[size - 2], '\0');
    EXPECT_EQ(take(WINGETDATATYPES(dict, "|", ",")).substr(0, 20), "VARCHAR,Text|CHAR,Fi");
    EXPECT_EQ(GETDATATYPES(0, nullptr, 0, "", ","), 0u);
}

struct Seen {
    std::string list, caption;
    std::vector<win::WORD> flags;
    win::WORD options = 0;
} seen;

int fake_analyze(win::HWND, const char* list, const char* caption, const win::WORD* flags,
                 win::WORD options, const char* delimiter, win::WORD count) {
    seen.list = list;
    seen.caption = caption;
    seen.flags.assign(flags, flags + count);
    seen.options = options;
    EXPECT_STREQ(delimiter, ",");
    return 2;
}

TEST_F(Lists, ImpactOfPendingChanges) {
    dictkit::set_impact_analyzer(fake_analyze);
    // No pending row differs yet, so the result is 99 although an analyzer is set.
    EXPECT_EQ(RUNNCADICTDELTA(0, dict, 4), 99);
    eng.row("DICT.TEMP_ABC", "A", column("F", "1", "") + "changed");
    eng.row("DICT.TEMP_ABC", "D", column("F", "4", ""));
    eng.row("DICT.TEMP_ABC", "E", column("F", "5", ""));
    EXPECT_EQ(RUNNCADICTDELTA(0, dict, 4), 2);
    EXPECT_EQ(seen.list, "A,D,E");
    EXPECT_EQ(seen.caption, "Impact Analysis");
    // A already stands in DICT.ABC and gets 1; D and E are new and get 0.
    EXPECT_EQ(seen.flags, (std::vector<win::WORD>{1, 0, 0}));
    // The caller's 4 reaches the analyzer as 5.
    EXPECT_EQ(seen.options, 5);
    // Without the outside module nothing is shown.
    dictkit::set_impact_analyzer(nullptr);
    EXPECT_EQ(RUNNCADICTDELTA(0, dict, 0), 99);
    EXPECT_EQ(RUNNCADICTDELTA(0, 0, 0), 6);
}

}  // namespace
}  // namespace dictkit_test
