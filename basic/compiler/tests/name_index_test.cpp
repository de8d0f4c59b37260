// The name index behind every lookup of a name: case folding, growth and
// names longer than the key's own buffer.
#include "name_index.h"

#include <gtest/gtest.h>

#include <string>

namespace vekcom::testing {
namespace {

TEST(VekcomNameIndex, FindsEveryNameWithoutRegardToCase) {
    NameIndex index;
    EXPECT_EQ(index.find(NameKey("x")), -1);
    // Enough names to grow the table several times.
    for (int i = 0; i < 3000; ++i) index.insert(NameKey("Name" + std::to_string(i)), uint16_t(i));
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(index.find(NameKey("NAME" + std::to_string(i))), i) << i;
        EXPECT_EQ(index.find(NameKey("name" + std::to_string(i))), i) << i;
    }
    EXPECT_EQ(index.find(NameKey("name3000")), -1);
    EXPECT_EQ(index.find(NameKey("name")), -1);
    EXPECT_EQ(index.find(NameKey("")), -1);
}

TEST(VekcomNameIndex, LongNamesAndBytesAboveAscii) {
    NameIndex index;
    const std::string long_name(79, 'Q');
    index.insert(NameKey(long_name), 1);
    index.insert(NameKey(long_name + "R"), 2);
    index.insert(NameKey("\xC4pfel"), 3);
    EXPECT_EQ(index.find(NameKey(std::string(79, 'q'))), 1);
    EXPECT_EQ(index.find(NameKey(std::string(79, 'q') + "r")), 2);
    EXPECT_EQ(index.find(NameKey(std::string(78, 'q'))), -1);
    // Only ASCII letters fold: 0xE4 is not 0xC4.
    EXPECT_EQ(index.find(NameKey("\xC4PFEL")), 3);
    EXPECT_EQ(index.find(NameKey("\xE4pfel")), -1);
}

}  // namespace
}  // namespace vekcom::testing
