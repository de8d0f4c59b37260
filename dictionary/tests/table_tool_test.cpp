// The table maintenance tool launcher: the tool's command line, the argument
// block it fetches over DDE, the result it pokes, the reload after a change,
// and the server without a tool.
#include "table_tool.h"

#include <gtest/gtest.h>

#include "columns.h"
#include "dictionary.h"
#include "dictkit_fixture.h"
#include "qvtest/scripted_user.h"
#include "qvtest/test_window.h"
#include "records.h"
#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/tasks.h"
#include "win/user.h"
#include "xtu_tool.h"

namespace {

using namespace win;
using dictkit_test::DictkitTest;

class TableTool : public DictkitTest {
  protected:
    void SetUp() override {
        DictkitTest::SetUp();
        db = LOADDATABASE("", "TUVENK", "", nullptr);
        ASSERT_NE(db, 0);
        owner = qvtest::create_test_window("Owner");
    }
    void TearDown() override {
        xtu::unregister_program();
        // A test that closes the dictionary itself sets the handle to 0, which keeps it from being
        // closed twice.
        if (dict) CLOSEDICT(dict);
        DestroyWindow(owner);
        CLOSEDATABASE(db);
        // A run that left its DDE server initialized would show up here.
        EXPECT_EQ(diag::live_dde_instances(), 0u);
        DictkitTest::TearDown();
    }
    HDICT open(WORD mode) {
        WORD out = 0;
        dict = LOADDICT(db, "ORDERS", mode, &out);
        EXPECT_NE(dict, 0);
        return dict;
    }
    int column_count() {
        GlobalLocked<dictkit::DictionaryRec> d(dict);
        int n = 0;
        for (HGLOBAL c = d->first_column; c;) {
            GlobalLocked<dictkit::ColumnRec> col(c);
            ++n;
            // The next handle is read while this column is still locked; the lock ends with each
            // pass of the loop.
            c = col->next;
        }
        return n;
    }
    WORD run(const char* password = "secret") {
        // The word and the long have different bytes throughout, so a swapped order or a wrong
        // offset shows in the argument block.
        return RUNTBLMGMTWINDOW(owner, dict, "TUVENK", password, 0, 0x1234, 0xABCDEF01);
    }

