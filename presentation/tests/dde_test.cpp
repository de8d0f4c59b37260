// DDE between Quorvue and another application on the desktop: the other
// application reads and sets properties of engine-built objects and sends
// monitor commands through the QUORVUE service; controls linked to the other
// application's items follow them; the main window's raw "PS" conversation.
#include "win/dde.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_methods.h"
#include "control_properties.h"
#include "dde_links.h"
#include "dde_server.h"
#include "definition.h"
#include "form_fixture.h"
#include "main_window.h"
#include "object_registry.h"
#include "property_request.h"
#include "ps_conversation.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "qvtest/test_window.h"
#include "settings_file.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/global_lock.h"
#include "win/tasks.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

using namespace win;

// A definition record with the given fields; the others are empty.
std::string record(std::initializer_list<std::pair<int, const char*>> fields) {
    std::vector<std::string> f(44);
    for (const auto& [n, text] : fields) f[static_cast<std::size_t>(n)] = text;
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) out += (i ? "|" : "") + f[i];
    return out;
}

// A linked edit field of W: its name, then handlers (field 20) and the link
// texts mode, item, topic and service (fields 40 to 43).
std::string linked_edit(const char* name, const char* handlers, const char* mode, const char* item,
                        const char* service) {
    return record({{0, name},
                   {2, "EDITFIELD"},
                   {3, "W"},
                   {6, "100"},
                   {7, "20"},
                   {9, "1"},
                   {10, "1"},
                   {20, handlers},
                   {40, mode},
                   {41, item},
                   {42, "T"},
                   {43, service}});
}

// The other application: a task with a DDEML instance that is a client of
// Quorvue and the server "SRV" (topic "T") of Quorvue's links.
class Peer {
  public:
    Peer() {
        task = tasks::create_task("PEER.EXE");
        current() = this;
        as([&] {
            DdeInitialize(&instance, callback, APPCLASS_STANDARD, 0);
            service = DdeCreateStringHandle(instance, "SRV", CP_WINANSI);
            DdeNameService(instance, service, 0, DNS_REGISTER);
        });
    }
    ~Peer() {
        as([&] { DdeUninitialize(instance); });
        tasks::end_task(task, 0);
        current() = nullptr;
    }

    template <typename F>
    auto as(F&& f) -> decltype(f()) {
        return tasks::run_as(task, std::forward<F>(f));
    }

    HSZ hsz(const char* text) { return DdeCreateStringHandle(instance, text, CP_WINANSI); }
    HCONV connect(const char* topic) {
        return as(
            [&] { return DdeConnect(instance, hsz("QUORVUE"), topic ? hsz(topic) : 0, nullptr); });
    }
    HDDEDATA transact(HCONV conv, UINT type, const char* item, std::string_view data = {}) {
        return as([&] {
            DWORD result = 0;
            return DdeClientTransaction(data.empty() ? nullptr : data.data(),
                                        static_cast<DWORD>(data.size()), conv, item ? hsz(item) : 0,
                                        item ? CF_TEXT : 0, type, 1000, &result);
        });
    }
    // Data the server side sends: what a request gets, and advised.
    std::string value = "first";
    bool answer_requests = true;
    std::vector<std::string> pokes, executes;
    // "start ITEM" and "stop ITEM" for each advise transaction.
    std::vector<std::string> advises;
    DWORD instance = 0;
    HSZ service = 0;
    HTASK task = 0;

