// The Inspect/Modify windows: a value broken up at the marks, opened and
// closed by field, a part changed in the engine; opened by name, from the
// variable lists and up to ten at a time.
#include "inspect_windows.h"

#include <gtest/gtest.h>

#include "debugger_fixture.h"
#include "inspect_value.h"
#include "qvtest/dialog_script.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/message_box.h"
#include "win/messages.h"

namespace {

using namespace hlv;

// The marks handed to line_text for display. In the expected lines the third one, 0xB2, stands
// where the value holds 0xFD.
constexpr std::uint8_t kMarks[5] = {0xAE, 0xB9, 0xB2, 0xB3, 0xAA};

// Collects the lines as a window would list them, ending at the line that line_text reports as
// last. The max with 1 makes sure line_text(0) is asked even when line_count() is 0, so the
// placeholder of a value without content, such as <unassigned>, is collected too.
std::vector<std::string> lines_of(const InsModValue& v) {
    std::vector<std::string> out;
    for (int i = 0; i < std::max(1, v.line_count()); ++i) {
        bool last = false;
        InsModPosition at;
        out.push_back(v.line_text(i, kMarks, &last, &at));
        if (last) break;
    }
    return out;
}

// line_text fills in the position along with the text; the text is dropped here.
InsModPosition position_of(const InsModValue& v, int line) {
    bool last = false;
    InsModPosition at;
    v.line_text(line, kMarks, &last, &at);
    return at;
}

TEST(InsModValue, FieldsOpenIntoTheirValuesSubvaluesAndTextParts) {
    InsModValue v;
    ASSERT_TRUE(
        v.parse("A\xFD"
                "B\xFE"
                "C"));
    EXPECT_EQ(lines_of(v), (std::vector<std::string>{"<1>:A\xB2"
                                                     "B",
                                                     "<2>:C"}));
    EXPECT_EQ(v.state(0), LINE_CLOSED);
    EXPECT_EQ(v.state(1), LINE_SINGLE);
    ASSERT_TRUE(v.toggle(0));
    EXPECT_EQ(lines_of(v), (std::vector<std::string>{"<1>", "  <1,1>:A", "  <1,2>:B", "<2>:C"}));
    EXPECT_EQ(position_of(v, 2), (InsModPosition{1, 2, 0, 0}));
    EXPECT_EQ(position_of(v, 3), (InsModPosition{2, 0, 0, 0}));
    EXPECT_FALSE(v.toggle(1));  // an element line neither opens nor closes
    // The second toggle on the same line closes the field, and the count falls from four back to
    // two.
    ASSERT_TRUE(v.toggle(0));
    EXPECT_EQ(v.line_count(), 2);

    // The number of indices in a line follows the deepest mark met in its value: "A" FC "B" gives
    // <1,1,1> and <1,1,2>, while "C" FB "D" in the next value gives four indices, <1,2,1,1> and
    // <1,2,1,2>. The indent grows by two spaces with each further level.
    struct Case {
        std::string value;
        std::vector<std::string> opened;  // the first field's lines once opened
    } cases[] = {
        // A subvalue mark right at the start numbers the first element (1,1,1).
        {"\xFCX", {"<1>", "    <1,1,1>:''", "    <1,1,2>:X"}},
        {"A\xFC"
         "B\xFD"
         "C\xFB"
         "D",
         {"<1>", "    <1,1,1>:A", "    <1,1,2>:B", "      <1,2,1,1>:C", "      <1,2,1,2>:D"}},
        // 255 only ends the bytes before it: they form no part.
        {"A\xFF"
         "B\xFD"
         "C",
         {"<1>", "  <1,1>:B", "  <1,2>:C"}},
    };
    for (const Case& c : cases) {
        InsModValue w;
        ASSERT_TRUE(w.parse(c.value));
        ASSERT_TRUE(w.toggle(0)) << c.value;
        std::vector<std::string> shown = lines_of(w);
        // Compares as many lines as the case lists. A listing that is too short is padded with
        // empty strings here and so fails the comparison instead of reading past its end.
        shown.resize(c.opened.size());
        EXPECT_EQ(shown, c.opened) << c.value;
    }
}

// An empty string is still a value: it has one field, shown as '' at position {1, 0, 0, 0}. A
// value cleared with a reason has no numbered field, and its single line gives the reason.
TEST(InsModValue, EmptyUnassignedAndOutOfContextValues) {
    InsModValue v;
    ASSERT_TRUE(v.parse(""));
    EXPECT_EQ(lines_of(v), std::vector<std::string>{"<1>:''"});
    EXPECT_EQ(position_of(v, 0), (InsModPosition{1, 0, 0, 0}));
    v.clear(kUnassigned);
    EXPECT_EQ(lines_of(v), std::vector<std::string>{"<unassigned>"});
    v.clear(kOutOfContext);
    EXPECT_EQ(lines_of(v), std::vector<std::string>{"<Variable out of context>"});
    // A trailing field mark leaves an empty last field.
    ASSERT_TRUE(v.parse("A\xFE"));
    EXPECT_EQ(lines_of(v), (std::vector<std::string>{"<1>:A", "<2>:''"}));
    // The width is that of the field's content without the "<1>:" label: "A" is 1 wide and the
    // empty field 0.
    EXPECT_EQ(v.widest(), 1);
}

constexpr char kRecord[] =
    "PROCEDURE REC\n"
    "X = \"A\" : FM : \"B\" : VM : \"C\"\n"
    "Y = X\n"
    "RETURN Y";

class InspectWindows : public hlvtest::DebuggerTest {
  protected:
    void SetUp() override {
        hlvtest::DebuggerTest::SetUp();
        stop_in_debugger();
    }
    // The point lies 2 pixels from the left edge, in the row that row_y finds. Rows count the
    // lines shown at the moment, so the same field has another row once a field above it is
    // opened.
    void double_click(win::HWND w, int row, win::WPARAM keys = 0) {
        win::SendMessage(w, win::WM_LBUTTONDBLCLK, keys, win::MAKELONG(2, hlvtest::row_y(w, row)));
    }
    // The Inspect/Modify dialog with a name typed into it; the box that answers it.
    void inspect(const std::string& name, const std::string& box = {}) {
        // The script has to be registered before command 502 is sent, because the dialog is opened
        // and answered inside that SendMessage. By the time inspect returns, the new window can be
        // looked up. The name and the box text are captured by value.
        qvtest::when_dialog("Inspect/Modify", [this, name, box](qvtest::DialogUser& d) {
            d.type(1140, name);
            // The reply to the error box is queued before OK is pressed, since the press itself
            // brings the box up. An empty box text means that no error is expected.
            if (!box.empty()) user().answer_message_box(box, win::IDOK, "Inspect/Modify Error");
            d.press("OK");
        });
        win::SendMessage(hlv::g_dbg.hwndFrame, win::WM_COMMAND, 502, 0);
    }
};

// The steps given to then run while run() is held at the breakpoint. They store what they see in
// locals captured by reference, and the checks follow once the procedure has returned.
TEST_F(InspectWindows, ARecordFieldIsShownChangedAndTheProcedureGoesOnWithIt) {
    eng().procedure("REC", kRecord);
    breakpoint("REC", 2);
    std::vector<std::vector<std::string>> seen;
    std::string offered;
    then("inspect X, open its second field, change a value, go", [&] {
        inspect("X");
        const win::HWND w = hlvtest::child_titled("X: Inspect/Modify");
        ASSERT_NE(w, 0);
        seen.push_back(hlvtest::painted_texts(w));
        // Row 1 is "<2>:B²C". As field 2 has two values the double-click opens it, and the listing
        // grows to four rows, which puts <2,2>:C at row 3.
        double_click(w, 1);  // opens field 2
        seen.push_back(hlvtest::painted_texts(w));
        qvtest::when_dialog("Modify Variable", [&](qvtest::DialogUser& d) {
            char text[64] = {};
            // Read before set_text overwrites it, to check that the dialog starts out with the
            // current part, C, and not with the whole field.
            win::GetDlgItemText(d.dialog(), 1151, text, sizeof text);
            offered = text;
            d.set_text(1151, "Z");
            d.press("OK");
        });
        // An element line cannot be opened any further, so the double-click brings up Modify
        // Variable for that one part.
        double_click(w, 3);  // <2,2>:C
        seen.push_back(hlvtest::painted_texts(w));
        // Command 300 lets the stopped procedure go on.
        command(300);
    });
    EXPECT_EQ(run("RUN REC"), std::vector<std::string>{"A\xFE"
                                                       "B\xFD"
                                                       "Z"});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"<1>:A",
                                                 "<2>:B\xB2"
                                                 "C"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"<1>:A", "<2>", "  <2,1>:B", "  <2,2>:C"}));
    EXPECT_EQ(offered, "C");
    // After the change the value is read again with every field closed.
    EXPECT_EQ(seen[2], (std::vector<std::string>{"<1>:A",
                                                 "<2>:B\xB2"
                                                 "Z"}));
}

