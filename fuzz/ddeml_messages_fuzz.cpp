// DDEML against peers that send anything: the input drives a raw client of a
// DDEML server and a raw server of a DDEML client through sequences of DDE
// messages whose atoms and blocks may be missing, foreign, malformed or the
// library's own, mixed with real transactions, advise loops, held callbacks,
// time-outs on the desktop clock and partners that vanish. Nothing may crash,
// and once both instances are uninitialized no instance, conversation, data
// handle or window of the library may be left.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "byte_input.h"
#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/desktop.h"
#include "win/diag.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/user.h"

using namespace win;

namespace {

using fuzzing::Input;

// The fuzzer sets up a DDEML server, a DDEML client and three raw windows in three tasks, then
// lets the input choose up to 200 steps. A step posts a raw message, runs a transaction, changes
// how the callbacks answer, moves the clock or breaks a connection. All the pieces share this one
// record: the callbacks and the window procedure reach it through a global pointer and store the
// conversation windows that later messages are aimed at. Setup must follow its order, with the
// service registered before anyone connects. At the end both instances are uninitialized and
// leftovers abort the run.
struct Fuzz {
    Input in;
    HTASK server_task = 0, client_task = 0, raw_task = 0;
    DWORD server = 0, client = 0;
    HSZ service = 0, raw_service = 0, topic = 0, item = 0;
    HCONV to_server = 0, to_raw = 0;
    HWND raw_client = 0, raw_server = 0, stranger = 0;
    HWND server_window = 0;  // the server's conversation with the raw client
    HWND client_window = 0;  // the client's conversation with the raw server
    // This is kept even after the block has been freed, so make_word can send a stale handle back.
    HGLOBAL last_sent = 0;   // the last block the library sent a raw window
    std::uint8_t server_mode = 0, client_mode = 0;
    // Counts how deep the server callback is inside DDEML calls that it made itself; at 2 it makes
    // no more of them.
    int depth = 0;
};

// DDEML callbacks and window procedures get no pointer of ours, so they find the state here. It
// must be set before the first window or instance exists.
Fuzz* fuzz = nullptr;

HDDEDATA server_callback(UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD,
                         DWORD) {
    Fuzz& f = *fuzz;
    // One byte steers all the answers, with a different divisor for each kind, so one mode gives a
    // mix of them. Mode 8, for example, accepts a connection, ends the conversation on a poke and
    // blocks an advise start.
    const std::uint8_t mode = f.server_mode;
    switch (type) {
        case XTYP_CONNECT:
            // Refuses for modes such as 6 and 13, and accepts the others.
            return mode % 7 != 6;
        case XTYP_WILDCONNECT: {
            const HSZPAIR pairs[] = {{f.service, f.topic},
                                     {hsz2 ? hsz2 : f.service, f.item},
                                     {mode, static_cast<HSZ>(mode) << 8},
                                     {0, 0}};
            // Between 0 and 3 pairs are handed over, so the closing pair of zeros is never part of
            // the list and the library has to go by the size. The third pair holds made-up string
            // handles: mode 7 gives 7 and 0x700.
            return DdeCreateDataHandle(f.server, pairs, (mode % 4) * sizeof(HSZPAIR), 0, 0, CF_TEXT,
                                       0);
        }
        case XTYP_REQUEST:
        case XTYP_ADVREQ: {
            // CBR_BLOCK is no valid answer to XTYP_ADVREQ, so that type gets 0 here.
            if (mode % 5 == 4) return type == XTYP_REQUEST ? CBR_BLOCK : 0;
            if (mode % 5 == 3) return 0;
            const char text[] = "fuzz";
            // The length runs from 0 to 5, where 5 is the whole text with its ending zero and 4
            // leaves the zero out. With HDATA_APPOWNED the handle stays with the server, and
            // nothing here frees it before DdeUninitialize.
            return DdeCreateDataHandle(f.server, text, mode % 6, 0, hsz2, fmt,
                                       mode & 0x40 ? HDATA_APPOWNED : 0);
        }
        case XTYP_POKE:
        case XTYP_EXECUTE:
            if (mode % 9 == 8 && f.depth < 2) {
                ++f.depth;
                DdeDisconnect(conv);  // the callback ends its own conversation
                --f.depth;
            }
            if (mode % 9 == 7 && f.depth < 2) {
                ++f.depth;
                // Zero for topic and item means all of them, so this can bring XTYP_ADVREQ into
                // the same callback while it is still busy.
                DdePostAdvise(f.server, 0, 0);
                --f.depth;
            }
            // With no buffer this asks for the size only. It also runs after the disconnect above,
            // so the data must still be usable then.
            DdeGetData(data, nullptr, 0, 0);
            // By remainder of 4: 3 blocks, 2 is busy, 1 acknowledges and 0 refuses.
            return mode % 4 == 3 ? CBR_BLOCK : mode % 4 == 2 ? DDE_FBUSY : mode % 4 ? DDE_FACK : 0;
        case XTYP_ADVSTART:
            return mode % 3 == 2 ? CBR_BLOCK : mode % 3;
        default:
            return 0;
    }
}

HDDEDATA client_callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, DWORD, DWORD) {
    Fuzz& f = *fuzz;
    if (type == XTYP_ADVDATA) {
        // A loop started with XTYPF_NODATA brings no data handle.
        if (data) DdeGetData(data, nullptr, 0, 0);
        return f.client_mode % 3 == 2 ? CBR_BLOCK : f.client_mode % 3 ? DDE_FACK : 0;
    }
    return 0;
}

