// Programs that drive another application: Jotter, a task of its own with a
// menu, an edit control, an Open dialog and a DDE server. Every effect is
// checked from Jotter's side.
#include <gtest/gtest.h>

#include <array>

#include "qvtest/desktop_test.h"
#include "qvtest/jotter_app.h"
#include "qvtest/menu_script.h"
#include "qvtest/test_window.h"
#include "script_fixture.h"
#include "win/atoms.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/dde.h"
#include "win/desktop.h"
#include "win/dialogs.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/messages.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/window.h"

namespace vekrun::testing {
namespace {

using namespace win;
namespace jotter = qvtest::jotter;
using Probes = std::vector<std::string>;

// The error a statement raises, trapped and handed to a probe (0: none).
std::string trapped(const std::string& statement) {
    // EXIT SUB keeps a statement that succeeds from running on into the handler, so exactly one
    // probe is left either way. The text ends in the handler, so it has to be the last part of a
    // script body.
    return " ON ERROR GOTO failed\n " + statement + "\n probe 0\n EXIT SUB\nfailed:\n probe Err";
}

// Gives each test a host window for the scripts and a freshly started Jotter to work on. A test
// runs one or more scripts through run(), then compares the probes they left and what Jotter
// recorded. Jotter lives on between the runs of one test, so a dialog opened by one script is
// there for the next.
class Automation : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // This setting is not part of the fixture, so TearDown has to switch it off again.
        clock::set_idle_advance(true);
        host = qvtest::create_test_window("Host");
        main = jotter::start();
        // A fatal failure here makes the test framework skip the test body, so no test works on a
        // missing main window.
        ASSERT_NE(main, 0);
    }
    void TearDown() override {
        clock::set_idle_advance(false);
        DestroyWindow(host);
        // Ends Jotter and the tasks of any peers but spares the first task. This comes before the
        // base class takes the desktop down.
        for (HTASK t : tasks::list())
            if (t != tasks::first_task()) tasks::end_task(t, 0);
        DesktopTest::TearDown();
    }
    // Wraps the body in SUB main and runs it as a new program. A compile error fails the test and
    // shows the source, but the result is still returned, so the checks that follow run too.
    ScriptRun run(const std::string& body) {
        ScriptRun r = run_script("SUB main\n" + body + "\nEND SUB\n", host);
        EXPECT_EQ(r.compile_result, 0) << r.compile_message << "\n" << body;
        return r;
    }
    HWND host = 0;
    HWND main = 0;
};

// Meant for failure messages: the first error explains why probes are missing.
std::string errors_of(const ScriptRun& r) {
    return r.errors.empty() ? "" : r.errors[0];
}

TEST_F(Automation, MenuPathsChooseCommands) {
    // Parts of a path match without regard to case, and #n picks an entry by its place, counted
    // from 1. A path with an empty first part, as in ".Close", goes to the system menu.
    ScriptRun r =
        run("Menu \"File.Save As\"\n Menu \"file.new\"\n"
            " probe MenuItemEnabled(\"Edit.Undo\")\n probe MenuItemEnabled(\"File.New\")\n"
            " probe MenuItemChecked(\"Edit.Word Wrap\")\n probe MenuItemChecked(\"Edit\")\n"
            " probe MenuItemExists(\"File\")\n probe MenuItemExists(\"File.Nothing\")\n"
            " probe MenuItemExists(\"#2.#2\")\n probe MenuItemExists(\"#3\")\n"
            " Menu \".Close\"");
    EXPECT_EQ(r.probes, (Probes{"0", "-1", "-1", "0", "-1", "0", "-1", "0"})) << errors_of(r);
    EXPECT_EQ(jotter::record().commands, (std::vector<WORD>{jotter::kSaveAs, jotter::kNew}));
    EXPECT_EQ(jotter::record().syscommands, (std::vector<WPARAM>{SC_CLOSE}));
    EXPECT_EQ(jotter::main_window(), 0) << "Close from the system menu ended Jotter";
}

