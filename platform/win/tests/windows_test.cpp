/*
 * Exercises the window functions of the win namespace: creating and destroying windows, class and
 * window data, subclassing, geometry, enumeration, default message handling and the desktop hooks
 * for menus and attached objects. The tests make windows through the API or the qvtest helper, act
 * on them, then compare return values, handle validity or the message log, which logged filters by
 * window and message. The log gathers entries as a test runs, so a test that judges one late step
 * clears it first. Handlers and listeners capture test locals by reference, so they have to be
 * gone, or their windows destroyed, before the test returns.
 */
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/desktop.h"
#include "win/tasks.h"
#include "win/user.h"

using namespace win;
using qvtest::logged;

class Windows : public qvtest::DesktopTest {};

// The log is filtered to six messages, so other messages may come between them; what counts is the
// relative order of these six.
TEST_F(Windows, CreationSendsNcCreateCreateSizeMoveInOrder) {
    HWND w = qvtest::create_test_window("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const auto order =
        logged(w, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
    // A fatal check, because the lines below index up to order[5] and a shorter list would be read
    // past its end.
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0].second, WM_NCCREATE);
    EXPECT_EQ(order[1].second, WM_NCCALCSIZE);
    EXPECT_EQ(order[2].second, WM_CREATE);
    EXPECT_EQ(order[3].second, WM_SIZE);
    EXPECT_EQ(order[4].second, WM_MOVE);
    EXPECT_EQ(order[5].second, WM_SHOWWINDOW);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    char text[16];
    // The returned length leaves out the terminator: 4 for "Main".
    EXPECT_EQ(GetWindowText(w, text, sizeof text), 4);
    EXPECT_STREQ(text, "Main");
    DestroyWindow(w);
}

