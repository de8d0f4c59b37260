// Engine answers of the wrong shape reach the dialogs and the layer: records
// without their fields, lists that do not end, keys without their parts,
// entries without values. Each is refused or skipped; nothing breaks.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/trv.h"
#include "controls/trv_functions.h"
#include "entboxes_fixture.h"
#include "list_moves.h"
#include "module_state.h"
#include "outline_support.h"
#include "qvtest/dialog_script.h"
#include "repository_layer.h"
#include "win/control_constants.h"
#include "win/message_box.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace {

using namespace entboxes;
using entboxes_test::CallerTexts;
using entboxes_test::EntboxesTest;
using entboxes_test::fm;

// Fixture for tests that put a canned answer or a failure in the place of an engine procedure and
// then go through a dialog or layer function. The replacement and the dialog script both have to
// stand before the call under test, because that call runs them.
class BadAnswers : public EntboxesTest {
  protected:
    // The procedure answers the list, one result value (a row) per entry.
    void answer(const char* procedure, std::string list) {
        // The list is captured by value, so the handler can outlive this call and answer a
        // repeated request in full again.
        eng.native(procedure, [list](engine::NativeCall& c) {
            std::size_t at = 0;
            for (;;) {
                const std::size_t end = list.find('\xFE', at);
                // At the last entry the count is npos and substr takes the rest. A trailing mark
                // therefore yields one more, empty value ("A\xFE" gives "A" and ""), and an empty
                // list yields one empty value, not none.
                c.results.push_back(list.substr(at, end == std::string::npos ? end : end - at));
                if (end == std::string::npos) return;
                at = end + 1;
            }
        });
    }
    // The procedure fails without a result, unlike answer(procedure, ""), which succeeds with one
    // empty value.
    void nothing(const char* procedure) {
        eng.native(procedure, [](engine::NativeCall&) { throw engine::ProcError{"REP999 no"}; });
    }
};

TEST_F(BadAnswers, AnApplicationRecordWithoutItsFieldsFallsBackToTheDialog) {
    eng.row("SYSAPPS", "SHORT", "Only a title");
    CallerTexts c(nullptr, "ANN", "secret1");
    qvtest::when_dialog("SHORT - Login", [](qvtest::DialogUser& d) { d.press("Cancel"); });
    EXPECT_EQ(RUNENTBOXES(0, "SHORT", &c.database, &c.user, &c.password, &c.entry, 0), 0);
    EXPECT_EQ(c.database, nullptr);
}

TEST_F(BadAnswers, AnApplicationListWithEmptyEntriesAndNoEnd) {
    // The mark at the end turns four entries into five values: "", SALESAPP, "", a pair of bare
    // marks and "". The count of 5 below shows that the chooser keeps the empty ones too.
    answer("LIST_KEYS", fm({"", "SALESAPP", "", "\xFD\xFD"}) + "\xFE");
    CallerTexts c("NOTLISTED", "ANN", nullptr);
    qvtest::when_dialog("Open Application", [](qvtest::DialogUser& d) {
        EXPECT_EQ(win::SendMessage(d.item(8672), win::CB_GETCOUNT, 0, 0), 5);
        d.choose(8672, "SALESAPP");
        d.type(8566, "ANN");
        d.type(8574, "secret1");
        d.press("OK");
    });
    EXPECT_EQ(OPENENTBOXES(0, 0, &c.application, &c.database, &c.user, &c.password, &c.entry, 1),
              1);
    EXPECT_EQ(CallerTexts::s(c.application), "SALESAPP");
}

TEST_F(BadAnswers, NoApplicationListGivesAnEmptyChooser) {
    nothing("LIST_KEYS");
    CallerTexts c(nullptr, nullptr, nullptr);
    qvtest::when_dialog("Open Application", [](qvtest::DialogUser& d) {
        EXPECT_EQ(win::SendMessage(d.item(8672), win::CB_GETCOUNT, 0, 0), 0);
        d.type(8566, "ANN");
        // With nothing to choose, OK ends in the message box and leaves the dialog open, so the
        // script still has to press Cancel.
        d.press("OK");
        d.press("Cancel");
    });
    // The name between the parentheses is empty, hence the two spaces. The answer is set up before
    // the call because the box appears while the script is running.
    user().answer_message_box("Application does not exist.\r\n(  )", win::IDOK);
    EXPECT_EQ(OPENENTBOXES(0, 0, &c.application, &c.database, &c.user, &c.password, &c.entry, 1),
              0);
}

