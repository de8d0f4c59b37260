// A section holding more objects than most: every one of them is laid out,
// grown and moved like those of a small section.
#include <string>

#include "report_fixture.h"

namespace {

using namespace lyt_test;

TEST_F(PrintFixture, ASectionOfManyObjectsPrintsEachOfThem) {
    const DWORD detail = section(kRoleDetail);
    const DWORD note = field("NOTE");
    // A note that grows pushes the twenty text blocks below it down.
    box(note, detail, {0, 0, 20, 12}, "", kKindDbBox, 1);
    for (int i = 0; i < 20; ++i)
        text_block(detail,
                   {static_cast<SHORT>(30 + 20 * i), 14, static_cast<SHORT>(48 + 20 * i), 26},
                   std::to_string(i).c_str());
    exec("DELETE FROM ORDERS; INSERT INTO ORDERS VALUES ('A', 1, 'one two three four five six')");
    const std::vector<Item> items = print();
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items[0].text, "one two three four five six");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[static_cast<std::size_t>(i) + 1].text, std::to_string(i));
        // Every block moved down below the grown note.
        EXPECT_GE(items[static_cast<std::size_t>(i) + 1].top, items[0].bottom);
        EXPECT_EQ(items[static_cast<std::size_t>(i) + 1].top, items[1].top);
    }
}

}  // namespace
