// The properties the engine reads and sets on windows and controls: the get
// answer, the set answer (the value before the change) and what the set does
// to the window.
#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "object_registry.h"
#include "property_request.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

// Reads and sets properties by object name and checks the answers against the windows themselves.
// get() and set() both go through PM_OBJECTPROPERTY, differing in the flag, and a set answers the
// value it replaced. The fixture builds a new form P for each test, but the steps inside a test
// share it, so their order matters. Table-driven tests cover the simple properties; those that
// touch other controls, focus, colours or tab stops have tests of their own. A second fixture at
// the end builds a separate form for radio groups.
class ControlProperties : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // P.L is the multiple-selection list: its style has the bit 8 (LBS_MULTIPLESEL). P.IN has
        // P as its parent just as P.OK does, but its rectangle, 210 to 270 by 200 to 224, lies
        // inside P.G's, 200 to 350 by 180 to 280. The group box test depends on these coordinates.
        build_form({"P||WINDOW||0|0|400|300|Props|1|1|0|0|P",
                    "P.E||EDITFIELD|P|10|10|100|20|abcdef|1|1|0|0|P",
                    "P.B||EDITBOX|P|10|40|100|60|one|1|1|0|0|P.E",
                    "P.L||LISTBOX|P|120|10|100|80||1|1|10485768|0|P.B|||||||||a^b^c^d",
                    "P.S||LISTBOX|P|120|100|100|80||1|1|0|0|P.L|||||||||a^b^c^d^e",
                    "P.C||COMBOBOX|P|230|10|100|80|zeta|1|1|0|0|P.S|||||||||x^y^z",
                    "P.OK||PUSHBUTTON|P|10|120|60|24|OK|1|1|0|0|P.C",
                    "P.X||CHECKBOX|P|10|150|60|20|Check|1|1|0|0|P.OK",
                    "P.G||GROUPBOX|P|200|180|150|100|Group|1|1|0|0|P.X",
                    "P.IN||PUSHBUTTON|P|210|200|60|24|In|1|1|0|0|P.G",
                    "P.V||VSCROLLBAR|P|370|10|16|100||1|1|0|0|P.IN"});
    }
    static std::string get(const std::string& object, const std::string& property) {
        return PM_OBJECTPROPERTY(object, property, "", PR_GET);
    }
    // Converts the separators in the value, so callers can write "2^4"; the answer comes back with
    // real marks.
    static std::string set(const std::string& object, const std::string& property,
                           const std::string& value) {
        return PM_OBJECTPROPERTY(object, property, with_marks(value), PR_SET);
    }
    static win::HWND w(const std::string& name) { return find_object(name); }
    // A client rectangle starts at 0,0, so its right and bottom are the width and height, joined
    // as CLIENTSIZE answers them.
    static std::string client_size(win::HWND hwnd) {
        win::RECT r{};
        win::GetClientRect(hwnd, &r);
        return std::to_string(r.right) + qv::FIELD_MARK + std::to_string(r.bottom);
    }
};

