// Edit tables: a grid built from its definition, driven by the engine's
// properties and methods and by a person at the keyboard.
#include "edit_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "control_methods.h"
#include "controls/datatbl.h"
#include "form_fixture.h"
#include "object_registry.h"
#include "property_request.h"
#include "qv/marks.h"
#include "qvtest/input.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

using namespace datatbl;

// '^' FIELD_MARK, '|' PART_MARK and '~' VALUE_MARK.
std::string m(const std::string& text) {
    std::string out = with_marks(text);
    for (char& c : out)
        if (c == '~') c = qv::VALUE_MARK;
    return out;
}

// A form with grids, typed into as a person types: each character and key
// reaches the window that has the focus when it is typed (the cell editor
// once a cell is open).
class GridTest : public FormTest {
  protected:
    static void type(std::string_view text) {
        for (const char c : text) {
            qvtest::type_text(std::string_view(&c, 1));
            pump();
        }
    }
    static void key(int vk) {
        qvtest::press_key(vk);
        pump();
    }
};

class EditTable : public GridTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // G: two columns of 5 and 3 characters, 60 and 40 pixels wide, no row
        // header, two rows of initial data. M: several rows may be selected.
        build_form({"C||WINDOW||0|0|400|300|C|1|1|0|0|C",
                    "C.G|DataTbl|EDITTABLE|C|10|10|200|120||1|1|0|0|C|||||||||a\xFB"
                    "b^c\xFB"
                    "d||||5^3|2|0||0^60^40|Name^Code",
                    "C.M||EDITTABLE|C|10|140|200|100||1|1|1073742336|0|C.G||||||||||||||4|0||30"});
        grid = find_object("C.G");
    }
    std::string get(const char* property, const char* object = "C.G") {
        return PM_OBJECTPROPERTY(object, property, "", PR_GET);
    }
    std::string set(const char* property, const std::string& value, const char* object = "C.G") {
        return PM_OBJECTPROPERTY(object, property, m(value), PR_SET);
    }
    std::string run(const char* method, const std::string& arguments, const char* object = "C.G") {
        const win::HWND hwnd = find_object(object);
        return control_method(hwnd, object_type_of(hwnd), method, m(arguments));
    }
    win::WORD len(const char* object = "C.G") { return win::GetProp(find_object(object), "LEN"); }

    win::HWND grid = 0;
};

TEST_F(EditTable, IsBuiltFromItsDefinition) {
    ASSERT_NE(grid, 0);
    EXPECT_EQ(get("TYPE"), "EDITTABLE");
    EXPECT_EQ(len(), 6 + 4 + 1);
    EXPECT_EQ(get("LIST"), m("a~b^c~d"));
    EXPECT_EQ(get("LIMIT"), m("2^2"));
    EXPECT_EQ(run("COLCHARS", "0"), m("5^3"));
    EXPECT_EQ(run("COLWIDTH", "0"), m("60^40"));
    EXPECT_EQ(run("COLSTYLE", "0"), m("256^256"));
    EXPECT_EQ(get("LABEL"), m("Name^Code"));
    // Without a row header the grid loses the header bits.
    EXPECT_EQ(win::SendMessage(grid, DT_GETSTYLE, 0, 0) & DTS_ROWHEADER, 0);
    // The default grid: four columns of the remaining width, 30 pixels header.
    const win::HWND other = find_object("C.M");
    EXPECT_EQ(win::SendMessage(other, DT_GETCOLWIDTH, static_cast<win::WPARAM>(-2), 0), 15);
    win::RECT client{};
    win::GetClientRect(other, &client);
    const long width = (client.right - 30) / 4 / 2 * 2;
    EXPECT_EQ(run("COLWIDTH", "0", "C.M"),
              m(std::to_string(width) + "^" + std::to_string(width) + "^" + std::to_string(width) +
                "^" + std::to_string(width)));
    EXPECT_EQ(len("C.M"), 4 * (width / 6 + 1) + 1);
}

