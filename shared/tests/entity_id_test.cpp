/*
 * Checks building an id, parsing it back and refusing text with too few separators.
 */
#include <gtest/gtest.h>

#include "qv/entity_id.h"

using namespace qv;

TEST(EntityId, JoinsAndParsesFourParts) {
    // The empty klass keeps its place, hence the two adjacent separators that parsing needs to
    // find four parts.
    EXPECT_EQ(make_entity_id("DEMO", "QVWINEXE", "", "POPUP_MAIN"), "DEMO*QVWINEXE**POPUP_MAIN");
    auto id = EntityId::parse("DEMO*QVWINEXE**POPUP_MAIN");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->application, "DEMO");
    EXPECT_EQ(id->type, "QVWINEXE");
    EXPECT_EQ(id->klass, "");
    EXPECT_EQ(id->name, "POPUP_MAIN");
    EXPECT_EQ(id->text(), "DEMO*QVWINEXE**POPUP_MAIN");
    EXPECT_EQ(EntityId::parse("A*B*C*N*X")->name, "N*X");
    EXPECT_FALSE(EntityId::parse("A*B*C"));
    EXPECT_FALSE(EntityId::parse(""));
}