  private:
    static Peer*& current() {
        static Peer* p = nullptr;
        return p;
    }
    static std::string text_of(HDDEDATA data) {
        const DWORD size = DdeGetData(data, nullptr, 0, 0);
        std::string out(size, '\0');
        if (size) DdeGetData(data, out.data(), size, 0);
        return out;
    }
    static HDDEDATA callback(UINT type, UINT fmt, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD,
                             DWORD) {
        Peer* p = current();
        if (!p) return 0;
        char topic[64] = "";
        DdeQueryString(p->instance, hsz1, topic, sizeof topic, CP_WINANSI);
        switch (type) {
            case XTYP_CONNECT:
                return std::string(topic) == "T";
            case XTYP_ADVSTART:
            case XTYP_ADVSTOP: {
                char item[64] = "";
                DdeQueryString(p->instance, hsz2, item, sizeof item, CP_WINANSI);
                p->advises.push_back((type == XTYP_ADVSTART ? "start " : "stop ") +
                                     std::string(item));
                return type == XTYP_ADVSTART;
            }
            case XTYP_REQUEST:
            case XTYP_ADVREQ:
                if (!p->answer_requests) return 0;
                return DdeCreateDataHandle(p->instance, p->value.c_str(),
                                           static_cast<DWORD>(p->value.size() + 1), 0, 0,
                                           fmt ? fmt : CF_TEXT, 0);
            case XTYP_POKE:
                p->pokes.push_back(text_of(data));
                return DDE_FACK;
            case XTYP_EXECUTE:
                p->executes.push_back(text_of(data));
                return DDE_FACK;
            default:
                return 0;
        }
    }
};

class Dde : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_NE(dde_server(), nullptr);
        peer.emplace();
    }
    void TearDown() override {
        if (form && IsWindow(form)) DestroyWindow(form);
        form = 0;
        pump();
        peer.reset();
        FormTest::TearDown();
    }
    void build(std::initializer_list<std::string> list) {
        std::string text;
        for (const std::string& d : list) {
            if (!text.empty()) text += qv::FIELD_MARK;
            for (char c : d) text += c == '|' ? qv::VALUE_MARK : c == '^' ? qv::SUBVALUE_MARK : c;
        }
        form = PM_CREATEFROMDEFINITIONS(text, 0);
        ASSERT_NE(form, 0);
        pump();
        delivered.clear();
    }
    static std::string take(HDDEDATA data) {
        if (!data) return "<none>";
        DWORD size = 0;
        const BYTE* p = DdeAccessData(data, &size);
        std::string out(reinterpret_cast<const char*>(p), size);
        DdeUnaccessData(data);
        DdeFreeDataHandle(data);
        return out;
    }
    static std::string prop(const char* object, const char* property, const char* value = nullptr) {
        return value ? PM_OBJECTPROPERTY(object, property, value, PR_SET)
                     : PM_OBJECTPROPERTY(object, property, "", PR_GET);
    }
    // Lets the peer's server side post what it posted (advised data).
    void post_advise(const char* item) {
        peer->as([&] { DdePostAdvise(peer->instance, peer->hsz("T"), peer->hsz(item)); });
        pump();
    }

    std::optional<Peer> peer;
};

const std::string kForm =
    record({{0, "W"}, {2, "WINDOW"}, {6, "300"}, {7, "200"}, {8, "W"}, {9, "1"}, {10, "1"}});
const std::string kEdit = record({{0, "W.C"},
                                  {2, "EDITFIELD"},
                                  {3, "W"},
                                  {4, "5"},
                                  {5, "5"},
                                  {6, "100"},
                                  {7, "20"},
                                  {8, "hello"},
                                  {9, "1"},
                                  {10, "1"}});
const std::string kList = record({{0, "W.L"},
                                  {2, "LISTBOX"},
                                  {3, "W"},
                                  {4, "5"},
                                  {5, "40"},
                                  {6, "100"},
                                  {7, "80"},
                                  {9, "1"},
                                  {10, "1"},
                                  {22, "a^b"}});

