// The table tool launcher's DDE server against a peer that sends anything:
// connections on any service and topic, requests and pokes of any item with
// data of any length, conversations begun and ended in any order. Nothing may
// crash, and once the server is torn down none of its instances may be left.
//
// Input: a series of operations, each one byte and the bytes it takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dictkit/dictkit.h"
#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/user.h"
#include "win/user_agent.h"

using namespace win;

namespace {

class QuietUser : public UserAgent {
  public:
    int message_box(HWND, std::string_view, std::string_view, UINT style) override {
        return message_box_default_button(style);
    }
};

constexpr const char* kNames[] = {"XTUSERVER", "XTUGETARGS",    "XTUARGITEM",
                                  "XTURTN",    "DICTKITCLIENT", "OTHER"};

HTASK peer = 0;
DWORD instance = 0;

HDDEDATA peer_callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) {
    return 0;
}

HSZ name(std::uint8_t b) {
    return DdeCreateStringHandle(instance, kNames[b % 6], CP_WINANSI);
}

void pump() {
    MSG m;
    for (int round = 0; round < 4; ++round)
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietUser user;
    if (!peer) {
        set_user_agent(&user);
        clock::use_virtual(0);
        peer = tasks::create_task("FZPEER.EXE");
        tasks::run_as(peer, [] { DdeInitialize(&instance, peer_callback, APPCMD_CLIENTONLY, 0); });
    }
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    if (TESTSERVER(0, next(), next()) != 0) return 0;
    HCONV conv = 0;
    while (at < size) {
        const std::uint8_t op = next();
        tasks::run_as(peer, [&] {
            DWORD status = 0;
            switch (op % 5) {
                case 0:
                    conv = DdeConnect(instance, name(next()), name(next()), nullptr);
                    break;
                case 1:
                    if (const HDDEDATA answer = DdeClientTransaction(
                            nullptr, 0, conv, name(next()), CF_TEXT, XTYP_REQUEST, 100, &status)) {
                        // The argument block's text blocks are the receiver's.
                        BYTE rec[12] = {};
                        if (DdeGetData(answer, rec, sizeof rec, 0) == sizeof rec)
                            for (int at16 : {6, 8})
                                if (const WORD h =
                                        static_cast<WORD>(rec[at16] | (rec[at16 + 1] << 8)))
                                    GlobalFree(h);
                        DdeFreeDataHandle(answer);
                    }
                    break;
                case 2: {
                    const BYTE bytes[4] = {next(), next(), next(), next()};
                    DdeClientTransaction(bytes, op % 4 + 0u, conv, name(next()),
                                         op & 0x80 ? CF_TEXT : CF_OEMTEXT, XTYP_POKE, 100, &status);
                    break;
                }
                case 3:
                    DdeDisconnect(conv);
                    conv = 0;
                    break;
                default:
                    break;
            }
        });
        pump();
    }
    tasks::run_as(peer, [&] {
        if (conv) DdeDisconnect(conv);
    });
    pump();
    ENDTESTSERVER();
    if (diag::live_dde_instances() != 1) std::abort();
    return 0;
}
