/*
 * Builds forms from definition text and checks the resulting windows, their registered names,
 * window properties and tab order. definitions() turns a readable spelling into the marked text
 * the builder takes. That text goes straight to PM_CREATEFROMDEFINITIONS, or a native START_QVWIN
 * returns it when PM_STARTWINDOW asks the engine for a form. The tests that build forms close them
 * again before they end, so that names such as F can be used by the next test. The last tests
 * cover the server window's atom messages and the mapping of colour values, and need no form.
 */
#include "window_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_procedure.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "request_fixture.h"
#include "request_layer.h"
#include "system_monitor.h"
#include "win/controls.h"
#include "win/kernel.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

using WindowBuilder = RequestTest;

// Definitions with "|" for VALUE_MARK and "^" for SUBVALUE_MARK, joined by
// FIELD_MARK.
std::string definitions(std::initializer_list<std::string> list) {
    std::string text;
    for (const std::string& d : list) {
        // The separator goes in front of a definition once there is text before it. An empty
        // string in the middle of the list therefore still yields an empty field between two
        // marks, which the malformed case relies on, while empty strings at the start leave no
        // trace.
        if (!text.empty()) text += '\xFE';
        for (char c : d) text += c == '|' ? '\xFD' : c == '^' ? '\xFC' : c;
    }
    return text;
}

// Counting the values of a definition from 1: 4 is the parent, 5 to 8 the position and size, 9 the
// text, 12 the style, 13 a number that is 1 for the default button, 14 the anchor in the tab
// order, 21 the events and 23 the list items. A missing bar shifts all later values, so count them
// when editing a line.
const std::string kCustomers = definitions({
    "CUSTFORM||WINDOW||20|20|320|240|Customers|1|1|0|0|CUSTFORM||||0|||CLOSE*CUST_CLOSE|RP",
    "NAME||EDITFIELD|CUSTFORM|10|10|200|22||1|1|0|0|CUSTFORM",
    "LIST||LISTBOX|CUSTFORM|10|40|200|120||1|1|0|0|NAME|||0|0|||||Ada^Blaise^Carl",
    "OK||PUSHBUTTON|CUSTFORM|220|10|80|24|OK|1|1|0|1|LIST|||0|0|||CLICK*CUST_OK^PRESS*X",
    "CLOSE||PUSHBUTTON|CUSTFORM|220|40|80|24|Close|1|1|0|0|OK|||0|0|||CLICK*CUST_CLOSE",
});

// The buffer holds 255 characters and the terminator; a longer window text would come back cut
// off.
std::string text_of(win::HWND hwnd) {
    char text[256] = {};
    win::GetWindowText(hwnd, text, sizeof text);
    return text;
}

