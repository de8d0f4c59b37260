// The road of one user event: a form started from the engine's definitions, a
// click on its button, the handler in the engine reading and setting controls.
#include <gtest/gtest.h>

#include <string>

#include "object_registry.h"
#include "request_fixture.h"
#include "system_methods.h"
#include "win/controls.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

using EventRoad = RequestTest;

// Text longer than 127 characters is cut.
std::string text_of(win::HWND hwnd) {
    char text[128] = {};
    win::GetWindowText(hwnd, text, sizeof text);
    return text;
}

TEST_F(EventRoad, AClickRunsTheHandlerWhichChangesTheForm) {
    install_callback_answerers();
    std::string list;
    // Bars stand for \xFD to keep the rows readable; \xFE goes between rows but not before the
    // first.
    for (const char* d : {"F||WINDOW||20|20|320|200|Customers|1|1|0|0|F||||||||RP",
                          "F.NAME||EDITFIELD|F|10|10|200|22|Ada|1|1|0|0|F",
                          "F.LIST||LISTBOX|F|10|40|200|100||1|1|0|0|F.NAME|||||||||old",
                          "F.OK||PUSHBUTTON|F|220|10|80|24|OK|1|1|0|1|F.LIST|||||||CLICK*H_OK"}) {
        if (!list.empty()) list += '\xFE';
        for (const char* c = d; *c; ++c) list += *c == '|' ? '\xFD' : *c;
    }
    // Supplies the form's definitions, so it must be registered before PM_STARTWINDOW is called.
    eng().register_native("START_QVWIN", [&](engine::NativeCall& call) { call.results = {list}; });
    // Calls the handler by the name after the star, so CLICK*H_OK runs H_OK with F.OK as OBJ.
    eng().put_procedure("RUN_EVENT",
                        "PROCEDURE RUN_EVENT(RPST, OBJ, TYPE, EVENT)\n"
                        "HANDLER = FIELD(EVENT, \"*\", 2)\n"
                        "CALL @HANDLER(OBJ)\nRETURN \"1\"");
    // One $S sets two properties: RM pairs F.LIST with LIST and F with TEXT, so the list gets
    // Babbage and Ada and the form gets Saved Ada.
    eng().put_procedure("H_OK",
                        "PROCEDURE H_OK(OBJ)\nN = $G(\"F.NAME\", \"TEXT\")\n"
                        "X = $S(\"F.LIST\" : RM : \"F\", \"LIST\" : RM : \"TEXT\", "
                        "\"Babbage\" : FM : N : RM : \"Saved \" : N)\nRETURN X");

    const win::HWND form = PM_STARTWINDOW("F", 1);
    ASSERT_NE(form, 0);
    const win::HWND ok = find_object("F.OK");
    // A press and a release inside the button make it notify its form; the loop below then
    // delivers what was posted.
    win::SendMessage(ok, win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(5, 5));
    win::SendMessage(ok, win::WM_LBUTTONUP, 0, win::MAKELPARAM(5, 5));
    win::MSG msg;
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);

    EXPECT_EQ(logged("create").back(),
              "RUN RUN_EVENT 'RP', 'F.OK', 'PUSHBUTTON', 'CLICK*H_OK' (mode 9)");
    const win::HWND names = find_object("F.LIST");
    // The new list replaced the item old instead of adding to it, so Ada is at position 1, counted
    // from 0.
    ASSERT_EQ(win::SendMessage(names, win::LB_GETCOUNT, 0, 0), 2);
    char item[32] = {};
    win::SendMessage(names, win::LB_GETTEXT, 1, reinterpret_cast<win::LPARAM>(item));
    EXPECT_STREQ(item, "Ada");
    EXPECT_EQ(text_of(form), "Saved Ada");
    // The handler read the name, then got the old list and caption for its sets.
    EXPECT_EQ(logged("reply"), (std::vector<std::string>{"Ada",
                                                         "old\xFF"
                                                         "Customers"}));

    // F has no CLOSE handler, so closing destroys it at once, and its controls can no longer be
    // found by name.
    win::SendMessage(form, win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::IsWindow(form));
    EXPECT_EQ(find_object("F.NAME"), 0);
}

}  // namespace
}  // namespace quorvue::testing
