// The application manager end to end: Quorvue started on a test engine home
// with a small repository, driven by the scripted user through its menus,
// bars and outline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_login.h"
#include "common_api.h"
#include "controls/hlvstat.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "engine/engine.h"
#include "main_window.h"
#include "manager_actions.h"
#include "manager_bars.h"
#include "manager_ipc.h"
#include "manager_menus.h"
#include "manager_messages.h"
#include "manager_outline.h"
#include "manager_seams.h"
#include "manager_state.h"
#include "object_registry.h"
#include "program_entry.h"
#include "qv/marks.h"
#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "settings_file.h"
#include "startup.h"
#include "win/atoms.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/profile.h"
#include "win/resources.h"
#include "win/tasks.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

// The marks are strings, not characters, so that adding one to a literal joins text instead of
// moving a pointer.
const std::string FM(1, qv::FIELD_MARK), VM(1, qv::VALUE_MARK);

// Starts an engine with one application and three users, runs the whole program on it and looks at
// the running manager from inside its main loop. What a test wants to compare after the run must
// be copied out during it, because the windows, menus and outline end with the program.
class Manager : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        engine_ = &engine::Engine::start({});
        // Fields of an application row count from 1: 2 is the database, 6 the owner JOE, 7 the
        // listed user ANN, 13 the entry point, which INV leaves empty.
        engine::Store& s = engine_->store();
        // Application INV on database INV, created by JOE; ANN may create too.
        s.write_row("SYSAPPS", "INV",
                    "Inventory" + FM + "INV" + FM + FM + FM + FM + "JOE" + FM + "ANN" + FM + FM +
                        FM + FM + FM + FM);
        s.write_row("SYSREPOSSTORAGE", "LOCAL", "Local repository");
        // A family names its storage in field 2 and its types in field 3, separated by value
        // marks. These rows become levels 0 to 2 of the outline: storage, family, type.
        s.write_row("SYSREPOSTYPEFAMILIES", "FORMS",
                    "Forms" + FM + "LOCAL" + FM + "QVWIN" + VM + "QVWINEXE");
        s.write_row("SYSREPOSTYPEFAMILIES", "CODE", "Code" + FM + "LOCAL" + FM + "STPROC");
        s.write_row("SYSREPOSTYPEFAMILIES", "DATA", "Data" + FM + "LOCAL" + FM + "DBTABLE");
        // Field 4 of a type lists what may be done with its entities; the menu tests depend on
        // GETSUPER being here.
        s.write_row("SYSREPOSTYPES", "QVWIN",
                    "Window" + FM + "Window definitions" + FM + "EXECUTE" + VM + "GETSUPER");
        s.write_row("SYSREPOSTYPES", "QVWINEXE",
                    "Window program" + FM + "Windows" + FM + "EXECUTE");
        s.write_row("SYSREPOSTYPES", "STPROC",
                    "Stored procedure" + FM + "Procedures" + FM + "GETDOCUMENT");
        s.write_row("SYSREPOSTYPES", "DBTABLE", "Table" + FM + "Tables" + FM);
        // An entity key is application, type, class and name. Windows have an empty class, which
        // the outline shows as <null class>; TOTAL and TAX share the class CALC.
        for (const char* key :
             {"INV*QVWIN**CUSTOMERS", "INV*QVWIN**ORDERS", "INV*STPROC*CALC*TOTAL",
              "INV*STPROC*CALC*TAX", "INV*STPROC*UTIL*TRIM"})
            s.write_row("SYSREPOS", key, "JOE" + FM + "$PUBLIC");
        s.write_row("SYSREPOSCHECKOUTS", "INV*QVWIN**ORDERS", "JOE");
        // The last number is the user's level. The three levels lead to different menus: 2 may do
        // the most, 0 gets the small menu.
        engine_->add_user("INV", "JOE", "secret1", 2);
        engine_->add_user("INV", "ANN", "secret2", 1);
        engine_->add_user("INV", "RON", "secret3", 0);
    }
    void TearDown() override {
        // The engine's recorded violations have to be read before it is shut down, as the pointer
        // is of no use afterwards.
        EXPECT_TRUE(engine_->violations().empty());
        engine::Engine::shut_down();
        qvtest::DesktopTest::TearDown();
    }
    // Runs Quorvue on INV in development mode as the user; `act` runs once
    // the manager waits, then the window is closed.
    void run_manager(const char* user, const char* password, std::function<void()> act) {
        // The step is queued before the program starts and runs when its main loop falls idle.
        // WM_CLOSE is posted, not sent, so the window closes after the step has returned. A failed
        // assertion inside act leaves only act, and the close still follows.
        user_().when_idle(win::MSGF_MAINLOOP, "use the manager", [act](win::HWND) {
            act();
            win::PostMessage(hwndMain, win::WM_CLOSE, 0, 0);
        });
        const std::string line = std::string("/AP=INV /UN=") + user + " /PW=" + password + " /DV";
        // This call returns when the manager has ended, so variables that act fills by reference
        // are ready after it.
        EXPECT_EQ(run_quorvue_task(line), 0);
    }
    // Needed because the parameter named user hides the function user() inside run_manager.
    qvtest::ScriptedUser& user_() { return user(); }
    static win::LRESULT command(win::WPARAM id, win::LPARAM lParam = 0) {
        return win::SendMessage(hwndMain, win::WM_COMMAND, id, lParam);
    }

  public:
    // Opens the check to look_at_menus, which is a free function and cannot reach the protected
    // one.
    static bool enabled_(win::UINT id) { return enabled(id); }

  protected:
    static bool enabled(win::UINT id) {
        // GetMenuState answers with all bits set for an unknown command, so a command missing from
        // the attached menu counts as not enabled too.
        return !(win::GetMenuState(win::GetMenu(hwndMain), id, win::MF_BYCOMMAND) & win::MF_GRAYED);
    }
    static bool checked(win::UINT id) {
        return (win::GetMenuState(win::GetMenu(hwndMain), id, win::MF_BYCOMMAND) &
                win::MF_CHECKED) != 0;
    }
    // The outline as "level:name" rows, in display order.
    static std::vector<std::string> rows() {
        // The levels are 0 storage, 1 family, 2 type, 3 class and 4 entity, so a stored procedure
        // appears as "4:TOTAL".
        std::vector<std::string> out;
        for (int i = 0; i < TRVGETITEMCOUNT(hOutline); ++i) {
            const win::WORD item = TRVGETITEMAT(hOutline, i);
            out.push_back(std::to_string(TRVGETITEMLEVEL(hOutline, item)) + ":" +
                          TRVGETITEMTEXT(hOutline, item));
        }
        return out;
    }
    static void select(const char* name, int level) {
        const win::WORD item = TRVFINDITEM(hOutline, name, static_cast<win::WORD>(level));
        // The item must already be loaded: entities appear after their type, and for named classes
        // their class, has been expanded. Item 0 means not found.
        ASSERT_NE(item, 0) << name;
        TRVSELECTITEM(hOutline, item);
        // Tells the manager about the selection as the outline's own notification would, with the
        // item in the low word and the code 5 in the high word.
        command(kOutlinerId, win::MAKELPARAM(item, 5));
    }
    static void expand(const char* type) {
        TRVEXPANDITEM(hOutline, TRVFINDITEM(hOutline, type, 2));
    }
    std::vector<std::string> commands_sent(const char* procedure) const {
        // The log holds other kinds of entries as well; just the shell commands containing the
        // given text are kept, so a test can pass a bare procedure name or a full command with its
        // arguments.
        std::vector<std::string> out;
        for (const auto& e : engine_->log())
            if (e.kind == "shell" && e.text.find(procedure) != std::string::npos)
                out.push_back(e.text);
        return out;
    }
    engine::Engine* engine_ = nullptr;
};