TEST_F(Dde, AnotherApplicationReadsAndSetsPropertiesOfTheTopicsObject) {
    build({kForm, kEdit, kList});
    EXPECT_EQ(peer->connect("NOPE"), 0u);   // no object of that name
    EXPECT_EQ(peer->connect(nullptr), 0u);  // wildcard
    const HCONV edit = peer->connect("W.C");
    const HCONV list = peer->connect("W.L");
    ASSERT_NE(edit, 0u);
    ASSERT_NE(list, 0u);
    // Texts and lists come without a terminating zero.
    EXPECT_EQ(take(peer->transact(edit, XTYP_REQUEST, "TEXT")), "hello");
    EXPECT_EQ(take(peer->transact(list, XTYP_REQUEST, "LIST")),
              std::string("a") + qv::FIELD_MARK + "b");
    // A short answer is not sent, though a poke of it changes the object.
    EXPECT_EQ(take(peer->transact(edit, XTYP_REQUEST, "VISIBLE")), "<none>");
    EXPECT_NE(peer->transact(edit, XTYP_POKE, "TEXT", std::string("new", 4)), 0u);
    EXPECT_EQ(window_text(find_object("W.C")), "new");
    EXPECT_NE(peer->transact(edit, XTYP_POKE, "VISIBLE", std::string("0", 2)), 0u);
    EXPECT_FALSE(IsWindowVisible(find_object("W.C")));
    // Data without a terminator is read as far as it goes.
    EXPECT_NE(peer->transact(edit, XTYP_POKE, "TEXT", "abc"), 0u);
    EXPECT_EQ(window_text(find_object("W.C")), "abc");
    // Advise loops are refused.
    EXPECT_EQ(peer->transact(edit, XTYP_ADVSTART, "TEXT"), 0u);
    // A closed window's name is refused from then on.
    DestroyWindow(form);
    form = 0;
    EXPECT_EQ(peer->connect("W.C"), 0u);
    EXPECT_EQ(take(peer->transact(edit, XTYP_REQUEST, "TEXT")), "<none>");
}

TEST_F(Dde, TheSettingTurnsTheServiceOff) {
    write_setting("DDE Server", "0");
    destroy_monitor();
    ASSERT_TRUE(PM_STARTMONITOR());
    EXPECT_EQ(dde_server(), nullptr);
    build({kForm});
    EXPECT_EQ(peer->connect("W"), 0u);
    DestroyWindow(form);
    write_setting("DDE Server", "1");
    destroy_monitor();
    ASSERT_TRUE(PM_STARTMONITOR());
    build({kForm});
    EXPECT_NE(peer->connect("W"), 0u);
}

TEST_F(Dde, AnExecuteBecomesASystemMonitorCommand) {
    build({kForm, kEdit});
    static std::vector<std::string> typed;
    static LONG original = 0;
    typed.clear();
    const HWND monitor = monitor_window();
    original = GetWindowLong(monitor, GWL_WNDPROC);
    SetWindowLong(monitor, GWL_WNDPROC,
                  LongFromWndProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      if (m == WM_CHAR && w == 0)
                          typed.push_back(window_text(monitor_command_line()));
                      return CallWindowProc(original, h, m, w, l);
                  }));
    const HCONV conv = peer->connect("W");
    ASSERT_NE(conv, 0u);
    EXPECT_NE(peer->transact(conv, XTYP_EXECUTE, nullptr, std::string("STOP ALL", 9)), 0u);
    pump();
    SetWindowLong(monitor, GWL_WNDPROC, original);
    EXPECT_EQ(typed, (std::vector<std::string>{"STOP ALL"}));
    // The monitor ran it: every engine-built window is closed.
    EXPECT_EQ(find_object("W"), 0);
    form = 0;
}