TEST_F(Automation, MenuPathsThatMatchNothingAre317) {
    // The paths fail in different ways: a missing item, a popup in place of a command, a place
    // past the end, a place that is no number, and a step below a command.
    for (const char* path : {"File.Nothing", "#1", "#1.#9", "#x", "File.New.More", "", "Nope"}) {
        ScriptRun r = run(trapped(std::string("Menu \"") + path + "\""));
        EXPECT_EQ(r.probes, (Probes{"317"})) << path << errors_of(r);
    }
    EXPECT_TRUE(jotter::record().commands.empty());
    // A grayed command is posted all the same.
    ScriptRun r = run("Menu \"#2.#1\"");
    // The first entry of the second menu is Undo, for which MenuItemEnabled answers 0 in the test
    // above.
    EXPECT_EQ(jotter::record().commands, (std::vector<WORD>{jotter::kUndo})) << errors_of(r);
}

TEST_F(Automation, KeyStringsTypeIntoTheEditControl) {
    ScriptRun r =
        run("DoKeys \"Hi +there{LEFT}{BS}\"\n SendKeys \"(ab)~\"\n QueKeys \"c\"\n QueFlush 1");
    EXPECT_TRUE(r.errors.empty()) << errors_of(r);
    // The plus sign shifts the t, giving "Hi There". LEFT steps before the last e and BS removes
    // the r, leaving "Hi The" and "e" around the caret. There "ab", a line break for the tilde and
    // "c" go in, with the e still behind them.
    EXPECT_EQ(jotter::text_of(jotter::edit_window()), "Hi Theab\r\nce");
    // After the flush the playback hook has to be gone and the hardware input on again, or the
    // user would be locked out.
    EXPECT_FALSE(hooks::installed(WH_JOURNALPLAYBACK));
    EXPECT_TRUE(keyboard::hardware_input_enabled());
}

TEST_F(Automation, BadKeyStringsAre348AndTypeNothing) {
    // In order: a brace left open, an unknown key name, a parenthesis left open, a modifier with
    // no key after it, and a repeat count that is no number.
    for (const char* keys : {"{ENTER", "{NOPE}", "ab(c", "^", "{a x}"}) {
        ScriptRun r = run(trapped(std::string("SendKeys \"") + keys + "\""));
        EXPECT_EQ(r.probes, (Probes{"348"})) << keys;
    }
    // "ab(c" starts with good keys, so an empty control shows that SendKeys reads the whole string
    // before it plays anything.
    EXPECT_EQ(jotter::text_of(jotter::edit_window()), "");
    // What QueKeys queued before the error stays for QueFlush.
    ScriptRun r = run(" ON ERROR GOTO failed\n QueKeys \"x{y\"\nfailed:\n QueFlush 0\n probe Err");
    EXPECT_EQ(r.probes, (Probes{"348"}));
    EXPECT_EQ(jotter::text_of(jotter::edit_window()), "x");
}

TEST_F(Automation, AFlushWithRestorePutsTheLockKeysBack) {
    ScriptRun r = run("QueKeys \"{CAPSLOCK}{NUMLOCK}\"\n QueFlush 1");
    EXPECT_TRUE(r.errors.empty()) << errors_of(r);
    // The low bit of GetKeyState is the toggle state. Both keys were pressed once, so without the
    // restore they would now be on.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
    // The 0 asks for no restore, so CAPS LOCK stays on for the next step.
    run("SendKeys \"{CAPSLOCK}\", 0");
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    run("DoKeys \"{CAPSLOCK}\"");
    // DoKeys pressed the key once more and then put it back, so it is still on; without the
    // restore it would now read 0.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
}

