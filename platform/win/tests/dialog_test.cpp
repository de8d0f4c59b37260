/*
 * Drives the dialog manager end to end: templates are serialised to bytes, opened as modal or
 * modeless dialogs, worked by scripted user input and checked by what their procedure recorded. A
 * test registers its scripts with when_dialog before it opens a modal dialog, because the opening
 * call does not return until the dialog has ended. The dialog procedures write what they see into
 * the shared global result, which the test reads afterwards. The fixture resets that global and
 * supplies the owner window; a test that opens several dialogs in a loop resets it again itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/user.h"

using namespace win;
using qvtest::DialogUser;
using qvtest::when_dialog;

namespace {

// The radio button ids kSmall to kLarge must stay consecutive and in this order: CheckRadioButton
// takes them as a range and order_proc loops over them.
constexpr WORD kName = 101, kAge = 102, kMember = 103, kSmall = 104, kMedium = 105, kLarge = 106,
               kColour = 107, kMore = 108, kLabel = 109;

// Item order matters here: it sets the tab order, the order in which mnemonics are searched and
// which field a label leads to. WS_GROUP on Small opens the radio group and WS_GROUP on the combo
// box ends it, so arrow keys stay among the three sizes.
dialogs::Template order_form() {
    return dialogs::Template{
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        10,
        10,
        200,
        140,
        "Order",
        {
            {"Static", "&Name:", kLabel, SS_LEFT, 5, 5, 40, 10},
            {"Edit", "", kName, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 5, 100, 12},
            {"Edit", "", kAge, WS_BORDER | WS_TABSTOP, 50, 20, 30, 12},
            {"Button", "&Member", kMember, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 35, 60, 12},
            {"Button", "&Small", kSmall, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 50, 50, 12},
            {"Button", "M&edium", kMedium, BS_AUTORADIOBUTTON, 5, 62, 50, 12},
            {"Button", "&Large", kLarge, BS_AUTORADIOBUTTON, 5, 74, 50, 12},
            {"ComboBox", "", kColour, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP | WS_VSCROLL, 80, 50,
             60, 60},
            {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 20, 110, 40, 14},
            {"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 70, 110, 40, 14},
            {"Button", "&More...", kMore, BS_PUSHBUTTON | WS_TABSTOP, 120, 110, 40, 14},
        },
        "Helv",
        8,
    };
}

// What the dialog's procedure saw when it ended.
struct Result {
    std::string name;
    UINT age = 0;
    // FALSE when the age text is not a valid number, which tells a failed read apart from a typed
    // 0.
    BOOL age_ok = FALSE;
    UINT member = 0;
    // Holds the control id of the checked radio button, for example 106 for Large, or 0 if none
    // was checked.
    int size = 0;
    std::string colour;
    std::vector<std::string> log;
    // The return value of the inner "More" dialog, 42 or 43; 0 means it was not opened.
    int nested = 0;
} result;

// Returns a movable global block holding a copy of the bytes; the caller must free it with
// GlobalFree. The lock lives only as long as the if statement, so it has ended by the time the
// handle is returned. Empty input skips the copy.
HGLOBAL block_of(std::span<const BYTE> bytes) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    if (const GlobalLocked<BYTE> p(h); p && !bytes.empty())
        std::memcpy(p.get(), bytes.data(), bytes.size());
    return h;
}

// Ends with 42 or 43, values that differ from the outer dialog's 7 and 8, so a result that reached
// the wrong caller would show up in the test.
BOOL inner_proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        result.log.push_back("inner init");
        return TRUE;
    }
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dlg, wParam == IDOK ? 42 : 43);
        return TRUE;
    }
    return FALSE;
}

BOOL order_proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            // lParam is the value given to the call that opened the dialog, so run(t, 1234) logs
            // "init 1234".
            result.log.push_back("init " + std::to_string(lParam));
            for (const char* c : {"Red", "Green", "Blue"})
                SendDlgItemMessage(dlg, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
            CheckRadioButton(dlg, kSmall, kLarge, kSmall);
            // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab
            // stop, the name field; the keyboard test starts from there.
            return TRUE;
        case WM_COMMAND:
            if (wParam == kMore) {
                dialogs::Template t{
                    WS_POPUP | WS_CAPTION,
                    20,
                    20,
                    100,
                    50,
                    "More",
                    {{"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 30, 30, 14},
                     {"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 30, 30, 14}}};
                const HGLOBAL h = block_of(dialogs::dialog_template_bytes(t));
                // Blocks inside this message until the inner dialog ends, with the outer dialog as
                // its owner. The template block is therefore freed only afterwards.
                result.nested = DialogBoxIndirect(0, h, dlg, inner_proc);
                GlobalFree(h);
                return TRUE;
            }
            // Both ways of closing read the fields, so tests that leave with Esc can still check
            // the member and size values.
            if (wParam == IDOK || wParam == IDCANCEL) {
                char buf[64] = {};
                GetDlgItemText(dlg, kName, buf, sizeof buf);
                result.name = buf;
                // The final FALSE reads the text as unsigned. An empty age field gives 0 with
                // age_ok set to FALSE.
                result.age = GetDlgItemInt(dlg, kAge, &result.age_ok, FALSE);
                result.member = IsDlgButtonChecked(dlg, kMember);
                for (int id = kSmall; id <= kLarge; ++id)
                    if (IsDlgButtonChecked(dlg, id)) result.size = id;
                GetDlgItemText(dlg, kColour, buf, sizeof buf);
                result.colour = buf;
                result.log.push_back(wParam == IDOK ? "ok" : "cancel");
                // These are the values the modal call returns: 7 for OK and 8 for Cancel. Both are
                // above zero, which keeps them apart from the -1 of a dialog that could not be
                // made.
                EndDialog(dlg, wParam == IDOK ? 7 : 8);
                return TRUE;
            }
            // wParam carries the control id and the high word of lParam the notification code.
            // More, OK and Cancel have already returned above, so their clicks are not logged
            // here.
            if (HIWORD(lParam) == BN_CLICKED)
                result.log.push_back("clicked " + std::to_string(wParam));
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

class Dialogs : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        // The base set-up comes first so that the desktop exists before the owner window is
        // created on it; TearDown undoes the two in reverse order.
        qvtest::DesktopTest::SetUp();
        result = Result{};
        owner = CreateWindow("Static", "Owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, 0, 0, 0,
                             nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner);
        qvtest::DesktopTest::TearDown();
    }
    // Opens the template as a modal dialog run by order_proc and returns the EndDialog value, or
    // -1 if no dialog could be made. It blocks until the dialog closes, so a script has to be
    // registered beforehand.
    int run(const dialogs::Template& t, LPARAM param = 0) {
        const HGLOBAL h = block_of(dialogs::dialog_template_bytes(t));
        const int r = DialogBoxIndirectParam(0, h, owner, order_proc, param);
        GlobalFree(h);
        return r;
    }
    HWND owner = 0;
};

TEST_F(Dialogs, AModalDialogFromTemplateBytesIsFilledAndClosedByTheUser) {
    // Runs while run() below is still waiting, which is the only time the owner can be seen
    // disabled and the dialog counted as open.
    when_dialog("Order", [&](DialogUser& d) {
        EXPECT_FALSE(IsWindowEnabled(owner));  // the owner waits
        EXPECT_EQ(dialogs::open_dialogs().size(), 1u);
        d.type(kName, "Ada");
        d.type(kAge, "36");
        d.check(kMember);
        d.check(kLarge);
        d.choose(kColour, "Blue");
        d.press("OK");
    });
    EXPECT_EQ(run(order_form(), 1234), 7);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(result.name, "Ada");
    EXPECT_EQ(result.age, 36u);
    EXPECT_TRUE(result.age_ok);
    EXPECT_EQ(result.member, 1u);
    EXPECT_EQ(result.size, kLarge);
    EXPECT_EQ(result.colour, "Blue");
    EXPECT_EQ(result.log.front(), "init 1234");
    EXPECT_EQ(result.log.back(), "ok");
    EXPECT_TRUE(dialogs::open_dialogs().empty());
}

TEST_F(Dialogs, NestedModalDialogsReturnTheirOwnValues) {
    // Order is scripted twice. The first script opens More, whose Enter ends it with 42; control
    // then returns to the outer dialog, where the second script presses Esc and ends it with 8.
    when_dialog("Order", [](DialogUser& d) { d.press("More..."); });
    when_dialog("More", [](DialogUser& d) {
        EXPECT_EQ(dialogs::open_dialogs().size(), 2u);
        EXPECT_FALSE(IsWindowEnabled(GetParent(d.dialog())));  // the outer dialog waits
        d.key(VK_RETURN);
    });
    when_dialog("Order", [](DialogUser& d) { d.key(VK_ESCAPE); });
    EXPECT_EQ(run(order_form()), 8);
    EXPECT_EQ(result.nested, 42);
    EXPECT_EQ(result.log.back(), "cancel");
}

TEST_F(Dialogs, TheDialogKeyboard) {
    struct Case {
        const char* what;
        // Has to end by closing the dialog, here with Esc or Enter, or run() would not return.
        std::function<void(DialogUser&)> keys;
        // Runs after the dialog has closed and looks at result; null when the script has already
        // made its checks.
        std::function<void(HWND)> check;
    };
    const Case cases[] = {
        {"Tab goes through the tab stops in order, Shift+Tab back",
         [](DialogUser& d) {
             EXPECT_EQ(GetFocus(), d.item(kName));  // the first tab stop has the focus
             d.key(VK_TAB);
             EXPECT_EQ(GetFocus(), d.item(kAge));
             d.key(VK_TAB);
             // Two tabs from the age field: the first lands on Member, the second on Small, which
             // order_proc checked at the start.
             d.key(VK_TAB);
             EXPECT_EQ(GetFocus(), d.item(kSmall));  // the checked radio button of the group
             d.key(VK_TAB, true);
             EXPECT_EQ(GetFocus(), d.item(kMember));
             d.key(VK_ESCAPE);
         },
         nullptr},
        {"arrows move through a radio group and check",
         [](DialogUser& d) {
             // With a last argument of 1, the message takes the window to focus as its wParam,
             // rather than moving to the next or previous control.
             SendMessage(d.dialog(), WM_NEXTDLGCTL, d.item(kSmall), 1);
             d.key(VK_DOWN);
             EXPECT_EQ(GetFocus(), d.item(kMedium));
             d.key(VK_DOWN);
             d.key(VK_DOWN);  // round to the first
             EXPECT_EQ(GetFocus(), d.item(kSmall));
             // Up from the first button wraps to the last, so Enter closes the dialog with Large
             // checked and result.size is 106.
             d.key(VK_UP);
             d.key(VK_RETURN);
         },
         [](HWND) { EXPECT_EQ(result.size, kLarge); }},
        {"Esc sends IDCANCEL", [](DialogUser& d) { d.key(VK_ESCAPE); },
         [](HWND) { EXPECT_EQ(result.log.back(), "cancel"); }},
        {"Enter in an edit field presses the default button",
         [](DialogUser& d) {
             d.type(kName, "x");
             d.key(VK_RETURN);
         },
         [](HWND) { EXPECT_EQ(result.log.back(), "ok"); }},
        {"a mnemonic clicks its button; a label's moves to the next field",
         [](DialogUser& d) {
             // The search starts after the focus: from here "&Member" comes
             // before "&More...".
             SendMessage(d.dialog(), WM_NEXTDLGCTL, d.item(kAge), 1);
             d.mnemonic('m');
             EXPECT_EQ(IsDlgButtonChecked(d.dialog(), kMember), 1u);
             d.mnemonic('n');
             EXPECT_EQ(GetFocus(), d.item(kName));
             d.mnemonic('e');
             EXPECT_EQ(IsDlgButtonChecked(d.dialog(), kMedium), 1u);
             d.key(VK_ESCAPE);
         },
         [](HWND) {
             EXPECT_EQ(result.member, 1u);
             EXPECT_EQ(result.size, kMedium);
         }},
        {"DM_SETDEFID moves the default button",
         [](DialogUser& d) {
             EXPECT_EQ(SendMessage(d.dialog(), DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
             SendMessage(d.dialog(), DM_SETDEFID, IDCANCEL, 0);
             // The low four bits of a button's style hold its type, so the mask leaves out flags
             // such as WS_TABSTOP.
             EXPECT_EQ(GetWindowLong(d.item(IDCANCEL), GWL_STYLE) & 0x0F, LONG(BS_DEFPUSHBUTTON));
             EXPECT_EQ(GetWindowLong(d.item(IDOK), GWL_STYLE) & 0x0F, LONG(BS_PUSHBUTTON));
             // Keeps the focus in an edit field, so that Enter goes to the default id just set and
             // not to a focused push button.
             SendMessage(d.dialog(), WM_NEXTDLGCTL, d.item(kName), 1);
             d.key(VK_RETURN);
         },
         [](HWND) { EXPECT_EQ(result.log.back(), "cancel"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp clears result only once per test, so without this a case could pass on values left
        // by the one before it.
        result = Result{};
        when_dialog("Order", c.keys);
        // Accepts 7 or 8, since some cases end with OK and others with Cancel, but rejects -1.
        EXPECT_GT(run(order_form()), 0);
        if (c.check) c.check(owner);
    }
}

TEST_F(Dialogs, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    when_dialog("Order", [](DialogUser& d) {
        TEXTMETRIC tm{};
        const HDC dc = GetDC(d.dialog());
        // The metrics must come from the dialog's own font, so it is selected first; the old font
        // goes back before the DC is released.
        const HGDIOBJ old =
            SelectObject(dc, static_cast<HFONT>(SendMessage(d.dialog(), WM_GETFONT, 0, 0)));
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(d.dialog(), dc);
        RECT r{};
        GetWindowRect(d.item(kName), &r);
        POINT p{r.left, r.top};
        ScreenToClient(d.dialog(), &p);
        // Four horizontal units make one average character width and eight vertical units one
        // character height. With a width of 8 pixels, for example, x = 50 becomes 50 * 8 / 4 = 100
        // pixels.
        EXPECT_EQ(p.x, 50 * tm.tmAveCharWidth / 4);
        EXPECT_EQ(p.y, 5 * tm.tmHeight / 8);
        EXPECT_EQ(r.right - r.left, 100 * tm.tmAveCharWidth / 4);
        // One character cell in dialog units, which must map to exactly the average width and
        // height of the font.
        RECT du{0, 0, 4, 8};
        MapDialogRect(d.dialog(), &du);
        EXPECT_EQ(du.right, tm.tmAveCharWidth);
        EXPECT_EQ(du.bottom, tm.tmHeight);
        // The controls have the dialog's font.
        EXPECT_EQ(SendMessage(d.item(kName), WM_GETFONT, 0, 0),
                  SendMessage(d.dialog(), WM_GETFONT, 0, 0));
        d.press(IDCANCEL);
    });
    EXPECT_EQ(run(order_form()), 8);
}

TEST_F(Dialogs, BrokenTemplatesMakeNoDialog) {
    const std::vector<BYTE> good = dialogs::dialog_template_bytes(order_form());
    dialogs::Parsed p;
    std::string error;
    ASSERT_TRUE(dialogs::parse_template(good, &p, &error)) << error;
    EXPECT_EQ(p.items.size(), 11u);
    // Item 0 is the "&Name:" label, so index 1 is the name field.
    EXPECT_EQ(p.items[1].cls, "Edit");
    EXPECT_EQ(p.font_face, "Helv");
    EXPECT_EQ(p.caption, "Order");
    // Every cut of the bytes short of the whole is refused.
    for (std::size_t n : {std::size_t{0}, std::size_t{4}, std::size_t{12}, std::size_t{20},
                          good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(
            dialogs::parse_template(std::span<const BYTE>(good.data(), n), nullptr, &error));
        const std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        // For a cut of zero bytes the block holds the first template byte instead, so that there
        // is a real block to open; one byte is still far too short to parse.
        const HGLOBAL h =
            block_of(n ? std::span<const BYTE>(cut) : std::span<const BYTE>(good.data(), 1));
        EXPECT_EQ(DialogBoxIndirect(0, h, owner, order_proc), -1);
        GlobalFree(h);
    }
    std::vector<BYTE> bad = good;
    // The first item's class byte: beyond the predefined classes.
    const std::size_t header = 4 + 1 + 8 + 1 + 1 + 6 + 2 + 5;
    // The header is 4 style bytes, 1 for the item count, 8 for position and size, 1 each for the
    // empty menu and class, 6 for "Order", 2 for the point size and 5 for "Helv", 28 in all. The
    // item's position and size, id and style take 8 + 2 + 4 = 14 more, so byte 42 is changed.
    bad[header + 14] = 0x8F;
    EXPECT_FALSE(dialogs::parse_template(bad, nullptr, &error));
    EXPECT_EQ(error, "dialog template: an item names an unknown predefined class");
    EXPECT_EQ(DialogBox(0, "NOSUCHDIALOG", owner, order_proc), -1);
}

TEST_F(Dialogs, ModelessDialogsAndTheItemHelpers) {
    const std::vector<BYTE> bytes = dialogs::dialog_template_bytes(order_form());
    const HWND dlg = CreateDialogIndirect(0, bytes.data(), owner, order_proc);
    ASSERT_NE(dlg, 0);
    EXPECT_TRUE(IsWindowEnabled(owner));  // a modeless dialog leaves its owner alone
    struct Case {
        const char* text;
        BOOL is_signed;
        UINT value;
        BOOL ok;
    };
    // Numbers must fit 16 bits: up to 65535 unsigned, or up to 32767 signed. Blanks around the
    // digits are accepted, while trailing letters, an empty text or a minus sign in an unsigned
    // read give 0 and FALSE.
    const Case cases[] = {
        {"12", FALSE, 12, TRUE},   {"  7 ", FALSE, 7, TRUE},      {"-5", TRUE, UINT(-5), TRUE},
        {"-5", FALSE, 0, FALSE},   {"65535", FALSE, 65535, TRUE}, {"65536", FALSE, 0, FALSE},
        {"32768", TRUE, 0, FALSE}, {"12a", FALSE, 0, FALSE},      {"", FALSE, 0, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetDlgItemText(dlg, kAge, c.text);
        // Starts as neither TRUE nor FALSE, so the check fails if the call leaves it unwritten.
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dlg, kAge, &ok, c.is_signed), c.value);
        EXPECT_EQ(ok, c.ok);
    }
    SetDlgItemInt(dlg, kAge, UINT(-3), TRUE);
    char buf[16] = {};
    // The returned length leaves out the terminating zero: "-3" counts as 2.
    EXPECT_EQ(GetDlgItemText(dlg, kAge, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "-3");
    CheckDlgButton(dlg, kMember, 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kMember), 1u);
    CheckRadioButton(dlg, kSmall, kLarge, kMedium);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kSmall), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kMedium), 1u);
    EXPECT_EQ(GetDlgItem(dlg, 999), 0);
    EXPECT_EQ(SendDlgItemMessage(dlg, 999, WM_GETTEXTLENGTH, 0, 0), 0);
    // The group search wraps at both ends: forward from Large gives Small, and backward from Small
    // gives Large.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kLarge), FALSE), GetDlgItem(dlg, kSmall));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kSmall), TRUE), GetDlgItem(dlg, kLarge));
    // WM_CLOSE is Cancel.
    SendMessage(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(result.log.back(), "cancel");
    // The dialog is modeless, so the test that created it also destroys it.
    DestroyWindow(dlg);
}

TEST_F(Dialogs, DialogsFromAModulesResourceTable) {
    // Static storage keeps the buffer in place for the whole time the resource is registered.
    static std::vector<BYTE> bytes;
    bytes = dialogs::dialog_template_bytes(order_form());
    resources::register_resource(0x66, RT_DIALOG, "ORDER", bytes);
    when_dialog("Order", [](DialogUser& d) { d.press("OK"); });
    // Registered as "ORDER" but asked for as "order": the lookup by name ignores case.
    EXPECT_EQ(DialogBoxParam(0x66, "order", owner, order_proc, 5), 7);
    EXPECT_EQ(result.log.front(), "init 5");
    const HWND modeless = CreateDialog(0x66, "ORDER", owner, order_proc);
    ASSERT_NE(modeless, 0);
    EXPECT_TRUE(IsWindowVisible(modeless) == FALSE);  // the template has no WS_VISIBLE
    DestroyWindow(modeless);
    // Takes the module's entries out again, so that later tests do not find them.
    resources::unregister(0x66);
}