// An array the test lays out in engine memory over local A at the stop: its
// descriptor says 3 rows, its elements are the strings E0 to E3.
void make_array(engine::EngineMemory& mem, int slot) {
    // The arena offset of the current frame is stored in the engine state. The descriptors of the
    // locals start 32 bytes into the frame and take 16 bytes each, so slot 0 is at frame + 32 and
    // slot 1 at frame + 48.
    engine::Arena& a = mem.arena();
    std::uint32_t frame = 0;
    std::memcpy(&frame, a.at(mem.state() + engine::STATE_FRAME, 4), 4);
    const engine::FarPtr desc = frame + 32 + 16 * static_cast<engine::FarPtr>(slot);
    // Four elements for three rows, because element 0 has a place of its own: A(2) is at elements
    // + 32 and holds E2.
    const engine::FarPtr elements = a.alloc(16 * 4);
    for (int i = 0; i < 4; ++i)
        mem.set_string(elements + 16 * static_cast<engine::FarPtr>(i), "E" + std::to_string(i));
    // The local's old value is cleared before its descriptor is filled in as an array; clearing
    // later would undo the fields written below.
    mem.clear(desc);
    std::uint8_t* d = a.at(desc, 16);
    d[0] = engine::DESC_ARRAY;
    std::memcpy(d + 4, &elements, 4);
    d[12] = 3;
}