TEST_F(Automation, MouseEventsCarryTheQueueOrigin) {
    RECT rc{};
    GetWindowRect(main, &rc);
    // The first flush plays a click relative to Jotter's window and the second a plain move. The
    // last statement names a handle that is no window and must raise 316.
    ScriptRun r = run("QueSetRelativeWindow " + std::to_string(main) +
                      "\n QueMouseClick 1, 100, 150\n QueFlush 1\n QueMouseMove 5, 6\n QueFlush 1\n"
                      " QueSetRelativeWindow 0\n QueEmpty\n QueMouseMove 7, 8\n QueFlush 1\n" +
                      trapped("QueSetRelativeWindow 12345"));
    EXPECT_EQ(r.probes, (Probes{"316"})) << errors_of(r);
    const auto& played = hooks::played_events();
    // The click makes four events (move, down, move, up) and the two moves one each. The assertion
    // also guards the indexing below.
    ASSERT_EQ(played.size(), 6u);
    // Events that start an action carry a time beyond the double-click time, so a click cannot
    // join an earlier one to make a double click. The release follows its press with 0.
    const DWORD dbl = GetDoubleClickTime();
    const std::vector<std::array<DWORD, 4>> expected = {
        {WM_MOUSEMOVE, DWORD(rc.left + 100), DWORD(rc.top + 150), dbl + 1},
        {WM_LBUTTONDOWN, DWORD(rc.left + 100), DWORD(rc.top + 150), dbl + 1},
        {WM_MOUSEMOVE, DWORD(rc.left + 100), DWORD(rc.top + 150), 0},
        {WM_LBUTTONUP, DWORD(rc.left + 100), DWORD(rc.top + 150), 0},
        // QueFlush put the origin back to (0, 0).
        {WM_MOUSEMOVE, 5, 6, dbl + 2},
        {WM_MOUSEMOVE, 7, 8, dbl + 2},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(played[i].message, expected[i][0]) << i;
        EXPECT_EQ(played[i].paramL, expected[i][1]) << i;
        EXPECT_EQ(played[i].paramH, expected[i][2]) << i;
        EXPECT_EQ(played[i].time, expected[i][3]) << i;
    }
}

TEST_F(Automation, TheOpenDialogIsWorkedByLabelAndCaption) {
    // Controls are found by the label before them or by their own caption, ignoring case and the
    // ampersand. Item numbers count from 1, and reading item 9 of 3 gives an empty string and no
    // error. This check box does not take the state 2, hence the 310 at the end.
    ScriptRun r =
        run("Menu \"File.Open\"\n SetEditText \"File name:\", \"notes.txt\"\n"
            " probe GetEditText$(\"File &name:\") = \"notes.txt\"\n"
            " probe ButtonExists(\"cancel\")\n probe EditExists(\"Nothing:\")\n"
            " probe GetListboxItemCount(\"Files:\")\n probes GetListboxItem$(\"Files:\", 2)\n"
            " probes GetListboxItem$(\"Files:\", 9)\n SelectListBoxItem \"Files:\", \"note\"\n"
            " SetCheckbox \"Read only\", 1\n probe GetCheckbox(\"&Read only\")\n"
            " SetOption \"Binary\"\n probe GetOption(\"Binary\")\n probe GetOption(\"Text\")\n" +
            trapped("SetCheckbox \"Read only\", 2"));
    EXPECT_EQ(r.probes, (Probes{"-1", "-1", "0", "3", "b.txt", "", "1", "-1", "0", "310"}))
        << errors_of(r);
    const HWND dialog = jotter::open_dialog();
    ASSERT_NE(dialog, 0);
    // The list box counts from 0, so 2 is the third item; "note" was enough to select it, being
    // the start of its text.
    EXPECT_EQ(SendMessage(GetDlgItem(dialog, jotter::kFilesId), LB_GETCURSEL, 0, 0), 2);

    // Selecting an item past the end is an error, unlike reading one.
    ScriptRun ok = run(trapped("SelectListBoxItem \"Files:\", 9"));
    EXPECT_EQ(ok.probes, (Probes{"351"}));
    ScriptRun press = run("SelectButton \"&ok\"");
    EXPECT_TRUE(press.errors.empty()) << errors_of(press);
    EXPECT_EQ(jotter::open_dialog(), 0);
    // The name typed and the box checked by the first script reach Jotter only now, when OK closes
    // the dialog.
    EXPECT_EQ(jotter::record().opened, "notes.txt");
    EXPECT_TRUE(jotter::record().read_only);
    // The dialog has gone: the main window has no such button.
    ScriptRun gone = run(trapped("SelectButton \"OK\""));
    EXPECT_EQ(gone.probes, (Probes{"320"}));
}