TEST_F(Dde, ALinkedControlFollowsTheItemInEachMode) {
    build({kForm, kEdit});
    EXPECT_EQ(prop("W.C", "DDESERVICE", "SRV"), "");
    // Without a topic yet the service was asked for any topic, which it refused.
    EXPECT_EQ(prop("W.C", "DDEERROR"), "16394");
    prop("W.C", "DDETOPIC", "T");
    prop("W.C", "DDEITEM", "ITEM");
    // AUTO: a hot loop, and the advised value becomes the control's text.
    EXPECT_EQ(prop("W.C", "DDELINK", "AUTO"), "");
    EXPECT_EQ(peer->advises, (std::vector<std::string>{"start ITEM"}));
    peer->value = "second";
    post_advise("ITEM");
    EXPECT_EQ(window_text(find_object("W.C")), "second");
    // A changed item starts a loop on it; "off" is no mode and stops it.
    EXPECT_EQ(prop("W.C", "DDEITEM", "OTHER"), "ITEM");
    EXPECT_EQ(prop("W.C", "DDELINK", "off"), "AUTO");
    EXPECT_EQ(peer->advises, (std::vector<std::string>{"start ITEM", "start OTHER", "stop OTHER"}));
    // HOT and WARM advise without making the control follow; COLD only connects.
    for (const char* mode : {"HOT", "WARM", "COLD"}) {
        SCOPED_TRACE(mode);
        peer->advises.clear();
        prop("W.C", "DDELINK", mode);
        EXPECT_EQ(peer->advises.size(), std::string(mode) == "COLD" ? 0u : 1u);
        peer->value = std::string("v-") + mode;
        post_advise("OTHER");
        EXPECT_EQ(window_text(find_object("W.C")), "second");
    }
    // DDEDATA answers the item's value, a set answers it and then pokes.
    peer->value = "before";
    EXPECT_EQ(prop("W.C", "DDEDATA"), "before");
    EXPECT_EQ(prop("W.C", "DDEDATA", "after"), "before");
    EXPECT_EQ(peer->pokes, (std::vector<std::string>{std::string("after", 6)}));
    // Commands and methods over the link.
    prop("W.C", "DDECOMMAND", "[open]");
    EXPECT_EQ(PM_DDEMETHOD(find_object("W.C"), "DDEPOKE", "raw"), "");
    EXPECT_EQ(control_method(find_object("W.C"), OT_EDITFIELD, "DDEREQUEST", ""), "before");
    EXPECT_EQ(peer->executes, (std::vector<std::string>{std::string("[open]", 7)}));
    EXPECT_EQ(peer->pokes.back(), "raw");  // without its zero
}

TEST_F(Dde, LinksSetUpAtCreationAndTheirErrors) {
    // Created linked AUTO: the control follows at once.
    build({kForm, linked_edit("W.C", "", "AUTO", "ITEM", "SRV"),
           linked_edit("W.D", "", "", "ITEM", "NOBODY")});
    EXPECT_EQ(peer->advises, (std::vector<std::string>{"start ITEM"}));
    peer->value = "live";
    post_advise("ITEM");
    EXPECT_EQ(window_text(find_object("W.C")), "live");
    // No conversation: nothing answers, and the error says why; without a
    // mode DDEDATA asks nothing.
    EXPECT_EQ(prop("W.D", "DDEDATA"), "");
    prop("W.D", "DDESERVICE", "NOBODY");
    EXPECT_EQ(prop("W.D", "DDEERROR"), "16394");
    prop("W.D", "DDELINK", "COLD");
    EXPECT_EQ(prop("W.D", "DDEDATA"), "");
    EXPECT_EQ(PM_DDEMETHOD(find_object("W.D"), "DDEREQUEST", ""), "");
    // A method on an object without an item does nothing.
    EXPECT_EQ(PM_DDEMETHOD(form, "DDEPOKE", "x"), "");
    // A server that does not answer: the request gives nothing.
    peer->answer_requests = false;
    EXPECT_EQ(prop("W.C", "DDEDATA"), "");
    EXPECT_EQ(prop("W.C", "DDEERROR"), std::to_string(DMLERR_NOTPROCESSED));
    // The link and its conversation end with the control.
    DestroyWindow(form);
    form = 0;
    pump();
    EXPECT_EQ(diag::live_dde_instances(), 2u);  // the server's and the peer's
}