TEST_F(Manager, SettingsWithoutTheSectionGetTheirDefaultsWritten) {
    // Reading with "^" as the default tells a setting that was not written from one that was
    // written empty: the tool list comes back as "^" although the tools in memory have their
    // default.
    AM_LOADSETTINGS();
    EXPECT_EQ(read_setting("NCA", "^"), "1");
    EXPECT_EQ(read_setting("Status Bar", "^"), "Yes");
    EXPECT_EQ(read_setting("Ribbon", "^"), "Yes");
    // 260 is the decimal form of 0x104, the value checked in memory below.
    EXPECT_EQ(read_setting("Side Tool Bar", "^"), "260");
    EXPECT_EQ(read_setting("OutLiner", "^"), "*");
    EXPECT_EQ(read_setting("Inherit Entities", "^"), "Yes");
    EXPECT_EQ(read_setting("Show Flags", "^"), "No");
    EXPECT_EQ(read_setting("SideBarToolList", "^"), "^");
    EXPECT_STREQ(appSettings.side_bar_tools, "11,12,3,4,6,10,5");
    EXPECT_EQ(appSettings.side_bar, 0x104);
    // The file says No while the running session has the flags on, so the written default and the
    // value in use differ on this first load.
    EXPECT_EQ(appSettings.show_flags, 1);  // shown for this session

    struct Case {
        const char* side;
        win::WORD flags;
        const char* written;
        const char* tools;
    };
    // Some old values are completed and written back: "2" becomes 0x202, which is 514, and "3"
    // becomes 0x102, which is 258, both with the shorter tool list. "1" and "5" stay as they are.
    for (const Case& c :
         {Case{"2", 0x202, "514", "3,5,4,6,1,2"}, Case{"3", 0x102, "258", "3,5,4,6,1,2"},
          Case{"1", 1, "1", "11,12,3,4,6,10,5"}, Case{"5", 5, "5", "11,12,3,4,6,10,5"}}) {
        write_setting("Side Tool Bar", c.side);
        write_setting("OutLiner", "");
        write_setting("Ribbon", "no");
        write_setting("Status Bar", "NO");
        // "no" and "NO" both switch a bar off, whatever their case, while a word that is neither
        // yes nor no leaves the flags on.
        write_setting("Show Flags", "maybe");
        AM_LOADSETTINGS();
        EXPECT_EQ(appSettings.side_bar, c.flags) << c.side;
        EXPECT_EQ(read_setting("Side Tool Bar", "^"), c.written) << c.side;
        EXPECT_STREQ(appSettings.side_bar_tools, c.tools) << c.side;
        EXPECT_EQ(read_setting("OutLiner", "^"), "*");
        EXPECT_EQ(appSettings.ribbon, 0);
        EXPECT_EQ(appSettings.status_bar, 0);
        EXPECT_EQ(appSettings.show_flags, 1);
    }
    // The settings are global and outlive the test, so the two allocated texts are freed and their
    // pointers cleared for whoever loads next.
    QVCFREE(appSettings.side_bar_tools);
    QVCFREE(appSettings.outline_types);
    appSettings.side_bar_tools = appSettings.outline_types = nullptr;
}

TEST_F(Manager, MessageBoxesFormatTheirTextAndCutItAt254) {
    const win::HINSTANCE instance = win::tasks::instance_of(win::GetCurrentTask());
    std::string long_text(300, 'x');
    // The table keeps a pointer into long_text, so the string has to live until the resources are
    // unregistered at the end.
    const win::StringEntry table[] = {{1, "Unable to execute %s."}, {2, long_text.c_str()}};
    win::resources::register_strings(instance, table);
    AM_INITMESSAGES(instance, "Application Manager");
    user().answer_message_box("Unable to execute Table Manager.", win::IDOK, "Application Manager");
    // Without a caption of its own the box takes the one given to AM_INITMESSAGES. Text 1 fills
    // its %s from the extra argument; text 2 has 300 characters and shows 254.
    EXPECT_EQ(AM_MESSAGEBOX(0, 1, nullptr, win::MB_OK, "Table Manager"), win::IDOK);
    user().answer_message_box(std::string(254, 'x'), win::IDOK, "Own");
    EXPECT_EQ(AM_MESSAGEBOX(0, 2, "Own", win::MB_OK), win::IDOK);
    win::resources::unregister(instance);
}

TEST_F(Manager, OpenLoadsTheOutlineAndExpandingATypeShowsItsClassesAndEntities) {
    write_setting("Show Flags", "Yes");
    write_setting("Inherit Entities", "No");
    std::vector<std::string> loaded, afterWindows, afterProcs;
    std::string title, statusUser;
    run_manager("JOE", "secret1", [&] {
        // The families come out in alphabetical order, CODE, DATA, FORMS, although SetUp wrote
        // FORMS first. No class or entity is loaded yet.
        loaded = rows();
        char text[128] = {};
        win::GetWindowText(hwndMain, text, sizeof text);
        title = text;
        char field[64] = {};
        HSTATGETTEXT(hwndStatus, 202, field, sizeof field);
        statusUser = field;
        expand("QVWIN");
        afterWindows = rows();
        // The type is expanded twice on purpose: together with QVWIN that makes three expansions,
        // and the log must show two class queries.
        expand("STPROC");
        expand("STPROC");  // loaded once
        afterProcs = rows();
        // The flags: ORDERS is checked out (C); CUSTOMERS has none.
        const win::WORD klass =
            TRVFINDCHILD(hOutline, TRVFINDITEM(hOutline, "QVWIN", 2), "<null class>");
        const win::WORD orders = TRVFINDCHILD(hOutline, klass, "ORDERS");
        const win::WORD customers = TRVFINDCHILD(hOutline, klass, "CUSTOMERS");
        // The letters become bits, with C as 2. ORDERS has its check-out row from SetUp and
        // CUSTOMERS has none.
        EXPECT_EQ(TRVGETITEMDATA(hOutline, orders), 2u);
        EXPECT_EQ(TRVGETITEMDATA(hOutline, customers), 0u);
        EXPECT_EQ(TRVGETITEMFLAGS(hOutline, TRVFINDITEM(hOutline, "STPROC", 2)), 0xA000);
    });
    // The outline setting "*": every type the storages list.
    EXPECT_EQ(loaded, (std::vector<std::string>{"0:LOCAL", "1:CODE", "2:STPROC", "1:DATA",
                                                "2:DBTABLE", "1:FORMS", "2:QVWIN", "2:QVWINEXE"}));
    EXPECT_EQ(title, "Quorvex 2.5 - INV");
    EXPECT_EQ(statusUser, "User: JOE");
    EXPECT_EQ(afterWindows,
              (std::vector<std::string>{"0:LOCAL", "1:CODE", "2:STPROC", "1:DATA", "2:DBTABLE",
                                        "1:FORMS", "2:QVWIN", "3:<null class>", "4:CUSTOMERS",
                                        "4:ORDERS", "2:QVWINEXE"}));
    EXPECT_EQ(afterProcs, (std::vector<std::string>{"0:LOCAL", "1:CODE", "2:STPROC", "3:CALC",
                                                    "3:UTIL", "1:DATA", "2:DBTABLE", "1:FORMS",
                                                    "2:QVWIN", "3:<null class>", "4:CUSTOMERS",
                                                    "4:ORDERS", "2:QVWINEXE"}));
    EXPECT_EQ(commands_sent("QVNOTES_GET_REPOS_CLASSES").size(), 2u);
    EXPECT_EQ(
        commands_sent("RUN QVNOTES_GET_REPOS_CLASSES 'INV', 'QVWIN', 'LOCAL', 'FORMS'").size(), 1u);
    // One query fetches the flags for the whole type, not one for each entity.
    EXPECT_EQ(commands_sent("RUN R_GET_REPOS_ENTITY_FLAGS 'INV', 'QVWIN', ['E','C','D']").size(),
              1u);
}

