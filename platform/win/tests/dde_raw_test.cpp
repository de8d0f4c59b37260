// Raw DDE between windows of different tasks, raw programs talking to DDEML
// on either side, and peers that break the protocol: what they send is
// refused and nothing is freed that is not the receiver's, nor leaked.
#include "dde_support.h"

using namespace win;
using ddetest::block_flags;
using ddetest::block_value;
using ddetest::data_text;
using ddetest::dde_block;
using ddetest::shared_text;
using ddetest::z;
using qvtest::LoggedMessage;

namespace {

// Picks one kind of message to one window out of the shared log, oldest first. The entries are
// copies, so they stay valid when the log is cleared afterwards, which raw_connect relies on.
std::vector<LoggedMessage> received(HWND hwnd, UINT msg) {
    std::vector<LoggedMessage> out;
    for (const LoggedMessage& m : qvtest::message_log())
        if (m.hwnd == hwnd && m.message == msg) out.push_back(m);
    return out;
}

std::string atom_name(ATOM atom) {
    char buf[64] = "";
    GlobalGetAtomName(atom, buf, sizeof buf);
    return buf;
}

}  // namespace

// A third task for the raw programs of the tests.
class RawDde : public ddetest::DdeTest {
  protected:
    // The raw task is separate from the tasks the base fixture sets up, so messages between a raw
    // window and DDEML cross a task boundary.
    void SetUp() override {
        DdeTest::SetUp();
        raw_task = tasks::create_task("RAW.EXE");
    }
    void TearDown() override {
        // The check allows for a test that has already ended the task. It is ended before the base
        // fixture takes down its own part.
        if (IsTask(raw_task)) tasks::end_task(raw_task, 0);
        DdeTest::TearDown();
    }

    // Creating the window inside run_as makes it belong to the raw task, so messages posted to it
    // wait for that task.
    HWND raw_window(const char* title) {
        return tasks::run_as(raw_task, [&] { return qvtest::create_test_window(title); });
    }

    // Connects a raw client window to the DDEML server; answers the server's window.
    HWND raw_connect(HWND raw) {
        // The initiator adds the atoms and deletes them itself. That can be done right after the
        // broadcast, because SendMessage returns only when the receivers have handled it; by then
        // the answers are in the log too.
        const ATOM app = GlobalAddAtom("SRV");
        const ATOM topic = GlobalAddAtom("T");
        tasks::run_as(raw_task, [&] {
            SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, raw, MAKELPARAM(app, topic));
        });
        GlobalDeleteAtom(app);
        GlobalDeleteAtom(topic);
        const auto acks = received(raw, WM_DDE_ACK);
        // Exactly one server must answer. None or several give 0, which the tests check before
        // they go on.
        if (acks.size() != 1) return 0;
        // The answer's atoms are the client's to delete.
        EXPECT_EQ(atom_name(LOWORD(acks[0].lParam)), "SRV");
        EXPECT_EQ(atom_name(HIWORD(acks[0].lParam)), "T");
        GlobalDeleteAtom(LOWORD(acks[0].lParam));
        GlobalDeleteAtom(HIWORD(acks[0].lParam));
        // Clearing here lets a test count messages from the established conversation on, without
        // the initiating ones. It also means that the initiate messages can no longer be looked up
        // after this call.
        qvtest::clear_message_log();
        return acks[0].wParam;
    }

    // The one answer the raw window got since the log was cleared.
    LoggedMessage only(HWND raw, UINT msg) {
        const auto got = received(raw, msg);
        EXPECT_EQ(got.size(), 1u);
        // With no answer the failure is already recorded; an empty message is returned so that the
        // caller does not read past the end of the list.
        return got.empty() ? LoggedMessage{} : got[0];
    }

    HTASK raw_task = 0;
};