// Covers the whole result of one build: parents, control ids, properties, positions and tab ring,
// then the removal of the names once the form is destroyed.
TEST_F(WindowBuilder, BuildsTheFormAndItsControlsFromTheDefinitions) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(kCustomers, 0);
    ASSERT_NE(form, 0);
    EXPECT_EQ(text_of(form), "Customers");
    EXPECT_TRUE(win::IsWindowVisible(form));
    EXPECT_EQ(find_object("CUSTFORM"), form);
    const char* names[] = {"NAME", "LIST", "OK", "CLOSE"};
    for (int id = 1; id <= 4; ++id) {
        const win::HWND control = find_object(names[id - 1]);
        ASSERT_NE(control, 0) << names[id - 1];
        EXPECT_EQ(win::GetParent(control), form);
        // Control ids follow the order of the definitions, starting at 1 for the first control
        // after the window, so names[] must stay in the order of kCustomers.
        EXPECT_EQ(win::GetDlgCtrlID(control), id);
        EXPECT_TRUE(win::IsWindowVisible(control));
    }
    const win::HWND ok = find_object("OK");
    EXPECT_EQ(text_of(ok), "OK");
    EXPECT_EQ(win::SendMessage(find_object("LIST"), win::LB_GETCOUNT, 0, 0), 3);
    // DFLT and IFOC hold window handles. OK is the default button through the 1 in its 13th value;
    // NAME, which has the form itself as its anchor, is the control for the initial focus.
    EXPECT_EQ(win::GetProp(form, "DFLT"), ok);
    EXPECT_EQ(win::GetProp(form, "IFOC"), find_object("NAME"));
    EXPECT_NE(win::GetProp(ok, "CLICK"), 0);
    EXPECT_EQ(win::GetProp(ok, "PRESS"), 0);  // not an event name
    win::RECT r{};
    win::GetWindowRect(ok, &r);
    // The window rectangle is in screen coordinates, while definitions place a control relative to
    // the form's client area, so the corner is converted before it is compared.
    win::POINT p{r.left, r.top};
    win::ScreenToClient(form, &p);
    EXPECT_EQ(p.x, 220);
    EXPECT_EQ(p.y, 10);

    // The tab ring follows the anchors.
    std::vector<std::string> ring;
    win::HWND at = find_object("NAME");
    // Each control's TBN property holds the next control in tab order. Five steps over four
    // controls show that the last one leads back to the first.
    for (int i = 0; i < 5; ++i, at = win::GetProp(at, "TBN")) ring.push_back(object_name(at));
    EXPECT_EQ(ring, (std::vector<std::string>{"NAME", "LIST", "OK", "CLOSE", "NAME"}));

    win::DestroyWindow(form);
    // Destroying the form also takes its name and its controls' names out of the registry.
    EXPECT_EQ(find_object("CUSTFORM"), 0);
    EXPECT_EQ(registered_window("OK"), 0);
}

// B names A as its anchor before A exists, so the link has to be completed when A arrives. A is
// anchored on the form and comes first, which gives A, B, C and then A again.
TEST_F(WindowBuilder, TheTabRingWaitsForAnAnchorDefinedLater) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        definitions({"F||WINDOW||0|0|200|100|F|1|1", "B||PUSHBUTTON|F|0|0|10|10||1|1|0|0|A",
                     "C||PUSHBUTTON|F|0|0|10|10||1|1|0|0|B",
                     "A||PUSHBUTTON|F|0|0|10|10||1|1|0|0|F"}),
        0);
    ASSERT_NE(form, 0);
    std::vector<std::string> ring;
    win::HWND at = find_object("A");
    for (int i = 0; i < 4; ++i, at = win::GetProp(at, "TBN")) ring.push_back(object_name(at));
    EXPECT_EQ(ring, (std::vector<std::string>{"A", "B", "C", "A"}));
    win::DestroyWindow(form);
}

// A negative form size gives the client area instead of the outer window: -300 makes a client
// width of 300. For controls, a negative position or size is measured from the client's far edge,
// and "10:1" means offset 10 on page 1, one full screen width to the right.
TEST_F(WindowBuilder, PositionsAndSizesFollowThePageAndEdgeRules) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        definitions({"F||WINDOW||0|0|-300|-200|F|1|1", "W||PUSHBUTTON|F|20|5|-10|20||1|1|0|0",
                     "P||PUSHBUTTON|F|10:1|5|30|20||1|1|0|0",
                     "R||PUSHBUTTON|F|-50|-30|40|20||1|1|0|0x3000"}),
        0);
    ASSERT_NE(form, 0);
    win::RECT client{};
    win::GetClientRect(form, &client);
    EXPECT_EQ(client.right, 300);
    // The height rule adds the frames (and a menu), not the caption.
    EXPECT_EQ(client.bottom, 200 - (win::GetSystemMetrics(win::SM_CYCAPTION) -
                                    win::GetSystemMetrics(win::SM_CYBORDER)));
    auto placed = [&](const char* name) {
        win::RECT r{};
        win::GetWindowRect(find_object(name), &r);
        win::POINT p{r.left, r.top};
        win::ScreenToClient(form, &p);
        return std::vector<int>{p.x, p.y, r.right - r.left, r.bottom - r.top};
    };
    // W starts at 20 and its width of -10 ends it 10 short of the right edge: 300 - 10 - 20 = 270.
    EXPECT_EQ(placed("W"), (std::vector<int>{20, 5, 270, 20}));
    EXPECT_EQ(placed("P")[0], win::GetSystemMetrics(win::SM_CXFULLSCREEN) + 10);
    // R's left edge lies 50 in from the right, 300 - 50 = 250, and its top 30 up from the bottom;
    // its positive size stays as given.
    EXPECT_EQ(placed("R"), (std::vector<int>{250, client.bottom - 30, 40, 20}));
    win::DestroyWindow(form);
}

