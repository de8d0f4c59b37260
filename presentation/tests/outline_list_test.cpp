// Outline lists: a list box that shows the expanded part of a tree of items.
#include "outline_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_methods.h"
#include "form_fixture.h"
#include "object_registry.h"
#include "property_request.h"
#include "qv/marks.h"
#include "qvtest/input.h"
#include "win/controls.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

class OutlineList : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // O shows all levels, P starts collapsed (PSX 0x400), L is a plain list.
        build_form({"C||WINDOW||0|0|400|300|C|1|1|0|0|C",
                    "C.O||LISTBOX|C|10|10|150|100||1|1|0|256|C|||||||||A^\tB^\t\tC^D",
                    "C.P||LISTBOX|C|170|10|150|100||1|1|0|67109120|C.O|||||||||A^\tB^\t\tC^D",
                    "C.L||LISTBOX|C|10|150|150|100||1|1|0|0|C.P|||||||||x^y"});
    }
    std::string get(const char* object, const char* property) {
        return PM_OBJECTPROPERTY(object, property, "", PR_GET);
    }
    std::string set(const char* object, const char* property, const std::string& value) {
        return PM_OBJECTPROPERTY(object, property, with_marks(value), PR_SET);
    }
    std::string run(const char* object, const char* method, const std::string& arguments) {
        const win::HWND hwnd = find_object(object);
        return control_method(hwnd, object_type_of(hwnd), method, with_marks(arguments));
    }
    // What the list box shows, tabs written as '>'.
    std::string shown(const char* object) {
        std::string text = get(object, "LIST");
        for (char& c : text)
            if (c == '\t') c = '>';
        return text;
    }
};

TEST_F(OutlineList, ExpandsAndCollapsesBranches) {
    EXPECT_EQ(shown("C.O"), with_marks("A^>B^>>C^D"));
    EXPECT_EQ(shown("C.P"), with_marks("A^D"));
    struct Step {
        const char* arguments;
        const char* shown;
    };
    const Step steps[] = {
        {"1|-1", "A^>B^D"},       // toggle: one level opens
        {"1|-1", "A^D"},          // and closes again
        {"1|2", "A^>B^>>C^D"},    // two levels below A
        {"2|-1", "A^>B^D"},       // B's branch closes
        {"9|1", "A^>B^D"},        // no item there
        {"0|0", "A^D"},           // the whole outline at its first level
        {"0|255", "A^>B^>>C^D"},  // and every level
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.arguments);
        EXPECT_EQ(run("C.P", "EXPAND", s.arguments), "");
        EXPECT_EQ(shown("C.P"), with_marks(s.shown));
    }
    // LIST set shows the new outline, collapsed for P.
    set("C.P", "LIST", "X^\tY^\tZ^W");
    EXPECT_EQ(shown("C.P"), with_marks("X^W"));
    EXPECT_EQ(get("C.P", "LIST_EX"), with_marks("X^\tY^\tZ^W"));
    // LIST_EX stores without showing.
    set("C.P", "LIST_EX", "Q^\tR");
    EXPECT_EQ(shown("C.P"), with_marks("X^W"));
    run("C.P", "EXPAND", "0|255");
    EXPECT_EQ(shown("C.P"), with_marks("Q^>R"));
}

TEST_F(OutlineList, AnswersTheOutlineInformationOfAnItem) {
    set("C.P", "LIST", "X^\tY^\tZ^W");
    // A collapsed item with two children: state -2.
    EXPECT_EQ(run("C.P", "SELPOS_EX_BY_POS", "1"), with_marks("1^1^-2^1^1"));
    run("C.P", "EXPAND", "1|-1");
    EXPECT_EQ(run("C.P", "SELPOS_EX_BY_POS", "1"), with_marks("1^1^2^1^1"));
    EXPECT_EQ(run("C.P", "SELPOS_EX_BY_POS", "3"), with_marks("3^2^0^3^1"));
    EXPECT_EQ(run("C.P", "SELPOS_EX_BY_POS", "4"), with_marks("4^1^0^4^4"));
    EXPECT_EQ(run("C.P", "SELPOS_EX_BY_POS", "9"), "");
    win::SendMessage(find_object("C.P"), win::LB_SETCARETINDEX, 1, 0);
    EXPECT_EQ(get("C.P", "SELPOS_EX"), with_marks("2^2^0^2^1"));
    // A list box without an outline answers its position.
    EXPECT_EQ(run("C.L", "SELPOS_EX_BY_POS", "2"), with_marks("2^0^0^2^2"));
    EXPECT_EQ(get("C.L", "LIST_EX"), "");
}