// A copy of the menu state, taken while the manager runs, since the menu is gone when the
// expectations are checked.
struct MenuState {
    bool newApp, deleteApp, newEntity, sync, relate, compile, properties;
};

// The application commands are read first, with no entity selected. The last three depend on the
// selected entity, so they start as false and are filled in after CUSTOMERS has been expanded into
// view, selected and reported to the manager.
MenuState look_at_menus() {
    MenuState s{Manager::enabled_(8201),
                Manager::enabled_(8205),
                Manager::enabled_(8215),
                Manager::enabled_(8281),
                false,
                false,
                false};
    TRVEXPANDITEM(hOutline, TRVFINDITEM(hOutline, "QVWIN", 2));
    const win::WORD item = TRVFINDITEM(hOutline, "CUSTOMERS", 4);
    TRVSELECTITEM(hOutline, item);
    win::SendMessage(hwndMain, win::WM_COMMAND, kOutlinerId, win::MAKELPARAM(item, 5));
    s.relate = Manager::enabled_(8224);
    s.compile = Manager::enabled_(8252);
    s.properties = Manager::enabled_(8221);
    return s;
}

TEST_F(Manager, TheOwnerAtLevel2GetsEveryApplicationCommand) {
    MenuState joe{};
    int count = 0;
    run_manager("JOE", "secret1", [&] {
        joe = look_at_menus();
        count = win::GetMenuItemCount(win::GetMenu(hwndMain));
    });
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(joe.newApp);
    EXPECT_TRUE(joe.deleteApp);
    EXPECT_TRUE(joe.newEntity);
    EXPECT_TRUE(joe.sync);
    EXPECT_TRUE(joe.relate);  // QVWIN allows GETSUPER
    // The row of QVWIN lists EXECUTE and GETSUPER but nothing for compiling.
    EXPECT_FALSE(joe.compile);
    EXPECT_TRUE(joe.properties);
    // The type row is read a single time, although opening, expanding and selecting all concern
    // the same type.
    EXPECT_EQ(commands_sent("RUN READ_ROW 'SYSREPOSTYPES', 'QVWIN', 0, 1").size(), 1u);
}

TEST_F(Manager, AListedUserMayCreateButNotDeleteTheApplication) {
    MenuState ann{};
    run_manager("ANN", "secret2", [&] { ann = look_at_menus(); });
    // Level 1 is not enough for a new application, and deleting this one fails because JOE owns
    // it.
    EXPECT_FALSE(ann.newApp);
    EXPECT_FALSE(ann.deleteApp);
    EXPECT_TRUE(ann.newEntity);  // listed in field 7
    EXPECT_TRUE(ann.sync);
}

TEST_F(Manager, AnUnlistedUserMayNotCreate) {
    // EVE has the same level as ANN but stands in neither field 6 nor field 7 of the application
    // row, which isolates the effect of being listed.
    engine_->add_user("INV", "EVE", "secret4", 1);
    MenuState eve{};
    run_manager("EVE", "secret4", [&] { eve = look_at_menus(); });
    EXPECT_FALSE(eve.newEntity);
    EXPECT_FALSE(eve.sync);
    EXPECT_TRUE(eve.properties);
}

TEST_F(Manager, ARunTimeUserGetsTheSmallMenuWithoutTheOutline) {
    // A run-time user's opened application without an entry point shows
    // nothing; the small menu bar is attached and the bars are hidden.
    bool small = false, level0 = false, ribbon = true;
    // The variables start with the opposite of what is expected, so a step that did not run would
    // fail the test instead of passing it.
    run_manager("RON", "secret3", [&] {
        small = smallSize != 0;
        level0 = win::GetMenu(hwndMain) == hMenuLevel0;
        ribbon = win::IsWindowVisible(hwndRibbon) != 0;
    });
    EXPECT_TRUE(small);
    EXPECT_TRUE(level0);
    EXPECT_FALSE(ribbon);
}

TEST_F(Manager, SpecialViewsListWholeKeysUnderANullClass) {
    std::vector<std::string> checkedOut;
    std::string title;
    bool findGrayed = false;
    run_manager("JOE", "secret1", [&] {
        // This view replaces the tree of storages and families: just the type, a null class and
        // the entity remain, and the entity carries its whole key as its name.
        command(8264);
        checkedOut = rows();
        char text[128] = {};
        win::GetWindowText(hwndMain, text, sizeof text);
        title = text;
        findGrayed = !enabled(8255);
        EXPECT_TRUE(checked(8264));
        EXPECT_FALSE(checked(8268));
        user().answer_message_box("No entity with a related document in the current application.",
                                  win::IDOK, "Application Manager");
        // No entity matches this view, so after the message the manager returns to the view before
        // it. The answer is queued first because the box blocks the command until it is closed.
        command(8265);
        EXPECT_EQ(currentView, 8264);  // back to the view that loaded
    });
    EXPECT_EQ(checkedOut,
              (std::vector<std::string>{"2:QVWIN", "3:<null class>", "4:INV*QVWIN**ORDERS"}));
    EXPECT_EQ(title, "INV - Entity Checked Out Viewer");
    EXPECT_TRUE(findGrayed);
}