TEST_F(BadAnswers, KeysWithoutTheirPartsPreselectNothing) {
    // A full key has four parts between three stars. These have no star, one or two stars, three
    // stars with empty parts, or no text.
    for (const char* key : {"NOSTARS", "A*B", "SALESAPP*QVWINEXE*", "***", ""}) {
        // The dialog takes the address of the pointer, so it gets a QVCDUPSTRING copy instead of
        // the literal, and whatever held points to afterwards goes to QVCFREE.
        char* held = QVCDUPSTRING(key);
        qvtest::when_dialog("Select Entity", [](qvtest::DialogUser& d) { d.press("Cancel"); });
        EXPECT_EQ(OPENENTITYDLG(0, 1, "SALESAPP", "QVWINEXE", &held, 1), 0) << key;
        QVCFREE(held);
    }
}

TEST_F(BadAnswers, TypeAndClassListsOfOddShapes) {
    // Types with empty entries and a trailing mark, classes with an empty
    // first value: the empty type is an item like any other; the classes
    // count as none and the entities come straight away.
    answer("GET_REPOS_TYPES", fm({"QVWINEXE", "", "DOC"}) + "\xFE");
    answer("GET_REPOS_CLASSES", fm({"", "TXT"}));
    char* key = nullptr;
    qvtest::when_dialog("Select Entity", [](qvtest::DialogUser& d) {
        const win::HWND o = d.item(8501);
        EXPECT_EQ(TRVGETITEMCOUNT(o), 4);
        // With rows 16 pixels high, y = 2 * 16 + 2 = 34 lies in the third row. The items are
        // QVWINEXE, "", DOC and "", so the double click lands on DOC.
        win::SendMessage(o, win::WM_LBUTTONDBLCLK, 0, win::MAKELPARAM(30, 2 * 16 + 2));
        EXPECT_EQ(TRVGETITEMCOUNT(o), 4);  // DOC got no class items
        d.press("Cancel");
    });
    EXPECT_EQ(OPENENTITYDLG(0, 1, "SALESAPP", nullptr, &key, 1), 0);
}

TEST_F(BadAnswers, TypeCacheAndUserListsWithoutTheirValues) {
    // The literals are split after \xFD because a hex escape takes in following hex digits:
    // "\xFDDoc" would read the D as part of the escape.
    answer("GET_ALL_TYPES", fm({"QVWINEXE", "\xFD",
                                "DOC\xFD"
                                "Doc\xFD"
                                "more",
                                ""}));
    ASSERT_TRUE(CMLOADTYPECACHE("SALESAPP"));
    // The empty entry is a type of the cache like any other.
    EXPECT_EQ(take(CMTRANSLATEDISPTYPE("QVWINEXE,DOC,NOSUCH,", ",")), "QVWINEXE,Doc,");
    answer("LIST_USERS", fm({"ANN", "BOB\xFD",
                             "\xFD"
                             "9",
                             "CY\xFDX"}));
    // A missing level (ANN) and an empty one (BOB) both read as 0, while the entry without a name
    // is found under the empty name.
    EXPECT_EQ(CMLISTUSERLEVEL("ANN"), 0);
    EXPECT_EQ(CMLISTUSERLEVEL("BOB"), 0);
    EXPECT_EQ(CMLISTUSERLEVEL(""), 9);
    // A failed request makes the load report false even though an earlier load in this test
    // succeeded.
    nothing("GET_ALL_TYPES");
    EXPECT_FALSE(CMLOADTYPECACHE("SALESAPP"));
}

TEST_F(BadAnswers, AnEmptyTypeCacheBeepsThreeTimes) {
    answer("GET_ALL_TYPES", "");
    const win::HWND parent = win::CreateWindow("Static", "", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
    TRVLOAD();
    const win::HWND control = win::CreateWindow("Trv", "", win::WS_CHILD, 0, 0, 50, 50, parent,
                                                static_cast<win::HMENU>(1), 0, nullptr);
    // The flag is module state that outlasts a single call; clearing it makes the function work
    // from the answer set above and not from types taken as loaded.
    module().types_loaded = false;
    EXPECT_FALSE(CMSHOWTYPEDISPLAYNAMES(control, "SALESAPP", "QVWINEXE", '\xFE'));
    EXPECT_EQ(user().beeps().size(), 3u);
    win::DestroyWindow(parent);
}

TEST_F(BadAnswers, FlaggedListsKeepOneWordPerName) {
    answer("R_GET_REPOS_ENTITIES", fm({"A\xFD",
                                       "\xFD"
                                       "E",
                                       "",
                                       "B\xFD"
                                       "ECD\xFD"
                                       "X"}) +
                                       "\xFE");
    std::uint32_t* flags = nullptr;
    // The trailing mark adds a fifth, empty name. Names and flags run in parallel, so flags[3]
    // belongs to B.
    EXPECT_EQ(take(CMLOADREPOSITORYNONSYSENTITY("SALESAPP", "DOC", "", 1, &flags, 0)),
              fm({"A", "", "", "B", ""}));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags[0], 0u);
    EXPECT_EQ(flags[1], 1u);
    // The letters of the second value add up as bits: E alone is 1, and E, C and D together are 7.
    // The X in the third value changes nothing. The flag array belongs to the caller, who frees
    // it.
    EXPECT_EQ(flags[3], 7u);
    QVCFREE(flags);
}

