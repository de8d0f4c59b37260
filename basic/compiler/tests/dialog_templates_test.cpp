// Dialog templates: the record each definition leaves in the data block, and
// the messages of definitions and dialog variables that are wrong.
#include <gtest/gtest.h>

#include <regex>

#include "compile_fixture.h"

namespace vekcom::testing {
namespace {

// Compiles scripts with dialog definitions and checks either the words a template leaves in the
// data block or the message a wrong script gets. record_of finds a template through the NEWDLG
// instruction, so the script must also declare a variable of the dialog type. A record opens with
// six words: its size in bytes, the four numbers of the BEGIN DIALOG line and the offset of the
// title's string constant. The elements' words follow in source order, and string_at turns caption
// offsets back into text.
uint16_t word_at(const std::vector<uint8_t>& data, size_t at) {
    return uint16_t(data.at(at) | data.at(at + 1) << 8);
}

// The record that the first DIM of the script copies, as words (size first).
std::vector<uint16_t> record_of(const Compiled& c) {
    std::smatch m;
    // The match keeps iterators into this string, so it needs a name and must live as long as m is
    // read.
    const std::string listing = c.listing();
    // An empty result makes the callers' size assertions fail before they index into it.
    if (!std::regex_search(listing, m, std::regex("NEWDLG -?[0-9]+, ([0-9]+)"))) return {};
    const size_t at = std::stoul(m[1]);
    std::vector<uint16_t> words;
    const uint16_t size = word_at(c.data, at);
    for (size_t i = 0; i < size; i += 2) words.push_back(word_at(c.data, at + i));
    return words;
}

// The text of the string constant at a data-block offset.
std::string string_at(const Compiled& c, uint16_t at) {
    const uint16_t n = word_at(c.data, at);
    return std::string(c.data.begin() + at + 2, c.data.begin() + at + 2 + n);
}

// The elements must end with a newline, since END DIALOG follows directly. The array a$ is there
// for the list and combo box rows.
Compiled compile_dialog(const std::string& elements) {
    return compile_text("SUB main\n DIM a$(3)\n BEGIN DIALOG T 10, 20, 200, 100, \"Title\"\n" +
                        elements + " END DIALOG\n DIM v AS T\nEND SUB\n");
}

TEST(DialogTemplates, EveryElementKindGivesItsWords) {
    // The caption's real offset depends on which constants are laid out before it, so these words
    // are compared by the text they lead to.
    constexpr uint16_t kCaption = 0xFFFF;  // stands for the constant "c"'s offset
    struct Row {
        const char* line;
        std::vector<uint16_t> words;
    };
    const std::vector<Row> rows = {
        {"OKBUTTON 1, 2, 3, 4", {0, 1, 2, 3, 4}},
        {"CANCELBUTTON 1, 2, 3, 4", {1, 1, 2, 3, 4}},
        {"PUSHBUTTON 1, 2, 3, 4, \"c\"", {2, 1, 2, 3, 4, kCaption}},
        {"OPTIONGROUP .g", {3, 0}},
        {"OPTIONBUTTON 1, 2, 3, 4, \"c\"", {4, 1, 2, 3, 4, kCaption}},
        {"CHECKBOX 1, 2, 3, 4, \"c\", .k", {5, 1, 2, 3, 4, kCaption, 0}},
        {"GROUPBOX 1, 2, 3, 4, \"c\"", {6, 1, 2, 3, 4, kCaption}},
        {"TEXT 1, 2, 3, 4, \"c\"", {7, 1, 2, 3, 4, kCaption}},
        {"TEXTBOX 1, 2, 3, 4, .t", {8, 1, 2, 3, 4, 0}},
        // The array's handle is stored when the definition runs.
        {"LISTBOX 1, 2, 3, 4, a$, .l", {9, 1, 2, 3, 4, 0, 0}},
        {"COMBOBOX 1, 2, 3, 4, a$, .c", {10, 1, 2, 3, 4, 0, 0}},
    };
    for (const Row& row : rows) {
        // A blank line and a REM line inside the definition add nothing.
        Compiled c = compile_dialog("\n REM a note\n " + std::string(row.line) + "\n");
        ASSERT_EQ(c.result, 0) << row.line << ": " << c.message();
        std::vector<uint16_t> words = record_of(c);
        // An OKBUTTON row has five words, so its record has 11 and a size of 22 bytes.
        ASSERT_EQ(words.size(), 6 + row.words.size()) << row.line;
        EXPECT_EQ(words[0], 2 * words.size()) << row.line;
        EXPECT_EQ(std::vector<uint16_t>(words.begin() + 1, words.begin() + 5),
                  (std::vector<uint16_t>{10, 20, 200, 100}));
        EXPECT_EQ(string_at(c, words[5]), "Title");
        for (size_t i = 0; i < row.words.size(); ++i) {
            if (row.words[i] == kCaption)
                EXPECT_EQ(string_at(c, words[6 + i]), "c") << row.line;
            else
                EXPECT_EQ(words[6 + i], row.words[i]) << row.line << " word " << i;
        }
    }
}

TEST(DialogTemplates, OkAndCancelGiveFifteenFields) {
    Compiled c = compile_dialog(" OKBUTTON 1, 2, 3, 4\n CANCELBUTTON 5, 6, 7, 8\n");
    ASSERT_EQ(c.result, 0) << c.message();
    std::vector<uint16_t> words = record_of(c);
    // Six opening words and two elements of five make 16, or 32 bytes; the size word is not among
    // the fifteen fields.
    ASSERT_EQ(words.size(), 16u);
    EXPECT_EQ(words[0], 32);
    EXPECT_EQ(std::vector<uint16_t>(words.begin() + 6, words.end()),
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 1, 5, 6, 7, 8}));
}

