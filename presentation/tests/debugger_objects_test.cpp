// The debugger's questions about the application's objects, asked through the
// engine while it runs a procedure, as the debugger asks them at a stop.
#include "debugger_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "form_fixture.h"
#include "request_layer.h"

namespace quorvue::testing {
namespace {

class DebuggerObjects : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        build_form({"F||WINDOW||0|0|300|200|F|1|1|0|0|F||||||||RP",
                    "F.OK||PUSHBUTTON|F|10|10|60|24|OK|1|1|0|0|F",
                    "F.ED||EDITFIELD|F|10|40|60|20|Ada|1|1|0|0|F.OK"});
        install_debugger_objects();
    }
    // What HLVDEBUGPROC answers the sub-command with these argument texts.
    std::string ask(const std::string& command, const std::string& arguments) {
        const int count =
            arguments.empty()
                ? 0
                : 1 + static_cast<int>(std::count(arguments.begin(), arguments.end(), ','));
        eng().put_procedure("T", "PROCEDURE T\nRETURN HLVDEBUGPROC(\"" + command + "\", 1, " +
                                     std::to_string(count) +
                                     (arguments.empty() ? "" : ", " + arguments) + ")");
        return take_text(PM_SUBMITREQUEST(HSESSION, "RUN T", nullptr, 9, 0));
    }
};

TEST_F(DebuggerObjects, ListsReadsAndChangesTheApplicationsObjects) {
    EXPECT_EQ(ask("ISEVENTCONTEXT", ""), "0");
    EXPECT_EQ(ask("UTILITY", "\"OBJECTLIST\", \"\", \"WINDOW\""), "F");
    EXPECT_EQ(ask("UTILITY", "\"OBJECTLIST\", \"F\", \"EDITFIELD\""), "F.ED");
    EXPECT_EQ(ask("GET_PROPERTY", "\"F.ED\", \"TEXT\""), "Ada");
    // Lists of objects and properties answer their values in order.
    EXPECT_EQ(ask("GET_PROPERTY", "\"F.ED\" : RM : \"F.OK\", \"TEXT\" : RM : \"TEXT\""),
              "Ada\xFF"
              "OK");
    EXPECT_EQ(ask("GET_PROPERTY", "\"F.ED\" : RM : \"F.OK\", \"TEXT\""), "");
    // A whole value, then one field of it.
    ask("HLV_REPLACE_PROPERTY", "\"F.ED.TEXT\", \"0\", \"0\", \"0\", \"Grace\"");
    EXPECT_EQ(ask("GET_PROPERTY", "\"F.ED\", \"TEXT\""), "Grace");
    ask("HLV_REPLACE_PROPERTY", "\"F.ED.TEXT\", \"2\", \"0\", \"0\", \"Hopper\"");
    EXPECT_EQ(ask("GET_PROPERTY", "\"F.ED\", \"TEXT\""), "Grace\xFEHopper");
    // A reference without a property changes nothing.
    ask("HLV_REPLACE_PROPERTY", "\"F\", \"0\", \"0\", \"0\", \"x\"");
    EXPECT_EQ(ask("GET_PROPERTY", "\"F\", \"TEXT\""), "F");  // its caption, as it was
    EXPECT_EQ(ask("UTILITY", "\"FLUSH\", \"\", \"\""), "");
}

}  // namespace
}  // namespace quorvue::testing