TEST_F(OutlineList, InsertsAndDeletesBranches) {
    set("C.P", "LIST", "X^\tY^\tZ^W^\tV");
    EXPECT_EQ(shown("C.P"), with_marks("X^W"));
    // DELETE_EX removes the branch and answers its texts; W's hidden child stays hidden.
    EXPECT_EQ(run("C.P", "DELETE_EX", "1"), with_marks("X^\tY^\tZ"));
    EXPECT_EQ(shown("C.P"), with_marks("W"));
    EXPECT_EQ(get("C.P", "LIST_EX"), with_marks("W^\tV"));
    EXPECT_EQ(run("C.P", "DELETE_EX", "7"), "");
    // INSERT_EX before item 1, hidden.
    EXPECT_EQ(run("C.P", "INSERT_EX", "1|N1^N2"), "1");
    EXPECT_EQ(get("C.P", "LIST_EX"), with_marks("N1^N2^W^\tV"));
    EXPECT_EQ(shown("C.P"), with_marks("W"));
    EXPECT_EQ(run("C.P", "INSERT_EX", "0|bad"), "0");
    // INSERT shows the items where they go; DELETE takes a whole branch.
    EXPECT_EQ(run("C.P", "INSERT", "1|S^\tT"), "2");
    EXPECT_EQ(shown("C.P"), with_marks("S^>T^W"));
    EXPECT_EQ(get("C.P", "LIST_EX"), with_marks("N1^N2^S^\tT^W^\tV"));
    EXPECT_EQ(run("C.P", "SELPOS_EX_BY_POS", "3"), with_marks("5^1^-1^3^3"));
    EXPECT_EQ(run("C.P", "DELETE", "1"), "S");
    EXPECT_EQ(shown("C.P"), with_marks("W"));
    EXPECT_EQ(get("C.P", "LIST_EX"), with_marks("N1^N2^W^\tV"));
    run("C.P", "EXPAND", "1|-1");
    EXPECT_EQ(shown("C.P"), with_marks("W^>V"));
}

TEST_F(OutlineList, ItemTextsShowTheirDirectives) {
    // G shows "+" over a closed branch and "-" otherwise; C counts children.
    set("C.P", "LIST",
        "\x7FG0;\xFFX \x7F"
        "C3;4=none5=one %7=% items\xFF^\tY^\tZ^\x7FG0;\xFFW \x7F"
        "C0;\xFF");
    EXPECT_EQ(shown("C.P"), with_marks("+X 2 items^-W 0"));
    run("C.P", "EXPAND", "1|-1");
    EXPECT_EQ(shown("C.P"), with_marks("-X 2 items^>Y^>Z^-W 0"));

    Outline o;
    for (const char* text : {"a", "\tb", "\t\tc", "\td", "e"})
        o.items.push_back({0, outline_level(text, false), text});
    o.items[0].position = 1;
    struct Case {
        const char* text;
        const char* expanded;  // nullptr: the expansion fails
    };
    const Case cases[] = {
        {"\x7F"
         "A0;\xFF\x7FJ0;\xFF",
         "??"},
        {"\x7F"
         "B0;\xFF",
         "2"},
        {"\x7F"
         "C0;\xFF",
         "2"},
        {"\x7F"
         "D0;\xFF",
         "3"},
        {"\x7F"
         "C2;1=n3=%+%\xFF",
         "2+%"},
        {"\x7F"
         "H0;\xFF",
         "1"},
        {"\x7F"
         "I0;\xFF|\x7FI1;1=y\xFF",
         "*|y"},
        {"\x7FG2;1=c;1=o\xFF", "c"},
        {"\x7FG3;1=a1=b1=c\xFF", nullptr},
        {"\x7F"
         "C4;1=a1=b1=c1=d\xFF",
         nullptr},
        {"\x7F"
         "E0;\xFF",
         nullptr},
        {"\x7F"
         "F0;\xFF",
         nullptr},
        {"\x7F", nullptr},
        {"\x7F"
         "C",
         nullptr},
        {"\x7F"
         "C1;",
         nullptr},
        {"\x7F"
         "C1;9=ab\xFF",
         nullptr},
        {"\x7F"
         "C1;2=ab",
         nullptr},
        {"\x7F"
         "C0;x",
         nullptr},
        {"\x7F"
         "C1;x=ab\xFF",
         nullptr},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        o.items[0].text = c.text;
        const std::optional<std::string> expanded = expand_directives(o, 0);
        if (c.expanded)
            EXPECT_EQ(expanded.value_or("<failed>"), c.expanded);
        else
            EXPECT_FALSE(expanded) << *expanded;
    }
    // A directive that fails leaves the text as it was.
    set("C.P", "LIST",
        "\x7F"
        "C1;9=ab\xFFQ");
    EXPECT_EQ(shown("C.P"),
              "\x7F"
              "C1;9=ab\xFFQ");
}