TEST_F(RawDde, InitiateGoesToEveryTopLevelWindowAndExecuteCarriesItsBlock) {
    const HWND server = raw_window("Raw server");
    const HWND child = tasks::run_as(
        raw_task, [&] { return qvtest::create_test_window("Child", WS_CHILD, server, 1); });
    const HWND client = tasks::run_as(client_task, [] { return qvtest::create_test_window("C"); });
    // The handler returns a value for the messages it deals with and no value for the others,
    // which are left to the window's normal handling.
    qvtest::on_message(
        server, [&](HWND self, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            if (msg == WM_DDE_INITIATE) {
                const ATOM app = LOWORD(l);
                // An application atom of 0 is a wildcard. Otherwise the atoms are compared, which
                // needs no regard to case: "rawsrv" and "RAWSRV" give the same global atom.
                // Finding it adds no reference that would have to be deleted.
                if (app && app != GlobalFindAtom("RAWSRV")) return 0;
                // New atoms for the answer, never 0 even for a wildcard.
                SendMessage(w, WM_DDE_ACK, self,
                            MAKELPARAM(GlobalAddAtom("RAWSRV"), GlobalAddAtom("DOC")));
                return 0;
            }
            if (msg == WM_DDE_EXECUTE) {
                EXPECT_EQ(LOWORD(l), 0);
                EXPECT_EQ(block_text(HIWORD(l)), "[run]");
                // The block goes back in the high word, where it came, because an execute block
                // remains its sender's to free.
                PostMessage(w, WM_DDE_ACK, self, MAKELPARAM(DDE_FACK, HIWORD(l)));
                return 0;
            }
            return std::nullopt;
        });
    // Asks first by name and then with the wildcard 0. Both must get the same single answer, with
    // real atoms in it.
    for (const bool wild : {false, true}) {
        qvtest::clear_message_log();
        const ATOM app = wild ? 0 : GlobalAddAtom("rawsrv");
        tasks::run_as(client_task, [&] {
            SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client, MAKELPARAM(app, 0));
        });
        // The wildcard pass added no atom, so there is none to delete.
        if (app) GlobalDeleteAtom(app);
        EXPECT_EQ(received(server, WM_DDE_INITIATE).size(), 1u);
        EXPECT_TRUE(received(child, WM_DDE_INITIATE).empty());  // children are not asked
        const auto acks = received(client, WM_DDE_ACK);
        ASSERT_EQ(acks.size(), 1u);
        EXPECT_EQ(acks[0].wParam, server);
        EXPECT_EQ(acks[0].task, client_task);  // sent, so handled at once as the client
        EXPECT_EQ(atom_name(HIWORD(acks[0].lParam)), "DOC");
        // Both atoms were added for this answer, so its receiver deletes them; otherwise a
        // reference would be left after each pass.
        GlobalDeleteAtom(LOWORD(acks[0].lParam));
        GlobalDeleteAtom(HIWORD(acks[0].lParam));
    }
    qvtest::clear_message_log();
    const HGLOBAL commands = shared_text("[run]");
    EXPECT_TRUE(PostMessage(server, WM_DDE_EXECUTE, client, MAKELPARAM(0, commands)));
    pump();
    const LoggedMessage ack = only(client, WM_DDE_ACK);
    EXPECT_EQ(LOWORD(ack.lParam), DDE_FACK);
    EXPECT_EQ(HIWORD(ack.lParam), commands);  // the same block comes back
    // Safe to free only now: the server reads the text while the messages are pumped, and the
    // acknowledgement says it is done.
    GlobalFree(commands);
    DestroyWindow(client);
    DestroyWindow(server);
}

