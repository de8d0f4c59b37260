/*
 * Follows events from a control's notification to the engine. A notification is mapped to an
 * event, a handler is looked up on the control and then on its form, and the event is posted; pump
 * delivers it as a RUN_EVENT request, whose arguments the tests read from delivered. A program
 * waiting in GET_EVENT takes the event as its reply instead. Where the setup may raise events of
 * its own, a test pumps and clears the records first.
 */
#include "events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "qvtest/input.h"
#include "request_layer.h"
#include "system_methods.h"
#include "win/controls.h"
#include "win/kernel.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

// Form F has a handler for CLOSE and one for CLICK whose name ends in a full stop; PLAIN has none
// of its own, so it shows what a control inherits.
class Events : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        build_form({"F||WINDOW||0|0|300|200|F|1|1|0|0|F||||0|||CLOSE*F_CLOSE^CLICK*F_CLICK.|RP",
                    "NAME||EDITFIELD|F|10|10|100|20||1|1|0|0|F|||0|0|||CHANGED*ON_NAME",
                    "OK||PUSHBUTTON|F|10|40|80|24|OK|1|1|0|0|NAME|||0|0|||CLICK*CUST_OK",
                    "PLAIN||PUSHBUTTON|F|10|70|80|24|Plain|1|1|0|0|OK"});
    }
    // Sends what a button gives its form on a click, with the handle in the low word of lParam and
    // the code in the high word. This raises the event but does not deliver it.
    void click(const char* name) {
        const win::HWND button = find_object(name);
        win::SendMessage(form, win::WM_COMMAND, static_cast<win::WPARAM>(win::GetDlgCtrlID(button)),
                         win::MAKELPARAM(button, win::BN_CLICKED));
    }
};

TEST_F(Events, AClickReachesTheEngineAsRunEvent) {
    click("OK");
    EXPECT_TRUE(logged("create").empty());  // posted, not yet delivered
    pump();
    EXPECT_EQ(logged("create"),
              std::vector<std::string>{
                  "RUN RUN_EVENT 'RP', 'OK', 'PUSHBUTTON', 'CLICK*CUST_OK' (mode 9)"});
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (std::vector<std::string>{"RP", "OK", "PUSHBUTTON", "CLICK*CUST_OK"}));
    EXPECT_EQ(eventInDelivery, 0u);
}

TEST_F(Events, AChangeCarriesTheControlsText) {
    const win::HWND name = find_object("NAME");
    win::SetWindowText(name, "Ann's");
    pump();
    // Setting the text can raise a change of its own, so its log entry is dropped before the
    // change under test.
    eng().clear_log();
    win::SendMessage(form, win::WM_COMMAND, 1, win::MAKELPARAM(name, win::EN_CHANGE));
    pump();
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN RUN_EVENT 'RP', 'NAME', 'EDITFIELD', "
                                                         "'CHANGED*ON_NAME', 'Ann''s' (mode 9)"});
}

// A list box of multiple selection (LBS_MULTIPLESEL) whose CHANGED has a
// handler; one of its items holds a quote.
class MultipleSelection : public Events {
  protected:
    void SetUp() override {
        Events::SetUp();
        PM_CREATEFROMDEFINITIONS(definitions({"PICK||LISTBOX|F|120|10|150|100||1|1|0x00A00008|0|"
                                              "OK|||0|0|||CHANGED*ON_PICK||Ann's^Bob^Cy"}),
                                 0);  // a control of the open form
        list = find_object("PICK");
        ASSERT_NE(list, 0);
        eng().clear_log();
    }
    // A click on the item at the position from 0.
    void click_item(int position) const {
        const auto height = static_cast<int>(win::SendMessage(list, win::LB_GETITEMHEIGHT, 0, 0));
        // Aims at the middle of the item: with a height of 16, position 2 gives y = 40. This holds
        // only while the list is not scrolled.
        qvtest::click(list, 5, position * height + height / 2);
    }
    win::HWND list = 0;
};