TEST_F(OutlineList, ADoubleClickOpensAndClosesABranch) {
    const win::HWND list = find_object("C.P");
    qvtest::double_click(list, 5, 3);
    pump();
    EXPECT_EQ(shown("C.P"), with_marks("A^>B^D"));
    qvtest::double_click(list, 5, 3);
    pump();
    EXPECT_EQ(shown("C.P"), with_marks("A^D"));
}

TEST_F(OutlineList, StoredBlocksThatDoNotHoldTogetherAreNoOutline) {
    const win::HWND list = find_object("C.P");
    // The engine may write the table as a user property: a count larger than
    // the entries, or an offset past the texts, is no outline.
    set("C.P", "@PS_HRRH", std::string("\x09\x00\x01\x00", 4));
    EXPECT_FALSE(load_outline(list));
    EXPECT_EQ(run("C.P", "SELPOS_EX_BY_POS", "1"), with_marks("1^0^0^1^1"));
    run("C.P", "EXPAND", "0|255");
    EXPECT_EQ(shown("C.P"), with_marks("A^D"));
}

TEST_F(OutlineList, PictureListsOfAListWithPicturesGiveLevelsAndItemData) {
    const win::HWND list = find_object("C.O");
    // Any picture marks the list as one that shows pictures.
    win::SetProp(list, "BMAP", list);
    // "3-2,1": picture 3 in column 2 and picture 1 in column 1; the level adds
    // the highest column to the tabs, so Sub (column 2) and Deeper (a tab)
    // are both children of Top.
    set("C.O", "LIST", "1:Top^3-2,1:Sub^3:\tDeeper");
    EXPECT_EQ(shown("C.O"), with_marks("Top^Sub^>Deeper"));
    EXPECT_EQ(run("C.O", "SELPOS_EX_BY_POS", "1"), with_marks("1^2^2^1^1"));
    EXPECT_EQ(run("C.O", "SELPOS_EX_BY_POS", "2"), with_marks("2^3^0^2^1"));
    EXPECT_EQ(run("C.O", "SELPOS_EX_BY_POS", "3"), with_marks("3^3^0^3^1"));
    EXPECT_EQ(win::SendMessage(list, win::LB_GETITEMDATA, 0, 0), 0x10);
    EXPECT_EQ(win::SendMessage(list, win::LB_GETITEMDATA, 1, 0), 0x1022);
    EXPECT_EQ(get("C.O", "LIST_EX"), with_marks("1:Top^3-2,1:Sub^3:\tDeeper"));
    // The list reads as every picture list does: the column after the dash,
    // an empty entry as picture 1 in column 1; an empty list names no column.
    set("C.O", "LIST", "1:Top^2-3:Deep^1,,2:Three^:Bare");
    EXPECT_EQ(shown("C.O"), with_marks("Top^Deep^Three^Bare"));
    EXPECT_EQ(run("C.O", "SELPOS_EX_BY_POS", "2"), with_marks("2^4^0^2^1"));
    EXPECT_EQ(win::SendMessage(list, win::LB_GETITEMDATA, 1, 0), 0x31);
    EXPECT_EQ(win::SendMessage(list, win::LB_GETITEMDATA, 2, 0), 0x111010);
    EXPECT_EQ(run("C.O", "SELPOS_EX_BY_POS", "4"), with_marks("4^1^0^4^4"));
    win::RemoveProp(list, "BMAP");
}

}  // namespace
}  // namespace quorvue::testing