TEST_F(InspectWindows, AnArrayElementByNameTheSameWindowTwiceAndBadNames) {
    eng().procedure("ARR", "PROCEDURE ARR\nA = 1\nB = 2\nRETURN B");
    breakpoint("ARR", 2);
    // The array is built first and the debugger entered afterwards, so that A is already an array
    // when the window reads it.
    on_stop([this] {
        make_array(mem(), 0);
        return static_cast<int>(DebuggerStop());
    });
    std::vector<std::string> element, changed;
    std::string stored;
    int windows = 0;
    then("inspect A(2), change it, try the same and bad names", [&] {
        inspect("A(2)");
        const win::HWND w = hlvtest::child_titled("A(2): Inspect/Modify");
        ASSERT_NE(w, 0);
        element = hlvtest::painted_texts(w);
        qvtest::when_dialog("Modify Variable", [](qvtest::DialogUser& d) {
            d.set_text(1151, "NEW");
            d.press("OK");
        });
        double_click(w, 0);
        changed = hlvtest::painted_texts(w);
        std::uint32_t frame = 0;
        std::memcpy(&frame, mem().arena().at(mem().state() + engine::STATE_FRAME, 4), 4);
        std::uint32_t elements = 0;
        std::memcpy(&elements, mem().arena().at(frame + 32 + 4, 4), 4);
        // Follows the element pointer at byte 4 of slot 0's descriptor to element 2, 2 * 16 = 32
        // bytes in. This shows that the change reached engine memory and not just the window.
        stored = mem().string_of(elements + 32);
        // Spaces in the typed name make no difference: it is still A(2), and the count stays at 1.
        inspect(" A (2)");  // the same window again: brought to the top
        windows = InsModWindowCount();
        // A subscript of 0 is refused in either place, even though the array has storage for
        // element 0.
        for (const char* bad : {"A(0,2)", "A(1,0)"})
            inspect(bad, " The variable subscript is out of range. ");
        inspect("NOPE", " The specified variable does not exist. ");
        EXPECT_EQ(InspectByName("(1)", true), 0);  // no message at all
        EXPECT_EQ(InsModWindowCount(), 1);
        command(300);
    });
    EXPECT_EQ(run("RUN ARR"), std::vector<std::string>{"2"});
    EXPECT_EQ(element, std::vector<std::string>{"<1>:E2"});
    EXPECT_EQ(changed, std::vector<std::string>{"<1>:NEW"});
    EXPECT_EQ(stored, "NEW");
    EXPECT_EQ(windows, 1);
}

// @RECCOUNT finds the variable SC_ATRECCOUNT, while the window's title keeps the name as typed. At
// the stop the 7 is already assigned.
TEST_F(InspectWindows, TenWindowsAtMostAndAnAtSignStandsForSC_AT) {
    eng().procedure("MANY", "PROCEDURE MANY\nSC_ATRECCOUNT = 7\nX = 1\nRETURN X");
    breakpoint("MANY", 2);
    std::vector<std::string> at_sign;
    int beeps = 0;
    then("open eleven windows", [&] {
        EXPECT_EQ(InspectByName("@RECCOUNT", true), 1);
        at_sign = hlvtest::painted_texts(hlvtest::child_titled("@RECCOUNT: Inspect/Modify"));
        // Nine different subscripts make nine different names, and each gets its own window. With
        // @RECCOUNT that makes ten, the limit.
        for (int i = 1; i <= 9; ++i)
            EXPECT_EQ(InspectByName("X(" + std::to_string(i) + ")", true), 1);
        EXPECT_EQ(InsModWindowCount(), 10);
        user().answer_message_box(
            " The maximum number of Inspect/Modify\nwindows has been exceeded. ", win::IDOK,
            "Inspect/Modify Error");
        const auto before = user().beeps().size();
        InspectByName("X(10)", true);
        // The refused eleventh window costs two beeps in all, and the count stays at ten.
        beeps = static_cast<int>(user().beeps().size() - before);
        EXPECT_EQ(InsModWindowCount(), 10);
        command(300);
    });
    EXPECT_EQ(run("RUN MANY"), std::vector<std::string>{"1"});
    EXPECT_EQ(at_sign, std::vector<std::string>{"<1>:7"});
    EXPECT_EQ(beeps, 2);
}