TEST_F(Automation, WindowsAndApplicationsAreFoundAndListed) {
    // The arrays are declared with a single element and take the size of the list from WinList and
    // AppList, so the script asks for their bounds. "jotter" finds the main window, but with a bar
    // and nothing after it the path finds none and answers 0. AppFind$ matches "untitled" in the
    // middle of a title and answers the whole title.
    ScriptRun r = run(
        "DIM h%(0)\n DIM t$(0)\n DIM x%\n DIM y%\n DIM w%\n DIM hh%\n WinList h%\n AppList t$\n "
        "probe UBound(h%) - LBound(h%) + 1\n"
        " probes t$(LBound(t$))\n probe h%(LBound(h%))\n probe WinFind(\"jotter\")\n"
        " probe WinFind(\"jotter|\")\n probes AppFind$(\"untitled\")\n probe AppGetState(\"" +
        std::string(jotter::kTitle) +
        "\")\n AppSetState 2, \"Jotter - Untitled\"\n probe AppGetState(\"Jotter - Untitled\")\n"
        " AppRestore \"Jotter - Untitled\"\n AppMove 30, 40, \"Jotter - Untitled\"\n"
        " AppGetPosition x%, y%, w%, hh%, \"Jotter - Untitled\"\n probe x%\n probe y%\n"
        " WinActivate \"Jotter\"\n probes AppGetActive$\n probes AppFileName$()\n probe AppType\n" +
        trapped("AppSetState 4"));
    // The host window is not visible, so Jotter is the one application.
    Probes want{"1",
                "Jotter - Untitled",
                std::to_string(main),
                std::to_string(main),
                "0",
                "Jotter - Untitled",
                "3",
                "2",
                "30",
                "40",
                "Jotter - Untitled",
                "JOTTER.EXE",
                "2",
                "310"};
    EXPECT_EQ(r.probes, want) << errors_of(r);
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(Automation, TheDesktopIsTiledAndCascaded) {
    // The host window is not visible, so a second visible window is needed for Jotter to share the
    // screen with.
    const HWND other = qvtest::create_test_window("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ScriptRun r = run("DesktopTile");
    EXPECT_TRUE(r.errors.empty()) << errors_of(r);
    RECT a{}, b{};
    GetWindowRect(main, &a);
    GetWindowRect(other, &b);
    const SIZE screen = desktop::screen_size();
    // Side by side, the screen shared.
    EXPECT_EQ(a.right - a.left + b.right - b.left, screen.cx);
    EXPECT_EQ(a.bottom - a.top, screen.cy);
    run("DesktopCascade");
    GetWindowRect(main, &a);
    GetWindowRect(other, &b);
    // Each window is set off from the other by the same distance across and down. Comparing the
    // differences holds whichever window comes first.
    EXPECT_NE(a.left, b.left);
    EXPECT_EQ(b.left - a.left, b.top - a.top);
    DestroyWindow(other);
}

TEST_F(Automation, DeadOrMissingWindowsGiveTheirErrors) {
    // The handle is written down before the window goes, so that the first statement names a
    // window that once existed.
    const std::string dead = std::to_string(main);
    DestroyWindow(main);
    for (const std::string& statement : std::vector<std::string>{
             "WinActivate " + dead, "WinActivate \"Jotter\"", "AppActivate \"Jotter - Untitled\"",
             "WinClose \"nothing here\"", "Menu \"File.New\"", "SelectButton \"OK\""}) {
        ScriptRun r = run(trapped(statement));
        // Fatal, because the next check reads the first probe.
        ASSERT_EQ(r.probes.size(), 1u) << statement << errors_of(r);
        // The statements do not share one error number, so the test only asks that each raises
        // some error.
        EXPECT_NE(r.probes[0], "0") << statement;
    }
}

TEST_F(Automation, DdeExchangesDataWithJotter) {
    // Channels are numbered from 1, and a closed number is given out again: after DDETerminate 1
    // the next conversation is 1, although 2 is still open. A server that does not exist gives 0
    // and no error. Once everything is terminated, channel 1 is refused with 322.
    ScriptRun r =
        run("c = DDEInitiate(\"JOTTER\", \"Document\")\n probe c\n probe DDEInitiate(\"jotter\", "
            "\"\")\n"
            " DDEPoke c, \"Text\", \"abc\"\n DDEExecute c, \"[append d]\"\n"
            " probes DDERequest$(c, \"text\")\n DDETerminate 1\n probe DDEInitiate(\"JOTTER\", "
            "\"Document\")\n"
            " probe DDEInitiate(\"NOBODY\", \"Document\")\n DDETerminateAll\n" +
            trapped("DDEExecute 1, \"x\""));
    EXPECT_EQ(r.probes, (Probes{"1", "2", "abcd", "1", "0", "322"})) << errors_of(r);
    EXPECT_EQ(jotter::text_of(jotter::edit_window()), "abcd");
    EXPECT_EQ(jotter::record().executes, (std::vector<std::string>{"[append d]"}));
}

TEST_F(Automation, RefusalsOfTheServerAreTheirErrors) {
    // A busy server is 324, a refused execute or poke 323 and a refused request 325. Channel 5 was
    // never opened, so 322 comes without the server being asked.
    for (const auto& [statement, error] :
         std::vector<std::pair<std::string, std::string>>{{"DDEExecute c, \"[busy]\"", "324"},
                                                          {"DDEExecute c, \"unknown\"", "323"},
                                                          {"DDEPoke c, \"Other\", \"x\"", "323"},
                                                          {"s$ = DDERequest$(c, \"Other\")", "325"},
                                                          {"DDEExecute 5, \"x\"", "322"}}) {
        ScriptRun r = run("c = DDEInitiate(\"JOTTER\", \"Document\")\n" + trapped(statement));
        EXPECT_EQ(r.probes, (Probes{error})) << statement << errors_of(r);
    }
}

// A peer of its own task that answers the initiate and then as told.
class Peer {
  public:
    using Answer = std::function<void(HWND self, HWND client, UINT msg, LPARAM lParam)>;
    // The window is created inside the peer's own task, so to the script it belongs to another
    // application. A peer takes part only in the initiate; what happens afterwards is up to the
    // function passed in.
    explicit Peer(Answer answer)
        : task_(tasks::create_task("PEER.EXE")), answer_(std::move(answer)) {
        window_ = tasks::run_as(task_, [] { return qvtest::create_test_window("Peer", WS_POPUP); });
        qvtest::on_message(
            window_,
            [this](HWND self, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                // In a DDE message wParam is the window of the sender, which is where the answers
                // must go.
                const HWND client = static_cast<HWND>(wParam);
                if (msg == WM_DDE_INITIATE) {
                    char app[16] = {};
                    GlobalGetAtomName(LOWORD(lParam), app, sizeof app);
                    // An initiate goes to every top-level window, so one meant for another
                    // application is passed over without an acknowledgement.
                    if (std::string_view(app) != "PEER") return 0;
                    // The acknowledgement of an initiate is sent, not posted, so it arrives while
                    // the client is still inside its own initiate call. It carries two new atoms,
                    // which are the receiver's to delete.
                    SendMessage(client, WM_DDE_ACK, self,
                                MAKELPARAM(GlobalAddAtom("PEER"), GlobalAddAtom("T")));
                    return 0;
                }
                if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST) {
                    // This includes WM_DDE_TERMINATE, so a peer whose function ignores that
                    // message never answers the end of a conversation.
                    answer_(self, client, msg, lParam);
                    return 0;
                }
                return std::nullopt;
            });
    }
    HWND window() const { return window_; }

  private:
    HTASK task_;
    Answer answer_;
    HWND window_ = 0;
};

// Frees what a peer that does not answer was handed.
void swallow(HWND self, HWND client, UINT msg, LPARAM lParam) {
    // Both messages carry the item atom in the high word. Only a poke has a data block in the low
    // word; in a request that word is the clipboard format and must not be freed.
    if (msg == WM_DDE_POKE || msg == WM_DDE_REQUEST) GlobalDeleteAtom(HIWORD(lParam));
    if (msg == WM_DDE_POKE) GlobalFree(LOWORD(lParam));
}

TEST_F(Automation, ASilentPeerTimesOut) {
    Peer peer(swallow);
    // The peer accepts the conversation and then says nothing, so the execute ends through the
    // time-out, with the same 323 as a refusal.
    ScriptRun r = run("DDETimeOut 2000\n c = DDEInitiate(\"PEER\", \"T\")\n probe c\n" +
                      trapped("DDEExecute c, \"x\""));
    EXPECT_EQ(r.probes, (Probes{"1", "323"})) << errors_of(r);
    // 70000 does not fit in 16 bits, so this also covers a time-out that needs a long.
    ScriptRun q = run("DDETimeOut 70000\n c = DDEInitiate(\"PEER\", \"T\")\n" +
                      trapped("s$ = DDERequest$(c, \"x\")"));
    EXPECT_EQ(q.probes, (Probes{"325"})) << errors_of(q);
    ScriptRun p = run("c = DDEInitiate(\"PEER\", \"T\")\n" + trapped("DDEPoke c, \"i\", \"v\""));
    EXPECT_EQ(p.probes, (Probes{"323"})) << errors_of(p);
}

TEST_F(Automation, GarbageFromAPeerIsRefused) {
    HWND stranger = qvtest::create_test_window("Stranger", WS_POPUP);
    // Declared outside the peer's function and captured by reference, so that the test can look at
    // the block after the script has ended.
    HGLOBAL tiny = 0;
    Peer peer([&](HWND self, HWND client, UINT msg, LPARAM lParam) {
        if (msg == WM_DDE_REQUEST) {
            const ATOM item = HIWORD(lParam);
            // Another window's answer is not the server's; a block too small
            // to hold a header is no answer.
            PostMessage(client, WM_DDE_ACK, stranger, MAKELPARAM(DDE_FACK, 0));
            // The block has two bytes, while the flags and the format at the head of a DDE data
            // block already take four.
            tiny = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 2);
            PostMessage(client, WM_DDE_DATA, self, MAKELPARAM(tiny, item));
        }
        if (msg == WM_DDE_EXECUTE) {
            // An acknowledgement with a block the client never sent.
            PostMessage(client, WM_DDE_ACK, self, MAKELPARAM(DDE_FACK, 0x1234));
        }
    });
    ScriptRun r = run("DDETimeOut 500\n c = DDEInitiate(\"PEER\", \"T\")\n" +
                      trapped("s$ = DDERequest$(c, \"x\")"));
    // The same error as from a silent peer: both answers were passed over and the request ran into
    // its time-out.
    EXPECT_EQ(r.probes, (Probes{"325"})) << errors_of(r);
    ScriptRun e =
        run("DDETimeOut 500\n c = DDEInitiate(\"PEER\", \"T\")\n" + trapped("DDEExecute c, \"x\""));
    EXPECT_EQ(e.probes, (Probes{"323"})) << errors_of(e);
    // A block without a header is left to its sender.
    EXPECT_NE(GlobalSize(tiny), 0u);
    GlobalFree(tiny);
    DestroyWindow(stranger);
}

