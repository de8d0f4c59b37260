// Dictionary items: defaults from the engine, attributes by number, writing to
// the temporary dictionary and reading the chain back, deleting, key parts.
#include <cstring>
#include <string>

#include "column_items.h"
#include "dictionary.h"
#include "dictkit_fixture.h"

namespace dictkit_test {
namespace {

class Columns : public DictkitTest {
  protected:
    void SetUp() override {
        DictkitTest::SetUp();
        db = LOADDATABASE("", "TUVENK", "", nullptr);
        win::WORD out = 0;
        dict = LOADDICT(db, "ORDERS", 33, &out);
        ASSERT_NE(dict, 0);
    }
    void TearDown() override {
        CLOSEDICT(dict);
        CLOSEDATABASE(db);
        DictkitTest::TearDown();
    }
    static std::string text_of(HDICTITEM item, win::WORD attribute) {
        char buffer[300] = {};
        GETDICTITEMATTR(item, attribute, buffer, sizeof buffer - 1);
        return buffer;
    }
    static int word_of(HDICTITEM item, win::WORD attribute) {
        win::WORD w = 0;
        GETDICTITEMATTR(item, attribute, &w, sizeof w);
        return static_cast<win::SHORT>(w);
    }
    HDB db = 0;
    HDICT dict = 0;
};

TEST_F(Columns, CreateTakesTheEnginesDefaults) {
    HDICTITEM item = CREATEDICTITEM(dict, "PRICE", "decimal", 0, static_cast<win::WORD>(-1), 1);
    ASSERT_NE(item, 0);
    EXPECT_EQ(text_of(item, 12), "DECIMAL");
    EXPECT_EQ(text_of(item, 9), "R");
    EXPECT_EQ(word_of(item, 2), 2);  // the next position after AMOUNT
    EXPECT_EQ(word_of(item, 10), 12);
    EXPECT_EQ(text_of(item, 16), "PRICE");  // mapped when the engine left it empty
    EXPECT_EQ(ISDICTITEMCHANGED(item), 1);
    // A numbered column keeps its number from the next one.
    HDICTITEM second = CREATEDICTITEM(dict, "TAX", "decimal", 0, static_cast<win::WORD>(-1), 1);
    EXPECT_EQ(word_of(second, 2), 3);
    CLOSEDICTITEM(second);
    CLOSEDICTITEM(item);
}

TEST_F(Columns, RefusedTypeFallsBackToVarcharAndStaysUnnumbered) {
    HDICTITEM item = CREATEDICTITEM(dict, "NOTE", "BLOB", 0, static_cast<win::WORD>(-2), 2);
    ASSERT_NE(item, 0);
    EXPECT_EQ(text_of(item, 12), "VARCHAR");
    EXPECT_EQ(text_of(item, 4), "M");
    EXPECT_EQ(word_of(item, 2), -1);
    // Saving numbers it and writes the row into the temporary dictionary.
    EXPECT_EQ(SAVEDICTITEM(item, 1), 1);
    EXPECT_EQ(word_of(item, 2), 2);
    EXPECT_TRUE(eng->store().read_row("DICT.TEMP_ORDERS", "NOTE").has_value());
    EXPECT_EQ(ISDICTITEMCHANGED(item), 0);
    EXPECT_EQ(ISDICTCHANGED(dict), 1);
    CLOSEDICTITEM(item);
    HDICTITEM loaded = LOADDICTITEM(dict, "note");
    ASSERT_NE(loaded, 0);
    EXPECT_EQ(word_of(loaded, 2), 2);
    CLOSEDICTITEM(loaded);
}

// A column left unnumbered after the VARCHAR retry takes the first free number
// when it is saved: the retry must not use one up.
TEST_F(Columns, UnnumberedColumnTakesTheFirstFreeNumberOnSave) {
    table("EMPTY", "C:\\DATA", "RTP57");
    struct Case {
        const char* table;
        win::WORD key;
        int position, key_part;
    };
    const Case cases[] = {
        {"EMPTY", 0, 1, 0}, {"EMPTY", 1, 0, 1}, {"ORDERS", 0, 2, 0}, {"ORDERS", 1, 0, 3}};
    for (const Case& c : cases) {
        win::WORD out = 0;
        HDICT h = std::string(c.table) == "ORDERS" ? dict : LOADDICT(db, c.table, 33, &out);
        ASSERT_NE(h, 0) << c.table;
        HDICTITEM item = CREATEDICTITEM(h, "NOTE", "BLOB", c.key, static_cast<win::WORD>(-2), 1);
        ASSERT_NE(item, 0) << c.table;
        EXPECT_EQ(SAVEDICTITEM(item, 1), 1) << c.table;
        EXPECT_EQ(word_of(item, 2), c.position) << c.table << " key " << c.key;
        EXPECT_EQ(word_of(item, 5), c.key_part) << c.table << " key " << c.key;
        DESTROYDICTITEM(item);
        if (h != dict) CLOSEDICT(h);
    }
}

TEST_F(Columns, AttributesByNumber) {
    HDICTITEM item = LOADDICTITEM(dict, "AMOUNT");
    ASSERT_NE(item, 0);
    const char* type = "CHARACTERS";
    EXPECT_EQ(SETDICTITEMATTR(item, 12, type), 1);
    char four[4];
    std::memset(four, 'x', sizeof four);
    EXPECT_EQ(GETDICTITEMATTR(item, 12, four, 4), 10u);
    EXPECT_EQ(std::string(four, 4), "CHAR");
    EXPECT_EQ(GETDICTITEMATTR(item, 12, nullptr, 0), 10u);
    // Position -1 is numbered at once.
    const win::WORD minus_one = 0xFFFF;
    EXPECT_EQ(SETDICTITEMATTR(item, 2, &minus_one), 1);
    EXPECT_EQ(word_of(item, 2), 2);
    const char j = 'T';
    EXPECT_EQ(SETDICTITEMATTR(item, 9, &j), 1);
    EXPECT_EQ(WINGETDICTITEMATTR(item, 9, nullptr), static_cast<win::DWORD>('T'));
    // Hidden and unknown attributes.
    EXPECT_EQ(SETDICTITEMATTR(item, 17, "x"), 0);
    EXPECT_EQ(SETDICTITEMATTR(item, 35, "x"), 0);
    EXPECT_EQ(GETDICTITEMATTR(item, 19, four, 4), 0u);
    win::WORD done = 9;
    EXPECT_EQ(WINGETDICTITEMATTR(item, 27, &done), 0u);
    EXPECT_EQ(done, 0);
    // Texts come as new blocks.
    EXPECT_EQ(SETDICTITEMATTR(item, 3, "Amount\xFDin EUR"), 1);
    win::HGLOBAL heading = WINGETDICTITEMATTR(item, 3, &done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(take(heading), "Amount\xFDin EUR");
    EXPECT_EQ(GETDICTITEMATTR(item, 0, four, 4), 6u);
    CLOSEDICTITEM(item);
}

TEST_F(Columns, KeyPartsInOrder) {
    win::HGLOBAL names = 0;
    EXPECT_EQ(GETNUMKEYPARTS(dict, &names), 2);
    EXPECT_EQ(take(names), "NAME,DATE");
    EXPECT_EQ(ISKEYDEFINED(dict), 1);
}

TEST_F(Columns, DeleteWithoutCloseKeepsTheDataColumn) {
    HDICTITEM item = LOADDICTITEM(dict, "AMOUNT");
    ASSERT_NE(item, 0);
    eng->clear_log();
    EXPECT_EQ(DESTROYDICTITEMNOCLOSE(item), 1);
    for (const auto& t : eng.logged("shell"))
        EXPECT_EQ(t.find("DELETE_DICT_COLUMN"), std::string::npos);
    EXPECT_FALSE(eng->store().read_row("DICT.TEMP_ORDERS", "AMOUNT").has_value());
    EXPECT_EQ(LOADDICTITEM(dict, "AMOUNT"), 0);
}

TEST_F(Columns, OtherProductsColumnsAreNotModifiable) {
    HDICTITEM item = LOADDICTITEM(dict, "AMOUNT");
    EXPECT_EQ(ISDICTITEMMODIFIABLE(item), 1);
    const win::WORD other = 1;
    SETDICTITEMATTR(item, 34, &other);
    EXPECT_EQ(ISDICTITEMMODIFIABLE(item), 0);
    CLOSEDICTITEM(item);
}

// A separator byte in a text would split the column record or the command it
// goes into: it is refused where the text comes in and nothing is stored. The
// value mark stays the line separator of the multi-line texts.
TEST_F(Columns, SeparatorBytesAreRefusedWhereTextsComeIn) {
    struct Case {
        win::WORD attribute;
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {3, "Amount\xFDin EUR", true},
        {3, "Amount\xFEin EUR", false},
        {8, "A\xFD+ B", true},
        {8, "A\xFF+B", false},
        {11, "(MD2)\xFDnN", true},
        {11, "(MD2)\xFCnN", false},
        {14, "Line one\xFDLine two", true},
        {14, "Gross\xFE-amount", false},
        {7, "MD2\xFDMT", false},
        {16, "NA\xFDME", false},
        {12, "VAR\xFEXCHAR", false},
        {29, "a\xFCz", false},
        {1, "\xFE", false},
        {9, "\xFF", false},
    };
    for (const Case& c : cases) {
        HDICTITEM item = LOADDICTITEM(dict, "AMOUNT");
        ASSERT_NE(item, 0);
        const std::string before = text_of(item, c.attribute);
        EXPECT_EQ(SETDICTITEMATTR(item, c.attribute, c.text), c.taken ? 1 : 0) << c.attribute;
        if (c.taken) {
            EXPECT_EQ(text_of(item, c.attribute), c.text) << c.attribute;
        } else {
            EXPECT_EQ(text_of(item, c.attribute), before) << c.attribute;
            EXPECT_EQ(ISDICTITEMCHANGED(item), 0) << c.attribute;
        }
        CLOSEDICTITEM(item);
    }

    // Names and data types go into commands.
    eng->clear_log();
    EXPECT_EQ(CREATEDICTITEM(dict, "NO\xFETE", "VARCHAR", 0, static_cast<win::WORD>(-1), 1), 0);
    EXPECT_EQ(CREATEDICTITEM(dict, "NOTE", "BLOB\xFDVARCHAR", 0, static_cast<win::WORD>(-1), 1), 0);
    HDICTITEM item = LOADDICTITEM(dict, "AMOUNT");
    EXPECT_EQ(UPDATEDICTITEM(item, "INTEGER\xFC"), 0);
    CLOSEDICTITEM(item);
    EXPECT_TRUE(eng->log().empty()) << eng->log().front().text;
}

}  // namespace
}  // namespace dictkit_test
