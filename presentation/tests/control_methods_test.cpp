// The methods the engine runs on its controls ("$M").
#include "control_methods.h"

#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "object_registry.h"
#include "property_request.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "startup.h"
#include "win/controls.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

// Runs list, edit and event-handler methods on a freshly built form and checks both the reply and
// the state left behind. Most tests call control_method directly through run() and read lists back
// through items(); the last one goes the whole way, from an engine procedure through the callback
// and back as a request's result. Within a test the steps share one form, so each expectation
// builds on the changes made before it.
class ControlMethods : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // L is unsorted, S (LBS_SORT) and the combo box (CBS_SORT by default) sorted.
        build_form({"C||WINDOW||0|0|300|200|C|1|1|0|0|C|||||||CLICK*ON_FORM|RP",
                    "C.L||LISTBOX|C|10|10|100|80||1|1|10485760|0|C|||||||||a^b^c",
                    "C.S||LISTBOX|C|120|10|100|80||1|1|10485762|0|C.L|||||||||m^z",
                    "C.CB||COMBOBOX|C|230|10|60|80||1|1|0|0|C.S|||||||||one^two",
                    "C.E||EDITFIELD|C|10|100|100|20|hello|1|1|0|0|C.CB",
                    "C.OK||PUSHBUTTON|C|10|130|60|24|OK|1|1|0|0|C.E"});
    }
    // The type comes from the window itself, so a method is dispatched as it would be for the real
    // control. Arguments are written with plain separators and converted here; replies keep their
    // marks and need with_marks on the expected side.
    std::string run(const char* object, const char* method, const std::string& arguments) {
        const win::HWND hwnd = find_object(object);
        return control_method(hwnd, object_type_of(hwnd), method, with_marks(arguments));
    }
    std::string items(const char* object) { return PM_OBJECTPROPERTY(object, "LIST", "", PR_GET); }
};

TEST_F(ControlMethods, ListMethodsByPosition) {
    struct Case {
        const char* object;
        const char* method;
        const char* arguments;
        const char* reply;
        const char* listAfter;
    };
    // Rows run in order on the same lists. Positions count from 1, and -1 means the end: adding x
    // and y to a^b^c answers 5, the place of the last one added. Position 0 answers the whole list
    // and deletes nothing; a position out of range changes nothing. The last argument of
    // POS_BY_TEXT asks for a whole match, so "fi" finds "first" with 0 but not with 1.
    const Case cases[] = {
        {"C.L", "INSERT", "-1|x^y", "5", "a^b^c^x^y"},
        {"C.L", "INSERT", "1|first", "1", "first^a^b^c^x^y"},
        {"C.L", "INSERT", "99|no", "0", "first^a^b^c^x^y"},
        {"C.L", "DELETE", "0", "first^a^b^c^x^y", "first^a^b^c^x^y"},
        {"C.L", "DELETE", "-1", "y", "first^a^b^c^x"},
        {"C.L", "DELETE", "9", "", "first^a^b^c^x"},
        {"C.L", "TEXT_BY_POS", "2", "a", "first^a^b^c^x"},
        {"C.L", "TEXT_BY_POS", "0", "first^a^b^c^x", "first^a^b^c^x"},
        {"C.L", "TEXT_BY_POS", "-6", "", "first^a^b^c^x"},
        {"C.L", "POS_BY_TEXT", "b|0|1", "3", "first^a^b^c^x"},
        {"C.L", "POS_BY_TEXT", "fi|0|0", "1", "first^a^b^c^x"},
        {"C.L", "POS_BY_TEXT", "fi|0|1", "0", "first^a^b^c^x"},
        {"C.L", "POS_BY_TEXT", "q|0|0", "0", "first^a^b^c^x"},
        // A sorted list takes its items where they sort.
        {"C.S", "INSERT", "1|n", "2", "m^n^z"},
        {"C.CB", "INSERT", "-1|three", "2", "one^three^two"},
        {"C.CB", "DELETE", "1", "one", "three^two"},
        {"C.CB", "POS_BY_TEXT", "tw|0|0", "2", "three^two"},
        {"C.L", "NO_SUCH", "", "", "first^a^b^c^x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.method + " " + c.arguments);
        EXPECT_EQ(run(c.object, c.method, c.arguments), with_marks(c.reply));
        // Compared after failing and read-only calls too, so an unwanted change shows up in the
        // row that caused it.
        EXPECT_EQ(items(c.object), with_marks(c.listAfter));
    }
}

TEST_F(ControlMethods, EditFieldsInsertAtTheSelectionAndUndo) {
    const win::HWND e = find_object("C.E");
    // Selects characters 1 up to 3, the "el" of "hello", which the insert then replaces to give
    // "hEYlo".
    win::SendMessage(e, win::EM_SETSEL, 0, win::MAKELPARAM(1, 3));
    EXPECT_EQ(run("C.E", "INSERT", "0|EY"), "2");
    char text[32] = {};
    win::GetWindowText(e, text, sizeof text);
    EXPECT_STREQ(text, "hEYlo");
    run("C.E", "UNDO", "");
    EXPECT_EQ(run("C.OK", "INSERT", "0|x"), "");
}

TEST_F(ControlMethods, QualifyEventFindsAndChangesHandlers) {
    // The first part of the reply tells where the handler was found: 2 on the form, 1 on the
    // control, 0 nowhere.
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "CLICK"), with_marks("2^ON_FORM"));
    // An empty handler on the control still counts as its own and hides the form's. A change
    // answers the state before it, hence ON_FORM once more.
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "CLICK|1^"), with_marks("2^ON_FORM"));
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "CLICK"), with_marks("1^"));
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "CLICK|1^MINE"), with_marks("1^"));
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "CLICK"), with_marks("1^MINE"));
    // A lone 0 removes the control's own entry, so the form's handler is found again.
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "CLICK|0"), with_marks("1^MINE"));
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "CLICK"), with_marks("2^ON_FORM"));
    // A known event without a handler answers "0^", an unknown name nothing at all; names are
    // case-sensitive.
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "DBLCLK"), with_marks("0^"));
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "NOEVENT"), "");
    EXPECT_EQ(run("C.OK", "QUALIFY_EVENT", "click"), "");
}

TEST_F(ControlMethods, TheEngineCallsMethodsThroughItsCallback) {
    eng().put_procedure("T",
                        "PROCEDURE T\nA = $M(\"C.L\", \"INSERT\", -1, \"d\")\n"
                        "B = $M(\"C.L\", \"TEXT_BY_POS\", 4)\n"
                        "C = $M(\"SYSTEM\", \"INSERT\", 1, \"x\")\n"
                        "D = $M(\"NOBODY\", \"DELETE\", 1)\n"
                        "E = $M(\"C\", \"SCROLL\", 0, 10)\n"
                        "RETURN A : \"/\" : B : \"/\" : C : \"/\" : D : \"/\" : E");
    // The d lands fourth after a, b and c. SYSTEM and the unknown object give empty replies, which
    // leaves three slashes in a row before the 1 from SCROLL.
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN T", nullptr, 9, 0)), "4/d///1");
}

}  // namespace
}  // namespace quorvue::testing