TEST_F(MultipleSelection, AChangeCarriesEverySelectedItemInListOrder) {
    click_item(2);
    pump();
    delivered.clear();
    eng().clear_log();
    click_item(0);  // the caret moves to the first item; the third stays selected
    pump();
    // Cy was picked first but comes second, as items are listed by position and not by order of
    // clicking.
    EXPECT_EQ(logged("create"),
              std::vector<std::string>{"RUN RUN_EVENT 'RP', 'PICK', 'LISTBOX', "
                                       "'CHANGED*ON_PICK', 'Ann''s','Cy' (mode 9)"});
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (std::vector<std::string>{"RP", "PICK", "LISTBOX", "CHANGED*ON_PICK",
                                                      "Ann's", "Cy"}));
}

TEST_F(MultipleSelection, AWaitingGetEventGetsEverySelectedItem) {
    eng().put_procedure("WAIT", "PROCEDURE WAIT\nE = GET_EVENT(\"\", 1)\nRETURN E");
    // LB_SETSEL takes the item in lParam, so this selects Bob; the click then adds Cy and raises
    // the event that GET_EVENT takes.
    win::SendMessage(list, win::LB_SETSEL, win::TRUE, win::MAKELPARAM(1, 0));
    click_item(2);
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN WAIT", nullptr, 9, 0)),
              "RP\xFEPICK\xFELISTBOX\xFE"
              "CHANGED*ON_PICK\xFE"
              "Bob\xFE"
              "Cy");
    pump();
}

TEST_F(MultipleSelection, AChangeWithNothingSelectedHasNoParameters) {
    click_item(1);
    pump();
    delivered.clear();
    click_item(1);  // deselects it again
    pump();
    ASSERT_EQ(delivered.size(), 1u);
    // Deselecting still raises CHANGED, with the four basic values and no empty fifth one.
    EXPECT_EQ(delivered[0], (std::vector<std::string>{"RP", "PICK", "LISTBOX", "CHANGED*ON_PICK"}));
}

TEST_F(Events, AHandlerEndingInAFullStopIsNotInherited) {
    click("PLAIN");
    pump();
    EXPECT_TRUE(delivered.empty());
    EXPECT_NE(PM_FINDHANDLER(form, EV_CLICK), 0);  // the form's own handler
    EXPECT_EQ(PM_FINDHANDLER(find_object("PLAIN"), EV_CLICK), 0);
    EXPECT_EQ(PM_FINDHANDLER(find_object("PLAIN"), EV_CLOSE), PM_FINDHANDLER(form, EV_CLOSE));
    // Rules out that the two handlers above were equal only because both were 0.
    EXPECT_NE(PM_FINDHANDLER(find_object("PLAIN"), EV_CLOSE), 0);
}

TEST_F(Events, BlockedEventsAreNotRaised) {
    PSFLAGS |= PSF_BLOCKEVENTS;
    click("OK");
    // Unblocking before pump shows that the click was dropped when raised, not held back for
    // later.
    PSFLAGS = 0;
    pump();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(Events, ASkipSwallowsTheNextDelivery) {
    const win::HWND ok = find_object("OK");
    // The event number is joined with 0x100, which stands for one skip. The first click uses it up
    // and the property is removed, so the second click gets through.
    win::SetProp(ok, "SKIP", static_cast<win::HANDLE>(EV_CLICK | 0x100));
    click("OK");
    pump();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(win::GetProp(ok, "SKIP"), 0);
    click("OK");
    pump();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(Events, EventsRaisedDuringARequestAreDeliveredAfterItInOrder) {
    // Both events are raised while RUN WORK is still running. They wait even after it returns,
    // until pump delivers them, first raised first.
    eng().register_native("WORK", [this](engine::NativeCall& call) {
        click("OK");
        win::SendMessage(form, win::WM_COMMAND, 1,
                         win::MAKELPARAM(find_object("NAME"), win::EN_CHANGE));
        call.results = {"worked"};
    });
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN WORK", nullptr, 9, 0)), "worked");
    EXPECT_TRUE(delivered.empty());
    pump();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0][1], "OK");
    EXPECT_EQ(delivered[1][1], "NAME");
}