TEST_F(RawDde, ARawClientUsesEveryTransactionOfADdemlServer) {
    const HWND raw = raw_window("Raw client");
    const HWND server_window = raw_connect(raw);
    ASSERT_NE(server_window, 0);
    // The broadcast alone took the server's callback through connecting and its confirmation, just
    // as for a DDEML client.
    EXPECT_EQ(types(server_log), (std::vector<UINT>{XTYP_CONNECT, XTYP_CONNECT_CONFIRM}));

    // Request: the data comes in a block the client frees, for the item's atom.
    PostMessage(server_window, WM_DDE_REQUEST, raw, MAKELPARAM(CF_TEXT, GlobalAddAtom("ITEM")));
    pump();
    LoggedMessage data = only(raw, WM_DDE_DATA);
    // In a data message the low word is the block and the high word the item's atom.
    const HGLOBAL answer = LOWORD(data.lParam);
    EXPECT_EQ(block_flags(answer), DDE_FREQUESTED | DDE_FRELEASE);
    EXPECT_EQ(block_value(answer), z("value"));
    EXPECT_EQ(atom_name(HIWORD(data.lParam)), "ITEM");
    GlobalFree(answer);
    // The data asked for no acknowledgement, so the atom does not travel back and the receiver
    // deletes it.
    GlobalDeleteAtom(HIWORD(data.lParam));

    // Poke: with fRelease the server frees the block it accepted, without it the client.
    for (const WORD flags : {DDE_FRELEASE, WORD{0}}) {
        qvtest::clear_message_log();
        const HGLOBAL h = dde_block(flags, CF_TEXT, z("new"));
        PostMessage(server_window, WM_DDE_POKE, raw, MAKELPARAM(h, GlobalAddAtom("ITEM")));
        pump();
        const LoggedMessage ack = only(raw, WM_DDE_ACK);
        EXPECT_EQ(LOWORD(ack.lParam), DDE_FACK);
        // The size of a freed handle is 0. The block must therefore be gone with DDE_FRELEASE and
        // still be there with flags 0, in which case the client frees it on the next line.
        EXPECT_EQ(GlobalSize(h) != 0, flags == 0);
        if (flags == 0) GlobalFree(h);
        GlobalDeleteAtom(HIWORD(ack.lParam));
    }
    EXPECT_EQ(server_log.back().data, z("new"));
    // A binary value in CF_TEXT (a result word) arrives as it is, without a zero.
    qvtest::clear_message_log();
    // The two bytes are passed without z(), which the text values use for their closing zero, so
    // the value is exactly two bytes long.
    const HGLOBAL word = dde_block(DDE_FRELEASE, CF_TEXT, "\x01\x20");
    PostMessage(server_window, WM_DDE_POKE, raw, MAKELPARAM(word, GlobalAddAtom("RESULT")));
    pump();
    EXPECT_EQ(LOWORD(only(raw, WM_DDE_ACK).lParam), DDE_FACK);
    GlobalDeleteAtom(GlobalFindAtom("RESULT"));
    EXPECT_EQ(server_log.back().data, "\x01\x20");

    // Execute: the block comes back with the answer.
    qvtest::clear_message_log();
    const HGLOBAL commands = shared_text("[go]");
    PostMessage(server_window, WM_DDE_EXECUTE, raw, MAKELPARAM(0, commands));
    pump();
    // The whole lParam is compared: the status in the low word and the very same block in the high
    // word. The block is then freed by the client that made it.
    EXPECT_EQ(only(raw, WM_DDE_ACK).lParam, MAKELPARAM(DDE_FACK, commands));
    GlobalFree(commands);
    EXPECT_EQ(server_log.back().data, z("[go]"));

    // A hot advise loop: the options block is the server's once accepted.
    qvtest::clear_message_log();
    // DDE_FACKREQ asks for updates that want an acknowledgement, and the flag shows up again in
    // the data sent later. No value follows the header, as the options are all the block has to
    // say.
    const HGLOBAL options = dde_block(DDE_FACKREQ, CF_TEXT, "");
    PostMessage(server_window, WM_DDE_ADVISE, raw, MAKELPARAM(options, GlobalAddAtom("ITEM")));
    pump();
    const LoggedMessage advised = only(raw, WM_DDE_ACK);
    EXPECT_EQ(LOWORD(advised.lParam), DDE_FACK);
    EXPECT_EQ(GlobalSize(options), 0u);
    GlobalDeleteAtom(HIWORD(advised.lParam));
    qvtest::clear_message_log();
    // The two zeros stand for every topic and item, so the one advise loop of this conversation is
    // updated.
    as_server([&] { DdePostAdvise(server, 0, 0); });
    pump();
    data = only(raw, WM_DDE_DATA);
    EXPECT_EQ(block_flags(LOWORD(data.lParam)), DDE_FACKREQ | DDE_FRELEASE);
    EXPECT_EQ(block_value(LOWORD(data.lParam)), z("value"));
    // Acknowledged positively: the block is the client's.
    GlobalFree(LOWORD(data.lParam));
    // Since the update asked for an acknowledgement, its item atom goes back with the answer and
    // is not deleted here.
    PostMessage(server_window, WM_DDE_ACK, raw, MAKELPARAM(DDE_FACK, HIWORD(data.lParam)));
    qvtest::clear_message_log();
    // A low word of 0 ends the loop whatever the format.
    PostMessage(server_window, WM_DDE_UNADVISE, raw, MAKELPARAM(0, GlobalAddAtom("ITEM")));
    pump();
    const LoggedMessage stopped = only(raw, WM_DDE_ACK);
    EXPECT_EQ(LOWORD(stopped.lParam), DDE_FACK);
    GlobalDeleteAtom(HIWORD(stopped.lParam));
    EXPECT_EQ(server_log.back().type, XTYP_ADVSTOP);

    // Terminate: the server answers in kind and its callback hears of it.
    qvtest::clear_message_log();
    PostMessage(server_window, WM_DDE_TERMINATE, raw, 0);
    pump();
    EXPECT_EQ(only(raw, WM_DDE_TERMINATE).wParam, server_window);
    EXPECT_EQ(server_log.back().type, XTYP_DISCONNECT);
    // The server's conversation window goes with the conversation, so the handle must not be used
    // past this point.
    EXPECT_FALSE(IsWindow(server_window));
    DestroyWindow(raw);
}