// The first number and the title are variables, and even though both were just assigned literals
// they count as known only at run time. The words for 20, 200 and 100 are not affected.
TEST(DialogTemplates, ComputedFieldsAreStoredWhereTheDefinitionRuns) {
    Compiled c = compile_text(
        "SUB main\n x = 7\n t$ = \"a\"\n BEGIN DIALOG T x, 20, 200, 100, t$\n"
        " OKBUTTON 1, 2, 3, 4\n END DIALOG\n DIM v AS T\nEND SUB\n");
    ASSERT_EQ(c.result, 0) << c.message();
    std::vector<uint16_t> words = record_of(c);
    ASSERT_EQ(words.size(), 11u);
    EXPECT_EQ(words[1], 0);  // x and the caption keep 0 until the code runs
    EXPECT_EQ(words[5], 0);
    const std::string listing = c.listing();
    EXPECT_NE(listing.find("STD"), std::string::npos) << listing;
    EXPECT_NE(listing.find("LDD"), std::string::npos) << listing;
}

TEST(DialogTemplates, TheLaterOfTwoDefinitionsOfOneNameIsTaken) {
    Compiled c = compile_text(
        "SUB main\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n OKBUTTON 1, 2, 3, 4\n END DIALOG\n"
        " BEGIN DIALOG T 2, 2, 2, 2, \"b\"\n TEXTBOX 1, 2, 3, 4, .t\n END DIALOG\n"
        " DIM v AS T\n v.t = \"x\"\nEND SUB\n");
    ASSERT_EQ(c.result, 0) << c.message();
    std::vector<uint16_t> words = record_of(c);
    // The second definition's TEXTBOX takes six words, giving 12, where the first one's OKBUTTON
    // would give 11. Word 6 is the element kind, 8 for TEXTBOX. The assignment to v.t needs the
    // second definition too, as the first has no such element.
    ASSERT_EQ(words.size(), 12u);
    EXPECT_EQ(words[6], 8);
}

TEST(DialogTemplates, WrongDefinitionsAndUsesGetTheirMessages) {
    struct Row {
        const char* source;
        const char* message;
    };
    // The rows cover numbers that do not fit or are not whole, a title that is no string, list
    // sources that are not string arrays, unknown types and elements, a wrongly typed assignment
    // and a definition without elements. The type defined in SUB one shows that a definition
    // inside a procedure is not visible in another.
    const std::vector<Row> rows = {
        {"SUB main\n BEGIN DIALOG T 65536, 1, 1, 1, \"a\"\n OKBUTTON 1, 2, 3, 4\n END DIALOG\n"
         "END SUB\n",
         "Integer expression expected"},
        {"SUB main\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n OKBUTTON 1, 2, 3, 4.5\n END DIALOG\n"
         "END SUB\n",
         "Integer expression expected"},
        {"SUB main\n BEGIN DIALOG T 1, 1, 1, 1, 5\n OKBUTTON 1, 2, 3, 4\n END DIALOG\nEND SUB\n",
         "String expression expected"},
        {"SUB main\n DIM n(3)\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n LISTBOX 1, 2, 3, 4, n, .l\n"
         " END DIALOG\nEND SUB\n",
         "Identifier is not an string array variable"},
        {"SUB main\n s$ = \"\"\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n COMBOBOX 1, 2, 3, 4, s$, .l\n"
         " END DIALOG\nEND SUB\n",
         "Identifier is not an string array variable"},
        {"SUB main\n DIM v AS Nothing\nEND SUB\n", "Unknown type"},
        {"SUB one\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n OKBUTTON 1, 2, 3, 4\n END DIALOG\n"
         "END SUB\nSUB main\n DIM v AS T\nEND SUB\n",
         "Unknown type"},
        {"SUB main\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n TEXTBOX 1, 2, 3, 4, .t\n END DIALOG\n"
         " DIM v AS T\n v.other = \"x\"\nEND SUB\n",
         "Can't find specified dialog element"},
        {"SUB main\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n TEXTBOX 1, 2, 3, 4, .t\n END DIALOG\n"
         " DIM v AS T\n probe = v.other\nEND SUB\n",
         "Can't find specified dialog element"},
        {"SUB main\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n TEXTBOX 1, 2, 3, 4, .t\n END DIALOG\n"
         " DIM v AS T\n v.t = 5\nEND SUB\n",
         "Assignment variable and expression are different types"},
        {"SUB main\n BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n END DIALOG\nEND SUB\n", "Syntax error"},
    };
    for (const Row& row : rows) {
        Compiled c = compile_text(row.source);
        EXPECT_NE(c.result, 0) << row.source;
        // Only the first delivered message is searched, and a part of it is enough, but the
        // wording must match exactly, down to "an string array".
        EXPECT_NE(c.message().find(row.message), std::string::npos) << row.source << "\n"
                                                                    << c.message();
    }
}

// The counterpart of the definition local to SUB one above: placed before the procedures, the
// template serves both of them, and its field can be read and assigned in one statement.
TEST(DialogTemplates, AModuleLevelDefinitionIsKnownToEveryProcedure) {
    Compiled c = compile_text(
        "BEGIN DIALOG T 1, 1, 1, 1, \"a\"\n TEXTBOX 1, 2, 3, 4, .t\nEND DIALOG\n"
        "SUB one\n DIM v AS T\nEND SUB\nSUB main\n DIM w AS T\n w.t = w.t + \"x\"\nEND SUB\n");
    EXPECT_EQ(c.result, 0) << c.message();
}

}  // namespace
}  // namespace vekcom::testing