// The style value 0x00CF0008 is split: the low word 0x0008 goes to the extended style, and the
// high word stays in the normal style, where the builder adds WS_VISIBLE.
TEST_F(WindowBuilder, AStyleLowWordBecomesTheExtendedStyle) {
    const win::HWND form =
        PM_CREATEFROMDEFINITIONS(definitions({"F||WINDOW||0|0|100|100|F|1|1|0x00CF0008"}), 0);
    ASSERT_NE(form, 0);
    EXPECT_EQ(static_cast<win::DWORD>(win::GetWindowLong(form, win::GWL_EXSTYLE)) & 0x8u, 0x8u);
    EXPECT_EQ(static_cast<win::DWORD>(win::GetWindowLong(form, win::GWL_STYLE)) & 0xFFFF0000u,
              0x00CF0000u | win::WS_VISIBLE);
    win::DestroyWindow(form);
}

TEST_F(WindowBuilder, MalformedDefinitionsAreSkipped) {
    // A window definition that stops after its type gives no form, and the result is 0.
    EXPECT_EQ(PM_CREATEFROMDEFINITIONS(definitions({"F||WINDOW|"}), 0), 0);
    // A bad definition beside a good window costs just itself: GRID is not a known type and NONE
    // is not a known parent, yet F is still built.
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        definitions({"F||WINDOW||0|0|100|100|F|1|1", "X||GRID|F|0|0|10|10",
                     "Y||PUSHBUTTON|NONE|0|0|10|10", "Z|", "", "\xFD\xFD\xFD\xFD\xFD"}),
        0);
    ASSERT_NE(form, 0);
    EXPECT_EQ(find_object("X"), 0);
    EXPECT_EQ(find_object("Y"), 0);
    win::DestroyWindow(form);
}

TEST_F(WindowBuilder, StartingAnOpenWindowShowsItOrBuildsItAgain) {
    std::string asked;
    eng().register_native("START_QVWIN", [&](engine::NativeCall& call) {
        asked = call.arg(1);
        call.results = {definitions({"CUSTFORM||WINDOW||20|20|320|240|Customers|1|1",
                                     "OK||PUSHBUTTON|CUSTFORM|220|10|80|24|OK|1|1"})};
    });
    // The text before "&" is the name the engine is asked for; the text after it becomes the
    // server window's text.
    const win::HWND first = PM_STARTWINDOW("CUSTFORM&start it", 1);
    ASSERT_NE(first, 0);
    EXPECT_EQ(asked, "CUSTFORM");
    EXPECT_EQ(text_of(server_window()), "start it");
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN START_QVWIN 'CUSTFORM' (mode 1)"});

    win::ShowWindow(first, win::SW_HIDE);
    // With mode 0 an open window is shown again and the result is 0, so here 0 does not mean that
    // the start failed.
    EXPECT_EQ(PM_STARTWINDOW("CUSTFORM", 0), 0);  // ACTIVATE: shown again
    EXPECT_TRUE(win::IsWindowVisible(first));

    const win::HWND second = PM_STARTWINDOW("CUSTFORM", 1);  // EXEC: closed and built again
    ASSERT_NE(second, 0);
    EXPECT_FALSE(win::IsWindow(first));
    EXPECT_EQ(find_object("CUSTFORM"), second);

    PM_HALT(nullptr);  // closes every engine-built window
    EXPECT_FALSE(win::IsWindow(second));
    EXPECT_EQ(topLevelWindows, 0);
}