// The raw windows follow the protocol loosely: they answer initiates, free what
// they are sent and answer terminations; what they send comes from the input.
LRESULT raw_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Fuzz& f = *fuzz;
    const WORD low = LOWORD(lParam);
    const WORD high = HIWORD(lParam);
    switch (msg) {
        case WM_DDE_INITIATE:
            // An application atom of 0 is a wildcard and is answered too. The string handle is
            // compared directly with the atom of the message.
            if (hwnd == f.raw_server && (!low || low == f.raw_service)) {
                f.client_window = wParam;
                SendMessage(wParam, WM_DDE_ACK, hwnd,
                            MAKELPARAM(GlobalAddAtom("RAWFZ"), GlobalAddAtom("TOPIC")));
            }
            return 0;
        case WM_DDE_ACK:
            // The first acknowledgement answers the initiate, and its low word is an atom. In
            // later ones the low word is a status, which must not be deleted as an atom.
            if (hwnd == f.raw_client && !f.server_window && wParam) {
                f.server_window = wParam;
                GlobalDeleteAtom(low);
            }
            // String atoms start at 0xC000. Lower values are zero, integer atoms or block handles,
            // and are left alone.
            if (high >= 0xC000) GlobalDeleteAtom(high);
            return 0;
        case WM_DDE_DATA:
        case WM_DDE_POKE:
            f.last_sent = low;
            // One input bit decides whether the block is freed or left behind; blocks left behind
            // are released at the end of the run.
            if (f.in.next() & 1) GlobalFree(low);
            GlobalDeleteAtom(high);
            return 0;
        case WM_DDE_REQUEST:
        case WM_DDE_ADVISE:
        case WM_DDE_UNADVISE:
        case WM_DDE_EXECUTE:
            // The block sits in the high word of an execute and in the low word of an advise;
            // request and unadvise carry none.
            if (msg == WM_DDE_EXECUTE) f.last_sent = high;
            if (msg == WM_DDE_ADVISE) f.last_sent = low;
            PostMessage(wParam, WM_DDE_ACK, hwnd, MAKELPARAM(f.in.next() & 1 ? DDE_FACK : 0, high));
            return 0;
        case WM_DDE_TERMINATE:
            if (f.in.next() & 1) PostMessage(wParam, WM_DDE_TERMINATE, hwnd, 0);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// One word of a message's lParam: nothing, atoms alive, dead or integer,
// blocks new (shared or not, of any header), freed, the library's own, or
// whatever the input says.
WORD make_word(Fuzz& f) {
    // Once the input has run out, next() gives 0, so further words are empty.
    switch (f.in.next() % 9) {
        case 0:
            return 0;
        case 1:
            return GlobalAddAtom(f.in.next() & 1 ? "ITEM" : "OTHER");
        case 2:
            return 0xFEED;
        case 3:
            return 5;
        case 4: {
            // With 0 to 11 bytes the block may be too short even for the header that its message
            // should have.
            const std::uint8_t n = f.in.next() % 12;
            std::vector<BYTE> bytes;
            for (int i = 0; i < n; ++i) bytes.push_back(f.in.next());
            const UINT flags = f.in.next() & 1 ? GMEM_MOVEABLE | GMEM_DDESHARE : GHND;
            return bytes.empty() ? GlobalAlloc(flags, 0) : new_bytes_block(bytes, flags);
        }
        case 5: {
            const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 8);
            GlobalFree(h);
            return h;
        }
        case 6: {
            // The block behind a live data handle is found from its address. The handle itself is
            // not freed here, so a message can name a block that the library still uses.
            const HDDEDATA d = DdeCreateDataHandle(f.server, "own", 4, 0, 0, CF_TEXT, 0);
            DWORD size = 0;
            const HGLOBAL h = GlobalHandle(DdeAccessData(d, &size));
            DdeUnaccessData(d);
            return h;
        }
        case 7:
            return f.last_sent;
        default:
            return f.in.word();
    }
}