TEST_F(Events, AnEventReachedInsideAnotherDeliveryIsDropped) {
    // The first delivery runs a message loop of its own while its request is
    // outstanding: the change event it reaches there is refused and lost.
    eng().register_native("RUN_EVENT", [this](engine::NativeCall& call) {
        delivered.push_back(call.args);
        // Only the first delivery nests; without this test the later click would raise a nested
        // change as well.
        if (delivered.size() == 1) {
            win::SendMessage(form, win::WM_COMMAND, 1,
                             win::MAKELPARAM(find_object("NAME"), win::EN_CHANGE));
            pump();
        }
        call.results = {"1"};
    });
    click("OK");
    pump();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][1], "OK");
    // A second pump tells a lost event from a late one.
    pump();
    EXPECT_EQ(delivered.size(), 1u);
    // The next event is delivered as usual.
    click("OK");
    pump();
    EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(Events, NoEventIsRaisedWhileAMessageBoxIsUp) {
    eng().put_procedure("ASK", "PROCEDURE ASK\nX = $B(\"Go?\", \"C\", 0)\nRETURN X");
    // The click comes while $B shows its box. Nothing reaches the engine even after pump, so the
    // event is lost and not postponed.
    user().add(
        {"message box", "click while the box is up", nullptr, [this](const qvtest::Request&) {
             click("OK");
             return win::IDOK;
         }});
    win::GlobalFree(PM_SUBMITREQUEST(HSESSION, "RUN ASK", nullptr, 9, 0));
    pump();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(Events, AWaitingGetEventTakesTheEventAsItsReply) {
    eng().put_procedure("WAIT", "PROCEDURE WAIT\nE = GET_EVENT(\"\", 1)\nRETURN E");
    const win::HWND ok = find_object("OK");
    // Posted, not sent, so the click stays in the queue until the request's own wait takes it.
    win::PostMessage(form, win::WM_COMMAND, 2, win::MAKELPARAM(ok, win::BN_CLICKED));
    const win::HGLOBAL result = PM_SUBMITREQUEST(HSESSION, "RUN WAIT", nullptr, 9, 0);
    EXPECT_EQ(take_text(result),
              "RP\xFEOK\xFEPUSHBUTTON\xFE"
              "CLICK*CUST_OK");
    // The one request is RUN WAIT itself; no RUN_EVENT was made for the same click.
    EXPECT_EQ(logged("create").size(), 1u);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(PSFLAGS & PSF_GETEVENT, 0);
}

TEST_F(Events, AGetEventWithNothingToTakeGetsAnEmptyReply) {
    // The brackets show that GET_EVENT came back with an empty string and the program went on to
    // its end.
    eng().put_procedure("WAIT", "PROCEDURE WAIT\nE = GET_EVENT(\"\", 1)\nRETURN \"[\" : E : \"]\"");
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN WAIT", nullptr, 9, 0)), "[]");
}

TEST_F(Events, AFormWithACloseHandlerAsksTheEngine) {
    // No pump follows, because CLOSE reaches the engine within SendMessage.
    win::SendMessage(form, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindow(form));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (std::vector<std::string>{"RP", "F", "WINDOW", "CLOSE*F_CLOSE"}));
}

TEST_F(Events, AMouseEventInGetEventCarriesPressReleaseAndKeys) {
    std::string list;
    for (const char* c = "G||WINDOW||0|0|200|100|G|1|1|0|0|G|||||||BUTTONDOWN*ON_DOWN|RP2"; *c; ++c)
        list += *c == '|' ? '\xFD' : *c;
    const win::HWND g = PM_CREATEFROMDEFINITIONS(list, 0);
    ASSERT_NE(g, 0);
    eng().put_procedure("WAIT", "PROCEDURE WAIT\nE = GET_EVENT(\"\", 1)\nRETURN E");
    // The reply holds 10, 20 from the press and 30, 40 from the release, so both messages are
    // queued before the request.
    win::PostMessage(g, win::WM_LBUTTONDOWN, win::MK_LBUTTON | win::MK_CONTROL,
                     win::MAKELPARAM(10, 20));
    win::PostMessage(g, win::WM_LBUTTONUP, win::MK_CONTROL, win::MAKELPARAM(30, 40));
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN WAIT", nullptr, 9, 0)),
              "RP2\xFEG\xFEWINDOW\xFE"
              "BUTTONDOWN*ON_DOWN\xFE"
              "10\xFE"
              "20\xFE"
              "30\xFE"
              "40\xFE"
              "1\xFE"
              "0\xFE"
              "0");
    win::DestroyWindow(g);
}