TEST_F(Dde, AServerThatNeverAnswersOrAnswersGarbageTimesOut) {
    // A raw server: it answers the initiate, then either never answers a
    // request (it only takes the item atom, which is its own) or answers with
    // a block too short to hold any data.
    static bool garbage = false;
    static HGLOBAL sent = 0;
    garbage = false;
    const HWND raw = peer->as([] { return qvtest::create_test_window("Raw"); });
    qvtest::on_message(
        raw, [](HWND self, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (msg == WM_DDE_INITIATE) {
                char app[16] = "";
                GlobalGetAtomName(LOWORD(lParam), app, sizeof app);
                if (std::string(app) == "RAWSRV")
                    SendMessage(wParam, WM_DDE_ACK, self,
                                MAKELONG(GlobalAddAtom("RAWSRV"), GlobalAddAtom("T")));
                return 0;
            }
            if (msg == WM_DDE_REQUEST) {
                if (garbage) {
                    sent = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 2);
                    PostMessage(wParam, WM_DDE_DATA, self, MAKELONG(sent, HIWORD(lParam)));
                } else {
                    GlobalDeleteAtom(HIWORD(lParam));
                }
                return 0;
            }
            if (msg == WM_DDE_ACK) {
                // A refusal of the garbage leaves the block with its sender.
                if (!(LOWORD(lParam) & DDE_FACK) && sent) GlobalFree(sent);
                sent = 0;
                GlobalDeleteAtom(HIWORD(lParam));
                return 0;
            }
            if (msg == WM_DDE_TERMINATE) {
                PostMessage(wParam, WM_DDE_TERMINATE, self, 0);
                return 0;
            }
            return std::nullopt;
        });
    build({kForm, linked_edit("W.C", "", "COLD", "ITEM", "RAWSRV")});
    EXPECT_EQ(prop("W.C", "DDEERROR"), "0");
    EXPECT_EQ(prop("W.C", "DDEDATA"), "");
    EXPECT_EQ(prop("W.C", "DDEERROR"), std::to_string(DMLERR_DATAACKTIMEOUT));
    garbage = true;
    EXPECT_EQ(prop("W.C", "DDEDATA"), "");
    EXPECT_EQ(window_text(find_object("W.C")), "");
    DestroyWindow(form);
    form = 0;
    pump();
    peer->as([&] { DestroyWindow(raw); });
}

TEST_F(Dde, AdvisedDataRaisesTheControlsOwnDdeAdviseHandlerOnly) {
    build({kForm, linked_edit("W.C", "DDEADVISE*ON_DATA", "HOT", "ITEM", "SRV"),
           linked_edit("W.D", "", "HOT", "ITEM2", "SRV")});
    SetProp(form, "DDEADVISE", GlobalAddAtom("FORM_DATA"));
    peer->value = "news";
    post_advise("ITEM");
    post_advise("ITEM2");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][1], "W.C");
    EXPECT_EQ(delivered[0][3], "DDEADVISE*ON_DATA");
    ASSERT_GE(delivered[0].size(), 5u);
    EXPECT_EQ(delivered[0][4], std::string("news"));
    GlobalDeleteAtom(RemoveProp(form, "DDEADVISE"));
    // Data advised to a form that goes before the event is delivered goes with
    // it: not delivered while the form is destroyed, and its block freed.
    peer->as([&] { DdePostAdvise(peer->instance, peer->hsz("T"), peer->hsz("ITEM")); });
    MSG m;
    for (int round = 0; round < 8; ++round)
        for (const auto& [first, last] : {std::pair<UINT, UINT>{0, PM_EVENTMESSAGE - 1},
                                          std::pair<UINT, UINT>{PM_EVENTMESSAGE + 1, 0xFFFF}})
            while (PeekMessage(&m, 0, first, last, PM_REMOVE)) DispatchMessage(&m);
    ASSERT_TRUE(PeekMessage(&m, form, PM_EVENTMESSAGE, PM_EVENTMESSAGE, PM_NOREMOVE));
    DestroyWindow(form);
    form = 0;
    pump();
    EXPECT_EQ(delivered.size(), 1u);
}

