// The demo application run in Quorvue on the demo home: its entry window comes
// up with its controls, and adding a customer changes the list and the table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "control_methods.h"
#include "definition.h"
#include "engine/engine.h"
#include "main_window.h"
#include "object_registry.h"
#include "program_entry.h"
#include "property_request.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "qvtest/desktop_test.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/controls.h"
#include "win/dos_paths.h"
#include "win/gdi.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"

namespace {

// Runs the whole application against a private copy of the demo store. A test queues its steps and
// message box answers first and then calls run_quorvue_task, which returns once a step has posted
// WM_CLOSE to the main window. The steps run from the application's own message loop, so whatever
// they check is checked while it is live, and the store can still be read after the task has
// ended.
class DemoForm : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        // The process id keeps test programs running side by side from sharing a file, and
        // overwriting lets a copy left by an earlier run be replaced.
        copy_ = std::filesystem::temp_directory_path() /
                ("qvdemoform-" + std::to_string(::getpid()) + ".db");
        std::filesystem::copy_file(QV_DEMO_STORE, copy_,
                                   std::filesystem::copy_options::overwrite_existing);
        // The engine opens the copy, so the rows a test adds never reach the demo store itself.
        engine::Options o;
        o.store_path = copy_.string();
        engine_ = &engine::Engine::start(o);
    }
    void TearDown() override {
        // The engine is shut down before its store file is removed, and engine_ must not be used
        // after this.
        engine::Engine::shut_down();
        std::filesystem::remove(copy_);
        qvtest::DesktopTest::TearDown();
    }
    static std::string text_of(win::HWND hwnd) {
        // Longer texts are cut to 127 characters, and a window without text gives an empty string.
        char text[128] = {};
        win::GetWindowText(hwnd, text, sizeof text);
        return text;
    }
    static void click(win::HWND button) {
        win::SendMessage(button, win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(5, 5));
        win::SendMessage(button, win::WM_LBUTTONUP, 0, win::MAKELPARAM(5, 5));
    }
    // Runs the check when the program's loop next waits with no request
    // outstanding (the request layer's poll loop waits too), then closes.
    void after_the_request(const std::string& description, std::function<void()> check) {
        user().when_idle(win::MSGF_MAINLOOP, description, [this, description, check](win::HWND) {
            // While a request is outstanding this queues the same step again and returns, so the
            // loop can go on and finish the request. Description and check are captured by value
            // because each new attempt outlives the call that queued it.
            if (quorvue::HRQST != quorvue::NO_HANDLE) return after_the_request(description, check);
            check();
            // Closing the manager closes the application's windows; the
            // customer window asks first.
            if (quorvue::find_object("CUSTFORM"))
                user().answer_message_box("Close the customer window?", win::IDYES, "Customers");
            // Posted, not sent, so that the step is over before the main window starts to close.
            win::PostMessage(quorvue::hwndMain, win::WM_CLOSE, 0, 0);
        });
    }
    // Runs look_at_orders_ once the Orders window is up and no request is outstanding.
    void when_orders_shown() {
        user().when_idle(
            win::MSGF_MAINLOOP, "look at the orders, press Add row", [this](win::HWND) {
                // Both conditions are needed: a request can still be running after the grid
                // exists, and before the form is up there may be no request at all.
                if (quorvue::HRQST != quorvue::NO_HANDLE || !quorvue::find_object("ORDERS.GRID"))
                    return when_orders_shown();
                look_at_orders_();
            });
    }
    std::filesystem::path copy_;
    engine::Engine* engine_ = nullptr;
    // A test sets this before it calls when_orders_shown, since calling an empty std::function
    // throws. It may refer to the test's locals, because it runs before run_quorvue_task returns.
    std::function<void()> look_at_orders_;
};