TEST_F(Automation, PopupMenuAnswersTheChosenSubscript) {
    qvtest::when_menu("three");
    // The second element is left empty, yet the answer is 3: it is the subscript of the chosen
    // text and not its place among the texts that were filled in.
    ScriptRun r =
        run("DIM m$(1 TO 3)\n m$(1) = \"one\"\n m$(3) = \"three\"\n probe PopupMenu(m$)\n");
    EXPECT_EQ(r.probes, (Probes{"3"})) << errors_of(r);
    qvtest::when_menu("");
    ScriptRun none = run("DIM m$(1 TO 2)\n m$(1) = \"one\"\n probe PopupMenu(m$)\n");
    EXPECT_EQ(none.probes, (Probes{"0"})) << errors_of(none);
    // An array of two dimensions has no single subscript to answer, so it is refused with 311.
    ScriptRun dims = run("DIM m$(2, 2)\n" + trapped("i = PopupMenu(m$)"));
    EXPECT_EQ(dims.probes, (Probes{"311"})) << errors_of(dims);
}

}  // namespace
}  // namespace vekrun::testing

namespace vekrun::testing {
namespace {

TEST_F(Automation, PathsReachOwnedDialogsAndScrollingFindsItsBar) {
    // The part after the bar is looked for below the window that the first part found, here a
    // dialog owned by Jotter's main window. With an empty first part nothing is found. AppFind$
    // answers the title of the application even when the path leads to its dialog.
    ScriptRun r =
        run("Menu \"File.Open\"\n probe WinFind(\"jotter|open\")\n probe WinFind(\"|open\")\n"
            " probes AppFind$(\"jotter|open\")");
    const HWND dialog = jotter::open_dialog();
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(r.probes, (Probes{std::to_string(dialog), "0", jotter::kTitle})) << errors_of(r);

    // A window with its own vertical bar, holding the focus.
    const HWND pane =
        qvtest::create_test_window("Pane", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE);
    // The range of 1000 is what makes 50 percent come out as position 500 below.
    SetScrollRange(pane, SB_VERT, 0, 1000, FALSE);
    SetActiveWindow(pane);
    // The scroll statements name no window, so the pane has to be active and hold the focus before
    // the script starts.
    SetFocus(pane);
    qvtest::clear_message_log();
    // A negative count scrolls up, one message a line, so -3 gives three SB_LINEUP. VPage without
    // a count goes down one page, and a count of 0 sends nothing.
    ScriptRun s = run("VLine -3\n VPage\n VLine 0\n HLine 2\n VScroll 50");
    EXPECT_TRUE(s.errors.empty()) << errors_of(s);
    std::vector<std::pair<UINT, LPARAM>> got;
    std::vector<WPARAM> codes;
    for (const qvtest::LoggedMessage& m : qvtest::message_log())
        if (m.hwnd == pane && (m.message == WM_VSCROLL || m.message == WM_HSCROLL)) {
            got.emplace_back(m.message, m.lParam);
            codes.push_back(m.wParam);
        }
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_PAGEDOWN,
                                          SB_THUMBPOSITION}));
    // No horizontal bar: HLine does nothing; the thumb goes to the middle of
    // a range whose 16-bit product would overflow.
    ASSERT_EQ(got.size(), 5u);
    // 50 percent of 1000 is 500. The product on the way, 50000, is more than a signed 16-bit
    // number holds.
    EXPECT_EQ(got[4], (std::pair<UINT, LPARAM>{WM_VSCROLL, MAKELPARAM(500, 0)}));
    DestroyWindow(pane);
}