// Builds top, its child, a grandchild below that, and a popup that top owns without being its
// parent in the child sense, then destroys top alone and reads the order from the log.
TEST_F(Windows, DestroyWindowDestroysChildrenFirstAndSendsNcDestroyLast) {
    HWND top = qvtest::create_test_window("Top");
    HWND child = qvtest::create_test_window("Child", WS_CHILD | WS_VISIBLE, top, 1);
    HWND grandchild = qvtest::create_test_window("Grandchild", WS_CHILD, child, 2);
    HWND owned = qvtest::create_test_window("Owned", WS_POPUP, top);
    EXPECT_EQ(GetParent(owned), top);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    // A WM_DESTROY handler may still talk to its children.
    bool child_alive_in_destroy = false;
    // Returning nullopt leaves the message to its normal handling, so the handler observes the
    // destruction without changing it. The 5 is the length of "Child".
    qvtest::on_message(top, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_DESTROY)
            child_alive_in_destroy = IsWindow(child) && GetWindowTextLength(child) == 5;
        return std::nullopt;
    });
    // Starts the log at the destruction, so the list below, which takes in more than one window,
    // holds nothing earlier.
    qvtest::clear_message_log();
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_TRUE(child_alive_in_destroy);
    // Window 0 asks for the messages of all windows; each entry pairs a handle with a message,
    // which makes the order between windows visible.
    const auto order = logged(0, {WM_DESTROY, WM_NCDESTROY});
    // The owned popup goes completely before its owner gets a message. Then WM_DESTROY runs from
    // the parent down and WM_NCDESTROY from the grandchild back up, so a parent's WM_NCDESTROY
    // comes when its children are finished.
    const std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY},   {owned, WM_NCDESTROY},    {top, WM_DESTROY},
        {child, WM_DESTROY},   {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY},
        {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND h : {top, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(Windows, FailedCreateLeavesNoWindow) {
    HWND parent = qvtest::create_test_window("Parent");
    WNDCLASS wc{};
    // Everything but WM_CREATE goes to the default procedure, so creation gets past WM_NCCREATE
    // and is refused at the later step, when a window already exists and has to be taken back.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "Refuser";
    ASSERT_TRUE(RegisterClass(&wc));
    // The lower-case name still finds the class, so this 0 comes from the -1 answer and not from a
    // failed lookup as in the next call.
    EXPECT_EQ(CreateWindow("refuser", "", WS_CHILD, 0, 0, 1, 1, parent, 0, 0, nullptr), 0);
    EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(CreateWindow("Refuser", "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr),
              0);  // a child needs a parent
    // Just the parent is counted; the refused child must not linger as a live window.
    EXPECT_EQ(diag::live_windows(), 1u);
    DestroyWindow(parent);
    // Unregistering fails while a window of the class exists, so success here also shows that the
    // refused window was fully removed.
    EXPECT_TRUE(UnregisterClass("REFUSER", 0));
}

TEST_F(Windows, ClassesCompareWithoutCaseAndKeepExtraBytes) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProc;
    // Twelve bytes give words at offsets 0 to 10. A word at 11 would need bytes 11 and 12, one
    // more than there is, so the read further down yields 0.
    wc.cbWndExtra = 12;
    wc.cbClsExtra = 4;
    wc.lpszClassName = "HVT_PrCl";
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc));  // the same name twice
    HWND w =
        CreateWindow("hvt_prcl", "Form", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_TRUE(w);
    char name[32];
    // The class reports its name as registered, not as spelled in CreateWindow; the length 8
    // leaves out the terminator.
    EXPECT_EQ(GetClassName(w, name, sizeof name), 8);
    EXPECT_STREQ(name, "HVT_PrCl");
    EXPECT_EQ(FindWindow("HVT_PRCL", nullptr), w);
    // With no class given the search goes by title, again without regard to case.
    EXPECT_EQ(FindWindow(nullptr, "form"), w);
    EXPECT_EQ(GetClassWord(w, GCW_CBWNDEXTRA), 12);
    for (int i = 0; i <= 10; i += 2) EXPECT_EQ(GetWindowWord(w, i), 0);
    // The setters return the previous value, which is 0 because extra bytes start out cleared.
    EXPECT_EQ(SetWindowWord(w, 2, 0x1234), 0);
    EXPECT_EQ(SetWindowWord(w, 10, 0xBEEF), 0);
    EXPECT_EQ(GetWindowWord(w, 2), 0x1234);
    EXPECT_EQ(GetWindowWord(w, 10), 0xBEEF);
    // A long at offset 2 spans the words at 2 and 4: the low word is the 0x1234 just stored, the
    // high word is still 0.
    EXPECT_EQ(GetWindowLong(w, 2), 0x00001234);
    EXPECT_EQ(GetWindowWord(w, 11), 0);  // past the extra bytes
    // The four class bytes hold exactly one long at offset 0.
    EXPECT_EQ(SetClassLong(w, 0, 0x01020304), 0);
    EXPECT_EQ(GetClassLong(w, 0), 0x01020304);
    EXPECT_EQ(GetWindowWord(w, GWW_HINSTANCE), 0);
    EXPECT_FALSE(UnregisterClass("HVT_PrCl", 0));  // still used
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("HVT_PrCl", 0));
}

namespace {
// Joins the previous procedure's value from its two property halves and forwards to it. Both
// properties must exist for as long as this procedure is installed, or the message would go to a
// wrong value.
LRESULT subclass_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The old procedure answers 0 to this message, so 99 tells which of the two is in place.
    if (m == WM_USER + 9) return 99;
    return CallWindowProc(MAKELONG(GetProp(h, "WPL"), GetProp(h, "WPH")), h, m, w, l);
}
}  // namespace