TEST_F(DemoForm, AddsATypedCustomerToTheListAndTheTable) {
    user().when_idle(win::MSGF_MAINLOOP, "type a name, pick a city, press Add", [](win::HWND) {
        const win::HWND form = quorvue::find_object("CUSTFORM");
        // Inside a step a failed ASSERT leaves only that step; the test itself goes on.
        ASSERT_NE(form, 0);
        EXPECT_TRUE(win::IsWindowVisible(form));
        EXPECT_EQ(text_of(form), "Customers");
        const win::HWND list = quorvue::find_object("CUSTFORM.LIST");
        ASSERT_NE(list, 0);
        EXPECT_EQ(win::SendMessage(list, win::LB_GETCOUNT, 0, 0), 3);
        win::SetWindowText(quorvue::find_object("CUSTFORM.NAME"), "Emmy Noether");
        const win::HWND city = quorvue::find_object("CUSTFORM.CITY");
        ASSERT_NE(city, 0);
        // Index 2 is the third city, London, as the text of the message box confirms.
        win::SendMessage(city, win::CB_SETCURSEL, 2, 0);
        // The checked and the grayed menu item, and the protected count.
        EXPECT_EQ(quorvue::PM_OBJECTPROPERTY("CUSTFORM.SORTED", "CHECK", "", quorvue::PR_GET), "1");
        EXPECT_EQ(quorvue::PM_OBJECTPROPERTY("CUSTFORM.PRINT", "ENABLED", "", quorvue::PR_GET),
                  "0");
        EXPECT_EQ(quorvue::PM_OBJECTPROPERTY("CUSTFORM.COUNT", "ENABLED", "", quorvue::PR_GET),
                  "0");
        // Enter in the name field presses Add, the default button.
        const win::HWND name = quorvue::find_object("CUSTFORM.NAME");
        win::SetFocus(name);
        // Posted so that the key passes through the application's message loop after this step,
        // where Enter can be turned into a press of the default button.
        win::PostMessage(name, win::WM_CHAR, '\r', 1);
    });
    // Prepared before the run. The text has to match, so it also checks that the typed name and
    // the chosen city both reached the question.
    user().answer_message_box("Save customer Emmy Noether, London?", win::IDYES, "Customers");
    after_the_request("look at the list, then close", [] {
        const win::HWND list = quorvue::find_object("CUSTFORM.LIST");
        ASSERT_EQ(win::SendMessage(list, win::LB_GETCOUNT, 0, 0), 4);
        char item[64] = {};
        // The new customer is expected last, at index 3 behind the three that were there.
        win::SendMessage(list, win::LB_GETTEXT, 3, reinterpret_cast<win::LPARAM>(item));
        EXPECT_STREQ(item, "Emmy Noether, London");
        EXPECT_EQ(text_of(quorvue::find_object("CUSTFORM.NAME")), "");
        EXPECT_EQ(text_of(quorvue::find_object("CUSTFORM.COUNT")), "4 customers");
    });
    EXPECT_EQ(quorvue::run_quorvue_task("/AP=DEMO /UN=TUVENK"), 0);
    // A step that never ran would also have checked nothing, so the test makes sure none is left
    // over.
    EXPECT_TRUE(user().pending().empty());
    // Read from the store itself, which shows that the customer was saved and not merely added to
    // the list. The row is the name and the city joined by a field mark.
    EXPECT_EQ(engine_->store().read_row("CUSTOMERS", "C4"),
              std::string("Emmy Noether") + qv::FIELD_MARK + "London");
}