// The text after "&" reaches the CREATE handler as the last argument, and RP, the window's 22nd
// value, comes first.
TEST_F(WindowBuilder, AStartedWindowWithACreateHandlerGetsItsCreateEvent) {
    std::vector<std::string> created;
    eng().register_native("START_QVWIN", [&](engine::NativeCall& call) {
        call.results = {
            definitions({"W||WINDOW||0|0|100|100|W|1|1|0|0|W||||0|||CREATE*ON_CREATE|RP"})};
    });
    eng().register_native("RUN_EVENT", [&](engine::NativeCall& call) {
        created = call.args;
        call.results = {"1"};
    });
    const win::HWND window = PM_STARTWINDOW("W&hello", 1);
    ASSERT_NE(window, 0);
    // The queue is drained before the check, so that an event still waiting as a message has run
    // its handler.
    win::MSG msg;
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
    EXPECT_EQ(created,
              (std::vector<std::string>{"RP", "W", "WINDOW", "CREATE*ON_CREATE", "hello"}));
    win::DestroyWindow(window);
}

// A button is checked when its own value, the 24th, equals the group's. Both B and C carry "b", so
// both end up checked; the builder does not stop at the first match. The scroll range packs the
// minimum in the low word and the maximum in the high word: 3276805 = 50 * 65536 + 5.
TEST_F(WindowBuilder, RadioButtonsTakeTheirGroupsValueAndScrollBarsTheirRange) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        definitions({"F||WINDOW||0|0|300|200|F|1|1",
                     "F.G||RADIOGROUP|F|0|0|200|100||1|1|0|0|F||||||||||b",
                     "F.G.A||RADIOBUTTON|F.G|5|5|80|20|A|1|1|0|0|F.G||||||||||a",
                     "F.G.B||RADIOBUTTON|F.G|5|30|80|20|B|1|1|0|0|F.G.A||||||||||b",
                     "F.G.C||RADIOBUTTON|F.G|5|55|80|20|C|1|1|0|0|F.G.B||||||||||b",
                     "F.S||VSCROLLBAR|F|250|0|16|100||1|1|0|0|F.G|||||||||||3276805|7"}),
        0);
    ASSERT_NE(form, 0);
    EXPECT_EQ(win::SendMessage(find_object("F.G.A"), win::BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(win::SendMessage(find_object("F.G.B"), win::BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(win::SendMessage(find_object("F.G.C"), win::BM_GETCHECK, 0, 0), 1);
    const win::HWND bar = find_object("F.S");
    int low = 0, high = 0;
    win::GetScrollRange(bar, win::SB_CTL, &low, &high);
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 50);
    EXPECT_EQ(win::GetProp(bar, "SCCH"), 7);
    win::DestroyWindow(form);
}

// "Blue" stands before "Bl" in the list and begins with it, so a search by prefix would select the
// wrong item. The match has to be exact.
TEST_F(WindowBuilder, AComboBoxSelectsTheItemOfItsText) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        definitions({"F||WINDOW||0|0|300|200|F|1|1",
                     "F.C||COMBOBOX|F|0|0|100|100|Bl|1|1|0|0|F|||||||||Alpha^Blue^Bl^Black"}),
        0);
    ASSERT_NE(form, 0);
    const win::HWND combo = find_object("F.C");
    const win::LRESULT selected = win::SendMessage(combo, win::CB_GETCURSEL, 0, 0);
    char item[16] = {};
    win::SendMessage(combo, win::CB_GETLBTEXT, static_cast<win::WPARAM>(selected),
                     reinterpret_cast<win::LPARAM>(item));
    EXPECT_STREQ(item, "Bl");
    win::DestroyWindow(form);
}

