// The Properties window over the running application's objects, as the
// window's owner answers the engine: the windows and controls, the selected
// object's properties with their values, and a property inspected and changed.
#include "props_window.h"

#include <gtest/gtest.h>

#include <map>

#include "app_objects.h"
#include "controls/trv.h"
#include "debugger_fixture.h"
#include "engine/value.h"
#include "inspect_windows.h"
#include "qv/marks.h"
#include "qvtest/dialog_script.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"

namespace {

using namespace hlv;

// The application's objects as their owner tells the engine of them.
struct Objects {
    // Answer to ISEVENTCONTEXT. A test may change it after SetUp, because the engine's callback
    // reads this object at every request.
    bool event = true;
    // Counts GET_PROPERTY requests, not single properties, so a test can tell whether the window
    // asked again.
    int reads = 0;
    std::map<std::string, std::map<std::string, std::string>> values{
        {"MAIN", {{"TYPE", "WINDOW"}, {"TEXT", "Main window"}, {"HANDLE", "10"}}},
        {"MAIN.NAME",
         {{"TYPE", "EDITBOX"}, {"TEXT", "Ada"}, {"HANDLE", "11"}, {"MISC", std::string(100, 'm')}}},
        {"MAIN.OK", {{"TYPE", "PUSHBUTTON"}, {"TEXT", "OK"}, {"HANDLE", "12"}}},
        {"ORDERS", {{"TYPE", "WINDOW"}, {"HANDLE", "13"}}},
    };
    // Plays the application's side: the first element of a request names the function and the rest
    // are its arguments, so a request must not be empty. Functions it does not know are answered
    // with an empty string.
    std::string answer(const std::vector<std::string>& r) {
        // A missing argument reads as an empty string, so short requests need no check of their
        // own.
        const auto arg = [&](std::size_t n) { return n < r.size() ? r[n] : std::string(); };
        if (r[0] == "ISEVENTCONTEXT") return event ? "1" : "0";
        // One function serves both outline levels. With WINDOW as the fourth element it lists the
        // windows; otherwise it lists the controls of the window named in the third, and ORDERS
        // has none. Entries are separated by 0xFE.
        if (r[0] == "UTILITY" && arg(1) == "OBJECTLIST") {
            if (arg(3) == "WINDOW") return "MAIN\xFEORDERS";
            return arg(2) == "MAIN" ? "MAIN.NAME\xFEMAIN.OK" : "";
        }
        if (r[0] == "GET_PROPERTY") {
            ++reads;
            // Named strings keep the text alive while the pieces split from it are in use; arg
            // returns temporaries.
            const std::string object_list = arg(1), property_list = arg(2);
            const auto objects = qv::split(object_list, qv::RECORD_MARK);
            const auto props = qv::split(property_list, qv::RECORD_MARK);
            std::vector<std::string> out;
            // Objects and properties are paired by position, and pairing ends with the shorter
            // list. An object or property that is not in the map reads as an empty string, because
            // operator[] adds an empty entry for it.
            for (std::size_t i = 0; i < objects.size() && i < props.size(); ++i)
                out.push_back(values[std::string(objects[i])][std::string(props[i])]);
            return qv::join(out, qv::RECORD_MARK);
        }
        if (r[0] == "HLV_REPLACE_PROPERTY") {
            const std::string ref = arg(1);
            // The property is what follows the last point, since a control's name has a point
            // itself: MAIN.NAME.TEXT is property TEXT of MAIN.NAME.
            const std::size_t point = ref.rfind('.');
            std::string& v = values[ref.substr(0, point)][ref.substr(point + 1)];
            // A field number of 0 or less replaces the whole property. Otherwise the part at the
            // given field, value and subvalue is replaced and the rest is kept.
            const int f = std::atoi(arg(2).c_str());
            v = f <= 0 ? arg(5)
                       : engine::replace(v, f, std::atoi(arg(3).c_str()), std::atoi(arg(4).c_str()),
                                         arg(5));
        }
        return "";
    }
};

class PropsWindow : public hlvtest::DebuggerTest {
  protected:
    void SetUp() override {
        hlvtest::DebuggerTest::SetUp();
        eng().procedure("MAIN", "PROCEDURE MAIN\nX = 1\nY = 2\nRETURN Y");
        breakpoint("MAIN", 2);
        eng()->set_window_objects(
            [this](const std::vector<std::string>& r) { return objects.answer(r); });
        stop_in_debugger();
    }
    // Reads an outline row by row until the control answers with a negative number, which is the
    // sole end of the loop.
    static std::vector<std::string> items(win::HWND outline) {
        std::vector<std::string> out;
        for (int i = 0;; ++i) {
            char text[256] = {};
            // The size of the buffer goes into its first two bytes, where the control looks for
            // it; the text then overwrites them.
            const win::WORD size = sizeof text;
            std::memcpy(text, &size, sizeof size);
            if (win::SendMessage(outline, trv::TRV_GETTEXT, static_cast<win::WPARAM>(i),
                                 reinterpret_cast<win::LPARAM>(text)) < 0)
                return out;
            out.emplace_back(text);
        }
    }
    // The first row beginning with the prefix, or -1. Callers put the space after the name into
    // the prefix: "TEXT " does not match a longer name that merely starts with TEXT.
    static int row_of(win::HWND outline, const std::string& prefix) {
        const auto all = items(outline);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    // A point 4 pixels below the row's top edge, so that it falls inside the row and not on its
    // border.
    static win::LPARAM at_row(int row) { return win::MAKELONG(30, row * trv::kRowHeight + 4); }
    // Looked up through g_dbg at each call, because the window does not exist until command 558
    // has opened it.
    static win::HWND controls() { return win::GetDlgItem(g_dbg.hwndProps, 100); }
    static win::HWND properties() { return win::GetDlgItem(g_dbg.hwndProps, 101); }
    static std::string title() {
        char text[64] = {};
        win::GetWindowText(g_dbg.hwndProps, text, sizeof text);
        return text;
    }
    Objects objects;
};

// Opening the window selects the first object, MAIN. A click on row 1 selects MAIN.NAME, which
// changes both the title and the property list.
TEST_F(PropsWindow, WindowsControlsAndTheSelectedObjectsProperties) {
    std::vector<std::string> outline, window_props, edit_props;
    std::string first_title, edit_title;
    // Starts at -1 so that the check for 0 fails if the step that sets it never gets that far.
    int reads_again = -1;
    then("open Properties, pick NAME, pick it again, go", [&] { command(558); });
    then("look", [&] {
        ASSERT_NE(g_dbg.hwndProps, 0);
        outline = items(controls());
        first_title = title();
        window_props = items(properties());
        win::SendMessage(controls(), win::WM_LBUTTONDOWN, 0, at_row(1));
        edit_title = title();
        edit_props = items(properties());
        const int reads = objects.reads;
        // Sends the selection notice by hand with the selection unchanged. The difference in reads
        // shows whether the window recognises the object it already displays.
        win::SendMessage(g_dbg.hwndProps, win::WM_COMMAND, 100,
                         win::MAKELONG(controls(), trv::TRVN_SELCHANGE));
        reads_again = objects.reads - reads;
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"2"});
    // Each window is followed by its own controls.
    EXPECT_EQ(outline, (std::vector<std::string>{"MAIN", "MAIN.NAME", "MAIN.OK", "ORDERS"}));
    EXPECT_EQ(first_title, "Properties - MAIN");
    // The list has the same 89 names for a window and for an edit box; a property that does not
    // apply is marked and not left out.
    ASSERT_EQ(window_props.size(), 89u);
    // Sorted without regard to case; those that do not apply in lower case with a point.
    EXPECT_EQ(window_props.front(), "accelerator.    ''");
    EXPECT_NE(std::find(window_props.begin(), window_props.end(), "TEXT    'Main window'"),
              window_props.end());
    EXPECT_EQ(edit_title, "Properties - MAIN.NAME");
    ASSERT_EQ(edit_props.size(), 89u);
    EXPECT_NE(std::find(edit_props.begin(), edit_props.end(), "TEXT    'Ada'"), edit_props.end());
    // MISC holds 100 characters. The row shows the first 79 of them, then ...more inside the
    // closing quote.
    EXPECT_NE(std::find(edit_props.begin(), edit_props.end(),
                        "MISC    '" + std::string(79, 'm') + "...more'"),
              edit_props.end());
    // The same object again is not read again.
    EXPECT_EQ(reads_again, 0);
}

// Follows a change all the way: the property's row opens a window titled object.property, the
// dialog replaces Ada with Eve, and afterwards the inspect window, the property row and the
// object's own value must all agree.
TEST_F(PropsWindow, ADoubleClickedPropertyIsInspectedAndChanged) {
    std::vector<std::string> seen;
    then("open Properties", [&] { command(558); });
    then("pick NAME, inspect TEXT, change it, try TYPE and accelerator., go", [&] {
        win::SendMessage(controls(), win::WM_LBUTTONDOWN, 0, at_row(1));
        win::SendMessage(properties(), win::WM_LBUTTONDBLCLK, 0,
                         at_row(row_of(properties(), "TEXT ")));
        const win::HWND text = hlvtest::child_titled("MAIN.NAME.TEXT: Inspect/Modify");
        ASSERT_NE(text, 0);
        seen = hlvtest::painted_texts(text);
        qvtest::when_dialog("Modify Variable", [](qvtest::DialogUser& d) {
            d.set_text(1151, "Eve");
            d.press("OK");
        });
        win::SendMessage(text, win::WM_LBUTTONDBLCLK, 0, win::MAKELONG(2, hlvtest::row_y(text, 0)));
        const auto after = hlvtest::painted_texts(text);
        seen.insert(seen.end(), after.begin(), after.end());
        // Looked up again after the change: the row in the Properties window must show the new
        // text without the object being selected anew.
        seen.push_back(
            items(properties())[static_cast<std::size_t>(row_of(properties(), "TEXT "))]);
        // TYPE cannot be changed: its window beeps at a double-click.
        win::SendMessage(properties(), win::WM_LBUTTONDBLCLK, 0,
                         at_row(row_of(properties(), "TYPE ")));
        const win::HWND type = hlvtest::child_titled("MAIN.NAME.TYPE: Inspect/Modify");
        ASSERT_NE(type, 0);
        auto beeps = user().beeps().size();
        win::SendMessage(type, win::WM_LBUTTONDBLCLK, 0, win::MAKELONG(2, hlvtest::row_y(type, 0)));
        seen.push_back("TYPE beeps " + std::to_string(user().beeps().size() - beeps));
        // The count is taken afresh, so the beep for TYPE is not counted again for accelerator.
        beeps = user().beeps().size();
        win::SendMessage(properties(), win::WM_LBUTTONDBLCLK, 0,
                         at_row(row_of(properties(), "accelerator.")));
        // A name with a trailing point does not apply to the selected object, and the double-click
        // on it is answered with a beep.
        seen.push_back("accelerator beeps " + std::to_string(user().beeps().size() - beeps));
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"2"});
    EXPECT_EQ(seen, (std::vector<std::string>{"<1>:Ada", "<1>:Eve", "TEXT    'Eve'", "TYPE beeps 1",
                                              "accelerator beeps 1"}));
    // The new text reached the object itself, by way of HLV_REPLACE_PROPERTY.
    EXPECT_EQ(objects.values["MAIN.NAME"]["TEXT"], "Eve");
}

// Set before the run, so the window never sees an event context. Each outline then has a single
// line saying that nothing is available, and the procedure still runs to its end.
TEST_F(PropsWindow, OutsideAnEventHandlerNothingIsAvailable) {
    objects.event = false;
    std::vector<std::string> outline, props;
    then("open Properties", [&] { command(558); });
    then("look, go", [&] {
        outline = items(controls());
        props = items(properties());
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"2"});
    EXPECT_EQ(outline, std::vector<std::string>{"<Windows/Controls are not available>"});
    EXPECT_EQ(props, std::vector<std::string>{"<Properties are not available>"});
}

// A combo box of a dialog dropped down and closed again, as a person looks at its list.
std::vector<std::string> drop_down(qvtest::DialogUser& d, int id) {
    const win::HWND combo = d.item(id);
    // Dropping the list sends CBN_DROPDOWN to the dialog, which may fill the list at that moment,
    // so the entries are counted after this and not before.
    win::SendMessage(combo, win::CB_SHOWDROPDOWN, win::TRUE, 0);
    win::SendMessage(combo, win::CB_SHOWDROPDOWN, win::FALSE, 0);
    std::vector<std::string> out;
    const auto n = win::SendMessage(combo, win::CB_GETCOUNT, 0, 0);
    for (win::LRESULT i = 0; i < n; ++i) {
        // CB_GETLBTEXT is given no buffer size, so an entry has to be shorter than these 128
        // bytes.
        char text[128] = {};
        win::SendMessage(combo, win::CB_GETLBTEXT, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

// The record's key is put together from the application, the event and the full name of the
// control: APP, CLICK and MAIN.OK give $$$APP*CLICK*MAIN.OK. The control list shows the names
// without their window, so OK is chosen and MAIN. has to be added to it.
TEST_F(PropsWindow, OpenEventHandlerAsksForTheHandlersRecord) {
    std::vector<std::string> keys, windows, controls_listed;
    // Stands in for the engine's record loader and notes every key. Keys beginning with $$$ get an
    // empty record, as if the handler had no source; a leading * asks for the object record, and
    // any other key for the source.
    eng().native("HLV_LOADREC", [&](engine::NativeCall& c) {
        keys.push_back(c.arg(1));
        if (c.arg(1).rfind("$$$", 0) == 0) return c.results.push_back("");
        const bool object = !c.arg(1).empty() && c.arg(1)[0] == '*';
        const auto p = eng()->program(object ? c.arg(1).substr(1) : c.arg(1));
        c.results.push_back(object ? p->program.object_record() : p->program.source);
    });
    then("open the handler of MAIN.OK's CLICK, go", [&] {
        mem().set_application("APP");
        qvtest::when_dialog("Open Event Handler", [&](qvtest::DialogUser& d) {
            windows = drop_down(d, 1170);
            controls_listed = drop_down(d, 1171);
            d.set_text(1171, "OK");
            d.set_text(1172, "CLICK");
            // Forgets the keys asked for up to here, so that the first one left is the one OK asks
            // for.
            keys.clear();
            // Queued before the press, because the empty record makes the box come up while OK is
            // being handled.
            user().answer_message_box("The source code for this module\nis not available.",
                                      win::IDOK);
            d.press(win::IDOK);  // the control combo box reads "OK" too
            command(300);
        });
        command(104);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"2"});
    EXPECT_EQ(windows, (std::vector<std::string>{"MAIN", "ORDERS"}));
    EXPECT_EQ(controls_listed, (std::vector<std::string>{"NAME", "OK"}));
    // Stops the test here if no record was asked for, since front() on an empty vector is
    // undefined.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "$$$APP*CLICK*MAIN.OK");
}

// A refused name leaves the dialog open, so one script can go through a wrong control, a wrong
// property and at last an accepted pair. The control is tested first with a good property, which
// ties each message to the one wrong field.
TEST_F(PropsWindow, InspectPropertiesTakesOnlyAKnownObjectAndProperty) {
    std::vector<std::string> shown;
    then("inspect properties by name, go", [&] {
        qvtest::when_dialog("Inspect Control Property", [&](qvtest::DialogUser& d) {
            d.set_text(1171, "NOPE");
            d.set_text(1172, "TEXT");
            user().answer_message_box("Invalid window control name.", win::IDOK);
            d.press("OK");
            d.set_text(1171, "NAME");
            d.set_text(1172, "WIBBLE");
            user().answer_message_box("Invalid control property name.", win::IDOK);
            d.press("OK");
            d.set_text(1172, "tex");  // the beginning of a listed name, in any case
            // Registered from inside the dialog's script, before the last OK, so that the new
            // window is looked at in a step of its own after the dialog has been answered.
            then("look at the window, go", [&] {
                const win::HWND w = hlvtest::child_titled("MAIN.NAME.tex: Inspect/Modify");
                EXPECT_NE(w, 0);
                shown = hlvtest::painted_texts(w);
                command(300);
            });
            d.press("OK");
        });
        command(504);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"2"});
    // The typed name is the property asked for: the object has no "tex".
    EXPECT_EQ(shown, std::vector<std::string>{"<1>:''"});
}

TEST(PropertyLists, TypesAndChangeableNames) {
    // The list is kept in a named string for as long as its split pieces are used.
    const std::string edit_list = PropertyListOfType("EDITBOX");
    const auto edit = qv::split(edit_list, qv::RECORD_MARK);
    ASSERT_EQ(edit.size(), 89u);
    EXPECT_EQ(edit.front(), "accelerator.");
    // With case ignored in the sorting, names with and without the trailing point are mixed:
    // accelerator. comes first and BACKCOLOR is at index 5.
    EXPECT_EQ(edit[5], "BACKCOLOR");
    // For a type it does not know, the list marks no property as one that does not apply.
    const std::string other_list = PropertyListOfType("SOMETHING");
    const auto other = qv::split(other_list, qv::RECORD_MARK);
    EXPECT_EQ(std::count_if(other.begin(), other.end(),
                            [](std::string_view n) { return n.back() == '.'; }),
              0);
    EXPECT_TRUE(IsPropertyChangeable("TEXT"));
    EXPECT_FALSE(IsPropertyChangeable("TYPE"));
    // The name must match exactly: lower case is refused, and so is a longer text that merely
    // begins with a changeable name.
    EXPECT_FALSE(IsPropertyChangeable("text"));
    EXPECT_FALSE(IsPropertyChangeable("TEXT VALUE"));
    // Names ending in a point are dropped and the others joined again with 0xFF, leaving no stray
    // mark at either end.
    EXPECT_EQ(JoinVisibleNames("a.\xFF"
                               "B\xFF"
                               "c.\xFF"
                               "D"),
              "B\xFF"
              "D");
}

}  // namespace
