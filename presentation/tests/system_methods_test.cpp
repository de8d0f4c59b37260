#include "system_methods.h"

#include <gtest/gtest.h>

#include <string>

#include "object_registry.h"
#include "request_fixture.h"
#include "request_layer.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

using SystemMethods = RequestTest;

TEST_F(SystemMethods, CreateCountAndDestroyWindowsAndControls) {
    install_callback_answerers();
    eng().put_procedure(
        "M",
        "PROCEDURE M\n"
        "L = \"F\" : VM : VM : \"WINDOW\" : VM : VM : \"0\" : VM : \"0\" : VM : \"100\" : VM : "
        "\"80\""
        " : VM : \"F\" : VM : \"1\" : VM : \"1\" : FM : \"F.OK\" : VM : VM : \"PUSHBUTTON\" : VM : "
        "\"F\""
        " : VM : \"1\" : VM : \"1\" : VM : \"40\" : VM : \"20\" : VM : \"OK\" : VM : \"1\" : VM : "
        "\"1\"\n"
        "A = $U(\"CREATE\", L)\nB = $U(\"WINCOUNT\")\nC = $U(\"DESTROY\", \"F.OK\", 0)\n"
        "D = $U(\"DESTROY\", \"NOBODY\", 0)\nE = $U(\"BEEP\", 0)\nG = $U(\"NO_SUCH_METHOD\")\n"
        "RETURN A : \"/\" : B : \"/\" : C : \"/\" : D : \"/\" : E : \"/\" : G");
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN M", nullptr, 9, 0)), "1/1/1//1/");
    const win::HWND form = find_object("F");
    ASSERT_NE(form, 0);
    EXPECT_EQ(find_object("F.OK"), 0);
    EXPECT_EQ(user().beeps().size(), 1u);

    eng().put_procedure("N", "PROCEDURE N\nRETURN $U(\"DESTROY\", \"F\", 0) : $U(\"WINCOUNT\")");
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN N", nullptr, 9, 0)), "10");
    EXPECT_FALSE(win::IsWindow(form));
}

}  // namespace
}  // namespace quorvue::testing
