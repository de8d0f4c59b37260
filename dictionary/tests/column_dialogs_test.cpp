// The column dialogs driven by the scripted user: attributes changed in the
// dialog and saved into the dictionary, what is shown and stored for the
// special values, a new data type, the formula test through the engine, the
// view-only mode, native names, and typed separator bytes.
#include "column_dialogs.h"

#include <string>
#include <vector>

#include "column_checks.h"
#include "columns.h"
#include "dictionary.h"
#include "dictkit_fixture.h"
#include "engine/engine.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace dictkit_test {
namespace {

// Each test opens a column, registers scripts by dialog caption, and only then runs the dialog,
// which plays them. Afterwards it reads the attributes from the item or the stored row. The item
// and the dictionary are members so that TearDown closes them even when a test stops early.
class ColumnDialogs : public DictkitTest {
  protected:
    void SetUp() override {
        DictkitTest::SetUp();
        db = LOADDATABASE("", "TUVENK", "", nullptr);
        ASSERT_NE(db, 0);
    }
    // Closes from the inside out: item, dictionary, database. The first two are still 0 when open
    // was not reached or failed.
    void TearDown() override {
        if (item) CLOSEDICTITEM(item);
        if (dict) CLOSEDICT(dict);
        CLOSEDATABASE(db);
        DictkitTest::TearDown();
    }
    // Opens the table and takes a copy of one of its columns.
    void open(const char* column, const char* table = "ORDERS", win::WORD mode = 33) {
        // Mode 33 opens the dictionary for changes; the view-only test passes 17. A failed ASSERT
        // leaves this helper only, not the test that called it.
        win::WORD out = 0;
        dict = LOADDICT(db, table, mode, &out);
        ASSERT_NE(dict, 0);
        item = LOADDICTITEM(dict, column);
        ASSERT_NE(item, 0);
    }
    std::string attribute(int n) {
        win::GlobalLocked<dictkit::ColumnRec> c(item);
        return dictkit::attribute_text(*c, n);
    }
    static std::string text(win::HWND dialog, int id) {
        char buffer[256] = {};
        win::GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    static bool checked(win::HWND dialog, int id) {
        return win::IsDlgButtonChecked(dialog, id) != 0;
    }
    static bool enabled(win::HWND dialog, int id) {
        return win::IsWindowEnabled(win::GetDlgItem(dialog, id)) != 0;
    }
    static bool visible(win::HWND dialog, int id) {
        return win::IsWindowVisible(win::GetDlgItem(dialog, id)) != 0;
    }
    // A column record with the given fields (by number) filled.
    static std::string record(std::initializer_list<std::pair<int, std::string>> fields) {
        // Field numbers count from 1 and the vector from 0, so {9, "R"} lands in f[8]. All 34
        // fields are written, empty ones too, which keeps later fields at their numbers.
        std::vector<std::string> f(34);
        for (const auto& [n, v] : fields) f[static_cast<std::size_t>(n - 1)] = v;
        std::string out;
        // Every field is followed by a mark, the last one included.
        for (const auto& v : f) out += v + qv::FIELD_MARK;
        return out;
    }
    static std::string field(const std::string& rec, int n) {
        return std::string(qv::field(rec, qv::FIELD_MARK, static_cast<std::size_t>(n)));
    }

    HDB db = 0;
    HDICT dict = 0;
    HDICTITEM item = 0;
};

// DATE starts as the second key part. The script makes it an ordinary column and changes its other
// attributes, and the test then follows them through both saves into DICT.ORDERS.
TEST_F(ColumnDialogs, ChangedAttributesAreInTheDictionaryAfterSaveWithTheKeyRenumbered) {
    open("DATE");
    qvtest::when_dialog("Column Attributes", [](qvtest::DialogUser& d) {
        char caption[80] = {};
        win::GetWindowText(d.dialog(), caption, sizeof caption);
        EXPECT_STREQ(caption, "Column Attributes TEMP_ORDERS.DATE");
        EXPECT_TRUE(checked(d.dialog(), 1321));
        EXPECT_EQ(text(d.dialog(), 1322), "Part:");
        EXPECT_EQ(text(d.dialog(), 1323), "2");
        EXPECT_EQ(text(d.dialog(), 1324), "Master: No");
        EXPECT_FALSE(enabled(d.dialog(), 1302));  // RTP57: no native names
        EXPECT_FALSE(enabled(d.dialog(), 1311));
        d.check(1321, 0);
        // Clearing the key box switches the label at once from the key part to the position.
        EXPECT_EQ(text(d.dialog(), 1322), "Position:");
        // Opens the description dialog inside this script, so the script registered below runs
        // before the next line.
        d.press(1304);  // the description
        d.check(1314);
        d.set_text(1312, "30");
        d.check(1320);
        d.choose(1325, "USER");
        d.press("OK");
    });
    qvtest::when_dialog("Column Description", [](qvtest::DialogUser& d) {
        // The line break typed here is stored as a value mark, which field 14 shows below.
        d.set_text(101, "Order\r\ndate");
        d.press("OK");
    });
    EXPECT_EQ(RUNCOLATTRIBDLGBOX(0, item, 0), 1);
    EXPECT_EQ(ISDICTITEMCHANGED(item), 1);
    // Two steps: the item goes into the temporary dictionary first, then SAVEDICT brings it into
    // the real one, which is read below.
    EXPECT_EQ(SAVEDICTITEM(item, 1), 1);
    EXPECT_EQ(SAVEDICT(dict, 1 | 2), 0);

    const std::string date = eng->store().read_row("DICT.ORDERS", "DATE").value_or("");
    // As an ordinary column DATE gets a position, 2, and its key part in field 5 becomes empty.
    EXPECT_EQ(field(date, 2), "2");
    EXPECT_EQ(field(date, 5), "");
    EXPECT_EQ(field(date, 9), "R");
    EXPECT_EQ(field(date, 10), "30");
    // The literal is split because the letters d and a are hex digits and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(field(date, 14),
              "Order\xFD"
              "date");
    EXPECT_EQ(field(date, 29), "USER");
    EXPECT_EQ(field(date, 31), "1");
    // NAME is the only key column left: its key part is 0 now.
    EXPECT_EQ(field(eng->store().read_row("DICT.ORDERS", "NAME").value_or(""), 5), "0");
}

TEST_F(ColumnDialogs, SpecialValuesAreShownAsTheyStandAndStoredAgain) {
    // The row is written straight into the store before the dictionary is loaded, so it can hold
    // values the dialog would not produce itself, such as a lower-case justification.
    eng.row("DICT.ORDERS", "NOTE",
            record({{1, "F"},
                    {2, "-1"},
                    {4, "M"},
                    {9, "r"},
                    {11, "<<Default>>"},
                    {15, "a"},
                    {18, "d"},
                    {20, "f"},
                    {32, "1"},
                    {34, "2"}}));
    open("NOTE");
    qvtest::when_dialog("Column Attributes", [](qvtest::DialogUser& d) {
        // Position -1 means not numbered yet. It is shown as question marks in a disabled box, and
        // OK must store -1 again rather than the shown text.
        EXPECT_EQ(text(d.dialog(), 1323), "????");
        EXPECT_FALSE(enabled(d.dialog(), 1323));
        EXPECT_TRUE(checked(d.dialog(), 1314));
        EXPECT_EQ(text(d.dialog(), 1317), "<<None>>");
        EXPECT_EQ(text(d.dialog(), 1318), "<<None>>");
        EXPECT_TRUE(checked(d.dialog(), 1310));
        EXPECT_TRUE(checked(d.dialog(), 1316));
        d.press("OK");
    });
    EXPECT_EQ(RUNCOLATTRIBDLGBOX(0, item, 0), 1);
    // Two values come back changed: "r" in field 9 as "R", and "<<Default>>" in field 11 as empty.
    // The others stay as they were, and fields 7 and 29, never set, stay empty.
    const std::vector<std::pair<int, std::string>> stored = {
        {2, "-1"}, {4, "M"},  {9, "R"},  {11, ""}, {15, "a"}, {18, "d"},
        {20, "f"}, {32, "1"}, {34, "2"}, {7, ""},  {29, ""},
    };
    for (const auto& [n, value] : stored) EXPECT_EQ(attribute(n), value) << n;
}

TEST_F(ColumnDialogs, ANewDataTypeBringsTheEnginesDefaults) {
    open("AMOUNT");
    qvtest::when_dialog("Column Attributes", [&](qvtest::DialogUser& d) {
        d.press(1308);  // no data type: nothing to change
        // The refused press shows up only as a beep; no data type dialog opens, so its script is
        // still unused for the second press.
        EXPECT_EQ(user().beeps().size(), 1u);
        d.set_text(1307, "VARCHAR");
        d.press(1308);
        EXPECT_EQ(text(d.dialog(), 1307), "INTEGER");
        EXPECT_TRUE(checked(d.dialog(), 1314));
        EXPECT_EQ(text(d.dialog(), 1312), "12");
        d.press("OK");
    });
    qvtest::when_dialog("Set Data Type", [](qvtest::DialogUser& d) {
        EXPECT_EQ(win::SendDlgItemMessage(d.dialog(), 101, win::CB_GETCOUNT, 0, 0), 5);
        EXPECT_EQ(text(d.dialog(), 101), "VARCHAR");
        // An unknown type is refused with the message box answered below, and the dialog stays
        // open for another choice.
        d.set_text(101, "blob");
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        d.choose(101, "INTEGER");
        d.press("OK");
    });
    // The answer is registered before the dialog runs, since the box appears in the middle of the
    // script.
    user().answer_message_box("Invalid data type", win::IDOK, "Set Data Type");
    EXPECT_EQ(RUNCOLATTRIBDLGBOX(0, item, 0), 1);
    // Type, justification and length were all filled in by choosing INTEGER; the script typed no
    // length.
    EXPECT_EQ(attribute(12), "INTEGER");
    EXPECT_EQ(attribute(9), "R");
    EXPECT_EQ(attribute(10), "12");
}

TEST_F(ColumnDialogs, AFormulaIsTestedThroughTheEngineBeforeItIsTaken) {
    eng.row("DICT.ORDERS", "TOTAL", record({{1, "S"}}));
    open("TOTAL");
    qvtest::when_dialog("Calculated Column Attributes", [](qvtest::DialogUser& d) {
        // The formula ends after the operator, so the compile that OK starts fails: the dialog
        // stays, OK is disabled and the error text appears.
        d.type(1330, "PRICE *");
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        EXPECT_FALSE(enabled(d.dialog(), win::IDOK));
        EXPECT_TRUE(text(d.dialog(), 1333).starts_with("Syntax error:\r\nLine 1: "))
            << text(d.dialog(), 1333);
        d.type(1330, "\b");  // emptied: OK again
        EXPECT_TRUE(enabled(d.dialog(), win::IDOK));
        d.press("Test Compile");
        EXPECT_EQ(text(d.dialog(), 1333), "No Formula");
        d.type(1330, "PRICE * QTY");
        d.press("Test Compile");
        EXPECT_EQ(text(d.dialog(), 1333), "Success");
        // The list item is chosen with its sample text. This script ends without closing the
        // dialog, and the next one goes on in the same dialog.
        d.choose(1331, "MD2,$ nnnn.nn     $1,234.56");
    });
    qvtest::when_dialog("Calculated Column Attributes", [](qvtest::DialogUser& d) {
        // By now the box has been cut to the code alone, which is what attribute 7 must hold.
        EXPECT_EQ(text(d.dialog(), 1331), "MD2,$");
        d.press("OK");
    });
    EXPECT_EQ(RUNCOLATTRIBDLGBOX(0, item, 0), 1);
    // The one beep belongs to the refused OK; the failed and successful test compiles add none.
    EXPECT_EQ(user().beeps().size(), 1u);
    EXPECT_EQ(attribute(8), "PRICE * QTY");
    EXPECT_EQ(attribute(7), "MD2,$");
}

// Whatever the engine answers, the test passes only when it finished and said
// nothing.
TEST_F(ColumnDialogs, TheFormulaTestTakesEngineAnswersOfAnyShape) {
    // One canned engine answer and whether compile_formula must accept it. Returned results never
    // matter, whether two values or bare separator bytes; a thrown ProcError fails even when its
    // text is empty.
    struct Case {
        const char* what;
        engine::NativeProc proc;
        bool passes;
    };
    const Case cases[] = {
        {"results",
         [](engine::NativeCall& c) {
             c.results = {"1", "2"};
         },
         true},
        {"failed without text", [](engine::NativeCall&) { throw engine::ProcError{""}; }, false},
        {"failed with text", [](engine::NativeCall&) { throw engine::ProcError{"E1"}; }, false},
        {"marks", [](engine::NativeCall& c) { c.results = {std::string("\xFE\xFD\xFC\xFF", 4)}; },
         true},
    };
    for (const Case& c : cases) {
        // Registering the procedure again replaces the one from the previous case.
        eng.native("TESTFORMULA", c.proc);
        std::string output;
        EXPECT_EQ(dictkit::compile_formula("X", output), c.passes) << c.what;
    }
}

// Mode 17 swaps OK and Cancel for a Close button, 1326. The editing controls checked here are
// disabled, and closing returns 0 with the item unchanged.
TEST_F(ColumnDialogs, AColumnThatMayNotChangeIsShownOnly) {
    open("AMOUNT", "ORDERS", 17);
    qvtest::when_dialog("Column Attributes", [](qvtest::DialogUser& d) {
        EXPECT_FALSE(visible(d.dialog(), win::IDOK));
        EXPECT_FALSE(visible(d.dialog(), win::IDCANCEL));
        EXPECT_TRUE(visible(d.dialog(), 1326));
        EXPECT_TRUE(enabled(d.dialog(), 1326));
        EXPECT_TRUE(enabled(d.dialog(), 1327));
        EXPECT_FALSE(enabled(d.dialog(), 1304));
        EXPECT_FALSE(enabled(d.dialog(), 1312));
        d.press("Close");
    });
    EXPECT_EQ(RUNCOLATTRIBDLGBOX(0, item, 0), 0);
    EXPECT_EQ(ISDICTITEMCHANGED(item), 0);
}

// Unlike the RTP57 table of the first test, an SQLSRV table has its native name button enabled.
// The engine procedure is replaced by one that refuses blanks.
TEST_F(ColumnDialogs, NativeNamesAreCheckedByTheEngineForTheTableType) {
    table("REMOTE", "SRV1:SALES", "SQLSRV");
    eng.row("DICT.REMOTE", "CUSTNO", record({{1, "F"}, {2, "1"}}));
    eng.native("MAP_COLUMNNAME", [](engine::NativeCall& c) {
        if (c.arg(2).find(' ') != std::string::npos)
            throw engine::ProcError{"REP140 Invalid column name " + c.arg(2)};
        // The answer has three fields, and the native name is the third: "custno" comes back as
        // "custno_N", which the box and attribute 16 show.
        c.results.push_back(c.arg(1) + qv::FIELD_MARK + c.arg(2) + qv::FIELD_MARK + c.arg(2) +
                            "_N");
    });
    open("CUSTNO", "REMOTE");
    qvtest::when_dialog("Column Attributes", [](qvtest::DialogUser& d) {
        EXPECT_TRUE(enabled(d.dialog(), 1302));
        d.press(1302);
        EXPECT_EQ(text(d.dialog(), 1301), "custno_N");
        d.press("OK");
    });
    qvtest::when_dialog("Native Name", [](qvtest::DialogUser& d) {
        // The blank makes the engine procedure throw; its text appears in the "Error" box and the
        // dialog stays open for the second try.
        d.type(101, "cust no");
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        d.type(101, "custno");
        d.press("OK");
    });
    user().answer_message_box("REP140 Invalid column name cust no", win::IDOK, "Error");
    EXPECT_EQ(RUNCOLATTRIBDLGBOX(0, item, 0), 1);
    EXPECT_EQ(attribute(16), "custno_N");
}

// Separator bytes would split the stored column record, so OK refuses them with a beep and keeps
// the dialog open, in the main dialog and in the description alike.
TEST_F(ColumnDialogs, TypedSeparatorBytesAreRefused) {
    open("AMOUNT");
    qvtest::when_dialog("Column Attributes", [](qvtest::DialogUser& d) {
        // Split so that the E after the escape is not taken as another hex digit.
        d.set_text(1325,
                   "US\xFE"
                   "ER");
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        d.set_text(1325, "USER");
        d.press(1304);
        d.press("OK");
    });
    qvtest::when_dialog("Column Description", [](qvtest::DialogUser& d) {
        d.set_text(101, "Amount\xFC");
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        // Cancel drops the refused text, so attribute 14 stays empty while the corrected "USER" is
        // stored.
        d.press("Cancel");
    });
    EXPECT_EQ(RUNCOLATTRIBDLGBOX(0, item, 0), 1);
    // One beep for each refused OK: the first in the attributes dialog, the second in the
    // description dialog.
    EXPECT_EQ(user().beeps().size(), 2u);
    EXPECT_EQ(attribute(29), "USER");
    EXPECT_EQ(attribute(14), "");
}

}  // namespace
}  // namespace dictkit_test