TEST_F(ControlProperties, GetThenSetAnswersTheOldValueAndTheNextGetTheNew) {
    struct Case {
        const char* object;
        const char* property;
        const char* before;
        const char* value;
        const char* after;
    };
    // Each row starts from what earlier rows left. SELPOS -1 picks the last of five items and 9
    // leaves none selected, while LIMIT stays the item count whatever is set. Making P.OK the NEXT
    // of P.E also makes P.E the PREVIOUS of P.OK. DEFAULT and CANCEL belong to the form: setting 1
    // on P.X puts its name there, and reading them on P.X answers the form's current choice, so
    // P.OK comes first.
    const Case cases[] = {
        {"P.E", "TEXT", "abcdef", "xyz", "xyz"},
        {"P", "TEXT", "Props", "New", "New"},
        {"P.E", "SELECTION", "1^0", "2^2", "2^2"},
        {"P.E", "SELECTION", "2^2", "1^0", "1^0"},
        {"P.S", "TOPPOS", "1", "2", "2"},
        {"P.S", "CARETPOS", "1", "-3", "3"},
        {"P.S", "CARETPOS", "3", "4", "4"},
        {"P.S", "SELPOS", "0", "3", "3"},
        {"P.S", "SELPOS", "3", "-1", "5"},
        {"P.S", "SELPOS", "5", "9", "0"},
        {"P.S", "LIMIT", "5", "9", "5"},
        {"P.C", "SELPOS", "0", "2", "2"},
        {"P.X", "CHECK", "0", "1", "1"},
        {"P.X", "VALUE", "", "yes", "yes"},
        {"P.X", "VALUE", "yes", "", ""},
        {"P.E", "MODIFIED", "0", "1", "1"},
        {"P.E", "ECHO", "1", "0", "1"},  // no CHAR handler: still echoed
        {"P.OK", "DESTROY_FLAG", "0", "1", "1"},
        {"P.OK", "DUMMYCAPTION", "0", "1", "1"},
        {"P.E", "VISIBLE", "1", "0", "0"},
        {"P.E", "ENABLED", "1", "0", "0"},
        {"P.OK", "ENABLED", "1", "0", "0"},
        {"P.V", "VPOSITION", "1^1^100", "30^0^50", "30^0^50"},
        {"P.E", "@NOTE", "", "any text", "any text"},
        {"P.E", "@NOTE", "any text", "", ""},
        {"P.E", "MISC", "", "m", "m"},
        {"P.E", "NEXT", "P.B", "P.OK", "P.OK"},
        {"P.OK", "PREVIOUS", "P.E", "P.X", "P.X"},
        {"P", "STATUSLINE", "", "P.E", "P.E"},
        {"P", "DEFAULT", "", "P.OK", "P.OK"},
        {"P.X", "DEFAULT", "P.OK", "1", "P.X"},
        {"P.X", "CANCEL", "", "1", "P.X"},
        {"P.X", "CANCEL", "P.X", "0", ""},
        {"P", "DEFAULT", "P.X", "NOBODY", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.property + " " + c.value);
        EXPECT_EQ(get(c.object, c.property), with_marks(c.before));
        // The old value is checked twice, by the get and by the set's own answer, so the two paths
        // cannot drift apart.
        EXPECT_EQ(set(c.object, c.property, c.value), with_marks(c.before));
        EXPECT_EQ(get(c.object, c.property), with_marks(c.after));
    }
}

