// The New Table dialog and the server login, driven by the scripted user: a
// new table made from the request and opened again with its columns, the
// server form with its login, the name checks and what is refused.
#include "new_table.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "dictionary.h"
#include "dictkit_fixture.h"
#include "engine/hlvshell.h"
#include "module_state.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/input.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace dictkit_test {
namespace {

using Strings = std::vector<std::string>;

// Runs the New Table dialog with scripts that act as its user, then looks at the request block it
// returns. Scripts and box answers are queued before run(), because the call comes back only when
// the dialog has ended. A request goes on to CREATEDICT or is inspected, and CLOSENEWTBL releases
// it; a cancelled dialog returns 0. Choosing a server can bring up a message box and the login
// dialog in the middle of the outer script. Several tests therefore also compare the engine's
// sessions and search its log for passwords.
class NewTableDialog : public DictkitTest {
  protected:
    // The session is opened first and handed to LOADDATABASE, since the dialog runs only for a
    // database opened on its caller's session. SYSCAT is planted to show that such a type stays
    // out of the type list.
    void SetUp() override {
        DictkitTest::SetUp();
        dictkit::module().boot_directory.clear();
        eng.row("SYSTABLETYPES", "SYSCAT", fm({"System catalogue", "0", "0"}));
        eng.row("SYSSERVERS", "SQLSRV*ORA1", fm({"SALES", "STOCK"}));
        eng.user("ORA1", "SCOTT", "tiger7");
        session = eng.open_session();
        db = LOADDATABASE("", "TUVENK", "", &session);
        ASSERT_NE(db, 0);
    }
    void TearDown() override {
        CLOSEDATABASE(db);
        DictkitTest::TearDown();
    }
    // The defaults give the full dialog; a caller of 1 asks for the location only. The result
    // belongs to the test, which must release it with CLOSENEWTBL.
    win::HGLOBAL run(const char* app_user = "TUVENK", win::DWORD caller = 0,
                     const char* name = nullptr) {
        return RUNNEWTBLDLGBOX(0, db, app_user, 0, nullptr, nullptr, name, caller);
    }
    static std::string text(win::HWND dialog, int id) {
        char buffer[256] = {};
        win::GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    static Strings items(win::HWND dialog, int id) {
        Strings out;
        const auto n = win::SendDlgItemMessage(dialog, id, win::LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char buffer[128] = {};
            win::SendDlgItemMessage(dialog, id, win::LB_GETTEXT, i,
                                    reinterpret_cast<win::LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    }
    static bool enabled(win::HWND dialog, int id) {
        return win::IsWindowEnabled(win::GetDlgItem(dialog, id));
    }
    // Applies the type listed with that text, as Enter in the type list does.
    static void apply_type(qvtest::DialogUser& d, const char* listed) {
        d.choose(1200, listed);
        d.key(win::VK_RETURN);
    }
    // Texts of the request.
    static Strings request_texts(win::HGLOBAL req) {
        // The record holds handles of further blocks, so it stays locked while their texts are
        // read. Nothing is freed here.
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
        return {win::block_text(r->name), win::block_text(r->type), win::block_text(r->location),
                win::block_text(r->db_name)};
    }
    // Searches each log entry, whatever its kind, for both the right and the wrong password of the
    // scripts.
    void no_password_reached_the_engine() {
        for (const auto& entry : eng->log())
            for (const char* secret : {"tiger7", "wrong7"})
                EXPECT_EQ(entry.text.find(secret), std::string::npos)
                    << entry.kind << ": " << entry.text;
    }

    HSESSION session = 0;
    HDB db = 0;
};

TEST_F(NewTableDialog, ANewTableIsCreatedAndOpensAgainWithItsColumns) {
    qvtest::when_dialog("New Table", [](qvtest::DialogUser& d) {
        // The system's own types are not listed; RTP57 is applied at once.
        EXPECT_EQ(items(d.dialog(), 1200), (Strings{"Local table", "Server table"}));
        EXPECT_EQ(text(d.dialog(), 1216), "Local table");
        EXPECT_EQ(text(d.dialog(), 1204), "Directories:");
        EXPECT_FALSE(enabled(d.dialog(), 1209));
        EXPECT_FALSE(enabled(d.dialog(), 1207));
        EXPECT_FALSE(win::IsWindowVisible(win::GetDlgItem(d.dialog(), 1152)));
        d.type(1206, "  invoices ");
        d.press("OK");
    });
    win::HGLOBAL req = run();
    ASSERT_NE(req, 0);
    // Leading blanks of the typed "  invoices " are gone, but the trailing one is still there.
    EXPECT_EQ(request_texts(req), (Strings{"invoices ", "RTP57", "c:\\", "SYSPROG"}));
    {
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
        EXPECT_EQ(r->as_list, 0);
        EXPECT_EQ(r->rows, 1u);
        EXPECT_EQ(r->frame, 1024);
        EXPECT_EQ(r->threshold, 80);
        // The request owns its name block, so the old one is freed before the handle is replaced.
        // The new block, without the trailing blank, is then released along with the request.
        win::GlobalFree(r->name);
        r->name = win::new_text_block("invoices");
    }
    win::WORD out = 9;
    HDICT h = CREATEDICT(req, &out);
    // The request may go as soon as CREATEDICT has returned; the dictionary is used further below
    // without it.
    CLOSENEWTBL(req);
    ASSERT_NE(h, 0);
    EXPECT_EQ(out, 0);
    for (const auto& [name, type, key] :
         {std::tuple{"NO", "INTEGER", 1}, std::tuple{"CUSTOMER", "VARCHAR", 0}}) {
        // Only NO is made with key flag 1, which is why GETNUMKEYPARTS later reports one part with
        // that name.
        HDICTITEM item = CREATEDICTITEM(h, name, type, static_cast<win::WORD>(key), 0xFFFF, 1);
        ASSERT_NE(item, 0) << name;
        EXPECT_EQ(SAVEDICTITEM(item, 1), 1) << name;
        CLOSEDICTITEM(item);
    }
    // The columns were saved one by one, and the dictionary itself is saved before it is closed;
    // the second half of the test reads back what this left in the engine.
    EXPECT_EQ(SAVEDICT(h, 1 | 2), 0);
    CLOSEDICT(h);

    // The table was created as "invoices" and is found under its upper-case name.
    HDICT again = LOADDICT(db, "INVOICES", 17, &out);
    ASSERT_NE(again, 0);
    // Names come back in alphabetical order, not in the order of creation, where NO was first.
    EXPECT_EQ(take(WINGETCOLNAMES(again, ",", 1)), "CUSTOMER,NO");
    win::HGLOBAL keys = 0;
    EXPECT_EQ(GETNUMKEYPARTS(again, &keys), 1);
    EXPECT_EQ(take(keys), "NO");
    CLOSEDICT(again);
}

TEST_F(NewTableDialog, AServerAsksForALoginOnceAndNoPasswordReachesACommand) {
    // Counted before the dialog so that a session opened for the login shows up if it is left
    // behind.
    const std::size_t sessions = eng->live_sessions();
    qvtest::when_dialog("New Table", [](qvtest::DialogUser& d) {
        apply_type(d, "Server table");
        EXPECT_EQ(text(d.dialog(), 1204), "Database:");
        EXPECT_EQ(text(d.dialog(), 1091), "Servers:");
        EXPECT_TRUE(enabled(d.dialog(), 1207));
        EXPECT_TRUE(enabled(d.dialog(), 1209));
        EXPECT_FALSE(win::IsWindowVisible(win::GetDlgItem(d.dialog(), 1121)));
        // The choice does not return until the box is answered and the login dialog has ended, so
        // the databases are already listed on the next line.
        d.choose(1201, "ORA1");
        EXPECT_EQ(items(d.dialog(), 1202), (Strings{"SALES", "STOCK"}));
        d.choose(1202, "STOCK");
        d.type(1206, "remote");
        d.press("Table Attributes...");
        d.press("OK");
    });
    user().answer_message_box("SSP305 A login is needed for server ORA1", win::IDOK);
    qvtest::when_dialog("User Name and Password", [](qvtest::DialogUser& d) {
        EXPECT_EQ(text(d.dialog(), 1214),
                  "A User ID and Password is required for access to this database.");
        d.type(1210, "SCOTT");
        d.type(1212, "wrong7");
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        EXPECT_EQ(text(d.dialog(), 1214), "Invalid User ID and Password.");
        // A refused password is wiped from its field while the user name stays, so the script
        // types only the password again.
        EXPECT_EQ(text(d.dialog(), 1212), "");
        d.type(1212, "tiger7");
        d.press("OK");
    });
    qvtest::when_dialog("Table Attributes", [](qvtest::DialogUser& d) {
        d.set_text(11032, "PAGES=8");
        d.press("OK");
    });
    win::HGLOBAL req = run();
    ASSERT_NE(req, 0);
    // The location names the server, its database and the server user; the
    // password's place stays empty.
    EXPECT_EQ(request_texts(req),
              (Strings{"remote", "SQLSRV", "ORA1:STOCK','SCOTT','", "SYSPROG"}));
    {
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
        // A server table differs from the local one in these two values: as_list is 1 and rows is
        // 0, where RTP57 gave 0 and 1.
        EXPECT_EQ(r->as_list, 1);
        EXPECT_EQ(r->rows, 0u);
        EXPECT_EQ(win::block_text(r->attributes), "PAGES=8");
    }
    CLOSENEWTBL(req);
    EXPECT_EQ(eng->live_sessions(), sessions);
    HSESSION current = 0;
    // The login must not leave another session current; the caller's own has to be in place again.
    HSHELLGETSESSION(&current);
    EXPECT_EQ(current, session);

    // The bond stands for the login: the server lists its databases at once,
    // and the empty native name shows the engine's form of the table name.
    qvtest::when_dialog("New Table", [](qvtest::DialogUser& d) {
        apply_type(d, "Server table");
        d.choose(1201, "ORA1");
        EXPECT_EQ(items(d.dialog(), 1202), (Strings{"SALES", "STOCK"}));
        d.type(1206, "Remote_2");
        // Moving the focus away from the name field is what fills in the native name: "Remote_2"
        // becomes "REMOTE_2".
        win::SetFocus(d.item(1200));
        EXPECT_EQ(text(d.dialog(), 1207), "REMOTE_2");
        d.press("Cancel");
    });
    EXPECT_EQ(run(), 0);
    no_password_reached_the_engine();
}

TEST_F(NewTableDialog, AWrongLoginShowsItsMessageAndLeavesNothingOpen) {
    const std::size_t sessions = eng->live_sessions();
    qvtest::when_dialog("New Table", [](qvtest::DialogUser& d) {
        apply_type(d, "Server table");
        d.choose(1201, "ORA1");
        // The login was cancelled, so the server is selected but its database list stays empty.
        EXPECT_EQ(items(d.dialog(), 1202), Strings{});
        d.press("Cancel");
    });
    user().answer_message_box("login is needed", win::IDOK);
    qvtest::when_dialog("User Name and Password", [](qvtest::DialogUser& d) {
        d.type(1210, "SCOTT");
        d.type(1212, "wrong7");
        d.press("OK");
        EXPECT_EQ(text(d.dialog(), 1214), "Invalid User ID and Password.");
        d.press("Cancel");
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(eng->live_sessions(), sessions);
    // A bond's key is made of table type, server and application user. None may be stored after a
    // failed login, or the next run would take it for a valid one.
    EXPECT_FALSE(eng->store().read_row("SYSBONDUSERS", "SQLSRV*ORA1*TUVENK").has_value());
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(user().message_boxes()[0].caption, "Error");
    no_password_reached_the_engine();
    // The leak check at the end finds no block or window left.
}

// A login is stored per application user, so with an empty user the second box ends the attempt.
// No script for the login dialog is queued, as it must not appear.
TEST_F(NewTableDialog, WithoutAnApplicationUserNoLoginIsAsked) {
    qvtest::when_dialog("New Table", [](qvtest::DialogUser& d) {
        apply_type(d, "Server table");
        d.choose(1201, "ORA1");
        d.press("Cancel");
    });
    user().answer_message_box("login is needed", win::IDOK);
    user().answer_message_box("Error no Quorvex User specified", win::IDOK);
    EXPECT_EQ(run(""), 0);
    ASSERT_EQ(user().message_boxes().size(), 2u);
    EXPECT_EQ(user().message_boxes()[1].style & win::MB_ICONSTOP, win::MB_ICONSTOP);
}

// Four refusals in one run, three with a box and one with a beep. The server type is applied
// halfway because the native name field is disabled for local tables.
TEST_F(NewTableDialog, NamesAreCheckedAndTypedSeparatorBytesRefused) {
    qvtest::when_dialog("New Table", [](qvtest::DialogUser& d) {
        d.type(1206, "   ");
        d.press("OK");  // a name of blanks is none
        d.type(1206, "INV\xFEOICES");
        d.press("OK");  // refused at once
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        apply_type(d, "Server table");
        d.type(1206, "2ORDERS");
        d.press("OK");  // the engine's refusal
        d.type(1206, "ORDERS");
        d.type(1207, "9X");
        d.press("OK");  // the native name's refusal
        // After the refusal of the native name the focus is on the table name field.
        EXPECT_EQ(win::GetFocus(), d.item(1206));
        d.press("Cancel");
    });
    user().answer_message_box("A table name must be specified.", win::IDOK, "New Table");
    user().answer_message_box("REP131 Invalid table name 2ORDERS", win::IDOK, "Error");
    user().answer_message_box("REP131 Invalid table name 9X", win::IDOK, "Error");
    EXPECT_EQ(run(), 0);
    // The single beep belongs to the name with the byte 0xFE, which is refused without a box.
    EXPECT_EQ(user().beeps().size(), 1u);
    EXPECT_EQ(user().message_boxes().size(), 3u);
}

// Location-only mode asks for no name; Enter in the directory list opens the
// directory and does not end the dialog.
TEST_F(NewTableDialog, LocationOnlyKeepsTheCallersName) {
    // The directory has to exist before the dialog opens, so that the list can offer [DATA].
    std::filesystem::create_directories(drive_c() / "DATA");
    // Kept outside the scripts because the second one compares its own dialog with the height
    // measured by the first.
    int height = 0;
    qvtest::when_dialog("New Table", [&](qvtest::DialogUser& d) {
        EXPECT_FALSE(enabled(d.dialog(), 1206));
        EXPECT_FALSE(enabled(d.dialog(), 1217));
        win::RECT r{};
        win::GetWindowRect(d.dialog(), &r);
        height = r.bottom - r.top;
        d.choose(1121, "[DATA]");
        d.key(win::VK_RETURN);
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        EXPECT_EQ(text(d.dialog(), 1088), "c:\\data");
        win::SetFocus(d.item("OK"));
        d.press("OK");
    });
    // The name field is disabled in this mode, so "KEEP" must come back from the caller's argument
    // unchanged.
    win::HGLOBAL req = run("TUVENK", 1, "KEEP");
    ASSERT_NE(req, 0);
    EXPECT_EQ(request_texts(req), (Strings{"KEEP", "RTP57", "c:\\data", "SYSPROG"}));
    CLOSENEWTBL(req);
    qvtest::when_dialog("New Table", [&](qvtest::DialogUser& d) {
        win::RECT r{};
        win::GetWindowRect(d.dialog(), &r);
        // The location-only dialog is the shorter of the two.
        EXPECT_GT(r.bottom - r.top, height);
        d.press("Cancel");
    });
    EXPECT_EQ(run(), 0);
}

// A database loaded with a null session and a null database handle are both turned down with 0. No
// script is queued, as no dialog may open.
TEST_F(NewTableDialog, WithoutTheCallersSessionNoDialogRuns) {
    HDB own = LOADDATABASE("", "TUVENK", "", nullptr);
    ASSERT_NE(own, 0);
    EXPECT_EQ(RUNNEWTBLDLGBOX(0, own, "TUVENK", 0, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(RUNNEWTBLDLGBOX(0, 0, "TUVENK", 0, nullptr, nullptr, nullptr, 0), 0);
    CLOSEDATABASE(own);
    // The fixture's session is attached again before TearDown closes the database that was opened
    // on it.
    HSHELLATTACHSESSION(session);
}

// The result is 1 when something was replaced, even with two separators as here, and -1 for a text
// without one or a null pointer. The comparison needs an explicit length of 19 (12 + 1 + 5 + 1),
// since a plain string would end at the first zero byte.
TEST(NewTableFilters, SeparatorsBecomeZeroBytes) {
    char filter[] = "Text (*.TXT)|*.TXT|";
    EXPECT_EQ(REPLACECHARWITHNULL(filter, '|'), 1);
    EXPECT_EQ(std::string(filter, sizeof filter - 1), std::string("Text (*.TXT)\0*.TXT\0", 19));
    char none[] = "plain";
    EXPECT_EQ(REPLACECHARWITHNULL(none, '|'), -1);
    EXPECT_EQ(REPLACECHARWITHNULL(nullptr, '|'), -1);
}

}  // namespace
}  // namespace dictkit_test
