/*
 * Checks splitting, joining, field access and quoting on marked text, mostly at the edges: empty
 * text, leading and trailing marks, and positions outside the record.
 */
#include <gtest/gtest.h>

#include "qv/marks.h"

using namespace qv;

TEST(Marks, SplitKeepsEmptyPartsAtBothEnds) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> parts;
    };
    // The literals are broken after \xFE because a hex escape takes in every hex digit that
    // follows, so a directly attached b or c would become part of it.
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\xFE" "b", {"a", "b"}},
        {"\xFE", {"", ""}},
        {"a\xFE\xFE" "c\xFE", {"a", "", "c", ""}},
    };
    // Each case runs both ways, so split, join and count_parts can't drift apart on empty parts.
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.text, FIELD_MARK), c.parts) << c.text;
        EXPECT_EQ(join(c.parts, FIELD_MARK), c.text);
        EXPECT_EQ(count_parts(c.text, FIELD_MARK), c.parts.size());
    }
}

TEST(Marks, FieldAndReplaceCountFromOne) {
    const std::string_view rec = "one\xFDtwo\xFD\xFD" "four";
    EXPECT_EQ(field(rec, VALUE_MARK, 1), "one");
    EXPECT_EQ(field(rec, VALUE_MARK, 3), "");
    EXPECT_EQ(field(rec, VALUE_MARK, 4), "four");
    EXPECT_EQ(field(rec, VALUE_MARK, 5), "");
    EXPECT_EQ(field(rec, VALUE_MARK, 0), "");
    EXPECT_EQ(replace_field(rec, VALUE_MARK, 3, "three"), "one\xFDtwo\xFDthree\xFD" "four");
    // One part is padded to three, leaving an empty second field between the two marks.
    EXPECT_EQ(replace_field("a", FIELD_MARK, 3, "c"), "a\xFE\xFE" "c");
    // The other marks inside a field are not separators at this level.
    EXPECT_EQ(field("x\xFDy\xFEz", FIELD_MARK, 1), "x\xFDy");
}

TEST(Marks, QuoteArgumentDoublesEmbeddedQuotes) {
    EXPECT_EQ(quote_argument("it's"), "it''s");
    EXPECT_EQ(quote_argument("''"), "''''");
    EXPECT_EQ(quote_argument(""), "");
}