// A raw server: answers the service RAWSRV, requests with "raw" asking for an
// acknowledgement, pokes and executes positively.
class RawServer : public RawDde {
  protected:
    // The window's handler captures the fixture, so it may run for as long as the window exists.
    // TearDown destroys the window first for that reason.
    void SetUp() override {
        RawDde::SetUp();
        raw = raw_window("Raw server");
        qvtest::on_message(raw, [this](HWND self, UINT msg, WPARAM w, LPARAM l) {
            return answer(self, msg, w, l);
        });
        raw_service = DdeCreateStringHandle(client, "RAWSRV", CP_WINANSI);
        raw_topic = DdeCreateStringHandle(client, "DOC", CP_WINANSI);
    }
    void TearDown() override {
        // A test may have destroyed the window itself, as the one about a server that goes away
        // does.
        if (IsWindow(raw)) DestroyWindow(raw);
        RawDde::TearDown();
    }

    // The raw server's whole behaviour. What it receives is kept in the members for the tests to
    // check, and a message it does not know is answered with no value and so left to the normal
    // handling.
    std::optional<LRESULT> answer(HWND self, UINT msg, WPARAM w, LPARAM l) {
        switch (msg) {
            case WM_DDE_INITIATE:
                if (LOWORD(l) && LOWORD(l) != GlobalFindAtom("RAWSRV")) return 0;
                SendMessage(w, WM_DDE_ACK, self,
                            MAKELPARAM(GlobalAddAtom("RAWSRV"), GlobalAddAtom("DOC")));
                return 0;
            case WM_DDE_REQUEST:
                // A test's own handler replaces the standard answer completely, so it also takes
                // over the item atom and whatever block it sends.
                if (on_request) return on_request(self, w, l);
                // The block is remembered because its fate is settled later, by the
                // acknowledgement that the flags ask for.
                last_data =
                    dde_block(DDE_FACKREQ | DDE_FRELEASE | DDE_FREQUESTED, LOWORD(l), z("raw"));
                // The item atom that came with the request is passed on with the data, so it is
                // neither added nor deleted here.
                PostMessage(w, WM_DDE_DATA, self, MAKELPARAM(last_data, HIWORD(l)));
                return 0;
            case WM_DDE_ACK:
                acks.push_back(LOWORD(l));
                GlobalDeleteAtom(HIWORD(l));
                // A refused block is still the server's, so it is freed here; an accepted one is
                // the client's because of DDE_FRELEASE. The size check skips a block that is
                // already gone.
                if (!(LOWORD(l) & DDE_FACK) && GlobalSize(last_data)) GlobalFree(last_data);
                return 0;
            case WM_DDE_POKE:
                poked = block_value(LOWORD(l));
                // The value has been copied out by now. DDE_FRELEASE makes the receiver free the
                // block; without it the sender does.
                if (block_flags(LOWORD(l)) & DDE_FRELEASE) GlobalFree(LOWORD(l));
                PostMessage(w, WM_DDE_ACK, self, MAKELPARAM(DDE_FACK, HIWORD(l)));
                return 0;
            case WM_DDE_EXECUTE:
                executed = block_text(HIWORD(l));
                PostMessage(w, WM_DDE_ACK, self, MAKELPARAM(DDE_FACK, HIWORD(l)));
                return 0;
            case WM_DDE_TERMINATE:
                // Answers in kind so that the other side can finish its disconnecting. The window
                // itself stays.
                PostMessage(w, WM_DDE_TERMINATE, self, 0);
                return 0;
            default:
                return std::nullopt;
        }
    }