TEST_F(Windows, SubclassingThroughTheProcedureValue) {
    HWND w = qvtest::create_test_window("Edit");
    // The procedure is handled as a LONG value; before any subclassing the window's value equals
    // that of its class.
    const LONG old = GetWindowLong(w, GWL_WNDPROC);
    ASSERT_NE(old, 0);
    EXPECT_EQ(old, GetClassLong(w, GCL_WNDPROC));
    // The system keeps the previous procedure as two 16-bit properties.
    SetProp(w, "WPL", LOWORD(old));
    // Both halves are in place before the swap, since subclass_proc reads them for the first
    // message it forwards.
    SetProp(w, "WPH", HIWORD(old));
    EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, LongFromWndProc(subclass_proc)), old);
    EXPECT_EQ(SendMessage(w, WM_USER + 9, 0, 0), 99);
    SetWindowText(w, "passed on");  // to the old procedure, which keeps the text
    char text[16];
    GetWindowText(w, text, sizeof text);
    EXPECT_STREQ(text, "passed on");
    EXPECT_FALSE(logged(w, {WM_SETTEXT}).empty());
    // The old procedure comes back before the properties go. In the other order, a message
    // arriving in between would be forwarded to a value made of missing halves.
    SetWindowLong(w, GWL_WNDPROC, old);
    RemoveProp(w, "WPL");
    RemoveProp(w, "WPH");
    EXPECT_EQ(SendMessage(w, WM_USER + 9, 0, 0), 0);
    // A number that stands for no known procedure converts to null, and the next call must
    // likewise refuse to install it.
    EXPECT_EQ(WndProcFromLong(0x12345678), nullptr);
    EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, 0x12345678), 0);  // not a procedure: refused
    DestroyWindow(w);
}

TEST_F(Windows, ChildrenZOrderAndRectangles) {
    HWND top = qvtest::create_test_window("Top", WS_OVERLAPPED | WS_CAPTION | WS_BORDER);
    MoveWindow(top, 100, 50, 300, 200, FALSE);
    HWND first = qvtest::create_test_window("1", WS_CHILD | WS_VISIBLE, top, 201);
    HWND second = qvtest::create_test_window("2", WS_CHILD | WS_VISIBLE, top, 202);
    // Children come in creation order (the dialog's tab order).
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), 0);
    EXPECT_EQ(GetWindow(second, GW_HWNDFIRST), first);
    EXPECT_EQ(GetDlgCtrlID(second), 202);
    EXPECT_TRUE(IsChild(top, second));
    // The two flags make the zero position and size count for nothing, so only the order among the
    // siblings changes.
    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), second);

    RECT wr, cr;
    GetWindowRect(top, &wr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.right - wr.left, 300);
    GetClientRect(top, &cr);
    RECT adjusted = cr;
    // Runs the calculation backwards: client area plus frame must give the outer 300 by 200 again.
    // The style has to match the one the window was created with, and FALSE means no menu bar.
    AdjustWindowRect(&adjusted, WS_OVERLAPPED | WS_CAPTION | WS_BORDER, FALSE);
    EXPECT_EQ(adjusted.right - adjusted.left, 300);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
    MoveWindow(first, 10, 20, 50, 30, FALSE);
    MoveWindow(second, 100, 20, 50, 30, FALSE);
    POINT p{0, 0};
    ClientToScreen(first, &p);
    // Comparing with the parent's own client origin keeps the check independent of the caption and
    // border sizes.
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    EXPECT_EQ(p.x, origin.x + 10);
    EXPECT_EQ(p.y, origin.y + 20);
    // The first child covers x 10 to 59 and y 20 to 49, so (15, 25) hits it. (290, 150) lies in
    // the parent but outside both children, which gives the parent itself.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), first);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{290, 150}), top);
    // Moving sends WM_WINDOWPOSCHANGED, WM_SIZE and WM_MOVE.
    qvtest::clear_message_log();
    // Changes x from 10 to 11 and the width from 50 to 60, so both WM_MOVE and WM_SIZE are due.
    MoveWindow(first, 11, 20, 60, 30, TRUE);
    EXPECT_EQ(logged(first, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}).size(),
              4u);
    DestroyWindow(top);
}

TEST_F(Windows, ShowEnableAndStyleState) {
    HWND w = qvtest::create_test_window("S");
    EXPECT_FALSE(IsWindowVisible(w));
    // ShowWindow returns whether the window was visible before the call: FALSE here, TRUE at
    // SW_HIDE further down.
    EXPECT_FALSE(ShowWindow(w, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VISIBLE);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    ShowWindow(w, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    RECT r;
    // The normal rectangle has to survive being maximized and then minimized.
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    // EnableWindow returns whether the window was disabled before, hence FALSE now and TRUE when
    // it is enabled again.
    EXPECT_FALSE(EnableWindow(w, FALSE));
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, TRUE));
    EXPECT_EQ(logged(w, {WM_ENABLE}).size(), 2u);
    DestroyWindow(w);
}