TEST_F(Manager, ToolsStartWithTheirExactCommandLine) {
    // Adding JOE again replaces the password from SetUp. The expected command lines keep two
    // blanks after the user, where the password switch would otherwise stand.
    engine_->add_user("INV", "JOE", "", 2);  // no password: none on the command line
    run_manager("JOE", "", [&] {
        expand("QVWIN");
        select("CUSTOMERS", 4);
        command(8241);
        expand("STPROC");
        TRVEXPANDITEM(hOutline, TRVFINDITEM(hOutline, "CALC", 3));
        select("TOTAL", 4);
        command(8243);
    });
    // Programs are recorded instead of started, in the order of the commands. A window is passed
    // by its name, a stored procedure by a key.
    ASSERT_EQ(user().programs().size(), 2u);
    EXPECT_EQ(user().programs()[0].command_line, "QFR.EXE /AP=INV /DB=INV /UN=JOE  /WN=CUSTOMERS");
    EXPECT_EQ(user().programs()[1].command_line,
              "YXK.EXE /AP=INV /DB=INV /UN=JOE  /TN=INV*STPROC**TOTAL");
}

TEST_F(Manager, AToolThatCannotStartSaysWhy) {
    // Results below 32 mean that a program could not be started, and 2 means that its file was not
    // found; the message is chosen to match.
    user().set_program_result(2);
    run_manager("JOE", "secret1", [&] {
        user().answer_message_box("Unable to find the Table Manager executable.", win::IDOK,
                                  "Application Manager");
        command(8245);
    });
}

TEST_F(Manager, DeleteApplicationAsksItsQuestionAndForgetsTheApplication) {
    // The banner setting is stored per application, so it must disappear together with the
    // application.
    write_setting("LogonBanner_INV", "inv.bmp");
    bool deleted = false;
    run_manager("JOE", "secret1", [&] {
        user().answer_message_box("Are you sure you want to delete this application?\r\n( INV )",
                                  win::IDYES, "Application Manager");
        command(8205);
        // Looked at during the run, because the login data is cleared at the end of a run in any
        // case.
        deleted = appLogin.application == nullptr;
    });
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(engine_->store().read_row("SYSAPPS", "INV"));
    EXPECT_EQ(read_setting("LogonBanner_INV", "^"), "^");
    // The remembered application and user are dropped too; otherwise the next start would offer an
    // application that no longer exists.
    EXPECT_EQ(read_setting("Application", "^"), "^");
    EXPECT_EQ(read_setting("Login User", "^"), "^");
}

TEST_F(Manager, IpcRequestsAnswerTheManagersState) {
    std::vector<int> answers;
    std::string login;
    run_manager("JOE", "secret1", [&] {
        // One movable, zeroed block serves all requests: the caller writes the type, and the
        // manager writes its answer into the same block.
        const win::HGLOBAL block = win::GlobalAlloc(win::GHND, sizeof(tagIPCREC));
        for (win::WORD type : {2, 3, 4, 7, 9}) {
            {
                win::GlobalLocked<tagIPCREC> r(block);
                r->type = type;
                // Filled with a value that is not an expected answer, so a request that was
                // accepted but left unanswered would show up.
                r->resultLow = 0x5555;
            }
            // The inner braces have ended the lock by now, so the manager finds the block
            // unlocked. Types 2, 3 and 4 answer 1, type 7 answers 0, and type 9 is not served,
            // noted as -99.
            const auto served = win::SendMessage(hwndMain, ipc_message(), block, 0);
            win::GlobalLocked<tagIPCREC> r(block);
            answers.push_back(served ? static_cast<std::int16_t>(r->resultLow) : -99);
        }
        {
            win::GlobalLocked<tagIPCREC> r(block);
            r->type = 5;
        }
        win::SendMessage(hwndMain, ipc_message(), block, 0);
        win::GlobalLocked<tagIPCREC> r(block);
        // Type 5 answers with a second block holding application, user and password as three
        // fields. That block belongs to the caller, who frees it.
        login = win::block_text(r->handle);
        win::GlobalFree(r->handle);
        // The lock must end before the block under it is freed, so it is released by hand instead
        // of at the end of the scope.
        r.release();
        win::GlobalFree(block);
        EXPECT_EQ(win::SendMessage(hwndMain, ipc_message(), 0, 0), 0);
    });
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 0, -99}));
    EXPECT_EQ(login, "INV" + FM + "JOE" + FM + "secret1");
}

TEST_F(Manager, ASecondCopyIsRefusedInDevelopmentMode) {
    run_manager("JOE", "secret1", [&] {
        user().answer_message_box(
            "Cannot start a new application when current application is in development mode.",
            win::IDOK, "Application Manager");
        // The command line travels as a global atom, whose number fits into lParam; the text
        // itself could not be sent in the message.
        win::SendMessage(hwndMain, AM_HANDOVER, 0, win::GlobalAddAtom("/AP=OTHER /UN=JOE"));
        user().answer_message_box(
            "No command line switch ( /AP=applicationName ) defined to run the new application.",
            win::IDOK, "Application Manager");
        win::SendMessage(hwndMain, AM_HANDOVER, 0, win::GlobalAddAtom("/UN=JOE"));
        user().answer_message_box("Cannot start a new application with /DV command line switch.",
                                  win::IDOK, "Application Manager");
        // The faults of the handed-over line are reported first: this line and the one without /AP
        // get their own messages, although development mode alone would be enough to refuse them.
        win::SendMessage(hwndMain, AM_HANDOVER, 0, win::GlobalAddAtom("/AP=OTHER /DV"));
    });
}

TEST_F(Manager, EveryCommandReachesItsRoutine) {
    std::vector<std::string> boxes;
    run_manager("JOE", "secret1", [&] {
        expand("QVWIN");
        select("CUSTOMERS", 4);
        // The repository dialogs open (and are cancelled); those still to come
        // say so; every other command does its work.
        for (const auto& [id, caption] :
             {std::pair<win::WPARAM, const char*>{8215, "Create New Entity"},
              {8221, "Entity Properties"},
              {8222, "Entity History Log"}}) {
            // The answer has to be registered before the command, which does not return until its
            // dialog is closed.
            qvtest::when_dialog(caption, [](qvtest::DialogUser& d) { d.key(win::VK_ESCAPE); });
            command(id);
        }
        // The relation dialogs open on their type outline, which keeps the keys,
        // and the last change of the entity shows in its own box.
        for (const auto& [id, caption] :
             {std::pair<win::WPARAM, const char*>{8224, "Relate Used-By Entity"},
              {8225, "Relate Uses Entity"},
              {8269, "Entity Check Out Information"}}) {
            qvtest::when_dialog(caption, [](qvtest::DialogUser& d) { d.press("Cancel"); });
            command(id);
        }
        for (win::WPARAM id : {8223, 8219, 8270}) {
            // Any text is accepted here; the point is that each of the three commands shows
            // exactly one box.
            user().answer_message_box(win::IDOK);
            command(id);
        }
        // Advanced commands ask before the lengthy ones.
        user().answer_message_box("This operation may be lengthy. \r\nContinue?", win::IDNO,
                                  "Application Manager");
        // Answered with No, so the synchronisation must not appear in the log. The next question
        // is answered with Yes, and its command must.
        command(8281);
        user().answer_message_box("This operation may be lengthy. \r\nContinue?", win::IDYES,
                                  "Application Manager");
        command(8283);
        command(8284);
        command(8273);
        // The view toggles and Refresh.
        command(8239);
        command(8238);
        command(8234);
        command(8236);
        command(8237);
        // Copied out inside the run. Three boxes come from the loop and two from the questions,
        // which makes the five expected below.
        for (const auto& b : user().message_boxes()) boxes.push_back(b.text);
    });
    EXPECT_EQ(boxes.size(), 5u);
    EXPECT_TRUE(commands_sent("SYNCH_REPOS_DATABASE").empty());
    EXPECT_EQ(commands_sent("RUN REBUILD_SYSREPOS_IX ''").size(), 1u);
    EXPECT_EQ(commands_sent("RUN UPDATE_INDEX 'SYSREPOSLOCKS', '', 1").size(), 1u);
    EXPECT_EQ(commands_sent("RUN DELETE_ROW 'SYSREPOSLOG', '*'").size(), 1u);
    EXPECT_EQ(commands_sent("RUN SET_ENV 23, 1").size(), 1u);
    EXPECT_EQ(commands_sent("RUN DEBUG").size(), 1u);
    EXPECT_EQ(read_setting("Ribbon", "^"), "Yes");  // written by Preferences only
}

