/*
 * Checks how a control's definition text becomes a DefinitionRecord and how its type name selects
 * an object type, window class and default style. The texts are built by joining fields with the
 * 0xFD mark, then parsed by read_definition, whose result says whether the record was filled. The
 * type lookup through object_type is tested separately and needs no record.
 */
#include "definition.h"

#include <gtest/gtest.h>

#include <string>

#include "win/control_constants.h"
#include "win/window_constants.h"

namespace quorvue {
namespace {

std::string definition(std::initializer_list<const char*> fields) {
    std::string text;
    // A flag, not a test for empty text, decides on the mark: with an empty first field,
    // text.empty() would still hold at the second and lose a separator.
    bool first = true;
    for (const char* f : fields) {
        if (!first) text += '\xFD';
        first = false;
        text += f;
    }
    return text;
}

// Four fields carry only three marks and are refused; a fifth is enough, and whatever lies beyond
// it reads as zero or empty.
TEST(Definition, ADefinitionEndingWithinItsFirstFourFieldsIsSkipped) {
    DefinitionRecord record;
    EXPECT_FALSE(read_definition(definition({"W", "", "WINDOW", ""}), record));
    EXPECT_FALSE(read_definition(definition({"W", "", "WINDOW"}), record));
    EXPECT_FALSE(read_definition("", record));
    EXPECT_TRUE(read_definition(definition({"W", "", "WINDOW", "", "10"}), record));
    EXPECT_EQ(record.x, "10");
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.ddeService, "");
}

TEST(Definition, ReadsTextsAndNumbers) {
    DefinitionRecord record;
    ASSERT_TRUE(read_definition(
        definition({"W.OK", "",     "PUSHBUTTON",     "W",       "20:1", "30", "-10", "0x18", "&OK",
                    "1",    "0",    "0x50010000",     "0x10001", "W",    "",   "",    "-1",   "255",
                    "",     "misc", "CLICK*OK_CLICK", "RPST"}),
        record));
    EXPECT_EQ(record.name, "W.OK");
    EXPECT_EQ(record.typeName, "PUSHBUTTON");
    EXPECT_EQ(record.parent, "W");
    EXPECT_EQ(record.x, "20:1");
    // The cast takes the low 16 bits as signed, so -10 matches even if stored as 65526.
    EXPECT_EQ(static_cast<win::SHORT>(record.width), -10);
    // Numbers may be hexadecimal: 0x18 is 24.
    EXPECT_EQ(record.height, 24);
    EXPECT_EQ(record.text, "&OK");
    EXPECT_EQ(record.enabled, 1);
    EXPECT_EQ(record.visible, 0);
    EXPECT_EQ(record.style, 0x50010000u);
    EXPECT_EQ(record.flags, 0x10001u);
    EXPECT_EQ(record.background, 0xFFFFFFFFu);
    EXPECT_EQ(record.foreground, 255u);
    EXPECT_EQ(record.handlers, "CLICK*OK_CLICK");
    EXPECT_EQ(record.rpst, "RPST");
}

// Names match case-sensitively, so "window" gives OT_NONE; for EDITTABLE the class text picks
// between two window classes.
TEST(Definition, TheTypeMapGivesClassAndDefaultStyle) {
    struct Case {
        const char* type;
        const char* classText;
        PSOBJTYPE expected;
        const char* windowClass;
    };
    const Case cases[] = {
        {"WINDOW", "", OT_WINDOW, "HVT_PrCl"},
        {"FIELD", "", OT_EDITFIELD, "Edit"},
        {"EDIT", "", OT_EDITBOX, "Edit"},
        {"EDITTABLE", "DataTbl", OT_EDITTABLE, "DataTbl"},
        {"EDITTABLE", "", OT_EDITTABLE, "EditTbl"},
        {"VSCROLLBAR", "", OT_VSCROLLBAR, "SCROLLBAR"},
        {"MENU", "", OT_MENU, nullptr},
        {"window", "", OT_NONE, nullptr},
        {"GRID", "", OT_NONE, nullptr},
    };
    for (const Case& c : cases) {
        const ObjectType t = object_type(c.type, c.classText);
        EXPECT_EQ(t.type, c.expected) << c.type;
        // A null class is compared as "-", since a std::string cannot be built from a null
        // pointer.
        EXPECT_EQ(std::string(t.windowClass ? t.windowClass : "-"),
                  std::string(c.windowClass ? c.windowClass : "-"))
            << c.type;
    }
    EXPECT_EQ(object_type("LISTBOX", "").defaultStyle,
              win::WS_CHILD | win::WS_BORDER | win::WS_VSCROLL | win::LBS_NOTIFY |
                  win::LBS_HASSTRINGS | win::LBS_USETABSTOPS);
    // The mask leaves the class-specific low word, dropping the general WS_ bits above it.
    EXPECT_EQ(object_type("EDITTABLE", "").defaultStyle & 0xFFFF, 0x41CCu);
}

}  // namespace
}  // namespace quorvue