TEST_F(Automation, ConversationsWithSeveralServers) {
    // Both peers answer to the same name, so one initiate brings two acknowledgements, of which
    // the script can keep only one.
    Peer first(swallow), second(swallow);
    qvtest::clear_message_log();
    // The peer has channel 1 and the two conversations with Jotter have 2 and 3. Closing 2 leaves
    // a gap, which the next initiate fills, while 3 stays usable for the poke.
    ScriptRun r =
        run("probe DDEInitiate(\"PEER\", \"T\")\n probe DDEInitiate(\"JOTTER\", \"Document\")\n"
            " probe DDEInitiate(\"JOTTER\", \"Document\")\n DDETerminate 2\n"
            " probe DDEInitiate(\"JOTTER\", \"Document\")\n DDEPoke 3, \"Text\", \"three\"\n"
            " DDETerminateAll\n" +
            trapped("DDEPoke 1, \"Text\", \"x\""));
    EXPECT_EQ(r.probes, (Probes{"1", "2", "3", "2", "322"})) << errors_of(r);
    EXPECT_EQ(jotter::text_of(jotter::edit_window()), "three");
    // The second answer to the first initiate was ended at once.
    EXPECT_EQ(qvtest::logged(second.window(), {WM_DDE_TERMINATE}).size(), 1u);
    // The first peer's conversation was kept and ended only by DDETerminateAll, so it too sees
    // exactly one terminate.
    EXPECT_EQ(qvtest::logged(first.window(), {WM_DDE_TERMINATE}).size(), 1u);
}

}  // namespace
}  // namespace vekrun::testing