TEST_F(DemoForm, ThePicturesWindowStartsFromTheMonitorWithItsPictures) {
    // Drive D stands for the directory of the original demo store, not for the temporary one that
    // holds the copy.
    win::dos::map_drive('D', std::filesystem::path(QV_DEMO_STORE).parent_path());
    user().when_idle(win::MSGF_MAINLOOP, "exec pictures on the monitor", [this](win::HWND) {
        char command[] = "exec pictures";
        const win::HWND form = quorvue::PM_EXECUTECOMMAND(command, win::FALSE);
        ASSERT_NE(form, 0);
        EXPECT_EQ(form, quorvue::find_object("PICTURES"));
        EXPECT_EQ(text_of(form), "Pictures");
        const win::HWND go = quorvue::find_object("PICTURES.GO");
        const win::HWND marks = quorvue::find_object("PICTURES.MARKS");
        ASSERT_NE(go, 0);
        ASSERT_NE(marks, 0);
        win::BITMAP bm{};
        // The button keeps its bitmap handle in the window property BMAP. GetObject returns 0 if
        // that is no bitmap, which stops the step before bm is relied on.
        ASSERT_NE(win::GetObject(win::GetProp(go, "BMAP"), sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, 64);  // two images of 32 x 16
        EXPECT_EQ(win::SendMessage(marks, win::LB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(win::SendMessage(marks, win::LB_GETITEMDATA, 3, 0), 0x322110);
        char item[32] = {};
        win::SendMessage(marks, win::LB_GETTEXT, 3, reinterpret_cast<win::LPARAM>(item));
        EXPECT_STREQ(item, "All three");
        // The last item shows its three marks in three columns of 12 pixels:
        // red, green, blue, each 2 pixels from its column's edge.
        win::UpdateWindow(marks);
        win::RECT r{};
        win::SendMessage(marks, win::LB_GETITEMRECT, 3, reinterpret_cast<win::LPARAM>(&r));
        const int y = (r.top + r.bottom) / 2;
        const win::HDC dc = win::GetDC(marks);
        // Each x is the column's start, plus the 2 pixel inset, plus 6 to get inside the mark: 8,
        // 20 and 32. The height is the middle of the item.
        EXPECT_EQ(win::GetPixel(dc, 2 + 6, y), win::RGB(220, 0, 0));
        EXPECT_EQ(win::GetPixel(dc, 12 + 2 + 6, y), win::RGB(0, 170, 0));
        EXPECT_EQ(win::GetPixel(dc, 24 + 2 + 6, y), win::RGB(0, 0, 220));
        // Around the marks the strip's white became the list's colour.
        EXPECT_EQ(win::GetPixel(dc, 3, r.top + 1), win::GetSysColor(win::COLOR_WINDOW));
        win::ReleaseDC(marks, dc);
        user().answer_message_box("Close the customer window?", win::IDYES, "Customers");
        win::PostMessage(quorvue::hwndMain, win::WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(quorvue::run_quorvue_task("/AP=DEMO /UN=TUVENK"), 0);
    EXPECT_TRUE(user().pending().empty());
}

}  // namespace

namespace {

TEST_F(DemoForm, ShowsOrdersInAnEditTableAndRegionsInAnOutline) {
    user().when_idle(win::MSGF_MAINLOOP, "choose File, Orders...", [](win::HWND) {
        const win::HWND form = quorvue::find_object("CUSTFORM");
        ASSERT_NE(form, 0);
        // The command id is taken from the menu by position, second item of the first popup, so
        // the test does not depend on its number.
        const win::HMENU file = win::GetSubMenu(win::GetMenu(form), 0);
        win::PostMessage(form, win::WM_COMMAND, win::GetMenuItemID(file, 1), 0);
    });
    const auto get = [](const char* object, const char* property) {
        return quorvue::PM_OBJECTPROPERTY(object, property, "", quorvue::PR_GET);
    };
    const std::string fm(1, qv::FIELD_MARK), vm(1, qv::VALUE_MARK);
    look_at_orders_ = [&] {
        // In a table's LIST value marks part the cells of a row and field marks part the rows.
        EXPECT_EQ(get("ORDERS.GRID", "LIST"), "1001" + vm + "Ada Lovelace" + vm + "3" + fm +
                                                  "1002" + vm + "Blaise Pascal" + vm + "12" + fm +
                                                  "1003" + vm + "Carl Gauss" + vm + "7");
        EXPECT_EQ(get("ORDERS.GRID", "LABEL"), "Order" + fm + "Customer" + fm + "Qty");
        const win::HWND regions = quorvue::find_object("ORDERS.REGIONS");
        ASSERT_NE(regions, 0);
        EXPECT_EQ(get("ORDERS.REGIONS", "LIST"), "North" + fm + "South");
        // A double-click opens North's branch one level.
        win::SendMessage(regions, win::LB_SETCURSEL, 0, 0);
        // Selecting an item by message does not produce a double-click, so the notification is
        // sent to the parent as the list box would send it, with the window in the low word and
        // the code in the high word.
        win::SendMessage(win::GetParent(regions), win::WM_COMMAND, 0,
                         win::MAKELPARAM(regions, win::LBN_DBLCLK));
        // A child's text starts with a tab, and South moves down behind North's two children.
        EXPECT_EQ(get("ORDERS.REGIONS", "LIST"),
                  "North" + fm + "\tLeeds" + fm + "\tYork" + fm + "South");
        // Indexes count from 0 over the rows now shown, North, Leeds, York, so this is York.
        win::SendMessage(regions, win::LB_SETCARETINDEX, 2, 0);
        EXPECT_EQ(get("ORDERS.REGIONS", "SELPOS_EX"),
                  "3" + fm + "2" + fm + "-1" + fm + "3" + fm + "1");
        click(quorvue::find_object("ORDERS.ADD"));
        // The new row is looked at once the press has been answered.
        after_the_request("look at the new row, then close", [&] {
            // Three columns, as in the labels, and four rows where there were three.
            EXPECT_EQ(get("ORDERS.GRID", "LIMIT"), "3" + fm + "4");
            // Column 0 asks for the entire row 4: a new order number, an empty customer between
            // the two value marks, and a quantity of 1.
            EXPECT_EQ(
                quorvue::control_method(quorvue::find_object("ORDERS.GRID"), quorvue::OT_EDITTABLE,
                                        "TEXT_BY_POS", "0" + std::string(1, qv::PART_MARK) + "4"),
                "1004" + vm + vm + "1");
        });
    };
    // Comes after look_at_orders_ has been set. If the loop is idle before the Orders window is
    // up, the step simply queues itself again.
    when_orders_shown();
    EXPECT_EQ(quorvue::run_quorvue_task("/AP=DEMO /UN=TUVENK"), 0);
    EXPECT_TRUE(user().pending().empty());
}

}  // namespace