TEST_F(Windows, EnumerationAndTaskWindows) {
    const HTASK other = tasks::create_task("OTHER.EXE");
    HWND mine = qvtest::create_test_window("Mine");
    // Runs the creation with the other task as the current one, which makes the window belong to
    // that task.
    HWND theirs = tasks::run_as(other, [] { return qvtest::create_test_window("Theirs"); });
    HWND child = qvtest::create_test_window("Child", WS_CHILD, mine);
    std::vector<HWND> all, task_windows, children;
    EnumWindows(
        [&](HWND h, LPARAM) {
            all.push_back(h);
            return TRUE;
        },
        0);
    // The later window comes first, and the child is left out because only top-level windows are
    // listed.
    EXPECT_EQ(all, (std::vector<HWND>{theirs, mine}));
    EnumTaskWindows(
        other,
        [&](HWND h, LPARAM) {
            task_windows.push_back(h);
            return TRUE;
        },
        0);
    EXPECT_EQ(task_windows, (std::vector<HWND>{theirs}));
    EnumChildWindows(
        mine,
        [&](HWND h, LPARAM) {
            children.push_back(h);
            return TRUE;
        },
        0);
    EXPECT_EQ(children, (std::vector<HWND>{child}));
    int calls = 0;
    // The first call makes calls 1, and 1 < 1 is false, which stops the enumeration although a
    // second window waits; EnumWindows passes that on as FALSE.
    EXPECT_FALSE(EnumWindows([&](HWND, LPARAM) { return ++calls < 1; }, 0));
    EXPECT_EQ(calls, 1);
    tasks::end_task(other, 0);
    DestroyWindow(mine);
}