// Both procedures have a breakpoint, so one run stops twice, first in SUB and then in TOP, and
// each then step serves one stop. B's window stays open between them: it shows hi! in SUB and the
// out of context line in TOP, where SUB's local cannot be reached.
TEST_F(InspectWindows, ALocalIsOutOfContextInAnotherProcedure) {
    eng().procedure("SUB", "PROCEDURE SUB(A)\nB = A : \"!\"\nRETURN B");
    eng().procedure("TOP", "PROCEDURE TOP\nX = SUB(\"hi\")\nY = X\nRETURN Y");
    breakpoint("SUB", 2);
    breakpoint("TOP", 2);
    std::vector<std::vector<std::string>> seen;
    then("inspect B in SUB, go", [&] {
        EXPECT_EQ(InspectByName("B", true), 1);
        seen.push_back(hlvtest::painted_texts(hlvtest::child_titled("B: Inspect/Modify")));
        command(300);
    });
    then("look at B's window in TOP, go", [&] {
        const win::HWND w = hlvtest::child_titled("B: Inspect/Modify");
        seen.push_back(hlvtest::painted_texts(w));
        // Out of context nothing can be changed.
        const auto before = user().beeps().size();
        double_click(w, 0);
        EXPECT_EQ(user().beeps().size() - before, 1u);
        command(300);
    });
    EXPECT_EQ(run("RUN TOP"), std::vector<std::string>{"hi!"});
    EXPECT_EQ(seen,
              (std::vector<std::vector<std::string>>{{"<1>:hi!"}, {"<Variable out of context>"}}));
}

// Engine memory that lies about a length, and a symbol table whose variable
// list never ends: refused, the window or the box says so.
TEST_F(InspectWindows, LyingEngineMemoryAndAnEndlessVariableListAreRefused) {
    eng().procedure("LIE", "PROCEDURE LIE\nX = \"ab\"\nY = 1\nRETURN Y");
    breakpoint("LIE", 2);
    on_stop([this] {
        std::uint32_t frame = 0;
        std::memcpy(&frame, mem().arena().at(mem().state() + engine::STATE_FRAME, 4), 4);
        std::uint8_t* d = mem().arena().at(frame + 32, 16);
        // Bytes 2 and 3 hold the length, low byte first: 0x13 * 256 + 0x88 = 4864 + 136 = 5000.
        d[2] = 0x88;  // X claims 5000 bytes in a block of two
        d[3] = 0x13;
        const int r = DebuggerStop();
        // The true length, 2, is put back as soon as the debugger returns, before the engine goes
        // on working with X.
        d[2] = 2;
        d[3] = 0;
        return r;
    });
    std::vector<std::string> shown;
    then("inspect X, go", [&] {
        EXPECT_EQ(InspectByName("X", true), 1);
        shown = hlvtest::painted_texts(hlvtest::child_titled("X: Inspect/Modify"));
        command(300);
    });
    EXPECT_EQ(run("RUN LIE"), std::vector<std::string>{"1"});
    // The window opens all the same, but shows the value as unassigned instead of reading beyond
    // its block.
    EXPECT_EQ(shown, std::vector<std::string>{"<unassigned>"});

    // The object record's symbol list has no line feed at all: no table.
    eng().native("HLV_LOADREC", [this](engine::NativeCall& c) {
        // A key with a leading * asks for the object record of that program; other keys are
        // answered with the source as usual.
        if (c.arg(1) == "*LIE") {
            std::string record(6, '\0');
            record += "*SYMBOLS LIE X,-1,0 Y,-1,1";
            // The record is 6 header bytes and 26 of text, 32 in all, which fits in one char. The
            // high bytes of the three offsets stay 0.
            const auto at = static_cast<char>(record.size());
            record[0] = record[2] = record[4] = at;
            return c.results.push_back(record);
        }
        c.results.push_back(eng()->program(c.arg(1))->program.source);
    });
    // The first run has already loaded LIE's symbol table. The caches are dropped so that the
    // record is asked for again and the answer above is used.
    DropAllCaches();
    then("inspect X without a symbol table, go", [&] {
        user().answer_message_box(
            "The symbol table is missing. Variable cannot be inspected/modified.", win::IDOK,
            "Quorvex Debugger");
        EXPECT_EQ(InspectByName("X", false), 0);
        command(300);
    });
    EXPECT_EQ(run("RUN LIE"), std::vector<std::string>{"1"});
}

}  // namespace