    HCONV connect_raw() {
        return as_client([&] { return DdeConnect(client, raw_service, raw_topic, nullptr); });
    }

    HWND raw = 0;
    HSZ raw_service = 0;
    HSZ raw_topic = 0;
    // The block last sent as data. A test that sends one itself must store it here if a refusal is
    // to free it.
    HGLOBAL last_data = 0;
    std::vector<WORD> acks;
    std::string poked;
    std::string executed;
    // Left empty, the standard "raw" answer is given. A handler set here usually captures a test's
    // locals, so it is meant for use within that test.
    std::function<std::optional<LRESULT>(HWND, WPARAM, LPARAM)> on_request;
};

TEST_F(RawServer, ADdemlClientUsesARawServer) {
    const HCONV conv = connect_raw();
    ASSERT_NE(conv, 0u);
    CONVINFO info{};
    info.cb = sizeof info;
    DdeQueryConvInfo(conv, QID_SYNC, &info);
    EXPECT_EQ(info.hConvPartner, 0u);  // not a DDEML partner
    EXPECT_EQ(info.wStatus, ST_CONNECTED | ST_CLIENT);

    const HDDEDATA answer = transact(conv, {}, XTYP_REQUEST);
    EXPECT_EQ(data_text(answer), z("raw"));
    as_client([&] { DdeFreeDataHandle(answer); });
    // The acknowledgement is posted, so the raw server's task must get a turn before it can be
    // counted.
    pump();
    EXPECT_EQ(acks, (std::vector<WORD>{DDE_FACK}));  // asked for, and given
    EXPECT_EQ(GlobalSize(last_data), 0u);            // freed by the client
    EXPECT_TRUE(transact(conv, "p", XTYP_POKE));
    EXPECT_EQ(poked, z("p"));
    EXPECT_TRUE(transact(conv, "[x]", XTYP_EXECUTE));
    EXPECT_EQ(executed, "[x]");
    qvtest::clear_message_log();
    EXPECT_TRUE(as_client([&] { return DdeDisconnect(conv); }));
    EXPECT_EQ(received(raw, WM_DDE_TERMINATE).size(), 1u);
}