TEST(ManagerReaders, PairsEndAtTheEmptyTextOrTheEnd) {
    using P = std::vector<std::pair<std::string, std::string>>;
    // The length is given because the text contains zero characters. An empty name ends the list,
    // so of the 13 bytes the pair C, c behind the double zero is not read. In the 5-byte text the
    // input stops after B, which then gets an empty value.
    EXPECT_EQ(parse_pairs(std::string("A\0a\0B\0b\0\0C\0c\0", 13)), (P{{"A", "a"}, {"B", "b"}}));
    EXPECT_EQ(parse_pairs(std::string("A\0a\0B", 5)), (P{{"A", "a"}, {"B", ""}}));
    EXPECT_EQ(parse_pairs(""), P{});
    // The letters of one key become bits: E is 1 and C is 2, so EC gives 3. The D belongs to
    // another key and is not mixed in, and a key that is not listed gives 0. The value mark at the
    // end of the searched text keeps a longer key from matching.
    EXPECT_EQ(AM_FLAGLETTERS("INV*QVWIN**A" + VM + "EC" + FM + "INV*QVWIN**B" + VM + "D",
                             "INV*QVWIN**A" + VM),
              3u);
    EXPECT_EQ(AM_FLAGLETTERS("INV*QVWIN**B" + VM + "D", "INV*QVWIN**A" + VM), 0u);
    std::string native, display;
    // A type without a display name leaves an empty field, so the two lists keep the same number
    // of fields and an index into one is valid in the other.
    AM_SPLITTYPES(("QVWIN" + VM + "Window" + FM + "STPROC" + FM + "DOC" + VM + "Doc").c_str(),
                  &native, &display);
    EXPECT_EQ(native, "QVWIN" + FM + "STPROC" + FM + "DOC");
    EXPECT_EQ(display, "Window" + FM + FM + "Doc");
    EXPECT_EQ(AM_TYPECODE("STPROC"), 10);
    EXPECT_EQ(AM_TYPECODE("STPROCEXE"), 11);
    // The comparison respects case: the lower-case name is unknown and gives 0.
    EXPECT_EQ(AM_TYPECODE("stproc"), 0);
    EXPECT_EQ(AM_TYPECODE("WINEXE"), 8);
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

// A class of its own gives these tests a separate suite name while they keep the engine and
// helpers of Manager.
class ManagerRoad : public Manager {};

TEST_F(ManagerRoad, RefreshKeepsTheExpandedTypesAndClassesOpen) {
    std::vector<std::string> before, after;
    run_manager("JOE", "secret1", [&] {
        expand("QVWIN");
        expand("STPROC");
        TRVEXPANDITEM(hOutline, TRVFINDITEM(hOutline, "CALC", 3));
        before = rows();
        // The refresh loads the outline anew, so the open items have to be noted beforehand and
        // expanded again afterwards, down to the class CALC.
        command(8237);
        after = rows();
    });
    EXPECT_EQ(after, before);
    // Guards the comparison above: two outlines that both lacked the expanded class would be equal
    // too.
    EXPECT_NE(std::find(after.begin(), after.end(), "4:TOTAL"), after.end());
}

TEST_F(ManagerRoad, LeftCollapsesATypeAndRightOpensItAgainWithoutLoading) {
    std::string belowCollapsed, clicked, reopenedBelow;
    bool expandedAfterCollapse = true;
    std::vector<std::string> afterRefresh;
    std::size_t classQueries = 0;
    run_manager("JOE", "secret1", [&] {
        expand("QVWIN");
        const win::WORD type = TRVFINDITEM(hOutline, "QVWIN", 2);
        TRVSELECTITEM(hOutline, type);
        win::SendMessage(hOutline, win::WM_KEYDOWN, win::VK_LEFT, 0);
        expandedAfterCollapse = TRVISEXPANDED(hOutline, type) != win::FALSE;
        // Down and a click on the eighth row skip the hidden entities.
        win::SendMessage(hOutline, win::WM_KEYDOWN, win::VK_DOWN, 0);
        belowCollapsed = TRVGETITEMTEXT(hOutline, TRVGETSELITEM(hOutline));
        // With rows 16 high, 7 * 16 + 2 = 114 falls into the eighth row. While QVWIN is collapsed
        // that row is QVWINEXE; counting the hidden items would make it the null class.
        win::SendMessage(hOutline, win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(30, 7 * 16 + 2));
        clicked = TRVGETITEMTEXT(hOutline, TRVGETSELITEM(hOutline));
        TRVSELECTITEM(hOutline, type);
        // Opening again uses the items already in the outline, so the row below is the null class
        // once more without a new query.
        win::SendMessage(hOutline, win::WM_KEYDOWN, win::VK_ADD, 0);
        win::SendMessage(hOutline, win::WM_KEYDOWN, win::VK_DOWN, 0);
        reopenedBelow = TRVGETITEMTEXT(hOutline, TRVGETSELITEM(hOutline));
        // Counted before the refresh, which loads the outline again and could add queries of its
        // own.
        classQueries = commands_sent("QVNOTES_GET_REPOS_CLASSES").size();
        // Collapsed again, a refresh does not open it.
        TRVSELECTITEM(hOutline, TRVFINDITEM(hOutline, "QVWIN", 2));
        win::SendMessage(hOutline, win::WM_KEYDOWN, win::VK_SUBTRACT, 0);
        command(8237);
        afterRefresh = rows();
    });
    EXPECT_FALSE(expandedAfterCollapse);
    EXPECT_EQ(belowCollapsed, "QVWINEXE");
    EXPECT_EQ(clicked, "QVWINEXE");
    EXPECT_EQ(reopenedBelow, "<null class>");
    EXPECT_EQ(classQueries, 1u);
    EXPECT_EQ(afterRefresh,
              (std::vector<std::string>{"0:LOCAL", "1:CODE", "2:STPROC", "1:DATA", "2:DBTABLE",
                                        "1:FORMS", "2:QVWIN", "2:QVWINEXE"}));
}

TEST_F(ManagerRoad, PrintSendsTheShownItemsToTheDefaultPrinter) {
    const auto printDir =
        std::filesystem::temp_directory_path() / ("qv_manager_print_" + std::to_string(::getpid()));
    // The printed files go to a directory of this process, so that parallel runs do not mix their
    // output.
    std::filesystem::create_directories(printDir);
    win::gdi::set_print_directory(printDir.string());
    // The default printer is read from the profile as device name, driver and port.
    win::WriteProfileString("windows", "device", "PDF,pdf,FILE:");
    std::vector<std::string> printed;
    run_manager("JOE", "secret1", [&] {
        expand("QVWIN");
        expand("STPROC");
        TRVSELECTITEM(hOutline, TRVFINDITEM(hOutline, "STPROC", 2));
        win::SendMessage(hOutline, win::WM_KEYDOWN, win::VK_LEFT, 0);
        // The record covers the print command alone, since painting the window would add its own
        // calls. The loop then keeps the text calls of the printer and cuts what follows the
        // closing bracket.
        win::diag::start_drawing_record();
        command(8209);
        win::diag::stop_drawing_record();
        for (const std::string& call : win::diag::drawing_record())
            if (call.rfind("printer: ExtTextOut(", 0) == 0 ||
                call.rfind("printer: TextOut(", 0) == 0)
                printed.push_back(call.substr(0, call.find(')') + 1));
        win::diag::clear_drawing_record();
    });
    const auto docs = win::diag::take_printed_documents();
    // Checked before docs[0] is used below; an empty result must stop the test here.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "AppOlnr");
    EXPECT_EQ(docs[0].pages, 1);
    EXPECT_FALSE(docs[0].aborted);
    // Half an inch of margin, a quarter of an inch per level (300 dots an
    // inch); STPROC's classes are hidden.
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "printer: ExtTextOut(150,150,\"Local repository\")",
                           "printer: ExtTextOut(225,198,\"Code\")",
                           "printer: ExtTextOut(300,246,\"Stored procedure\")",
                           "printer: ExtTextOut(225,294,\"Data\")",
                           "printer: ExtTextOut(300,342,\"Table\")",
                           "printer: ExtTextOut(225,390,\"Forms\")",
                           "printer: ExtTextOut(300,438,\"Window\")",
                           "printer: ExtTextOut(375,486,\"<null class>\")",
                           "printer: ExtTextOut(450,534,\"CUSTOMERS\")",
                           "printer: ExtTextOut(450,582,\"ORDERS\")",
                           "printer: ExtTextOut(300,630,\"Window program\")",
                       }));
    // The directory is a global setting, so it is put back before the temporary one is removed.
    win::gdi::set_print_directory(".");
    std::filesystem::remove_all(printDir);
}

