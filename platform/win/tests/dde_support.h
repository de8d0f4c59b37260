// The fixture of the DDE tests: a server task and a client task of the
// desktop, each with a DDEML instance whose callback records every transaction
// it gets and answers through a handler the test may replace. The server has
// registered the service "SRV"; by default it accepts the topic "T", answers a
// request for any item with "value" (CF_TEXT) and accepts pokes, executes and
// advise loops.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/user.h"

namespace ddetest {

// One callback transaction as the callback saw it.
struct Xact {
    win::UINT type = 0;
    win::UINT format = 0;
    win::HCONV conv = 0;
    std::string hsz1;
    std::string hsz2;
    bool has_data = false;
    std::string data;
    win::DWORD data1 = 0;
    win::DWORD data2 = 0;
};

using Handler = std::function<win::HDDEDATA(const Xact&, win::HDDEDATA)>;

// A zero handle gives an empty text, which is how the log shows a missing topic, service or item.
// The buffer leaves room to spare, since a string handle holds at most 255 characters.
inline std::string hsz_text(win::DWORD inst, win::HSZ hsz) {
    char buf[300] = "";
    if (hsz) win::DdeQueryString(inst, hsz, buf, sizeof buf, win::CP_WINANSI);
    return buf;
}

// A text as CF_TEXT data holds it, with its zero.
inline std::string z(std::string_view text) {
    // The added zero is part of the string's length, so comparing with z("new") checks four bytes
    // and fails when the terminator was lost on the way.
    return std::string(text) + '\0';
}

// Asks for the size with a null destination first, then copies that many bytes. The handle is not
// freed here, so whoever owned it before still does. A handle that reports size 0 gives an empty
// string.
inline std::string data_text(win::HDDEDATA data) {
    const win::DWORD size = win::DdeGetData(data, nullptr, 0, 0);
    std::string out(size, '\0');
    if (size) win::DdeGetData(data, out.data(), size, 0);
    return out;
}

// A block as raw DDE messages carry it: the header word, the format, the value.
inline win::HGLOBAL dde_block(win::WORD flags, win::UINT format, std::string_view value,
                              win::UINT alloc = win::GMEM_MOVEABLE | win::GMEM_DDESHARE) {
    // Four header bytes come before the value, so "abc" needs 7 bytes. No zero is added; a caller
    // that wants a terminated text passes the zero within value.
    const win::HGLOBAL h = win::GlobalAlloc(alloc, static_cast<win::DWORD>(4 + value.size()));
    win::GlobalLocked<win::BYTE> p(h);
    // Both header words are stored low byte first, the order in which block_flags puts them
    // together again.
    p[0] = win::LOBYTE(flags);
    p[1] = win::HIBYTE(flags);
    p[2] = win::LOBYTE(static_cast<win::WORD>(format));
    p[3] = win::HIBYTE(static_cast<win::WORD>(format));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!value.empty()) std::memcpy(p.get() + 4, value.data(), value.size());
    return h;
}

inline win::HGLOBAL shared_text(std::string_view text) {
    return win::new_text_block(text, 1, win::GMEM_MOVEABLE | win::GMEM_DDESHARE);
}

// The value of a DDE block after its four header bytes.
inline std::string block_value(win::HGLOBAL h) {
    // A block too short for the header counts as having no value; substr(4) would throw on fewer
    // than four bytes.
    const std::string all = win::block_bytes(h);
    return all.size() >= 4 ? all.substr(4) : std::string();
}

// The bytes go through BYTE because a plain char may be signed: 0x80 in the low byte would
// otherwise widen to 0xFF80 and set the whole high byte. The bytes 00 80 give 0x8000.
inline win::WORD block_flags(win::HGLOBAL h) {
    const std::string all = win::block_bytes(h);
    return all.size() >= 2 ? static_cast<win::WORD>(static_cast<win::BYTE>(all[0]) |
                                                    (static_cast<win::BYTE>(all[1]) << 8))
                           : 0;
}