void pump() {
    MSG m;
    for (int round = 0; round < 4; ++round)
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void raw_message(Fuzz& f) {
    const std::uint8_t choice = f.in.next();
    // Sender and target are chosen apart, so the partners may not match. Choice 5 sends from the
    // raw client to the server's conversation, as it should be; choice 1 sends from the same
    // window to the client's conversation.
    const HWND from = choice & 1 ? f.raw_client : choice & 2 ? f.raw_server : f.stranger;
    const HWND to = choice & 4 ? f.server_window : f.client_window;
    // The nine DDE messages follow each other from WM_DDE_FIRST, so 0 to 8 covers them all.
    const UINT msg = WM_DDE_FIRST + f.in.next() % 9;
    // The words are made in separate statements because the order of evaluating arguments is not
    // fixed, and the same input must give the same message.
    const WORD low = make_word(f);
    const WORD high = make_word(f);
    if (to && from) PostMessage(to, msg, from, MAKELPARAM(low, high));
    // Without the pump the message waits in the queue, and later steps run before it is delivered.
    if (f.in.next() & 1) pump();
}

void transaction(Fuzz& f) {
    // XTYP_CONNECT is no transaction that a client may ask for; it is there to be refused.
    static const UINT kTypes[] = {XTYP_REQUEST,
                                  XTYP_POKE,
                                  XTYP_EXECUTE,
                                  XTYP_ADVSTART,
                                  XTYP_ADVSTART | XTYPF_NODATA,
                                  XTYP_ADVSTART | XTYPF_ACKREQ,
                                  XTYP_ADVSTOP,
                                  XTYP_CONNECT};
    const std::uint8_t b = f.in.next();
    // The bits of one byte choose the call. For example 0x61 is a poke to the server,
    // asynchronous, in CF_TEXT, with the topic's string as its item.
    const UINT type = kTypes[b % 8];
    const HCONV conv = b & 0x10 ? f.to_raw : f.to_server;
    // A synchronous call waits 50 to 305 milliseconds. An asynchronous one takes no byte from the
    // input for its time-out.
    const DWORD timeout = b & 0x20 ? TIMEOUT_ASYNC : 50 + f.in.next();
    const UINT format = b & 0x40 ? CF_TEXT : f.in.next();
    char data[8] = {};
    const std::uint8_t n = f.in.next() % 8;
    for (int i = 0; i < n; ++i) data[i] = static_cast<char>(f.in.next());
    tasks::run_as(f.client_task, [&] {
        DWORD result = 0;
        const HDDEDATA r = DdeClientTransaction(data, n, conv, b & 0x80 ? f.item : f.topic, format,
                                                type, timeout, &result);
        // Only a synchronous request returns a data handle that the client has to free. Other
        // calls return TRUE or another plain result, which must not be freed.
        if (r && r != TRUE && type == XTYP_REQUEST && timeout != TIMEOUT_ASYNC)
            DdeFreeDataHandle(r);
        // Reading the error also resets it, so the next transaction starts with none.
        DdeGetLastError(f.client);
    });
}

void step(Fuzz& f) {
    // Three of the ten values send raw messages, which makes them the most frequent step.
    switch (f.in.next() % 10) {
        case 0:
        case 1:
        case 2:
            raw_message(f);
            break;
        case 3:
            transaction(f);
            break;
        case 4:
            tasks::run_as(f.server_task,
                          [&] { DdePostAdvise(f.server, 0, f.in.next() & 1 ? f.item : 0); });
            break;
        case 5: {
            static const UINT kCommands[] = {EC_ENABLEALL, EC_ENABLEONE, EC_DISABLE,
                                             EC_QUERYWAITING};
            const std::uint8_t b = f.in.next();
            const DWORD inst = b & 4 ? f.client : f.server;
            // The instance and the task are chosen by the same bit, because an instance is used
            // from the task that initialized it. After EC_DISABLE callbacks are held until a later
            // step enables them again.
            tasks::run_as(b & 4 ? f.client_task : f.server_task,
                          [&] { DdeEnableCallback(inst, 0, kCommands[b % 4]); });
            break;
        }
        case 6:
            f.server_mode = f.in.next();
            f.client_mode = f.in.next();
            break;
        case 7:
            // Up to 2550 milliseconds pass at once, more than the longest synchronous time-out of
            // 305.
            clock::advance(f.in.next() * 10);
            pump();
            break;
        case 8:
            tasks::run_as(f.client_task, [&] {
                if (f.in.next() & 1) {
                    DdeDisconnect(f.to_server);
                    f.to_server = DdeConnect(f.client, f.service, f.topic, nullptr);
                } else {
                    // Two zeros ask for any service and topic. The old handle is overwritten
                    // without a disconnect, so its conversation stays open until the client is
                    // uninitialized.
                    f.to_server = DdeConnect(f.client, 0, 0, nullptr);
                }
            });
            break;
        default:
            // The window goes without a terminate message and is not made again during this input,
            // so its partner is left talking to nothing.
            if (f.in.next() % 4 == 0 && IsWindow(f.raw_server)) DestroyWindow(f.raw_server);
            pump();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Taken once, on the first input, so blocks that live for the whole process are not freed by
    // the cleanup below.
    static const std::vector<HGLOBAL> baseline = diag::live_global_blocks();
    // The clock moves by calls and not by real time, so time-outs come out the same when an input
    // is run again.
    clock::use_virtual(0);
    Fuzz f{Input{data, size}};
    fuzz = &f;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = raw_proc;
    wc.lpszClassName = "FuzzRawDde";
    RegisterClass(&wc);  // again after every desktop reset
    f.server_task = tasks::create_task("SERVER.EXE");
    f.client_task = tasks::create_task("CLIENT.EXE");
    f.raw_task = tasks::create_task("RAW.EXE");
    f.server_mode = f.in.next();
    f.client_mode = f.in.next();
    tasks::run_as(f.server_task, [&] {
        DdeInitialize(&f.server, server_callback, f.in.next() & 1 ? CBF_FAIL_SELFCONNECTIONS : 0,
                      0);
        f.service = DdeCreateStringHandle(f.server, "FZ", CP_WINANSI);
        f.topic = DdeCreateStringHandle(f.server, "TOPIC", CP_WINANSI);
        f.item = DdeCreateStringHandle(f.server, "ITEM", CP_WINANSI);
        DdeNameService(f.server, f.service, 0, DNS_REGISTER);
    });
    tasks::run_as(f.raw_task, [&] {
        f.raw_client = CreateWindow("FuzzRawDde", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        f.raw_server = CreateWindow("FuzzRawDde", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        f.stranger = CreateWindow("FuzzRawDde", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        const ATOM app = GlobalAddAtom("FZ");
        const ATOM topic = GlobalAddAtom("TOPIC");
        // SendMessage returns after the server has answered, so server_window is already set here
        // if it accepted. The sender of an initiate deletes its own atoms afterwards.
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, f.raw_client, MAKELPARAM(app, topic));
        GlobalDeleteAtom(app);
        GlobalDeleteAtom(topic);
    });
    tasks::run_as(f.client_task, [&] {
        DdeInitialize(&f.client, client_callback, APPCMD_CLIENTONLY, 0);
        // This must exist before the second DdeConnect below, since raw_proc compares the atom of
        // the initiate with it.
        f.raw_service = DdeCreateStringHandle(f.client, "RAWFZ", CP_WINANSI);
        const HSZ raw_topic = DdeCreateStringHandle(f.client, "TOPIC", CP_WINANSI);
        f.to_server = DdeConnect(f.client, f.service, f.topic, nullptr);
        f.to_raw = DdeConnect(f.client, f.raw_service, raw_topic, nullptr);
    });
    for (int steps = 0; steps < 200 && !f.in.done(); ++steps) step(f);
    pump();

    // The raw windows go first, so uninitializing has to cope with partners that no longer answer,
    // and so the window count below can reach 0. A step may have destroyed one already.
    for (HWND h : {f.raw_client, f.raw_server, f.stranger})
        if (IsWindow(h)) DestroyWindow(h);
    tasks::run_as(f.client_task, [&] { DdeUninitialize(f.client); });
    tasks::run_as(f.server_task, [&] { DdeUninitialize(f.server); });
    if (diag::live_dde_instances() || diag::live_dde_conversations() ||
        diag::live_dde_data_handles() || diag::live_windows())
        std::abort();
    for (HTASK t : {f.server_task, f.client_task, f.raw_task}) tasks::end_task(t, 0);
    desktop::reset();
    // Blocks that the raw side left behind on purpose are not counted as leaks. They are freed
    // here so that they do not pile up from one input to the next.
    for (HGLOBAL h : diag::live_global_blocks())
        if (std::find(baseline.begin(), baseline.end(), h) == baseline.end()) GlobalFree(h);
    // The record is a local variable, so the pointer must not outlive this call.
    fuzz = nullptr;
    return 0;
}