// The raw conversation "PS" of the main window, with a raw client window in
// the peer's task.
class PsConversation : public Dde {
  protected:
    void SetUp() override {
        Dde::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m >= WM_DDE_FIRST && m <= WM_DDE_LAST) return ps_dde_message(h, m, w, l);
            return DefWindowProc(h, m, w, l);
        };
        wc.cbWndExtra = 2;
        wc.hInstance = hInstQuorvue;
        wc.lpszClassName = "PsMain";
        RegisterClass(&wc);
        mainWnd = CreateWindow("PsMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                               hInstQuorvue, nullptr);
        client = peer->as([] { return qvtest::create_test_window("Client"); });
        stranger = peer->as([] { return qvtest::create_test_window("Stranger"); });
        qvtest::clear_message_log();
    }
    void TearDown() override {
        peer->as([&] {
            DestroyWindow(client);
            DestroyWindow(stranger);
        });
        SetWindowWord(mainWnd, 0, 0);
        DestroyWindow(mainWnd);
        UnregisterClass("PsMain", hInstQuorvue);
        Dde::TearDown();
    }
    // Sends WM_DDE_INITIATE from the window; answers the number of acks.
    std::size_t initiate(HWND from, const char* application, const char* topic) {
        const ATOM a = application ? GlobalAddAtom(application) : 0;
        const ATOM t = topic ? GlobalAddAtom(topic) : 0;
        qvtest::clear_message_log();
        peer->as([&] { SendMessage(mainWnd, WM_DDE_INITIATE, from, MAKELONG(a, t)); });
        if (a) GlobalDeleteAtom(a);
        if (t) GlobalDeleteAtom(t);
        std::size_t acks = 0;
        for (const auto& m : qvtest::message_log())
            if (m.hwnd == from && m.message == WM_DDE_ACK) {
                ++acks;
                char name[8] = "";
                GlobalGetAtomName(LOWORD(m.lParam), name, sizeof name);
                EXPECT_STREQ(name, "PS");
                GlobalGetAtomName(HIWORD(m.lParam), name, sizeof name);
                EXPECT_STREQ(name, "PS");
                GlobalDeleteAtom(LOWORD(m.lParam));
                GlobalDeleteAtom(HIWORD(m.lParam));
            }
        return acks;
    }
    std::vector<qvtest::LoggedMessage> got(HWND hwnd, UINT msg) {
        std::vector<qvtest::LoggedMessage> out;
        for (const auto& m : qvtest::message_log())
            if (m.hwnd == hwnd && m.message == msg) out.push_back(m);
        return out;
    }

    HWND mainWnd = 0, client = 0, stranger = 0;
};

TEST_F(PsConversation, InitiateIsAnsweredForPsAndOneClientAtATime) {
    EXPECT_EQ(initiate(client, "OTHER", "PS"), 0u);
    EXPECT_EQ(initiate(client, nullptr, "PS"), 0u);
    EXPECT_EQ(initiate(client, "PS", "OTHER"), 0u);
    EXPECT_EQ(initiate(client, "PS", nullptr), 1u);  // any topic
    EXPECT_EQ(GetWindowWord(mainWnd, 0), client);
    EXPECT_EQ(initiate(stranger, "PS", "PS"), 0u);  // one conversation at a time
    // A client that died without ending the conversation ended it.
    peer->as([&] { DestroyWindow(client); });
    EXPECT_EQ(initiate(stranger, "PS", "PS"), 1u);
    EXPECT_EQ(GetWindowWord(mainWnd, 0), stranger);
    client = peer->as([] { return qvtest::create_test_window("Client"); });
}

TEST_F(PsConversation, AnExecuteIsAcknowledgedWithItsBlockThenRuns) {
    eng().register_native("START_QVWIN", [](engine::NativeCall& call) {
        call.results = {std::string("MYWIN") + qv::VALUE_MARK + qv::VALUE_MARK + "WINDOW" +
                        qv::VALUE_MARK + qv::VALUE_MARK + "0" + qv::VALUE_MARK + "0" +
                        qv::VALUE_MARK + "100" + qv::VALUE_MARK + "100" + qv::VALUE_MARK + "Mine" +
                        qv::VALUE_MARK + "1" + qv::VALUE_MARK + "1"};
    });
    const HWND previousMain = hwndMain;
    hwndMain = mainWnd;
    ASSERT_EQ(initiate(client, "PS", "PS"), 1u);
    auto execute = [&](const char* text) {
        const HGLOBAL commands = new_text_block(text, 1, GMEM_MOVEABLE | GMEM_DDESHARE);
        qvtest::clear_message_log();
        peer->as([&] { PostMessage(mainWnd, WM_DDE_EXECUTE, client, MAKELONG(0, commands)); });
        pump();
        const auto acks = got(client, WM_DDE_ACK);
        EXPECT_EQ(acks.size(), 1u);
        if (!acks.empty()) {
            EXPECT_EQ(acks[0].wParam, mainWnd);
            EXPECT_EQ(static_cast<DWORD>(acks[0].lParam), MAKELONG(0x8000, commands));
        }
        GlobalFree(commands);
    };
    // A command that starts a window: the window takes the conversation over.
    execute("exec mywin");
    const HWND mine = find_object("MYWIN");
    ASSERT_NE(mine, 0);
    EXPECT_EQ(GetWindowWord(mine, 0), client);
    EXPECT_EQ(got(client, WM_DDE_TERMINATE).size(), 0u);
    EXPECT_EQ(GetWindowWord(mainWnd, 0), client);
    // One that starts none (it closes every window): the conversation ends, once.
    execute("STOP ALL");
    EXPECT_FALSE(IsWindow(mine));
    EXPECT_EQ(got(client, WM_DDE_TERMINATE).size(), 1u);
    EXPECT_EQ(GetWindowWord(mainWnd, 0), 0);
    hwndMain = previousMain;
}

