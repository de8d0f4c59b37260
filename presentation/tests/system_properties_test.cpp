// The SYSTEM object's properties, the clipboard and the modal state.
#include "system_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "object_registry.h"
#include "property_request.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/clipboard.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

// Runs property gets and sets against one form holding an edit box and a push button, which lets
// the receiver test offer both a control that is accepted and one that is refused. The properties
// reach state outside the fixture, such as PSFLAGS, the receiver and the modal level, so a test
// that leaves early still relies on TearDown to put these back.
class SystemProperties : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        build_form({"M||WINDOW||0|0|300|200|Main|1|1|0|0|M",
                    "M.ED||EDITBOX|M|10|10|100|60||1|1|0|0|M",
                    "M.OK||PUSHBUTTON|M|10|80|60|24|OK|1|1|0|0|M.ED"});
        // Read after the form is built, so TearDown returns PSFLAGS to its value with the form
        // standing.
        savedFlags = PSFLAGS;
    }
    void TearDown() override {
        // Ends a modal state that a failed test left behind, before the base class takes its turn.
        PM_SETMODAL(0, 0);
        PSFLAGS = savedFlags;
        hwndReceiver = 0;
        FormTest::TearDown();
    }
    static std::string get(const std::string& property) {
        return PM_OBJECTPROPERTY("SYSTEM", property, "", PR_GET);
    }
    // Answers the value from before the set; the tests use this to check old and new state in one
    // call.
    static std::string set(const std::string& property, const std::string& value) {
        return PM_OBJECTPROPERTY("SYSTEM", property, value, PR_SET);
    }
    win::WORD savedFlags = 0;
};