TEST_F(WindowBuilder, OutputOfRequestsGoesToTheActiveFormsStatusControl) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        definitions({"F||WINDOW||0|0|300|200|F|1|1", "F.S||STATUS|F|0|180|300|20||1|1"}), 0);
    ASSERT_NE(form, 0);
    const win::HWND status = find_object("F.S");
    EXPECT_EQ(win::GetProp(form, "STTS"), status);
    // Output is routed by the active window, so the form is activated before the request runs; the
    // monitor then stays empty.
    win::SetActiveWindow(form);
    eng().put_procedure("SAY", "PROCEDURE SAY\nPRINT \"Saving\"\nRETURN \"1\"");
    win::GlobalFree(PM_SUBMITREQUEST(HSESSION, "RUN SAY", nullptr, 9, 0));
    EXPECT_EQ(text_of(status), "Saving");
    EXPECT_EQ(monitor_output(), "");
    win::DestroyWindow(form);
}

TEST_F(WindowBuilder, NoStartWhileTheServerIsBusy) {
    PSFLAGS |= PSF_GETEVENT;
    EXPECT_EQ(PM_STARTWINDOW("CUSTFORM", 1), 0);
    EXPECT_EQ(monitor_output(), "\r\nVX is busy. Cannot start CUSTFORM");
    // PSFLAGS is global, so the busy flag is cleared again; left set, it would refuse starts in
    // later tests. The checks above are EXPECTs, which let this line run even when they fail.
    PSFLAGS = 0;
}

TEST_F(WindowBuilder, TheServerWindowKeepsAtomsForOtherTasks) {
    const win::HWND server = server_window();
    // Message 118 takes a name and returns its atom, and 116 copies the name back and returns its
    // length, 6 for "FORM.X".
    const auto atom = static_cast<win::ATOM>(
        win::SendMessage(server, win::WM_USER + 118, 0, reinterpret_cast<win::LPARAM>("FORM.X")));
    ASSERT_NE(atom, 0);
    char name[61] = {};
    EXPECT_EQ(
        win::SendMessage(server, win::WM_USER + 116, atom, reinterpret_cast<win::LPARAM>(name)), 6);
    EXPECT_STREQ(name, "FORM.X");
    EXPECT_EQ(win::SendMessage(server, win::WM_USER + 117, atom, 0), 0);
    EXPECT_EQ(win::SendMessage(server, PM_QUERYBUSY, 0, 0), 0);
}

// The high byte names a system colour if the low 24 bits are all zero: 0x85000000 gives index 0x85
// - 0x80 = 5, COLOR_WINDOW. With a low bit set the value passes through unchanged.
TEST(WindowBuilderColours, SystemColoursAreNamedInTheHighByte) {
    struct Case {
        win::DWORD value;
        win::COLORREF colour;
    };
    const Case cases[] = {
        {0x00000000u, 0x00000000u},  // no colour
        {0x00112233u, 0x00112233u},  // plain RGB values stand as they are
        {0x00FFFFFFu, 0x00FFFFFFu},
        {0x01123456u, 0x01123456u},  // low bits set: unchanged, high byte and all
        {0x85000001u, 0x85000001u},
        {0x80000000u, win::GetSysColor(win::COLOR_SCROLLBAR)},  // 0x80 is system colour 0
        {0x85000000u, win::GetSysColor(win::COLOR_WINDOW)},
        {0x8F000000u, win::GetSysColor(win::COLOR_BTNFACE)},
        // A black system colour is 0x10000, as 0 means no colour.
        {0x88000000u, 0x00010000u},  // COLOR_WINDOWTEXT
        {0x92000000u, 0x00010000u},  // COLOR_BTNTEXT
        // A high byte below 0x80 counts on from 128: no such system colour.
        {0x01000000u, 0x00010000u},
        {0x7F000000u, 0x00010000u},
        {0xFF000000u, 0x00010000u},
    };
    for (const Case& c : cases) EXPECT_EQ(PM_MAPCOLOR(c.value), c.colour) << std::hex << c.value;
}

}  // namespace
}  // namespace quorvue::testing