TEST_F(EditTable, MethodsChangeRowsCellsAndColumns) {
    struct Case {
        const char* method;
        const char* arguments;
        const char* reply;
        const char* listAfter;
    };
    const Case cases[] = {
        {"INSERT", "-1|e~f^g", "4", "a~b^c~d^e~f^g~"},
        {"INSERT", "1|x", "1", "x~^a~b^c~d^e~f^g~"},
        {"INSERT", "9|no", "", "x~^a~b^c~d^e~f^g~"},
        {"DELETE", "1", "x~", "a~b^c~d^e~f^g~"},
        {"DELETE", "-1", "g~", "a~b^c~d^e~f"},
        {"DELETE", "7", "", "a~b^c~d^e~f"},
        {"MOVE_ROW", "1|9", "", "a~b^c~d^e~f"},
        {"MOVE_ROW", "1|4", "-1", "c~d^e~f^a~b"},
        {"MOVE_ROW", "3|1", "1", "a~b^c~d^e~f"},
        {"UPDATE", "2|long text~wxyz", "2", "a~b^long ~wxy^e~f"},
        {"TEXT_BY_POS", "2|1", "b", "a~b^long ~wxy^e~f"},
        {"TEXT_BY_POS", "1|3|abcdefgh", "e", "a~b^long ~wxy^abcde~f"},
        {"TEXT_BY_POS", "0|2", "long ~wxy", "a~b^long ~wxy^abcde~f"},
        {"TEXT_BY_POS", "0|2|q", "long ~wxy", "a~b^q~^abcde~f"},
        {"TEXT_BY_POS", "2|0|1^2", "b^^f", "a~1^q~2^abcde~"},
        {"TEXT_BY_POS", "0|0", "a~1^q~2^abcde~", "a~1^q~2^abcde~"},
        {"TEXT_BY_POS", "3|1", "", "a~1^q~2^abcde~"},
        {"NO_SUCH", "", "", "a~1^q~2^abcde~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.arguments);
        EXPECT_EQ(run(c.method, c.arguments), m(c.reply));
        EXPECT_EQ(get("LIST"), m(c.listAfter));
    }
}

TEST_F(EditTable, TablesAreReplacedByRowsAndByColumns) {
    // LIST set on a grid whose current row was 10: the current row moves to the
    // last row, the first visible row up with it.
    set("LIST", "1^2^3^4^5^6^7^8^9^10^11^12");
    set("SELPOS", "1^10");
    win::SendMessage(grid, DT_SETTOPROW, 0, 8);
    EXPECT_EQ(set("LIST", "x^y^z"), m("1~^2~^3~^4~^5~^6~^7~^8~^9~^10~^11~^12~"));
    EXPECT_EQ(get("SELPOS"), m("1^3"));
    EXPECT_EQ(get("TOPPOS"), m("1^2"));
    // ARRAY: the longer column appends rows, the shorter one leaves them empty.
    set("ARRAY", "p~q~r^s");
    EXPECT_EQ(get("LIST"), m("p~s^q~^r~"));
    EXPECT_EQ(get("ARRAY"), m("p~q~r^s~~"));
    // ROWDATA with fewer values empties the rest of the current row.
    set("SELPOS", "1^1");
    set("ROWDATA", "only");
    EXPECT_EQ(get("ROWDATA"), m("only^"));
    EXPECT_EQ(set("COLDATA", "u~v"), m("only~q~r"));
    EXPECT_EQ(get("LIST"), m("u~^v~^~"));
    EXPECT_EQ(get("TEXT"), "u");
    EXPECT_EQ(set("TEXT", "new"), "u");
    set("ACCESSPOS", "2^3");
    EXPECT_EQ(get("ACCESSPOS"), m("2^3"));
    EXPECT_EQ(set("ACCESSDATA", "abcdef"), "");
    EXPECT_EQ(get("LIST"), m("new~^v~^~abc"));
    // A table too large for one answer is answered empty.
    std::string rows;
    for (int i = 0; i < 6000; ++i) rows += (i ? "^" : "") + std::string("r");
    set("LIST", rows);
    EXPECT_EQ(get("LIMIT"), m("2^6000"));
    EXPECT_EQ(get("LIST"), "");
}

TEST_F(EditTable, ColumnsAreInsertedDeletedAndSet) {
    // An empty description: style 256, two characters, 12 pixels; LEN grows by 3.
    EXPECT_EQ(run("INSERTCOL", "3|"), "3");
    EXPECT_EQ(len(), 14);
    EXPECT_EQ(run("COLSTYLE", "3"), "256");
    EXPECT_EQ(run("COLCHARS", "3"), "2");
    EXPECT_EQ(run("COLWIDTH", "3"), "12");
    EXPECT_EQ(run("INSERTCOL", "1|Id^7^4^0^1~22222~3"), "1");
    EXPECT_EQ(len(), 19);
    EXPECT_EQ(get("LIST"), m("1~a~b~^2222~c~d~"));
    EXPECT_EQ(run("INSERTCOL", "9|x"), "");
    // DELETECOL answers title, style, count and width in dialog units.
    EXPECT_EQ(run("DELETECOL", "1"), m("Id^7^4^12"));
    EXPECT_EQ(len(), 14);
    EXPECT_EQ(get("LIST"), m("a~b~^c~d~"));
    // COLCHARS changes LEN by the difference and cuts the cells.
    EXPECT_EQ(run("COLCHARS", "1|1"), "5");
    EXPECT_EQ(len(), 10);
    EXPECT_EQ(run("COLWIDTH", "0|80^0^30"), m("60^40^12"));
    EXPECT_EQ(run("COLWIDTH", "0"), m("80^40^30"));
    // COLLABEL for every column with one title empties the other titles.
    EXPECT_EQ(run("COLLABEL", "0|First"), m("Name^Code^"));
    EXPECT_EQ(get("LABEL"), m("First^^"));
    EXPECT_EQ(run("COLLABEL", "4|x"), "");
    // A grid that keeps its columns takes none.
    win::SendMessage(grid, DT_SETSTYLE, 0,
                     win::SendMessage(grid, DT_GETSTYLE, 0, 0) | DTS_FIXEDCOLS);
    EXPECT_EQ(run("INSERTCOL", "1|x"), "");
}

TEST_F(EditTable, SelectionInTheThreeStyles) {
    set("SELPOS", "1^1");
    set("SELPOS", "2^2");
    EXPECT_EQ(get("SELPOS"), m("2^2"));
    EXPECT_EQ(get("PREVSELPOS"), m("1^1"));
    set("SELPOS", "3^1");  // no third column: nothing
    EXPECT_EQ(get("SELPOS"), m("2^2"));
    // Several rows: each listed row's selection is inverted.
    set("LIST", "1^2^3", "C.M");
    // The first fill puts the current cell on the first cell; no row is selected.
    EXPECT_EQ(get("SELPOS", "C.M"), m("1^0"));
    set("SELPOS", "2^1~3", "C.M");
    EXPECT_EQ(get("SELPOS", "C.M"), m("2^1~3"));
    set("SELPOS", "^3", "C.M");
    EXPECT_EQ(get("SELPOS", "C.M"), m("2^1"));
    // Several columns: the columns are inverted instead.
    const win::HWND other = find_object("C.M");
    win::SendMessage(other, DT_SETSTYLE, 0,
                     (win::SendMessage(other, DT_GETSTYLE, 0, 0) & ~DTS_MULTIROW) | DTS_MULTICOL);
    // (Column 2 stays selected from the set above, which selects its columns.)
    set("SELPOS", "1~4^2", "C.M");
    EXPECT_EQ(get("SELPOS", "C.M"), m("1~2~4^2"));
    set("SELPOS", "4^2", "C.M");
    EXPECT_EQ(get("SELPOS", "C.M"), m("1~2^2"));
}

TEST_F(EditTable, ColoursFontsAndSorting) {
    EXPECT_EQ(run("COLOR_BY_POS", "1|2|255"), "1");
    EXPECT_EQ(run("COLOR_BY_POS", "1|2"), "255");
    EXPECT_EQ(run("COLOR_BY_POS", "0|2"), "-1");
    EXPECT_EQ(run("COLOR_BY_POS", "0|0|0^65280"), "1");
    EXPECT_EQ(run("COLOR_BY_POS", "0|0"), "-1");  // the background was kept
    EXPECT_NE(run("FONT_BY_POS",
                  "2|0|Arial\xFD"
                  "10"),
              "0");
    EXPECT_NE(run("FONT_BY_POS", "2|0"), "0");
    EXPECT_EQ(run("FONT_BY_POS", "1|0"), "0");
    EXPECT_EQ(set("SORTEDCOL", "2^1"), m("0^0"));
    EXPECT_EQ(get("SORTEDCOL"), m("2^1"));
    set("BACKCOLOR", "255");
    EXPECT_EQ(win::SendMessage(grid, DT_GETTABLECOLOR, 0, 0), 255);
}

TEST_F(EditTable, APersonEditsCellsAndTheEngineEndsTheEdit) {
    win::SetFocus(grid);
    set("SELPOS", "1^1");
    type("zz");
    key(win::VK_RETURN);
    EXPECT_EQ(get("TEXT"), "zz");
    EXPECT_EQ(win::GetFocus(), grid);
    key(win::VK_DOWN);
    key(win::VK_RIGHT);
    EXPECT_EQ(get("SELPOS"), m("2^2"));
    // Typing more than the column holds is cut at the column's count.
    type("12345");
    key(win::VK_RETURN);
    EXPECT_EQ(get("TEXT"), "123");
    // Text the person is typing is dropped when the engine writes the cell.
    type("9");
    set("TEXT", "e");
    EXPECT_EQ(win::GetFocus(), grid);
    key(win::VK_RETURN);
    EXPECT_EQ(get("TEXT"), "e");
    // A row written elsewhere leaves the editor alone; its own row ends it.
    type("7");
    run("UPDATE", "1|p~q");
    key(win::VK_RETURN);
    EXPECT_EQ(get("TEXT"), "7");
    type("8");
    run("UPDATE", "2|r~s");
    key(win::VK_RETURN);
    EXPECT_EQ(get("TEXT"), "s");
    // F2 opens the cell with its text; Esc drops what was typed.
    key(win::VK_F2);
    type("x");
    EXPECT_EQ(get("SELECTION"), m("3^0"));
    key(win::VK_ESCAPE);
    EXPECT_EQ(get("TEXT"), "s");
    key(win::VK_F2);
    type("t");
    key(win::VK_RETURN);
    EXPECT_EQ(get("TEXT"), "st");
    run("UPDATE", "1|zz~b");
    run("UPDATE", "2|c~e");
    // Insert adds a row before the current one, Ctrl+Delete removes it.
    key(win::VK_INSERT);
    EXPECT_EQ(get("LIST"), m("zz~b^~^c~e"));
    win::keyboard::set_key_down(win::VK_CONTROL, true);
    key(win::VK_DELETE);
    win::keyboard::set_key_down(win::VK_CONTROL, false);
    EXPECT_EQ(get("LIST"), m("zz~b^c~e"));
}

TEST_F(EditTable, TheGridDrawsItsCells) {
    run("COLOR_BY_POS", "0|0|255");
    set("SELPOS", "2^2");
    const win::HWND multi = find_object("C.M");
    ASSERT_TRUE(win::IsWindowVisible(grid));
    win::InvalidateRect(grid, nullptr, win::TRUE);
    win::UpdateWindow(grid);
    const win::HDC dc = win::GetDC(grid);
    // Row 1 (below the title bar) in the table's background colour, the
    // title bar in the window's.
    EXPECT_EQ(win::GetPixel(dc, 50, kRowHeight + 8), win::RGB(255, 0, 0));
    EXPECT_EQ(win::GetPixel(dc, 50, 8), win::GetSysColor(win::COLOR_WINDOW));
    win::ReleaseDC(grid, dc);
    // A selected row is drawn inverted.
    set("LIST", "1^2", "C.M");
    run("COLOR_BY_POS", "0|0|255", "C.M");
    set("SELPOS", "1^2", "C.M");
    win::UpdateWindow(multi);
    const win::HDC mdc = win::GetDC(multi);
    const int x = 15 + 4;  // past the 15-unit row header
    EXPECT_EQ(win::GetPixel(mdc, x * 2, 2 * kRowHeight + 8), win::RGB(0, 255, 255));
    EXPECT_EQ(win::GetPixel(mdc, x * 2, kRowHeight + 8), win::RGB(255, 0, 0));
    win::ReleaseDC(multi, mdc);
}

class EditTableEvents : public GridTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // G takes CHAR, R takes CHAR and the characters it is given (PSS
        // 0x0010); N has PSS 0x0010 but no CHAR handler.
        build_form({"E||WINDOW||0|0|300|400|E|1|1|0|0|E||||||||RP",
                    "E.G||EDITTABLE|E|0|0|200|100||1|1|0|0|E|||||||"
                    "CHANGED*H^POSCHANGED*H^INSERTROW*H^DELETEROW*H^CHAR*H||a\xFB"
                    "b^c\xFB"
                    "d||||4^4|2|0||0^40^40",
                    "E.R||EDITTABLE|E|0|110|200|100||1|1|0|16|E.G|||||||"
                    "CHANGED*H^CHAR*H||a\xFB"
                    "b||||4^4|2|0||0^40^40",
                    "E.N||EDITTABLE|E|0|220|200|100||1|1|0|16|E.R|||||||"
                    "CHANGED*H||a\xFB"
                    "b||||4^4|2|0||0^40^40"});
        grid = find_object("E.G");
        win::SetFocus(grid);
        pump();
        delivered.clear();
    }
    // The event and its parameters of each delivery since the last call.
    std::vector<std::vector<std::string>> taken() {
        pump();
        std::vector<std::vector<std::string>> events;
        for (const auto& args : delivered) events.emplace_back(args.begin() + 3, args.end());
        delivered.clear();
        return events;
    }
    win::HWND grid = 0;
};