TEST_F(Windows, DefWindowProcDefaults) {
    HWND w = qvtest::create_test_window("D", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT wr;
    GetWindowRect(w, &wr);
    // Hit testing takes screen coordinates. This point is 20 above the bottom edge, clear of the
    // caption; 10 below the top edge is caption, and 5 beyond the right edge is outside the
    // window.
    POINT inside{wr.left + 50, wr.bottom - 20};
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 50, wr.top + 10)), HTCAPTION);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(wr.right + 5, wr.top)), HTNOWHERE);
    EXPECT_EQ(SendMessage(w, WM_MOUSEACTIVATE, 0, 0), MA_ACTIVATE);
    // WM_CLOSE destroys the window.
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, BuiltinClassesAndWindowObjects) {
    static const WNDCLASS kButtonLike{CS_DBLCLKS, DefWindowProc,  0, 2, 0, 0, 0, 0,
                                      nullptr,    "QvTestBuiltin"};
    desktop::register_builtin_class(kButtonLike);
    // Sets a flag of the test from its destructor, which shows when the window lets go of its
    // object; the flag must outlive the window.
    struct State : desktop::WindowObject {
        explicit State(bool* gone) : gone_(gone) {}
        ~State() override { *gone_ = true; }
        bool* gone_;
    };
    bool gone = false;
    HWND w = CreateWindow("QVTESTBUILTIN", "", 0, 0, 0, 10, 10, 0, 0,
                          tasks::instance_of(tasks::first_task()), nullptr);
    ASSERT_TRUE(w);
    // Ownership moves to the window, so DestroyWindow alone must run the destructor.
    desktop::set_window_object(w, std::make_unique<State>(&gone));
    EXPECT_NE(desktop::window_object_as<State>(w), nullptr);
    desktop::set_window_menu(w, 0x1234);
    EXPECT_EQ(desktop::window_menu(w), 0x1234);
    RECT c;
    GetClientRect(w, &c);
    DestroyWindow(w);
    EXPECT_TRUE(gone);
    desktop::reset();  // built-in classes stay
    w = CreateWindow("QvTestBuiltin", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_TRUE(w);
    DestroyWindow(w);
}

TEST_F(Windows, SeamsForMenusAndStateOfOtherParts) {
    std::vector<HMENU> destroyed;
    const desktop::MenuSupport menus = desktop::menu_support();  // the menus' own, put back after
    // The first function turns a class's menu name into a handle, the second is told to destroy
    // one. This one just records the handle, so the made-up values 0x77 and 0x55 need no real
    // menu.
    desktop::set_menu_support({[](HINSTANCE, LPCSTR name) -> HMENU {
                                   return std::string_view(name) == "APPDSNR" ? 0x77 : 0;
                               },
                               [&](HMENU m) { destroyed.push_back(m); }});
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "HVT_Quorvue";
    wc.lpszMenuName = "APPDSNR";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND main = CreateWindow("HVT_Quorvue", "Quorvue", WS_OVERLAPPEDWINDOW, 0, 0, 570, 420, 0, 0, 0,
                             nullptr);
    EXPECT_EQ(desktop::window_menu(main), 0x77);  // the class menu
    // A menu passed to CreateWindow takes precedence over the menu named by the class.
    HWND own =
        CreateWindow("HVT_Quorvue", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0x55, 0, nullptr);
    EXPECT_EQ(desktop::window_menu(own), 0x55);

    struct Bars : desktop::WindowObject {
        int pos = 3;
    };
    desktop::set_window_data(main, "scroll bars", std::make_unique<Bars>());
    EXPECT_EQ(desktop::window_data_as<Bars>(main, "scroll bars")->pos, 3);
    EXPECT_EQ(desktop::window_data(main, "other"), nullptr);
    std::vector<HWND> gone;
    // Listeners run while the window's attached data is still there. The check is limited to the
    // first window, main, because own has no scroll bar data.
    const int id = desktop::add_window_destroy_listener([&](HWND h) {
        gone.push_back(h);
        if (gone.size() == 1) {
            EXPECT_NE(desktop::window_data(h, "scroll bars"), nullptr);
        }
    });
    DestroyWindow(main);
    DestroyWindow(own);
    desktop::remove_window_destroy_listener(id);
    EXPECT_EQ(gone, (std::vector<HWND>{main, own}));
    // Both menus go with their windows, the one loaded for the class as well as the one passed in.
    EXPECT_EQ(destroyed, (std::vector<HMENU>{0x77, 0x55}));
    // Restored after both windows are gone, so their menus reach the recorder, and before the
    // captured vector ends.
    desktop::set_menu_support(menus);
}

TEST_F(Windows, DestroyingFromInsideDestructionIsSafe) {
    HWND top = qvtest::create_test_window("Top");
    HWND child = qvtest::create_test_window("Child", WS_CHILD, top, 1);
    HWND other = qvtest::create_test_window("Other");
    // The child destroys its parent again and another window; properties are
    // enumerated on a window that goes during the enumeration.
    qvtest::on_message(child, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_DESTROY) {
            // The nested call reports success without starting a second round of messages, which
            // the counts of 1 below confirm.
            EXPECT_TRUE(DestroyWindow(top));  // already on its way: nothing more
            DestroyWindow(other);
        }
        return std::nullopt;
    });
    SetProp(other, "A", 1);
    SetProp(other, "B", 2);
    int visited = 0;
    // The first visit removes both properties, so the enumeration must notice that the second is
    // gone and end with one visit.
    EnumProps(other, [&](HWND h, LPCSTR, HANDLE) {
        ++visited;
        RemoveProp(h, "A");
        RemoveProp(h, "B");
        return TRUE;
    });
    EXPECT_EQ(visited, 1);
    // Takes all three windows: other is destroyed from within the child's WM_DESTROY.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(other));
    EXPECT_EQ(qvtest::logged(top, {WM_NCDESTROY}).size(), 1u);
    EXPECT_EQ(qvtest::logged(child, {WM_DESTROY}).size(), 1u);
    // Stale handles are refused everywhere.
    EXPECT_FALSE(SetProp(top, "X", 1));
    EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
    EXPECT_EQ(GetWindowLong(top, GWL_STYLE), 0);
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
}