TEST_F(ManagerRoad, TheFirstRunOnADriveWithoutItsWindowsFolderHasItsMenus) {
    // Takes away the folder that holds the settings file, so the manager has to create both again
    // while still attaching its full menu.
    std::filesystem::remove_all(drive_c() / "WINDOWS");
    win::HMENU attached = 0, full = 0;
    int popups = 0;
    run_manager("JOE", "secret1", [&] {
        attached = win::GetMenu(hwndMain);
        full = hMenuMain;
        popups = win::GetMenuItemCount(attached);
    });
    EXPECT_NE(attached, 0);
    EXPECT_EQ(attached, full);
    EXPECT_GT(popups, 5);
    EXPECT_TRUE(std::filesystem::exists(drive_c() / "WINDOWS" / "Quorvue.ini"));
}

TEST_F(ManagerRoad, TheOutlineIsLoadedAgainAfterTheDeleteDialog) {
    std::size_t loads = 0;
    run_manager("JOE", "secret1", [&] {
        // The dialog is cancelled, and still the outline is loaded a second time: once at opening,
        // once after the dialog, whatever its result.
        qvtest::when_dialog("Delete Entity", [](qvtest::DialogUser& d) { d.press(win::IDCANCEL); });
        command(8217);
        loads = commands_sent("RUN GET_REPOS_STORAGE_NAMES").size();
    });
    EXPECT_EQ(loads, 2u);
}

TEST_F(ManagerRoad, FindEntityLoadsTheTypeAndSelectsTheMatch) {
    std::string found, next;
    run_manager("JOE", "secret1", [&] {
        // STPROC has not been expanded, so the search itself must load the type before it can
        // match. Both TAX and TOTAL in the class CALC begin with t, and TAX comes first in the
        // outline.
        qvtest::when_dialog("Find Entity", [](qvtest::DialogUser& d) {
            d.choose(201, "Stored procedure");
            d.type(202, "t");
            d.press("OK");
        });
        command(8255);
        found = TRVGETITEMTEXT(hOutline, TRVGETSELITEM(hOutline));
        // Repeats the last search from the current selection without asking again, so it goes on
        // from TAX to TOTAL.
        command(8256);
        next = TRVGETITEMTEXT(hOutline, TRVGETSELITEM(hOutline));
    });
    // Without "Match case" the text is found in any case, in outline order.
    EXPECT_EQ(found, "TAX");
    EXPECT_EQ(next, "TOTAL");
}

TEST_F(ManagerRoad, MenuItemsAndPressedButtonsDescribeThemselvesInTheStatusBar) {
    std::string popup, item, pressed;
    bool oneFieldShown = false, sixBack = false;
    run_manager("JOE", "secret1", [&] {
        auto field = [](win::HWND bar) {
            char text[128] = {};
            HSTATGETTEXT(bar, 200, text, sizeof text);
            return std::string(text);
        };
        // The manager has two status bars, one with a single field for descriptions and one with
        // six. Opening a menu swaps to the single field.
        win::SendMessage(hwndMain, win::WM_INITMENUPOPUP,
                         win::GetSubMenu(win::GetMenu(hwndMain), 2), 2);
        popup = field(hwndStatusOne);
        oneFieldShown = shown(hwndStatusOne) && !shown(hwndStatus);
        win::SendMessage(hwndMain, win::WM_MENUSELECT, 8237, win::MAKELPARAM(0, 0));
        item = field(hwndStatusOne);
        // Flags 0xFFFF with menu 0 is how the platform reports that a menu was closed, which
        // brings the six fields back.
        win::SendMessage(hwndMain, win::WM_MENUSELECT, 0, win::MAKELPARAM(0xFFFF, 0));
        sixBack = shown(hwndStatus) && !shown(hwndStatusOne);
        const win::HWND refresh = button_window(10);
        win::SendMessage(refresh, win::WM_LBUTTONDOWN, 0, 0);
        // Read between press and release, because the description belongs to the pressed state.
        pressed = field(hwndStatusOne);
        win::SendMessage(refresh, win::WM_LBUTTONUP, 0, 0);
    });
    EXPECT_EQ(popup, "Search for entities in the outliner");
    EXPECT_TRUE(oneFieldShown);
    EXPECT_EQ(item, "Load the outline again");
    EXPECT_TRUE(sixBack);
    EXPECT_EQ(pressed, "Load the outline again");
}