using Events = std::vector<std::vector<std::string>>;

TEST_F(EditTableEvents, APersonsEditsReachTheEngine) {
    qvtest::click(grid, 50, kRowHeight + 8);  // the second column of the first row
    EXPECT_EQ(taken(), (Events{{"POSCHANGED*H", "2", "1"}}));
    // The first character is the grid's own, the next one comes from its
    // cell editor: the engine hears of both alike.
    type("zy");
    EXPECT_EQ(taken(),
              (Events{{"CHAR*H", "z", "0", "0", "0", "0"}, {"CHAR*H", "y", "0", "0", "0", "0"}}));
    EXPECT_NE(win::SendMessage(grid, DT_GETSTYLE, 0, 0) & DTS_EDITORSTATE, 0);
    // A character sent to the grid itself while its editor is open is swallowed.
    qvtest::type_text("q", grid);
    EXPECT_EQ(taken(), Events{});
    // CHANGED reads the cell of the change, though the grid has moved on.
    key(win::VK_DOWN);
    EXPECT_EQ(taken(), (Events{{"CHANGED*H", "zy"}, {"POSCHANGED*H", "2", "2"}}));
    EXPECT_EQ(win::SendMessage(grid, DT_GETSTYLE, 0, 0) & DTS_EDITORSTATE, 0);
    key(win::VK_INSERT);
    EXPECT_EQ(taken(), (Events{{"INSERTROW*H", "2"}}));
    // Parameters are read as the event is delivered.
    key(win::VK_DOWN);
    EXPECT_EQ(taken(), (Events{{"POSCHANGED*H", "2", "3"}}));
    // DELETEROW takes the row's text as the grid tells of the deletion.
    win::keyboard::set_key_down(win::VK_CONTROL, true);
    key(win::VK_DELETE);
    win::keyboard::set_key_down(win::VK_CONTROL, false);
    EXPECT_EQ(taken(), (Events{{"DELETEROW*H", "3", std::string("c") + qv::VALUE_MARK + "d"}}));
    EXPECT_EQ(PM_OBJECTPROPERTY("E.G", "LIST", "", PR_GET), m("a~zy^~"));
    // Tab leaves the editor with its text kept and moves along the tab ring.
    key(win::VK_UP);
    taken();
    type("w\t");
    EXPECT_EQ(taken(), (Events{{"CHAR*H", "w", "0", "0", "0", "0"}, {"CHANGED*H", "w"}}));
    EXPECT_EQ(win::GetFocus(), find_object("E.R"));
    // So does the focus going elsewhere while the person types.
    win::SetFocus(grid);
    type("v");
    win::SetFocus(find_object("E.N"));
    EXPECT_EQ(taken(), (Events{{"CHAR*H", "v", "0", "0", "0", "0"}, {"CHANGED*H", "v"}}));
    EXPECT_EQ(win::SendMessage(grid, DT_GETSTYLE, 0, 0) & DTS_EDITORSTATE, 0);
}