// Sends data with one thing wrong at a time. The request must fail, the block must stay its
// sender's, and the conversation must still work afterwards.
TEST_F(RawServer, MalformedAnswersFailTheRequestAndAreLeftToTheirSender) {
    const HCONV conv = connect_raw();
    struct Case {
        const char* what;
        WORD flags;
        UINT format;
        std::string value;
        UINT alloc;
    };
    const Case cases[] = {
        {"another format", DDE_FACKREQ | DDE_FRELEASE | DDE_FREQUESTED, CF_TEXT + 1, z("x"),
         GMEM_MOVEABLE | GMEM_DDESHARE},
        {"format 0", DDE_FACKREQ | DDE_FRELEASE | DDE_FREQUESTED, 0, z("x"),
         GMEM_MOVEABLE | GMEM_DDESHARE},
        {"a block that is not shared", DDE_FACKREQ | DDE_FRELEASE | DDE_FREQUESTED, CF_TEXT, z("x"),
         GHND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        acks.clear();
        // Captures this pass's case by reference and is replaced on the next pass. Setting
        // last_data lets the standard acknowledgement handling free the block when it is refused.
        on_request = [&](HWND self, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            last_data = dde_block(c.flags, c.format, c.value, c.alloc);
            PostMessage(w, WM_DDE_DATA, self, MAKELPARAM(last_data, HIWORD(l)));
            return 0;
        };
        // The request may wait 5000 milliseconds. Returning sooner shows that the bad answer
        // itself ended it and not the timeout.
        const DWORD start = GetTickCount();
        EXPECT_EQ(transact(conv, {}, XTYP_REQUEST, 5000), 0u);
        EXPECT_LT(GetTickCount() - start, 5000u);
        pump();
        // Refused with a negative acknowledgement, so the server freed its block.
        EXPECT_EQ(acks, (std::vector<WORD>{0}));
        // Freed by the raw server's acknowledgement handling, not by the client: the status was 0,
        // so the block was still the server's.
        EXPECT_EQ(GlobalSize(last_data), 0u);
    }
    // A record sent as CF_TEXT need not end in a zero: it arrives as it is.
    on_request = [&](HWND self, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        last_data = dde_block(DDE_FRELEASE | DDE_FREQUESTED, CF_TEXT, "\x01\x20");
        PostMessage(w, WM_DDE_DATA, self, MAKELPARAM(last_data, HIWORD(l)));
        return 0;
    };
    const HDDEDATA record = transact(conv, {}, XTYP_REQUEST);
    EXPECT_EQ(data_text(record), "\x01\x20");
    as_client([&] { DdeFreeDataHandle(record); });
    // Back to the standard answer, since the handler above would send the two-byte record again.
    on_request = nullptr;
    // The conversation goes on.
    const HDDEDATA answer = transact(conv, {}, XTYP_REQUEST);
    EXPECT_EQ(data_text(answer), z("raw"));
    as_client([&] { DdeFreeDataHandle(answer); });
    pump();  // the raw server takes its acknowledgement
}

TEST_F(RawServer, UnaskedDataIsRefusedOrReleasedAsItsFlagsSay) {
    const HCONV conv = connect_raw();
    ASSERT_NE(conv, 0u);
    // The client's conversation window is the sender named in the initiate message. It can still
    // be read because connect_raw, unlike raw_connect, does not clear the log.
    const HWND client_window = received(raw, WM_DDE_INITIATE).at(0).wParam;
    // Asking for an answer: a negative one, and the block stays the server's.
    HGLOBAL h = dde_block(DDE_FACKREQ | DDE_FRELEASE, CF_TEXT, z("x"));
    // Without this the acknowledgement handling would not know the block to free after the
    // refusal.
    last_data = h;
    PostMessage(client_window, WM_DDE_DATA, raw, MAKELPARAM(h, GlobalAddAtom("STRAY")));
    pump();
    EXPECT_EQ(acks, (std::vector<WORD>{0}));
    EXPECT_EQ(GlobalSize(h), 0u);  // the raw server freed it on the refusal
    // Not asking: the client releases it itself.
    h = dde_block(DDE_FRELEASE, CF_TEXT, z("x"));
    const ATOM stray = GlobalAddAtom("STRAY");
    PostMessage(client_window, WM_DDE_DATA, raw, MAKELPARAM(h, stray));
    pump();
    EXPECT_EQ(GlobalSize(h), 0u);
    // With no acknowledgement asked for, the client must also delete the item atom; finding none
    // shows that no reference was left.
    EXPECT_EQ(GlobalFindAtom("STRAY"), 0);
    // An answer to nothing, and a message from a window that is not the partner.
    PostMessage(client_window, WM_DDE_ACK, raw, MAKELPARAM(DDE_FACK, 0xC999));
    const HWND stranger = raw_window("Stranger");
    h = dde_block(DDE_FRELEASE, CF_TEXT, z("x"));
    PostMessage(client_window, WM_DDE_DATA, stranger, MAKELPARAM(h, 0));
    pump();
    EXPECT_NE(GlobalSize(h), 0u);  // not the conversation's: left alone
    GlobalFree(h);
    // None of the stray messages may reach the client's callback.
    EXPECT_TRUE(client_log.empty());
    DestroyWindow(stranger);
}

TEST_F(RawServer, AServerWindowThatGoesEndsTheWaitAtOnce) {
    const HCONV conv = connect_raw();
    on_request = [&](HWND self, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        GlobalDeleteAtom(HIWORD(l));  // not answered: the atom is the receiver's
        // The window goes while the client is still waiting inside its request, so the wait has to
        // notice that and not run for its full 10000 milliseconds.
        DestroyWindow(self);
        return 0;
    };
    const DWORD start = GetTickCount();
    EXPECT_EQ(transact(conv, {}, XTYP_REQUEST, 10000), 0u);
    EXPECT_EQ(client_error(), DMLERR_SERVER_DIED);
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_EQ(types(client_log), (std::vector<UINT>{XTYP_DISCONNECT}));
    EXPECT_EQ(transact(conv, {}, XTYP_REQUEST), 0u);
    // The first failure reports that the server died. After that the conversation is over, so a
    // further request fails for want of one.
    EXPECT_EQ(client_error(), DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(RawDde, MalformedMessagesToADdemlServerAreRefusedAndNothingIsFreed) {
    const HWND raw = raw_window("Raw client");
    const HWND server_window = raw_connect(raw);
    ASSERT_NE(server_window, 0);
    // A block of one of the server's own data handles.
    const HDDEDATA own = DdeCreateDataHandle(server, "own", 4, 0, 0, CF_TEXT, 0);
    DWORD size = 0;
    // The handle is found from the address of the data, which gives the test the real block behind
    // a DDEML data handle to send back to its owner.
    const HGLOBAL own_block = GlobalHandle(DdeAccessData(own, &size));
    DdeUnaccessData(own);
    // Allocated and freed at once to get a handle for the case with no block.
    const HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 8);
    GlobalFree(freed);

    struct Case {
        const char* what;
        UINT msg;
        HGLOBAL block;
        ATOM item;
    };
    // Each row breaks one rule, named by its text, and keeps the rest in order, so a refusal can
    // be put down to that rule. GHND leaves out the sharing flag. In the execute rows the item is
    // 0, since that message carries no atom.
    const Case cases[] = {
        {"poke, block not shared", WM_DDE_POKE, dde_block(DDE_FRELEASE, CF_TEXT, z("x"), GHND),
         GlobalAddAtom("ITEM")},
        {"poke, no block", WM_DDE_POKE, freed, GlobalAddAtom("ITEM")},
        {"poke, format 0", WM_DDE_POKE, dde_block(DDE_FRELEASE, 0, z("x")), GlobalAddAtom("ITEM")},
        {"poke, item atom that does not exist", WM_DDE_POKE,
         dde_block(DDE_FRELEASE, CF_TEXT, z("x")), 0xFEED},
        {"poke, the server's own block", WM_DDE_POKE, own_block, GlobalAddAtom("ITEM")},
        {"poke, block shorter than its header", WM_DDE_POKE,
         GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 2), GlobalAddAtom("ITEM")},
        {"advise, options not shared", WM_DDE_ADVISE, dde_block(0, CF_TEXT, "", GHND),
         GlobalAddAtom("ITEM")},
        {"execute without a zero", WM_DDE_EXECUTE,
         new_bytes_block(std::span<const BYTE>(reinterpret_cast<const BYTE*>("run"), 3),
                         GMEM_MOVEABLE | GMEM_DDESHARE),
         0},
        {"execute, block not shared", WM_DDE_EXECUTE, new_text_block("run"), 0},
    };
    // Drops the entries made while connecting. The log must still be empty after the loop, which
    // shows that no bad message got as far as the server's callback.
    server_log.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::clear_message_log();
        // Execute carries its block in the high word; poke and advise carry theirs in the low
        // word, with the item's atom in the high one.
        const LPARAM l =
            c.msg == WM_DDE_EXECUTE ? MAKELPARAM(0, c.block) : MAKELPARAM(c.block, c.item);
        PostMessage(server_window, c.msg, raw, l);
        pump();
        const LoggedMessage ack = only(raw, WM_DDE_ACK);
        EXPECT_EQ(LOWORD(ack.lParam), 0);  // negative
        // Whatever was in the high word comes back, block or atom, so the sender can tell what was
        // refused and clean it up.
        EXPECT_EQ(HIWORD(ack.lParam), HIWORD(l));
        if (c.block != freed) {
            EXPECT_NE(GlobalSize(c.block), 0u);  // still the sender's
            // The server's own block is spared because the data handle still uses it; it goes with
            // that handle after the loop.
            if (c.block != own_block) GlobalFree(c.block);
        }
        if (c.item) GlobalDeleteAtom(c.item);
    }
    EXPECT_TRUE(server_log.empty());
    // The poke that carried this block asked for nothing to happen to it: the handle still opens
    // and holds its text and closing zero.
    EXPECT_EQ(data_text(own), z("own"));
    DdeFreeDataHandle(own);

    // From a window that is not the partner: no answer at all.
    qvtest::clear_message_log();
    const HWND stranger = raw_window("Stranger");
    PostMessage(server_window, WM_DDE_REQUEST, stranger, MAKELPARAM(CF_TEXT, 0));
    pump();
    EXPECT_TRUE(received(stranger, WM_DDE_ACK).empty());
    EXPECT_TRUE(received(stranger, WM_DDE_DATA).empty());

    // After WM_DDE_TERMINATE what else comes is released by the server.
    qvtest::clear_message_log();
    const HGLOBAL late = dde_block(DDE_FRELEASE, CF_TEXT, z("late"));
    // Terminate and the late poke are both posted before the pump, so the server takes them in
    // this order and finds the conversation already over when the poke arrives.
    PostMessage(server_window, WM_DDE_TERMINATE, raw, 0);
    PostMessage(server_window, WM_DDE_POKE, raw, MAKELPARAM(late, GlobalAddAtom("LATE")));
    pump();
    EXPECT_EQ(GlobalSize(late), 0u);
    // Releasing a late message covers its atom as well as its block, and no acknowledgement is
    // sent for it.
    EXPECT_EQ(GlobalFindAtom("LATE"), 0);
    EXPECT_TRUE(received(raw, WM_DDE_ACK).empty());
    EXPECT_EQ(received(raw, WM_DDE_TERMINATE).size(), 1u);
    DestroyWindow(stranger);
    DestroyWindow(raw);
}

