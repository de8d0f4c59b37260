// An engine program drives a form end to end through its callbacks: it builds
// the form, fills a list, sets colours, a font, enabled and visible states,
// reads them back, runs a method of each kind and waits for the user's click.
#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "qvtest/scripted_user.h"
#include "request_layer.h"
#include "startup.h"
#include "system_properties.h"
#include "win/controls.h"
#include "win/hooks.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

// Plays the person's part. The click must come from inside the running request, since the test
// itself is held in PM_SUBMITREQUEST until the program returns.
class EngineForms : public FormTest {
  protected:
    // Once the engine waits in GET_EVENT, the person clicks OK.
    void click_when_waiting() {
        user().when_idle(win::MSGF_MAINLOOP, "click OK while the engine waits", [this](win::HWND) {
            const win::HWND ok = find_object("E.OK");
            // The hook may run before the form exists or before GET_EVENT waits; it then arms
            // itself again and leaves the click for a later idle moment.
            if (!ok || !(PSFLAGS & PSF_GETEVENT)) return click_when_waiting();
            // Posting leaves the click in the queue for the waiting GET_EVENT to find. It goes to
            // the parent, as a real button's notification does.
            win::PostMessage(win::GetParent(ok), win::WM_COMMAND, win::GetDlgCtrlID(ok),
                             win::MAKELPARAM(ok, win::BN_CLICKED));
        });
    }
};

TEST_F(EngineForms, AProgramBuildsReadsChangesAndWaitsOnAForm) {
    // In D, VM splits the values of one object and FM the objects. The returned string joins the
    // results with slashes in the order N, V, R, F, M, C, S, Q, W, so a wrong step shows up in its
    // own place.
    eng().put_procedure(
        "E2E",
        "PROCEDURE E2E\n"
        "D = \"E\" : VM : VM : \"WINDOW\" : VM : VM : 0 : VM : 0 : VM : 300 : VM : 200 : VM : "
        "\"Engine\" : VM : 1 : VM : 1\n"
        "D = D : FM : \"E.L\" : VM : VM : \"LISTBOX\" : VM : \"E\" : VM : 10 : VM : 10 : VM : 100 "
        ": VM : 80 : VM : \"\" : VM : 1 : VM : 1\n"
        "D = D : FM : \"E.OK\" : VM : VM : \"PUSHBUTTON\" : VM : \"E\" : VM : 120 : VM : 10 : VM : "
        "60 : VM : 24 : VM : \"OK\" : VM : 1 : VM : 1 : VM : 0 : VM : 1 : VM : \"E.L\" : VM : VM "
        ": VM : VM : VM : VM : VM : \"CLICK*ON_OK\"\n"
        "N = $U(\"CREATE\", D)\n"
        "X = $S(\"E.L\", \"LIST\", \"b\" : FM : \"a\")\n"
        "X = $S(\"E.L\", \"BACKCOLOR\", 255)\n"
        "X = $S(\"E.OK\", \"FONT\", \"Arial\" : SM : \"-13\")\n"
        "X = $S(\"E.L\", \"ENABLED\", 0)\n"
        "X = $S(\"E.L\", \"ENABLED\", 1)\n"
        "X = $S(\"E.OK\", \"VISIBLE\", 0)\n"
        "V = $G(\"E.OK\", \"VISIBLE\")\n"
        "X = $S(\"E.OK\", \"VISIBLE\", 1)\n"
        "R = $G(\"E.L\" : RM : \"E.L\" : RM : \"E.OK\", \"LIST\" : RM : \"BACKCOLOR\" : RM : "
        "\"VISIBLE\")\n"
        "F = FIELD($G(\"E.OK\", \"FONT\"), SM, 1)\n"
        "M = $M(\"E.L\", \"INSERT\", -1, \"c\")\n"
        "C = $U(\"WINCOUNT\")\n"
        "S = $G(\"SYSTEM\", \"COUNTER\")\n"
        "Q = FIELD($M(\"E.OK\", \"QUALIFY_EVENT\", \"CLICK\"), FM, 1)\n"
        "W = GET_EVENT(\"E\", 0)\n"
        "RETURN N : \"/\" : V : \"/\" : R : \"/\" : F : \"/\" : M : \"/\" : C : \"/\" : S : "
        "\"/\" : Q : \"/\" : W");
    click_when_waiting();
    const std::string reply = take_text(PM_SUBMITREQUEST(HSESSION, "RUN E2E", nullptr, 9, 0));
    form = find_object("E");
    ASSERT_NE(form, 0);
    // Read after the run, so the counter must not have changed since the program asked for it.
    const std::string counter = std::to_string(systemCounter);
    // R holds the three values read by one $G, split by \xFF: the list b and a, then 255, then 1.
    // W begins with \xFE because its first value is empty.
    EXPECT_EQ(reply, std::string("1/0/b\xFE"
                                 "a\xFF"
                                 "255\xFF"
                                 "1/Arial/3/1/") +
                         counter + "/1/\xFE" + "E.OK\xFEPUSHBUTTON\xFE" + "CLICK*ON_OK");
    EXPECT_EQ(win::SendMessage(find_object("E.L"), win::LB_GETCOUNT, 0, 0), 3);
}

}  // namespace
}  // namespace quorvue::testing