// A grid that keeps rows of two columns (widths 4 and 3) as the EditTbl
// messages describe.
struct FakeGrid {
    // Every row has to be exactly 7 bytes, 4 + 3 with zero fill, since the read and write messages
    // copy 7 bytes without looking at the length.
    std::vector<std::string> rows;
    // Row that the read, write and delete messages work on. It is -1 until message 41 sets it, so
    // that message has to come first.
    int current = -1;
    std::vector<std::uint32_t> selected;
};
// The window procedure reaches the grid through this pointer and dereferences it on every message,
// so it must be set before the window is created and stay set until the window is destroyed.
FakeGrid* g_grid = nullptr;

win::LRESULT fake_grid_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    FakeGrid& g = *g_grid;
    switch (msg) {
        case win::WM_USER + 1:
            g.rows.clear();
            return 0;
        case win::WM_USER + 7:
            return 2;
        case win::WM_USER + 13:
            return wParam == 0 ? 4 : 3;
        case win::WM_USER + 30:
            return static_cast<win::LRESULT>(g.rows.size());
        case win::WM_USER + 41:
            // A row of -2 appends a blank row and makes it current; other values are taken as a
            // zero-based row index without a range check.
            if (lParam == -2) {
                g.rows.push_back(std::string(7, '\0'));
                g.current = static_cast<int>(g.rows.size()) - 1;
            } else {
                g.current = static_cast<int>(lParam);
            }
            return 0;
        case win::WM_USER + 42:
            std::memcpy(reinterpret_cast<char*>(lParam), g.rows[g.current].data(), 7);
            return 0;
        case win::WM_USER + 44:
            g.rows[g.current].assign(reinterpret_cast<const char*>(lParam), 7);
            return 0;
        case win::WM_USER + 45:
            // Later rows move up by one while current keeps its number, so a caller deleting
            // several rows must allow for the shift.
            g.rows.erase(g.rows.begin() + g.current);
            return 0;
        case win::WM_USER + 62:
            return static_cast<win::LRESULT>(g.selected.size());
        case win::WM_USER + 63:
            std::memcpy(reinterpret_cast<void*>(lParam), g.selected.data(),
                        g.selected.size() * sizeof(std::uint32_t));
            return 0;
        default:
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

TEST_F(BadAnswers, GridRowsRoundTripAndATrailingEmptyRowIsNoRow) {
    FakeGrid grid;
    g_grid = &grid;
    win::WNDCLASS wc{};
    wc.lpfnWndProc = fake_grid_proc;
    wc.lpszClassName = "FakeEditTbl";
    win::RegisterClass(&wc);
    const win::HWND h = win::CreateWindow("FakeEditTbl", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // The length 7 is given because a string built from the bare literal would end at its first
    // zero byte.
    grid.rows = {std::string("ANN\0"
                             "ab\0",
                             7),
                 std::string("BOB\0"
                             "cd\0",
                             7),
                 std::string(7, '\0')};
    GridRows rows = CMREADGRIDROWS(h);
    EXPECT_EQ(rows.count, 2);
    EXPECT_EQ(rows.width, 7);
    CMFILLGRIDROWS(h, rows);
    ASSERT_EQ(grid.rows.size(), 2u);
    EXPECT_EQ(grid.rows[1], std::string("BOB\0"
                                        "cd\0",
                                        7));
    // With no row selected the function deletes nothing, beeps once and returns false.
    EXPECT_FALSE(CMDELETEGRIDSELROWS(h));
    EXPECT_EQ(user().beeps().size(), 1u);
    grid.rows.push_back(
        std::string("CY\0\0"
                    "ef\0",
                    7));
    // Rows 0 and 2 are ANN and CY. Deleting row 0 first would move CY to index 1, so the test
    // fails if the shift is ignored; BOB must be the one left.
    grid.selected = {0, 2};
    EXPECT_TRUE(CMDELETEGRIDSELROWS(h));
    ASSERT_EQ(grid.rows.size(), 1u);
    EXPECT_EQ(grid.rows[0].substr(0, 3), "BOB");
    win::DestroyWindow(h);
    win::UnregisterClass("FakeEditTbl", 0);
    g_grid = nullptr;
}

}  // namespace