TEST_F(Events, SkipsCountUpAndNeedAHandler) {
    const win::HWND ok = find_object("OK");
    // Returns the skips now pending for the event, 1 and then 2; DBLCLK has no handler and gives
    // 0. Of the three clicks below, two are swallowed and one is delivered.
    EXPECT_EQ(PM_SKIPEVENT(0, ok, EV_CLICK), 1);
    EXPECT_EQ(PM_SKIPEVENT(form, ok, EV_CLICK), 2);
    EXPECT_EQ(PM_SKIPEVENT(0, ok, EV_DBLCLK), 0);
    click("OK");
    click("OK");
    click("OK");
    pump();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(Events, AMovedFormRaisesSizeWithItsRectangle) {
    std::string list;
    for (const char* c = "M||WINDOW||0|0|200|100|M|1|1|0|0|M|||||||SIZE*ON_SIZE"; *c; ++c)
        list += *c == '|' ? '\xFD' : *c;
    const win::HWND m = PM_CREATEFROMDEFINITIONS(list, 0);
    ASSERT_NE(m, 0);
    pump();
    delivered.clear();
    // The move keeps the size of 200 by 100, yet SIZE is raised, with left, top, width and height.
    // Only the last delivery is checked, as more than one may come.
    win::MoveWindow(m, 30, 40, 200, 100, win::TRUE);
    pump();
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), (std::vector<std::string>{"", "M", "WINDOW", "SIZE*ON_SIZE", "30",
                                                          "40", "200", "100"}));
    win::DestroyWindow(m);
}

TEST_F(Events, LostFocusNamesTheControlThatTookTheFocus) {
    std::string list;
    for (const char* c =
             "G||WINDOW||0|0|200|100|G|1|1#"
             "G.A||EDITFIELD|G|0|0|50|20||1|1|0|0|G|||||||LOSTFOCUS*ON_LOST^GOTFOCUS*ON_GOT#"
             "G.B||EDITFIELD|G|0|30|50|20||1|1|0|0|G.A";
         *c; ++c)
        list += *c == '|' ? '\xFD' : *c == '^' ? '\xFC' : *c == '#' ? '\xFE' : *c;
    const win::HWND g = PM_CREATEFROMDEFINITIONS(list, 0);
    ASSERT_NE(g, 0);
    const win::HWND a = find_object("G.A");
    win::SetFocus(a);
    pump();
    delivered.clear();
    // Only G.A has handlers, so moving the focus to G.B gives exactly one delivery, from the
    // control that lost it.
    win::SetFocus(find_object("G.B"));
    pump();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0],
              (std::vector<std::string>{"", "G.A", "EDITFIELD", "LOSTFOCUS*ON_LOST", "1", "G.B"}));

    // A LOSTFOCUS reached while the control still has the focus is not sent,
    // and the next GOTFOCUS goes with it.
    win::SetFocus(a);
    pump();
    delivered.clear();
    // 0x200 is EN_KILLFOCUS, sent by hand so that the focus stays on G.A.
    win::SendMessage(g, win::WM_COMMAND, 1, win::MAKELPARAM(a, 0x200));
    pump();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(win::GetProp(a, "SKIP"), EV_GOTFOCUS | 0x100);
    win::DestroyWindow(g);
}

TEST(EventNotifications, NotificationsMapToEvents) {
    struct Case {
        win::WORD type, code, event;
    };
    // The same code means different things by type: 7 is CLICK for type 5 but DROPDOWN for type
    // 11. An event of 0 means that the notification maps to none.
    const Case cases[] = {
        {4, 0, EV_CLICK},
        {5, 7, EV_CLICK},
        {2, 0x100, EV_GOTFOCUS},
        {3, 0x300, EV_CHANGED},
        {2, 0x400, 0},
        {10, 2, EV_DBLCLK},
        {11, 7, EV_DROPDOWN},
        {11, 4, EV_LOSTFOCUS},
        {18, 15, EV_POSCHANGED},
        {18, 78, EV_DELETEROW},
        {9, 0, 0},
        {26, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PM_EVENTFORNOTIFY(c.type, c.code), c.event) << c.type;
}

}  // namespace
}  // namespace quorvue::testing