    HDB db = 0;
    HDICT dict = 0;
    HWND owner = 0;
};

TEST_F(TableTool, TheToolGetsItsArgumentsAndAChangeReloadsTheColumns) {
    // The program connects, asks for its arguments twice and then pokes two results.
    xtu::register_program({true, 2, {0x0100, 0x0800}});
    open(33);
    // A column the tool added: seen once the dictionary is reloaded.
    eng.row("DICT.TEMP_ORDERS", "EXTRA", column("F", "2", ""));
    // The new row is not counted yet, because the columns were read when the dictionary was
    // opened.
    ASSERT_EQ(column_count(), 3);
    EXPECT_EQ(run(), 0x0800);  // the last poke
    ASSERT_EQ(xtu::runs().size(), 1u);
    const xtu::Run& r = xtu::runs()[0];
    EXPECT_EQ(r.command_line, "/DD=1 /UN=TUVENK /PW=*  /TN =ORDERS");
    EXPECT_EQ(r.password, "secret");
    ASSERT_EQ(r.argument_blocks.size(), 2u);
    for (const std::string& block : r.argument_blocks) {
        ASSERT_EQ(block.size(), 12u);
        // Both numbers are little-endian: 0x1234 is stored as 34 12, and 0xABCDEF01 as 01 EF CD
        // AB. The length is given to the string as a number, so a zero byte would not cut it
        // short.
        EXPECT_EQ(block.substr(0, 6), std::string("\x34\x12\x01\xEF\xCD\xAB", 6));
        EXPECT_EQ(block.substr(10), std::string(2, '\0'));
    }
    EXPECT_EQ(r.caller_word, 0x1234);
    EXPECT_EQ(r.caller_long, 0xABCDEF01u);
    EXPECT_EQ(r.table_name, "ORDERS");
    EXPECT_EQ(r.temp_name, "TEMP_ORDERS");
    EXPECT_EQ(r.pokes_acknowledged, (std::vector<bool>{true, true}));
    // Going from 3 to 4 columns proves the reload, since nothing else in the test reads the new
    // row.
    EXPECT_EQ(column_count(), 4);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(TableTool, WhatTheToolReportsDecidesTheReload) {
    struct Case {
        const char* what;
        WORD mode;
        bool untitled;
        std::vector<WORD> pokes;
        WORD result;
        int columns;
    };
    // Each case puts the extra column in place, so a count of 3 means that no reload took place.
    // The untitled table pokes the same 0x0800 that caused a reload in the test above.
    const Case cases[] = {
        {"read-only, no poke", 17, false, {}, 0, 3},
        {"untitled table", 33, true, {0x0800}, 0x0800, 3},
        {"key missing", 33, false, {0x2000}, 0x2000, 3},
        {"a poked 0x4000", 33, false, {0x4000}, 0x4000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xtu::register_program({true, 1, c.pokes});
        open(c.mode);
        if (c.untitled) {
            GlobalLocked<dictkit::DictionaryRec> d(dict);
            ASSERT_TRUE(dictkit::hold_text(d->table_name, dictkit::kUntitledTable));
        }
        // The row is added after open(), so that only a reload could bring it in.
        eng.row("DICT.TEMP_ORDERS", "EXTRA", column("F", "2", ""));
        EXPECT_EQ(run(), c.result);
        ASSERT_EQ(xtu::runs().size(), 1u);
        const xtu::Run& r = xtu::runs()[0];
        EXPECT_TRUE(r.connected);
        // Read-only: no temporary name; the table's is always there.
        EXPECT_EQ(r.temp_name_handle == 0, c.mode == 17);
        EXPECT_EQ(r.table_name, c.untitled ? "XTU_UNTITLED" : "ORDERS");
        EXPECT_EQ(column_count(), c.columns);
        if (c.untitled) {
            GlobalLocked<dictkit::DictionaryRec> d(dict);
            // The real name goes back before the dictionary is closed, so the untitled name lasts
            // only for the run and its checks.
            ASSERT_TRUE(dictkit::hold_text(d->table_name, "ORDERS"));
        }
        CLOSEDICT(dict);
        dict = 0;
        // The next case registers its own program and again expects exactly one run.
        xtu::unregister_program();
    }
}

TEST_F(TableTool, AToolThatNeverTalksOrNeverStartsEndsTheWait) {
    open(33);
    // The tool ends without a conversation.
    xtu::register_program({false, 0, {}});
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(xtu::runs().at(0).connected);
    xtu::unregister_program();
    // No such program: nothing runs that could talk.
    EXPECT_EQ(run(), 0);
    // Only the start without a registered program is listed here; the run of the registered one
    // went to xtu::runs().
    ASSERT_EQ(qvtest::scripted_user().programs().size(), 1u);
    EXPECT_EQ(qvtest::scripted_user().programs()[0].command_line,
              "XTU.EXE /DD=1 /UN=TUVENK /PW=secret  /TN =ORDERS");
    EXPECT_EQ(qvtest::scripted_user().programs()[0].show, static_cast<UINT>(SW_SHOWNORMAL));
    // Starting it fails: the code with 0x8000.
    qvtest::scripted_user().set_program_result(2);
    // The failure code 2 is joined with 0x8000 and gives 0x8002, which keeps it apart from the 0
    // of a tool that reported nothing.
    EXPECT_EQ(run(), 0x8002);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // No dictionary.
    EXPECT_EQ(RUNTBLMGMTWINDOW(owner, 0, "U", "P", 0, 0, 0), 0);
    // A handle that belongs to no dictionary gives the same result as 0.
    EXPECT_EQ(RUNTBLMGMTWINDOW(owner, 0x7777, "U", "P", 0, 0, 0), 0);
}

TEST_F(TableTool, TheTestServerServesOnePeerOnItsOwnPair) {
    ASSERT_EQ(TESTSERVER(0, 7, 8), 0);
    const HTASK peer_task = tasks::create_task("PEER.EXE");
    // The peer initializes DDEML in its own task, so it is a separate client and not the server
    // talking to itself.
    tasks::run_as(peer_task, [&] {
        DWORD inst = 0;
        ASSERT_EQ(
            DdeInitialize(
                &inst,
                [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) -> HDDEDATA { return 0; },
                APPCMD_CLIENTONLY, 0),
            DMLERR_NO_ERROR);
        auto hsz = [&](const char* t) { return DdeCreateStringHandle(inst, t, CP_WINANSI); };
        // The service name is right but the topic is not, and both must match.
        EXPECT_EQ(DdeConnect(inst, hsz("XTUSERVER"), hsz("OTHER"), nullptr), 0u);
        const HCONV conv = DdeConnect(inst, hsz("XTUSERVER"), hsz("XTUGETARGS"), nullptr);
        ASSERT_NE(conv, 0u);
        // One conversation at a time.
        EXPECT_EQ(DdeConnect(inst, hsz("XTUSERVER"), hsz("XTUGETARGS"), nullptr), 0u);
        DWORD status = 0;
        // No dictionary: no arguments; other items are refused.
        EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, hsz("XTUARGITEM"), CF_TEXT, XTYP_REQUEST,
                                       1000, &status),
                  0u);
        // The result is a little-endian word, so these bytes mean 0x0800.
        const BYTE value[2] = {0x00, 0x08};
        EXPECT_NE(
            DdeClientTransaction(value, 2, conv, hsz("XTURTN"), CF_TEXT, XTYP_POKE, 1000, &status),
            0u);
        EXPECT_EQ(
            DdeClientTransaction(value, 2, conv, hsz("OTHER"), CF_TEXT, XTYP_POKE, 1000, &status),
            0u);
        // Too short a result is not read, and the person is told.
        qvtest::scripted_user().answer_message_box("", IDOK, "DdeGetData");
        EXPECT_EQ(
            DdeClientTransaction(value, 1, conv, hsz("XTURTN"), CF_TEXT, XTYP_POKE, 1000, &status),
            0u);
        DdeDisconnect(conv);
        DdeUninitialize(inst);
    });
    // The peer has disconnected and uninitialized by now; its task ends before the server is taken
    // down.
    tasks::end_task(peer_task, 0);
    ASSERT_EQ(qvtest::scripted_user().message_boxes().size(), 1u);
    EXPECT_EQ(qvtest::scripted_user().message_boxes()[0].text, "DMLERR_NO_ERROR:");
    EXPECT_EQ(ENDTESTSERVER(), 0);
}

}  // namespace