namespace vekrun::testing {
namespace {

// Builds a form in the test's own task, with one window of a private class and two labelled combo
// boxes, for lookups by caption, label and id. Most scripts run without a classifying callback;
// the test of custom buttons passes one in.
class Controls : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        form = qvtest::create_test_window("Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        auto child = [&](const char* cls, const char* text, DWORD style, WORD id) {
            return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 80, form,
                                static_cast<HMENU>(id), 0, nullptr);
        };
        custom = qvtest::create_test_window("&Go", WS_CHILD | WS_VISIBLE, form, 10);
        // Each label is created just before its combo box. That order is what lets "Pick:" and
        // "List:" name the boxes, so a new control must not come between them.
        child("STATIC", "Pick:", 0, 0xFFFF);
        pick = child("COMBOBOX", "", CBS_DROPDOWN, 11);
        child("STATIC", "List:", 0, 0xFFFF);
        list = child("COMBOBOX", "", CBS_DROPDOWNLIST, 12);
        // Both boxes get the same items, so any difference in the results comes from their styles
        // alone.
        for (HWND combo : {pick, list})
            for (const char* item : {"red", "green", "blue"})
                SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SetActiveWindow(form);
    }
    void TearDown() override {
        // Destroying the form destroys its child windows too, so they need no calls of their own.
        DestroyWindow(form);
        DesktopTest::TearDown();
    }
    static int classify(HWND hwnd, int kind) {
        char cls[32] = {};
        GetClassName(hwnd, cls, sizeof cls);
        // Claims windows of the test class for kind 8 only; for other kinds and other classes the
        // answer is 0.
        return kind == 8 && std::string_view(cls) == qvtest::kTestWindowClass;
    }
    ScriptRun run(const std::string& body, CONTROLKINDPROC kinds = nullptr) {
        return run_script("SUB main\n" + body + "\nEND SUB\n", form, kinds);
    }
    HWND form = 0, custom = 0, pick = 0, list = 0;
};