class DdeTest : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        // Set before the instances exist, because answer() finds the fixture through it and
        // returns 0 while it is null.
        current() = this;
        server_task = win::tasks::create_task("SERVER.EXE");
        client_task = win::tasks::create_task("CLIENT.EXE");
        // The server registers "SRV" before the client has an instance, so the client gets no
        // XTYP_REGISTER for it and client_log starts empty. Tests that compare the whole client
        // log depend on this order.
        as_server([&] {
            ASSERT_EQ(win::DdeInitialize(&server, server_callback, server_flags(), 0),
                      win::DMLERR_NO_ERROR);
            service = win::DdeCreateStringHandle(server, "SRV", win::CP_WINANSI);
            win::DdeNameService(server, service, 0, win::DNS_REGISTER);
        });
        as_client([&] {
            ASSERT_EQ(win::DdeInitialize(&client, client_callback, client_flags(), 0),
                      win::DMLERR_NO_ERROR);
            c_service = win::DdeCreateStringHandle(client, "SRV", win::CP_WINANSI);
            c_topic = win::DdeCreateStringHandle(client, "T", win::CP_WINANSI);
            c_item = win::DdeCreateStringHandle(client, "ITEM", win::CP_WINANSI);
        });
        // default_server reads advise_value at the time of the call, so a test can change the
        // answer without replacing the handler.
        on_server = [this](const Xact& x, win::HDDEDATA) { return default_server(x); };
        on_client = [](const Xact& x, win::HDDEDATA) -> win::HDDEDATA {
            return x.type == win::XTYP_ADVDATA ? win::DDE_FACK : 0;
        };
    }

    // The zero checks and IsTask allow for a test that has already ended a task and cleared its
    // instance. The instances go before the tasks that own them, and current() is cleared after
    // both, so callbacks caused by the shutdown still find the fixture.
    void TearDown() override {
        if (client) as_client([&] { win::DdeUninitialize(client); });
        if (server) as_server([&] { win::DdeUninitialize(server); });
        for (win::HTASK t : {client_task, server_task})
            if (win::IsTask(t)) win::tasks::end_task(t, 0);
        current() = nullptr;
        qvtest::DesktopTest::TearDown();
    }

    // SetUp calls this and client_flags before it creates the instances, so a derived fixture sets
    // the callback filters by overriding them.
    virtual win::DWORD server_flags() const { return win::APPCLASS_STANDARD; }
    virtual win::DWORD client_flags() const { return win::APPCMD_CLIENTONLY; }

    // Hands on the result of f, void included. The DDEML calls of one side go through here or
    // as_client, so that they run in the task that created that side's instance.
    template <typename F>
    auto as_server(F&& f) -> decltype(f()) {
        return win::tasks::run_as(server_task, std::forward<F>(f));
    }
    template <typename F>
    auto as_client(F&& f) -> decltype(f()) {
        return win::tasks::run_as(client_task, std::forward<F>(f));
    }

    win::HCONV connect() {
        return as_client([&] { return win::DdeConnect(client, c_service, c_topic, nullptr); });
    }

    // A synchronous transaction of the client.
    win::HDDEDATA transact(win::HCONV conv, std::string_view data, win::UINT type,
                           win::DWORD timeout = 1000, win::DWORD* result = nullptr,
                           win::UINT format = win::CF_TEXT) {
        return as_client([&] {
            // The length counts the zero behind the text, so "new" goes out as 4 bytes and data
            // must be followed by a zero, as a literal is. An empty data becomes a null pointer
            // with length 0, as requests and advise transactions need.
            const bool has = !data.empty();
            return win::DdeClientTransaction(
                has ? data.data() : nullptr, has ? static_cast<win::DWORD>(data.size() + 1) : 0,
                conv, type == win::XTYP_EXECUTE ? 0 : c_item,
                type == win::XTYP_EXECUTE ? 0 : format, type, timeout, result);
        });
    }

    // Reading the code also resets it to DMLERR_NO_ERROR, so ask once, straight after the call
    // that failed.
    win::UINT client_error() {
        return as_client([&] { return win::DdeGetLastError(client); });
    }

    std::vector<win::UINT> types(const std::vector<Xact>& log) const {
        std::vector<win::UINT> out;
        for (const Xact& x : log) out.push_back(x.type);
        return out;
    }

    // Lets the tasks handle what is queued for them, and what they post to
    // each other meanwhile.
    void pump() {
        win::MSG m;
        // A round ends when the peek finds nothing, but a message handled in it may have made
        // another task post a reply. The further rounds pick those up.
        for (int round = 0; round < 8; ++round)
            while (win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
    }

    // The size includes the zero after the text, so the view must be followed by one. Without
    // HDATA_APPOWNED the handle passes to the library when a callback returns it.
    win::HDDEDATA server_data(std::string_view text) {
        return win::DdeCreateDataHandle(
            server, text.data(), static_cast<win::DWORD>(text.size() + 1), 0, 0, win::CF_TEXT, 0);
    }

    win::HDDEDATA default_server(const Xact& x) {
        switch (x.type) {
            case win::XTYP_CONNECT:
                return x.hsz1 == "T" ? win::TRUE : win::FALSE;
            case win::XTYP_REQUEST:
            case win::XTYP_ADVREQ:
                return server_data(advise_value);
            case win::XTYP_POKE:
            case win::XTYP_EXECUTE:
                return win::DDE_FACK;
            case win::XTYP_ADVSTART:
                return win::TRUE;
            // Covers notifications such as XTYP_CONNECT_CONFIRM and XTYP_DISCONNECT, and also
            // refuses XTYP_WILDCONNECT until a test supplies a handler for it.
            default:
                return 0;
        }
    }

    win::HTASK server_task = 0;
    win::HTASK client_task = 0;
    // Zero stands for no instance: DdeInitialize needs it to create a new one, and TearDown skips
    // that side.
    win::DWORD server = 0;
    win::DWORD client = 0;
    win::HSZ service = 0;
    win::HSZ c_service = 0;
    win::HSZ c_topic = 0;
    win::HSZ c_item = 0;
    std::string advise_value = "value";
    Handler on_server;
    Handler on_client;
    std::vector<Xact> server_log;
    std::vector<Xact> client_log;

  private:
    // A DDEML callback receives no pointer of the program's own, so the running fixture has to be
    // reachable through a static.
    static DdeTest*& current() {
        static DdeTest* t = nullptr;
        return t;
    }

    // Copies texts and data while the callback runs, since the handles it was lent may be gone by
    // the time the test looks at the log.
    static Xact record(win::DWORD inst, win::UINT type, win::UINT fmt, win::HCONV conv,
                       win::HSZ hsz1, win::HSZ hsz2, win::HDDEDATA data, win::DWORD d1,
                       win::DWORD d2) {
        Xact x{type, fmt, conv, hsz_text(inst, hsz1), hsz_text(inst, hsz2), false, {}, d1, d2};
        // A finished transaction without data passes TRUE in place of a handle; reading it as one
        // would fail and leave an error code behind.
        if (data && data != static_cast<win::HDDEDATA>(win::TRUE)) {
            x.has_data = true;
            x.data = data_text(data);
        }
        return x;
    }

    // Both callbacks: the transaction is logged, then the test's handler answers.
    static win::HDDEDATA answer(bool server_side, win::UINT type, win::UINT fmt, win::HCONV conv,
                                win::HSZ hsz1, win::HSZ hsz2, win::HDDEDATA data, win::DWORD d1,
                                win::DWORD d2) {
        DdeTest* t = current();
        if (!t) return 0;
        const Xact x =
            record(server_side ? t->server : t->client, type, fmt, conv, hsz1, hsz2, data, d1, d2);
        (server_side ? t->server_log : t->client_log).push_back(x);
        // The entry is already in the log here, so a handler sees its own transaction counted: a
        // size of 1 means the first. It gets the local x, which stays valid if the log grows
        // meanwhile.
        const Handler& handler = server_side ? t->on_server : t->on_client;
        return handler ? handler(x, data) : 0;
    }

    static win::HDDEDATA server_callback(win::UINT type, win::UINT fmt, win::HCONV conv,
                                         win::HSZ hsz1, win::HSZ hsz2, win::HDDEDATA data,
                                         win::DWORD d1, win::DWORD d2) {
        return answer(true, type, fmt, conv, hsz1, hsz2, data, d1, d2);
    }

    static win::HDDEDATA client_callback(win::UINT type, win::UINT fmt, win::HCONV conv,
                                         win::HSZ hsz1, win::HSZ hsz2, win::HDDEDATA data,
                                         win::DWORD d1, win::DWORD d2) {
        return answer(false, type, fmt, conv, hsz1, hsz2, data, d1, d2);
    }
};

}  // namespace ddetest