TEST_F(PsConversation, AWindowThatTookTheConversationOverEndsItWhenItGoes) {
    ASSERT_EQ(initiate(client, "PS", "PS"), 1u);
    build({kForm});
    // As an execute that started the form leaves it.
    SetWindowWord(form, 0, client);
    const HWND previousMain = hwndMain;
    hwndMain = mainWnd;
    qvtest::clear_message_log();
    DestroyWindow(form);
    form = 0;
    pump();
    hwndMain = previousMain;
    const auto ends = got(client, WM_DDE_TERMINATE);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].wParam, mainWnd);
    EXPECT_EQ(GetWindowWord(mainWnd, 0), 0);
}

TEST_F(PsConversation, TheMainWindowEndsItsConversationWhenItGoes) {
    ASSERT_EQ(initiate(client, "PS", "PS"), 1u);
    qvtest::clear_message_log();
    end_ps_conversation(mainWnd);
    pump();
    EXPECT_EQ(got(client, WM_DDE_TERMINATE).size(), 1u);
    EXPECT_EQ(GetWindowWord(mainWnd, 0), 0);
}

TEST_F(PsConversation, EverythingElseIsRefusedWithWhatItBrought) {
    ASSERT_EQ(initiate(client, "PS", "PS"), 1u);
    const ATOM item = GlobalAddAtom("ITEM");
    for (UINT msg : {WM_DDE_REQUEST, WM_DDE_ADVISE, WM_DDE_UNADVISE, WM_DDE_POKE}) {
        SCOPED_TRACE(msg);
        qvtest::clear_message_log();
        peer->as([&] { PostMessage(mainWnd, msg, client, MAKELONG(CF_TEXT, item)); });
        pump();
        const auto acks = got(client, WM_DDE_ACK);
        ASSERT_EQ(acks.size(), 1u);
        EXPECT_EQ(static_cast<DWORD>(acks[0].lParam), MAKELONG(0, item));
    }
    // An execute from a window that is not the client, or with a handle that
    // names no block, is handed back unrun.
    const HGLOBAL commands = new_text_block("STOP ALL", 1, GMEM_MOVEABLE | GMEM_DDESHARE);
    SetWindowText(monitor_command_line(), "");
    for (const auto& [sender, handle] :
         {std::pair{stranger, commands}, std::pair{client, HGLOBAL(0x7777)}}) {
        // Plain copies: a lambda cannot take structured bindings on every compiler.
        const HWND from = sender;
        const HGLOBAL block = handle;
        qvtest::clear_message_log();
        peer->as([&] { PostMessage(mainWnd, WM_DDE_EXECUTE, from, MAKELONG(0, block)); });
        pump();
        const auto acks = got(from, WM_DDE_ACK);
        ASSERT_EQ(acks.size(), 1u);
        EXPECT_EQ(static_cast<DWORD>(acks[0].lParam), MAKELONG(0, block));
    }
    EXPECT_EQ(window_text(monitor_command_line()), "");
    // The client ends the conversation; the main window answers it.
    qvtest::clear_message_log();
    peer->as([&] { PostMessage(mainWnd, WM_DDE_TERMINATE, client, 0); });
    pump();
    EXPECT_EQ(got(client, WM_DDE_TERMINATE).size(), 1u);
    EXPECT_EQ(GetWindowWord(mainWnd, 0), 0);
    GlobalFree(commands);
    GlobalDeleteAtom(item);
}

}  // namespace
}  // namespace quorvue::testing