TEST_F(ManagerRoad, TheBusyStateNestsAndTheNavigationButtonsGoToTheirType) {
    bool showingAfterOneEnd = false, backAfterBoth = false;
    std::string selected;
    run_manager("JOE", "secret1", [&] {
        // Two beginnings need two ends: after one end the single-field bar must still be showing,
        // and the second end restores the normal bar. A caller that leaves out its end would keep
        // the manager busy.
        AM_BEGINBUSY();
        AM_BEGINBUSY();
        AM_ENDBUSY();
        showingAfterOneEnd = shown(hwndStatusOne) && !shown(hwndStatus);
        AM_ENDBUSY();
        backAfterBoth = shown(hwndStatus) && !shown(hwndStatusOne);
        // The stored procedure button: the type selected in the combo box and
        // the outline, its classes loaded.
        win::SendMessage(hwndRibbon, win::WM_COMMAND, 216, 0);
        selected = TRVGETITEMTEXT(hOutline, TRVGETSELITEM(hOutline));
    });
    EXPECT_TRUE(showingAfterOneEnd);
    EXPECT_TRUE(backAfterBoth);
    EXPECT_EQ(selected, "STPROC");
}

TEST_F(ManagerRoad, TheLayoutPlacesTheBarsTheTitleAndTheOutline) {
    win::RECT side{}, outline{}, ribbon{}, title{};
    int status = 0;
    run_manager("JOE", "secret1", [&] {
        win::SendMessage(hwndMain, AM_LAYOUT, 0, 0);
        // Window rectangles come in screen coordinates, so each is moved to the client area while
        // its width and height are kept.
        auto in_client = [](win::HWND w) {
            win::RECT r{};
            win::GetWindowRect(w, &r);
            win::POINT p{r.left, r.top};
            win::ScreenToClient(hwndMain, &p);
            return win::RECT{p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top};
        };
        side = in_client(hwndSideBar);
        outline = in_client(hwndOutliner);
        ribbon = in_client(hwndRibbon);
        title = in_client(hwndTitleFrame);
        status = statusHeight;
    });
    EXPECT_EQ(ribbon.top, 0);
    EXPECT_EQ(ribbon.bottom, 27);
    EXPECT_EQ(side.left, 0);
    EXPECT_EQ(side.top, 27);
    EXPECT_EQ(side.right, 168);
    // The side bar ends at 168 and a gap of 4 follows. The same gap lies below the ribbon, 27 + 4
    // = 31, and again between title and outline: 31 + 24 + 4 = 59.
    EXPECT_EQ(title.left, 172);
    EXPECT_EQ(title.top, 31);
    EXPECT_EQ(title.bottom - title.top, 24);
    EXPECT_EQ(outline.left, 172);
    EXPECT_EQ(outline.top, 27 + 24 + 8);
    EXPECT_GT(status, 0);
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

// A manager that ran its application (no /DV) takes a second copy's
// application when the user and database are its own.
class SecondCopy : public Manager {
  protected:
    // SHOP shares the database of INV and names its entry point in field 13, while OTHERDB names
    // another database. The two rows differ in just what the checks for a second application need.
    void SetUp() override {
        Manager::SetUp();
        engine::Store& s = engine_->store();
        s.write_row("SYSAPPS", "SHOP",
                    "Shop" + FM + "INV" + FM + FM + FM + FM + "JOE" + FM + FM + FM + FM + FM + FM +
                        FM + "SHOPFORM");
        s.write_row("SYSAPPS", "OTHERDB",
                    "Other" + FM + "ELSEWHERE" + FM + FM + FM + FM + "JOE" + FM + FM + FM + FM +
                        FM + FM + FM + "X");
        std::string form = "SHOPFORM||WINDOW||10|10|200|100|The shop|1|1|0|0|SHOPFORM";
        for (char& c : form)
            if (c == '|') c = qv::VALUE_MARK;
        // The entry point needs both rows: the window's definition and its entry in the repository
        // as an executable window.
        s.write_row("QVWINDOWS", "SHOPFORM", form);
        s.write_row("SYSREPOS", "SHOP*QVWINEXE**SHOPFORM", "JOE" + FM + "$PUBLIC");
    }
    void hand_over(const char* line) {
        win::SendMessage(hwndMain, AM_HANDOVER, 0, win::GlobalAddAtom(line));
    }
};

TEST_F(SecondCopy, StartsTheNamedApplicationOrSaysWhyNot) {
    bool shopShown = false;
    // run_manager is not used because it adds /DV, and in development mode a second application is
    // refused outright.
    user().when_idle(win::MSGF_MAINLOOP, "hand over command lines", [&](win::HWND) {
        auto box = [&](const char* text) {
            user().answer_message_box(text, win::IDOK, "Application Manager");
        };
        box("User name is not specified. The application will be starting with the same "
            "user.\r\n( JOE )");
        // Without /UN the running user is taken over, which the box announces before the form is
        // shown.
        hand_over("/AP=SHOP");
        const win::HWND shop = find_object("SHOPFORM");
        shopShown = shop && win::IsWindowVisible(shop);
        box("Application definition missing in the repository. Application cannot start "
            "up.\r\n( NOWHERE )");
        hand_over("/AP=NOWHERE /UN=JOE /PW=secret1");
        box("Use a different database ELSEWHERE to start application OTHERDB is not allowed. "
            "Database has to be the same as the first application you started.");
        hand_over("/AP=OTHERDB /UN=JOE /PW=secret1");
        box("Illegal user JOE to start application SHOP.");
        // The right user with a wrong password is refused as an illegal user; the next line has
        // another user's correct password and is refused for the name.
        hand_over("/AP=SHOP /UN=JOE /PW=wrong99");
        box("Cannot start a new application when user name is different.\r\n( ANN )");
        hand_over("/AP=SHOP /UN=ANN /PW=secret2");
        // The manager's own application only comes forward.
        hand_over("/AP=INV /UN=JOE");
        // Posted, so that the current step and the handovers in it finish before the manager
        // begins to close.
        win::PostMessage(hwndMain, win::WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(run_quorvue_task("/AP=INV /UN=JOE /PW=secret1"), 0);
    EXPECT_TRUE(shopShown);
    EXPECT_EQ(appLogin.application, nullptr);  // written back and freed at the end
    // The remembered application is still the manager's own, although SHOP was started in between.
    EXPECT_EQ(read_setting("Application", "^"), "INV");
}

// The outline control prints without the manager too: on the printer a
// device names block names, over as many pages as its items need.
class OutlinePrint : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        printDir_ = std::filesystem::temp_directory_path() /
                    ("qv_outline_print_" + std::to_string(::getpid()));
        std::filesystem::create_directories(printDir_);
        win::gdi::set_print_directory(printDir_.string());
        // The control has to be loaded before a window of its class can be created.
        TRVLOAD();
        window_ =
            win::CreateWindow("Trv", "", win::WS_OVERLAPPED, 0, 0, 200, 200, 0, 0, 0, nullptr);
        // The title given here is the name the printed document gets.
        TRVCREATEOUTLINE(window_, "Parts", 2, 0, nullptr);
    }
    void TearDown() override {
        win::DestroyWindow(window_);
        win::gdi::set_print_directory(".");
        std::filesystem::remove_all(printDir_);
        qvtest::DesktopTest::TearDown();
    }
    std::filesystem::path printDir_;
    win::HWND window_ = 0;
};

TEST_F(OutlinePrint, SeventyItemsTakeTwoPagesOnTheNamedPrinter) {
    std::string list;
    // The mark goes between items: adding it after the last would make an empty seventy-first
    // item.
    for (int i = 0; i < 70; ++i) list += (i ? FM : "") + "ITEM" + std::to_string(i);
    TRVLOADLIST(window_, 0, 0, list.c_str(), 0, qv::FIELD_MARK, 1, nullptr);
    // No default printer: nothing is printed.
    EXPECT_EQ(TRVPRINTOUTLINE(0, 0, window_, 0, 0), win::FALSE);
    // Taking the documents also empties the record, so a later check counts just what was printed
    // after this one.
    EXPECT_TRUE(win::diag::take_printed_documents().empty());
    // The block print set-up leaves: driver, device and port after the offsets.
    const std::string names =
        std::string("\x08\0\x0C\0\x10\0\x01\0", 8) + std::string("pdf\0PDF\0FILE:\0", 14);
    // The block begins with four 16-bit words: offset 8 for the driver, 12 for the device, 16 for
    // the port, and a last word of 1. The texts follow at those places, as 8 + 4 is 12 and 12 + 4
    // is 16. The explicit lengths keep the zero characters.
    const win::HGLOBAL block = win::new_bytes_block(
        std::span(reinterpret_cast<const win::BYTE*>(names.data()), names.size()));
    EXPECT_EQ(TRVPRINTOUTLINE(0, 0, window_, 0, block), win::TRUE);
    auto docs = win::diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "Parts");
    // The first page takes 62 items and the second the other 8. An 11 inch page at 300 dots has
    // 3000 between half-inch margins, and lines of 48 dots fit in 62 times.
    EXPECT_EQ(docs[0].pages, 2);  // 62 lines of 10 points fit between the margins
    // A block whose texts run past its end names no printer.
    const std::string cut = names.substr(0, names.size() - 1);
    // The copy lacks the last byte, the zero that ends the port name. A reader that trusted the
    // offsets would run on past the block, so the names have to be refused as a whole.
    const win::HGLOBAL bad =
        win::new_bytes_block(std::span(reinterpret_cast<const win::BYTE*>(cut.data()), cut.size()));
    EXPECT_EQ(TRVPRINTOUTLINE(0, 0, window_, 0, bad), win::FALSE);
    EXPECT_TRUE(win::diag::take_printed_documents().empty());
    win::GlobalFree(block);
    win::GlobalFree(bad);
}

// What Print Setup chose goes to the printer: the pages turned on their side
// and the copies asked for in the document.
TEST_F(OutlinePrint, PrintSetupTurnsThePagesAndAsksForCopies) {
    std::string list;
    for (int i = 0; i < 70; ++i) list += (i ? FM : "") + "ITEM" + std::to_string(i);
    TRVLOADLIST(window_, 0, 0, list.c_str(), 0, qv::FIELD_MARK, 1, nullptr);
    // Print Setup starts from the default printer, so one has to be named before the dialog opens.
    win::WriteProfileString("windows", "device", "PDF,pdf,FILE:");
    win::PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = win::PD_PRINTSETUP;
    qvtest::when_dialog("Print Setup", [](qvtest::DialogUser&) {
        win::commdlg::answer_print({3, 0, 0, win::DMORIENT_LANDSCAPE});
    });
    ASSERT_TRUE(win::PrintDlg(&pd));
    EXPECT_EQ(TRVPRINTOUTLINE(0, 0, window_, pd.hDevMode, pd.hDevNames), win::TRUE);
    auto docs = win::diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].copies, 3);
    // On its side the page is 8.5 inches high, which leaves 2250 dots between the margins; at 48 a
    // line that is 46, with 24 items on the second page.
    EXPECT_EQ(docs[0].pages, 2);  // 46 lines fit between the margins of a page on its side
    std::ifstream in(docs[0].file, std::ios::binary);
    const std::string pdf{std::istreambuf_iterator<char>(in), {}};
    // The box is in points of 1/72 inch: 792 by 612 is 11 by 8.5 inches, wider than high.
    EXPECT_NE(pdf.find("/MediaBox [0 0 792 612]"), std::string::npos);
    EXPECT_NE(pdf.find("/NumCopies 3"), std::string::npos);
    // Without the settings the printer prints one upright copy.
    EXPECT_EQ(TRVPRINTOUTLINE(0, 0, window_, 0, pd.hDevNames), win::TRUE);
    // Printed again with the printer's names alone, which shows that neither the copies nor the
    // orientation stay behind from the print before.
    docs = win::diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].copies, 1);
    EXPECT_EQ(docs[0].pages, 2);
    // The dialog allocated both blocks for its caller, and printing leaves them with the caller,
    // so they are freed here after the last use.
    win::GlobalFree(pd.hDevMode);
    win::GlobalFree(pd.hDevNames);
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