// A task whose code is further up the stack still gets its DDE messages
// handled while another task waits for the answer; its other messages wait.
TEST_F(RawDde, DdeMessagesReachATaskWhoseCodeWaitsUpTheStack) {
    // Made outside run_as, so it belongs to the task the test itself runs in. That task is the one
    // held up the stack while the raw task runs below.
    const HWND server_window = qvtest::create_test_window("Server of the first task");
    qvtest::on_message(server_window,
                       [&](HWND self, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
                           if (msg != WM_DDE_EXECUTE) return std::nullopt;
                           PostMessage(w, WM_DDE_ACK, self, MAKELPARAM(DDE_FACK, HIWORD(l)));
                           return 0;
                       });
    const HWND raw = raw_window("Raw client");
    const HGLOBAL commands = shared_text("[go]");
    const bool answered = tasks::run_as(raw_task, [&] {
        // Posted ahead of the execute message, so an answer to the second while this one is still
        // waiting shows that DDE messages are let past.
        PostMessage(server_window, WM_USER + 9, 0, 0);
        PostMessage(server_window, WM_DDE_EXECUTE, raw, MAKELPARAM(0, commands));
        // Ten rounds at most, so that a missing answer fails the test instead of hanging it.
        for (int i = 0; i < 10; ++i) {
            MSG m;
            while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
            if (!received(raw, WM_DDE_ACK).empty()) return true;
        }
        return false;
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(received(server_window, WM_USER + 9).empty());
    pump();
    // The ordinary message was held back and not lost: it arrives once the first task pumps for
    // itself.
    EXPECT_EQ(received(server_window, WM_USER + 9).size(), 1u);
    GlobalFree(commands);
    DestroyWindow(raw);
    DestroyWindow(server_window);
}

TEST_F(RawDde, ABlockedConversationHoldsBackOnlySoMuch) {
    const HWND raw = raw_window("Raw client");
    const HWND server_window = raw_connect(raw);
    ASSERT_NE(server_window, 0);
    int refused = 0;
    int answered = 0;
    // Counts both kinds of answer and clears up after them: the data's block, and the atom in the
    // high word of either. It then returns no value, so the normal handling still follows.
    qvtest::on_message(raw, [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (msg == WM_DDE_ACK) ++refused;
        if (msg == WM_DDE_DATA) {
            ++answered;
            GlobalFree(LOWORD(l));
        }
        if (msg == WM_DDE_ACK || msg == WM_DDE_DATA) GlobalDeleteAtom(HIWORD(l));
        return std::nullopt;
    });
    // Conversation 0 means all of the server's conversations. With callbacks disabled the requests
    // cannot be answered and have to be held.
    as_server([&] { DdeEnableCallback(server, 0, EC_DISABLE); });
    for (int i = 0; i < 1100; ++i)
        PostMessage(server_window, WM_DDE_REQUEST, raw, MAKELPARAM(CF_TEXT, GlobalAddAtom("ITEM")));
    pump();
    // Of the 1100 requests 1024 are held, and the other 76 are refused at once with an
    // acknowledgement.
    EXPECT_EQ(refused, 1100 - 1024);
    as_server([&] { DdeEnableCallback(server, 0, EC_ENABLEALL); });
    pump();
    // Enabling the callbacks lets the held requests through, and all 1024 get their data.
    EXPECT_EQ(answered, 1024);
    DestroyWindow(raw);
}