TEST_F(Controls, TheHostClassifiesItsOwnButtons) {
    // With no callback, a window of an unknown class does not count as a button, even though its
    // caption matches.
    ScriptRun without = run("probe ButtonExists(\"go\")");
    EXPECT_EQ(without.probes, (Probes{"0"}));
    qvtest::clear_message_log();
    ScriptRun with =
        run("probe ButtonExists(\"go\")\n probe ButtonExists(10)\n SelectButton \"Go\"", &classify);
    EXPECT_EQ(with.probes, (Probes{"-1", "-1"})) << errors_of(with);
    EXPECT_EQ(GetFocus(), custom);
    // SelectButton gives the window the focus and presses one key, so exactly one key-down and one
    // key-up are logged.
    EXPECT_EQ(qvtest::logged(custom, {WM_KEYDOWN, WM_KEYUP}).size(), 2u);
}

TEST_F(Controls, ComboBoxItemsByNumberAndText) {
    // Item 4 of 3 reads as an empty string. The number 12 is a control id, and "BL" selects "blue"
    // by its beginning, whatever the case. "purple" is in neither list: the box with an edit field
    // takes it as typed text, while the one with only a list raises 351.
    ScriptRun r =
        run("SelectComboBoxItem \"Pick:\", 2\n probe GetComboBoxItemCount(\"Pick:\")\n"
            " probes GetComboBoxItem$(\"List:\", 3)\n probes GetComboBoxItem$(\"List:\", 4)\n"
            " SelectComboBoxItem 12, \"BL\"\n SelectComboBoxItem \"Pick:\", \"purple\"\n" +
            trapped("SelectComboBoxItem \"List:\", \"purple\""));
    EXPECT_EQ(r.probes, (Probes{"3", "blue", "", "351"})) << errors_of(r);
    // Still "blue", at index 2 counted from 0: the failed selection of "purple" did not disturb
    // it.
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 2);
    char text[32] = {};
    GetWindowText(pick, text, sizeof text);
    EXPECT_STREQ(text, "purple");
    ScriptRun none =
        run("SelectComboBoxItem \"List:\", 0\n" + trapped("SelectComboBoxItem \"List:\", 4"));
    EXPECT_EQ(none.probes, (Probes{"351"}));
    // Item 0 removed the selection, and the refused item 4 did not set a new one.
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), CB_ERR);
}

}  // namespace
}  // namespace vekrun::testing