TEST_F(SystemProperties, FlagsAnswerTheirBitsAndSetsTheOldValue) {
    struct Case {
        const char* property;
        const char* on;
        const char* bit;
    };
    // The value set only switches the flag on, and a get answers the flag's own bit: CONTROL3D set
    // to 7 reads back as 4, QUERYEND set to -1 as 8.
    const Case cases[] = {{"BLOCK_EVENTS", "1", "64"},
                          {"CONTROL3D", "7", "4"},
                          {"QUERYEND", "-1", "8"},
                          {"HOLD_EVENTS", "5", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        set(c.property, "0");
        EXPECT_EQ(get(c.property), "0");
        EXPECT_EQ(set(c.property, c.on), "0");
        EXPECT_EQ(get(c.property), c.bit);
        EXPECT_EQ(set(c.property, "0"), c.bit);
        EXPECT_EQ(get(c.property), "0");
    }
    EXPECT_EQ(get("NOSUCH"), "");
    // Property names are matched by case: COUNTER exists, its lower-case spelling answers nothing.
    EXPECT_EQ(get("counter"), "");
}

TEST_F(SystemProperties, TheCounterCountsGetsOnly) {
    // Only differences are checked, because earlier gets may already have moved the counter.
    const int first = std::stoi(get("COUNTER"));
    EXPECT_EQ(get("COUNTER"), std::to_string(first + 1));
    EXPECT_EQ(set("COUNTER", "9"), "");
    // The set between the gets neither stored 9 nor counted, so this is just the second step after
    // the first reading.
    EXPECT_EQ(get("COUNTER"), std::to_string(first + 2));
}

TEST_F(SystemProperties, TextsNumbersAndTheScreen) {
    EXPECT_EQ(set("CMDLINE", std::string(100, 'c')), get("CMDLINE"));
    // Of the 100 characters set, 59 are kept.
    EXPECT_EQ(get("CMDLINE"), std::string(59, 'c'));
    EXPECT_EQ(set("EXITCODE", "-1"), "0");
    EXPECT_EQ(get("EXITCODE"), "-1");
    set("EXITCODE", "0");
    const win::DWORD v = win::GetVersion();
    // The low byte is the major version and the next byte the minor. The mark stands in a literal
    // of its own because a hex escape would take the following 2 as another digit.
    EXPECT_EQ(get("VERSION"), std::to_string(win::LOBYTE(v)) + "." +
                                  std::to_string(win::HIBYTE(win::LOWORD(v))) + "\xFE" + "2.5ZRQ");
    EXPECT_EQ(get("SIZE"), std::to_string(win::GetSystemMetrics(win::SM_CXSCREEN)) + "\xFE" +
                               std::to_string(win::GetSystemMetrics(win::SM_CYSCREEN)) + "\xFE" +
                               std::to_string(win::GetSystemMetrics(win::SM_CXFULLSCREEN)) +
                               "\xFE" +
                               std::to_string(win::GetSystemMetrics(win::SM_CYFULLSCREEN)));
    EXPECT_EQ(set("SIZE", "1"), get("SIZE"));
}

TEST_F(SystemProperties, ReceiverFocusAndIdleProcedure) {
    EXPECT_EQ(set("RECEIVER", "M.ED"), "");
    EXPECT_EQ(get("RECEIVER"), "M.ED");
    EXPECT_EQ(set("RECEIVER", "M.OK"), "M.ED");
    // Naming the push button clears the receiver; M.ED does not stay in place.
    EXPECT_EQ(get("RECEIVER"), "");
    EXPECT_EQ(hwndReceiver, 0);

    set("FOCUS", "M.OK");
    EXPECT_EQ(win::GetFocus(), find_object("M.OK"));
    EXPECT_EQ(get("FOCUS"), "M.OK");
    set("FOCUS", "NOBODY");
    // An unknown name takes the focus away from M.OK, leaving no window with it.
    EXPECT_EQ(win::GetFocus(), 0);

    const std::string idle = std::string("TICK") + qv::FIELD_MARK + "12:00:00";
    EXPECT_EQ(set("IDLEPROC", idle), "");
    EXPECT_EQ(get("IDLEPROC"), idle);
    EXPECT_EQ(set("IDLEPROC", ""), idle);
    EXPECT_EQ(get("IDLEPROC"), "");
    set("IDLEPROC", std::string(300, 'p'));  // an atom holds 255 characters
    EXPECT_EQ(get("IDLEPROC"), std::string(255, 'p'));
    set("IDLEPROC", "");
}

TEST_F(SystemProperties, VisibleShowsTheMonitorForNegativeValues) {
    EXPECT_EQ(set("VISIBLE", "-2"), get("VISIBLE"));
    EXPECT_TRUE(win::IsWindowVisible(monitor_window()));
    set("VISIBLE", "-1");
    // Both values are negative, yet the monitor is visible after -2 and hidden after -1.
    EXPECT_FALSE(win::IsWindowVisible(monitor_window()));
}

TEST_F(SystemProperties, ModalDisablesAndEnablesExactlyTheMarkedWindows) {
    const win::HWND other =
        PM_CREATEFROMDEFINITIONS(definitions({"O||WINDOW||0|0|100|100|Other|1|1|0|0|O"}), 0);
    const win::HWND off =
        PM_CREATEFROMDEFINITIONS(definitions({"D||WINDOW||0|0|100|100|Off|1|1|0|0|D"}), 0);
    // Disabled before the modal state begins, to show that its end does not enable a window it did
    // not disable.
    win::EnableWindow(off, win::FALSE);
    EXPECT_EQ(set("MODAL", std::string("1") + qv::FIELD_MARK + "M"), "0");
    EXPECT_EQ(get("MODAL"), "1");
    EXPECT_TRUE(win::IsWindowEnabled(form));
    EXPECT_FALSE(win::IsWindowEnabled(other));
    EXPECT_EQ(win::GetProp(other, "$P$!S!"), 1);
    // The mark records which windows the modal state disabled; this one was already off and gets
    // none.
    EXPECT_EQ(win::GetProp(off, "$P$!S!"), 0);
    set("MODAL", std::string("2") + qv::FIELD_MARK + "M");
    set("MODAL", std::string("1") + qv::FIELD_MARK + "M");
    // A lower level other than zero does not replace a higher one: after 2, setting 1 still leaves
    // 2. Zero ends the state at once.
    EXPECT_EQ(get("MODAL"), "2");
    EXPECT_EQ(set("MODAL", "0"), "2");
    EXPECT_EQ(get("MODAL"), "0");
    EXPECT_TRUE(win::IsWindowEnabled(other));
    EXPECT_FALSE(win::IsWindowEnabled(off));
    EXPECT_EQ(win::GetProp(other, "$P$!S!"), 0);
    // A halt ends a modal state that its request could not end.
    set("MODAL", std::string("1") + qv::FIELD_MARK + "M");
    PM_HALT(nullptr);
    EXPECT_EQ(get("MODAL"), "0");
    // The halt may have destroyed these windows, so they are checked before use.
    if (win::IsWindow(other)) {
        EXPECT_TRUE(win::IsWindowEnabled(other));
        win::DestroyWindow(other);
    }
    if (win::IsWindow(off)) win::DestroyWindow(off);
}

TEST_F(SystemProperties, ClipboardTextRoundTrips) {
    EXPECT_EQ(PM_OBJECTPROPERTY("CLIPBOARD", "TEXT", "first", PR_SET), "");
    EXPECT_EQ(PM_OBJECTPROPERTY("CLIPBOARD", "TEXT", "second", PR_SET), "first");
    EXPECT_EQ(PM_OBJECTPROPERTY("CLIPBOARD", "TEXT", "", PR_GET), "second");
    EXPECT_EQ(PM_OBJECTPROPERTY("CLIPBOARD", "DATA", "", PR_GET), "");
    // A clipboard that another program holds answers nothing and keeps its text.
    win::OpenClipboard(form);
    // Here the empty answer means the set failed, whereas in the first set it meant that there was
    // no earlier text.
    EXPECT_EQ(PM_OBJECTPROPERTY("CLIPBOARD", "TEXT", "third", PR_SET), "");
    win::CloseClipboard();
    EXPECT_EQ(PM_OBJECTPROPERTY("CLIPBOARD", "TEXT", "", PR_GET), "second");
    win::OpenClipboard(form);  // the clipboard gives its block back
    win::EmptyClipboard();
    win::CloseClipboard();
}

}  // namespace
}  // namespace quorvue::testing