TEST_F(EditTableEvents, ChangedReadsItsCellInRowsPastSixteenBits) {
    std::string rows;
    for (int i = 0; i < 40000; ++i) rows += "r^";
    PM_OBJECTPROPERTY("E.G", "LIST", m(rows + "last"), PR_SET);
    PM_OBJECTPROPERTY("E.G", "SELPOS", m("1^40001"), PR_SET);
    taken();
    type("n");
    key(win::VK_UP);
    EXPECT_EQ(taken(), (Events{{"CHAR*H", "n", "0", "0", "0", "0"},
                               {"CHANGED*H", "n"},
                               {"POSCHANGED*H", "1", "40000"}}));
}

TEST_F(EditTableEvents, AnEngineThatTakesCharactersRefusesThemToTheCell) {
    struct Case {
        const char* object;
        bool refused;
    };
    for (const Case c : {Case{"E.R", true}, Case{"E.N", false}}) {
        SCOPED_TRACE(c.object);
        const win::HWND table = find_object(c.object);
        win::SetFocus(table);
        PM_OBJECTPROPERTY(c.object, "SELPOS", m("1^1"), PR_SET);
        taken();
        // Typed on the grid, and typed into its open editor.
        type("x");
        key(win::VK_RETURN);
        key(win::VK_F2);
        type("y");
        key(win::VK_RETURN);
        const std::string text = PM_OBJECTPROPERTY(c.object, "TEXT", "", PR_GET);
        if (c.refused) {
            EXPECT_EQ(text, "a");
            EXPECT_EQ(taken(), (Events{{"CHAR*H", "x", "0", "0", "0", "0"},
                                       {"CHAR*H", "y", "0", "0", "0", "0"}}));
        } else {
            EXPECT_EQ(text, "xy");
            EXPECT_EQ(taken(), (Events{{"CHANGED*H", "x"}, {"CHANGED*H", "xy"}}));
        }
    }
}

}  // namespace
}  // namespace quorvue::testing