TEST_F(ControlProperties, GetOnlyPropertiesAnswerAndChangeNothing) {
    struct Case {
        const char* object;
        const char* property;
        // Holds a string rather than a pointer because handles and sizes are computed at run time
        // and must outlive the table's initialisation.
        std::string answer;
    };
    // The empty answers cover an unknown name, a name in the wrong case, and properties that exist
    // for other control types but not for this one.
    const Case cases[] = {
        {"P.C", "TYPE", "COMBOBOX"},
        {"P", "TYPE", "WINDOW"},
        {"P.E", "HANDLE", std::to_string(w("P.E"))},
        {"P.E", "PARENT", "P"},
        {"P", "CLIENTSIZE", client_size(form)},
        {"P.E", "CLIENTSIZE", client_size(w("P.E"))},
        {"P.E", "NOSUCH", ""},
        {"P.E", "text", ""},
        {"P.E", "LIST", ""},
        {"P.E", "CARETPOS", ""},
        {"P.E", "DROPDOWN", ""},
        {"P.OK", "IMAGECOUNT", ""},
        {"P.OK", "ARRANGEICONS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.property);
        EXPECT_EQ(get(c.object, c.property), c.answer);
        set(c.object, c.property, "7");
        if (std::string(c.property) != "HANDLE") {
            EXPECT_EQ(get(c.object, c.property), c.answer);
        }
    }
    // An unknown object answers an empty text for both directions instead of failing.
    EXPECT_EQ(get("NOBODY", "TEXT"), "");
    EXPECT_EQ(set("NOBODY", "TEXT", "x"), "");
}

TEST_F(ControlProperties, ListsOfSingleAndMultipleSelection) {
    EXPECT_EQ(get("P.L", "LIST"), with_marks("a^b^c^d"));
    // The answer is empty because nothing was selected yet; both positions are then selected
    // together.
    EXPECT_EQ(set("P.L", "SELPOS", "2^4"), "");
    EXPECT_EQ(get("P.L", "TEXT"), with_marks("b^d"));
    EXPECT_EQ(get("P.L", "SELPOS"), with_marks("2^4"));
    // A listed position has its selection inverted.
    EXPECT_EQ(set("P.L", "SELPOS", "2"), with_marks("2^4"));
    // Position 2 was selected and is switched off; position 4 was not listed and stays as it was.
    EXPECT_EQ(get("P.L", "SELPOS"), "4");
    // TEXT on a multiple-selection list selects nothing.
    set("P.L", "TEXT", "a");
    EXPECT_EQ(get("P.L", "SELPOS"), "4");

    set("P.S", "TEXT", "c");
    EXPECT_EQ(get("P.S", "SELPOS"), "3");
    // Setting LIST replaces the whole content, so the count drops from 5 to 2 with it.
    EXPECT_EQ(set("P.S", "LIST", "q^r"), with_marks("a^b^c^d^e"));
    EXPECT_EQ(get("P.S", "LIST"), with_marks("q^r"));
    EXPECT_EQ(get("P.S", "LIMIT"), "2");
    EXPECT_EQ(set("P.S", "LIST", ""), with_marks("q^r"));
    EXPECT_EQ(get("P.S", "LIST"), "");
    // With no items there is no selection, and TEXT of a list is the selected text.
    EXPECT_EQ(get("P.S", "TEXT"), "");

    // A combo box with an edit part keeps the typed text across LIST.
    win::SetWindowText(w("P.C"), "typed");
    // "typed" equals none of the old or new items, so it can survive only if the edit part is
    // preserved while the list is refilled.
    EXPECT_EQ(set("P.C", "LIST", "m^n"), with_marks("x^y^z"));
    EXPECT_EQ(get("P.C", "TEXT"), "typed");
    EXPECT_EQ(get("P.C", "LIMIT"), "2");
    // TEXT selects the item equal to it, else the first that begins with it.
    set("P.C", "TEXT", "n");
    EXPECT_EQ(get("P.C", "SELPOS"), "2");
    EXPECT_EQ(get("P.C", "TEXT"), "n");
}

TEST_F(ControlProperties, SizeMovesAndKeepsFields) {
    EXPECT_EQ(get("P.E", "SIZE"), with_marks("10^10^100^20"));
    EXPECT_EQ(set("P.E", "SIZE", "20^30^120^25"), with_marks("10^10^100^20"));
    EXPECT_EQ(get("P.E", "SIZE"), with_marks("20^30^120^25"));
    EXPECT_TRUE(win::IsWindowVisible(w("P.E")));
    // -32768 in a field means "leave it". With all four fields so, the window neither moves nor
    // changes visibility, and the answer is still the current size.
    EXPECT_EQ(set("P.E", "SIZE", "-32768^-32768^-32768^-32768"), with_marks("20^30^120^25"));
    EXPECT_EQ(get("P.E", "SIZE"), with_marks("20^30^120^25"));
    EXPECT_TRUE(win::IsWindowVisible(w("P.E")));
    set("P.E", "SIZE", "5^-32768^-32768^40");
    // Only x and height were given: y stays 30 and the width 120.
    EXPECT_EQ(get("P.E", "SIZE"), with_marks("5^30^120^40"));
}

TEST_F(ControlProperties, EnabledOfAnEditFieldProtectsIt) {
    const win::HWND e = w("P.E");
    struct Case {
        const char* value;
        bool windowEnabled;
        const char* answer;
    };
    // The sign is read from the text, since 0 and -0 are equal as numbers. "0" and an empty value
    // leave the window itself enabled while the property answers 0; "-0", even after a space,
    // disables the window.
    const Case cases[] = {{"0", true, "0"}, {"-0", false, "0"},  {"-1", true, "1"},
                          {"1", true, "1"}, {" -0", false, "0"}, {"", true, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        set("P.E", "ENABLED", c.value);
        // Checked apart from the property because both "0" and "-0" answer 0 and differ just in
        // the window's state.
        EXPECT_EQ(win::IsWindowEnabled(e) != 0, c.windowEnabled);
        EXPECT_EQ(get("P.E", "ENABLED"), c.answer);
    }
    // Disabling the form's initial-focus control takes that role from it.
    set("P.E", "ENABLED", "1");
    // The role is planted by hand on P.OK, so that its removal can come only from the disabling
    // that follows.
    win::SetProp(form, "IFOC", w("P.OK"));
    set("P.OK", "ENABLED", "0");
    EXPECT_EQ(win::GetProp(form, "IFOC"), 0);
}

TEST_F(ControlProperties, AGroupBoxTakesWhatLiesInsideIt) {
    set("P.G", "ENABLED", "0");
    // Membership goes by position, not by parent: both buttons are children of P, and just the one
    // inside the box follows it.
    EXPECT_FALSE(win::IsWindowEnabled(w("P.IN")));
    EXPECT_TRUE(win::IsWindowEnabled(w("P.OK")));
    set("P.G", "VISIBLE", "0");
    EXPECT_FALSE(win::IsWindowVisible(w("P.IN")));
    EXPECT_TRUE(win::IsWindowVisible(w("P.OK")));
    set("P.G", "VISIBLE", "1");
    EXPECT_TRUE(win::IsWindowVisible(w("P.IN")));
}

TEST_F(ControlProperties, StylesKeepAChildAChild) {
    // The old style is WS_CHILD, WS_VISIBLE, WS_BORDER and the edit style 0x80. The new value
    // names the border alone; visibility and 0x80 go, but the child bit 0x40000000 is put back,
    // giving 0x40800000.
    EXPECT_EQ(set("P.E", "STYLE", "0x00800000"), "0x50800080");
    EXPECT_EQ(get("P.E", "STYLE"), "0x40800000");
    EXPECT_EQ(get("P", "STYLE_EX"), "0x0");
    // The value is given in decimal here, yet the answer is always in hexadecimal form.
    EXPECT_EQ(set("P", "STYLE_EX", "8"), "0x0");
    EXPECT_EQ(get("P", "STYLE_EX"), "0x8");
}

TEST_F(ControlProperties, ColoursAreBrushesAndPens) {
    // The form has its own brush and pen from its start.
    EXPECT_EQ(get("P", "BACKCOLOR"), std::to_string(win::GetSysColor(win::COLOR_WINDOW)));
    EXPECT_EQ(get("P.E", "BACKCOLOR"), get("P", "BACKCOLOR"));
    // The control had no brush of its own, so the old value answered is the colour it showed, the
    // form's.
    EXPECT_EQ(set("P.E", "BACKCOLOR", "255"), get("P", "BACKCOLOR"));
    EXPECT_EQ(get("P.E", "BACKCOLOR"), "255");
    EXPECT_NE(win::GetProp(w("P.E"), "BRSH"), 0);
    // 0 removes a control's brush: the form's colour shows through.
    EXPECT_EQ(set("P.E", "BACKCOLOR", "0"), "255");
    EXPECT_EQ(win::GetProp(w("P.E"), "BRSH"), 0);
    EXPECT_EQ(get("P.E", "BACKCOLOR"), get("P", "BACKCOLOR"));
    // The colour is the first part, 65280 or 0x00FF00; the second part is accepted but does not
    // come back in the answer.
    EXPECT_EQ(set("P.E", "FORECOLOR", "65280^1"), get("P", "FORECOLOR"));
    EXPECT_EQ(get("P.E", "FORECOLOR"), "65280");
    // A system colour by its high byte; black answers 65536.
    set("P.OK", "BACKCOLOR", std::to_string(0x80000000u + 0x01000000u * win::COLOR_BTNFACE));
    // COLOR_BTNFACE is 15, so the value set is 0x8F000000: 0x80 marks a system colour and the rest
    // of the high byte is its index. The get answers the resolved colour, not the index.
    EXPECT_EQ(get("P.OK", "BACKCOLOR"), std::to_string(win::GetSysColor(win::COLOR_BTNFACE)));
    // Three-dimensional colours: a control without a brush answers its type's.
    PSFLAGS |= PSF_CONTROL3D;
    // P.E lost its brush above, so its type decides: window colour for an edit field, button face
    // for a check box. The flag is global and is cleared after these checks; EXPECT does not stop
    // the test, so a mismatch still reaches that line.
    EXPECT_EQ(get("P.E", "BACKCOLOR"), std::to_string(win::GetSysColor(win::COLOR_WINDOW)));
    EXPECT_EQ(get("P.X", "BACKCOLOR"), std::to_string(win::GetSysColor(win::COLOR_BTNFACE)));
    PSFLAGS &= ~PSF_CONTROL3D;
}

TEST_F(ControlProperties, FocusMovesWithoutEventsReachingTheEngine) {
    EXPECT_EQ(set("P.B", "FOCUS", "1"), "");
    EXPECT_EQ(win::GetFocus(), w("P.B"));
    // Asked of the form, FOCUS names the control that has it, and setting it there takes a
    // control's name instead of 1 or 0.
    EXPECT_EQ(get("P", "FOCUS"), "P.B");
    EXPECT_EQ(set("P", "FOCUS", "P.E"), "P.B");
    EXPECT_EQ(win::GetFocus(), w("P.E"));
    // The form also remembers the control in IFOC, which is what its FOCUS answers once no window
    // has the focus.
    EXPECT_EQ(win::GetProp(form, "IFOC"), w("P.E"));
    set("P.E", "FOCUS", "0");
    EXPECT_EQ(win::GetFocus(), 0);
    EXPECT_EQ(get("P", "FOCUS"), "P.E");  // IFOC
    // Posted events would still be waiting in the queue; without pumping first, the empty check
    // would prove nothing.
    pump();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(ControlProperties, TabStopsAreKeptInPixels) {
    // The default stop is 32 dialog units, and 4 units make one base width, so 8 base widths: 64
    // pixels for a base width of 8.
    const std::string unit = std::to_string(8 * win::LOWORD(win::GetDialogBaseUnits()));
    EXPECT_EQ(get("P.B", "TABSTOPS"), unit);
    EXPECT_EQ(set("P.B", "TABSTOPS", "32^64"), unit);
    EXPECT_EQ(get("P.B", "TABSTOPS"), with_marks("32^64"));
    set("P.B", "TABSTOPS", "");
    // An empty value brings back the default stops instead of leaving the control without any.
    EXPECT_EQ(get("P.B", "TABSTOPS"), unit);
}

TEST_F(ControlProperties, ADefinitionsTabStopsAreInDialogUnits) {
    // 16 dialog units are 16 * base unit / 4 pixels; the first stop of -2
    // is two of the font's widest characters.
    const win::HWND box = PM_CREATEFROMDEFINITIONS(
        definitions({"T||WINDOW||0|0|300|200|T|1|1|0|0|T",
                     "T.B||EDITBOX|T|10|10|100|60||1|1|0|0|T|||||||||||||||||16^32"}),
        0);
    ASSERT_NE(box, 0);
    const int unit = win::LOWORD(win::GetDialogBaseUnits());
    // For a base width of 8 the stops 16 and 32 become 32 and 64 pixels. A property set skips this
    // conversion and takes pixels directly.
    EXPECT_EQ(get("T.B", "TABSTOPS"),
              std::to_string(16 * unit / 4) + qv::FIELD_MARK + std::to_string(32 * unit / 4));
    // This second form is not held in the fixture's form member, so the test destroys it itself.
    win::DestroyWindow(box);
}

TEST_F(ControlProperties, OverLongAndBadValuesAnswerWithoutHarm) {
    const std::string big(40000, 'q');
    set("P.B", "TEXT", big);
    // 40000 is beyond a signed 16-bit length, so a text cut or counted as negative would show
    // here.
    EXPECT_EQ(get("P.B", "TEXT").size(), big.size());
    set("P.X", "VALUE", big);  // an atom holds at most 255 characters
    EXPECT_EQ(get("P.X", "VALUE"), big.substr(0, 255));
    set("P.S", "SELPOS", "x1F");  // 31: out of range
    EXPECT_EQ(get("P.S", "SELPOS"), "0");
    set("P.E", "SIZE", "");
    // Missing fields count as 0, not as "leave it"; only -32768 keeps a field.
    EXPECT_EQ(get("P.E", "SIZE"), with_marks("0^0^0^0"));
    set("P.E", "@" + std::string(200, 'k'), "v");
    set("P.V", "VPOSITION", "99999^^");
    set("P.S", "CARETPOS", "-32768");
    set("P.S", "TOPPOS", "abc");
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

// Adds nothing to FormTest; it keeps these tests off the larger form P, since a radio group needs
// buttons built as its children.
class RadioGroupValue : public FormTest {};

TEST_F(RadioGroupValue, TheGroupsValueChecksItsButton) {
    build_form({"R||WINDOW||0|0|300|200|R|1|1|0|0|R",
                "R.G||RADIOGROUP|R|10|10|200|100|Pick|1|1|0|0|R||||||||||b",
                "R.A||RADIOBUTTON|R.G|10|20|80|20|A|1|1|0|0|R.G||||||||||a",
                "R.B||RADIOBUTTON|R.G|10|50|80|20|B|1|1|0|0|R.A||||||||||b"});
    const win::HWND a = find_object("R.A"), b = find_object("R.B");
    // The group was defined with the value b, which is also the value of the button R.B.
    EXPECT_EQ(PM_OBJECTPROPERTY("R.G", "VALUE", "", PR_GET), "b");
    EXPECT_EQ(PM_OBJECTPROPERTY("R.G", "VALUE", "a", PR_SET), "b");
    // Setting the group's value moves the check mark: R.A has the value a and gets it, and R.B
    // loses it.
    EXPECT_EQ(win::SendMessage(a, win::BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(win::SendMessage(b, win::BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(PM_OBJECTPROPERTY("R.G", "VALUE", "a", PR_SET), "a");
    // A value that no button has leaves the group without one.
    EXPECT_EQ(PM_OBJECTPROPERTY("R.G", "VALUE", "z", PR_SET), "a");
    // The unmatched z is not kept: the group answers an empty value, in step with no button being
    // checked.
    EXPECT_EQ(PM_OBJECTPROPERTY("R.G", "VALUE", "", PR_GET), "");
    EXPECT_EQ(win::SendMessage(a, win::BM_GETCHECK, 0, 0), 0);
}

}  // namespace
}  // namespace quorvue::testing