class NewApplicationRoad : public Manager {};

TEST_F(NewApplicationRoad, NewApplicationMakesTheNewApplicationCurrentForItsAuthor) {
    std::string application, database, user, title;
    // Name and author are typed in small letters and come back in capitals. The new application
    // gets a database of its own, cloned from the one chosen in the list.
    run_manager("JOE", "secret1", [&] {
        qvtest::when_dialog("New Application", [](qvtest::DialogUser& d) {
            d.type(8561, "shop");
            d.type(8562, "Shop front");
            d.choose(8671, "INV");
            d.type(8563, "joe");
            d.type(8564, "secret9");
            d.press("OK");
        });
        command(8201);
        // A null pointer must not be put into a std::string, so a missing login field becomes an
        // empty text and fails the comparison instead.
        application = appLogin.application ? appLogin.application : "";
        database = appLogin.database ? appLogin.database : "";
        user = appLogin.user ? appLogin.user : "";
    });
    EXPECT_EQ(application, "SHOP");
    EXPECT_EQ(database, "SHOP");
    EXPECT_EQ(user, "JOE");
    // The searched text ends after the second argument, so the arguments that follow are not
    // compared.
    EXPECT_EQ(commands_sent("CREATESWAP_NEWDB 'INV', 'JOE', ").size(), 1u);
    ASSERT_TRUE(engine_->store().read_row("SYSAPPS", "SHOP"));
    // ANN and RON came with the database it was cloned from.
    EXPECT_TRUE(engine_->store().user("SHOP", "ANN"));
    // The author has the highest level in the new database, the same as the owner in INV.
    EXPECT_EQ(engine_->store().user("SHOP", "JOE")->level, 2);
}

}  // namespace
}  // namespace quorvue::testing
