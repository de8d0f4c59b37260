// Raw DDE: the structures the messages' global blocks hold and their status
// flags (win/messages.h numbers the messages, WM_DDE_FIRST = 0x03E0 ...).
//
// wParam is always the window that sends the message; lParam packs two 16-bit
// values with MAKELONG(low, high):
//   WM_DDE_INITIATE   aApplication, aTopic   sent (HWND_BROADCAST: every top-level
//                                            window); 0 atoms stand for any
//   WM_DDE_ACK        aApplication, aTopic   sent, the answer to WM_DDE_INITIATE
//                     wStatus, hCommands     posted, the answer to WM_DDE_EXECUTE
//                     wStatus, aItem         posted, the answer to the others
//   WM_DDE_ADVISE     hOptions, aItem        hOptions holds a DDEADVISE
//   WM_DDE_UNADVISE   cfFormat, aItem        0 for every format, every item
//   WM_DDE_DATA       hData, aItem           hData holds a DDEDATA; 0 for the
//                                            notice of a warm link
//   WM_DDE_REQUEST    cfFormat, aItem
//   WM_DDE_POKE       hData, aItem           hData holds a DDEPOKE
//   WM_DDE_EXECUTE    0, hCommands           the command text with its zero
//   WM_DDE_TERMINATE  0
// Atoms are global atoms and blocks movable GMEM_DDESHARE blocks. Who frees
// what: the receiver of an acknowledgement deletes its atom; a positive answer
// to WM_DDE_ADVISE frees hOptions and one to WM_DDE_POKE or WM_DDE_DATA frees
// hData when fRelease is set, a negative one leaves them to the sender; the
// server never frees hCommands, which comes back with the acknowledgement. A
// window that has posted WM_DDE_TERMINATE answers nothing more and frees what
// later messages bring.
#pragma once

#include <cstddef>

#include "win/messages.h"
#include "win/types.h"

namespace win {

// The status word of WM_DDE_ACK.
struct DDEACK {
    WORD bAppReturnCode : 8, reserved : 6, fBusy : 1, fAck : 1;
};

// hOptions of WM_DDE_ADVISE: fDeferUpd asks for a warm link (notices without
// data), fAckReq for an acknowledgement of every WM_DDE_DATA.
struct DDEADVISE {
    WORD reserved : 14, fDeferUpd : 1, fAckReq : 1;
    SHORT cfFormat;
};

// hData of WM_DDE_DATA; the value follows the first four bytes.
struct DDEDATA {
    WORD unused : 12, fResponse : 1, fRelease : 1, reserved : 1, fAckReq : 1;
    SHORT cfFormat;
    BYTE Value[1];
};

// hData of WM_DDE_POKE.
struct DDEPOKE {
    WORD unused : 13, fRelease : 1, fReserved : 2;
    SHORT cfFormat;
    BYTE Value[1];
};

static_assert(sizeof(DDEACK) == 2);
static_assert(sizeof(DDEADVISE) == 4);
static_assert(offsetof(DDEDATA, Value) == 4);
static_assert(offsetof(DDEPOKE, Value) == 4);

// The bits of those words as numbers.
constexpr WORD DDE_FACK = 0x8000;
constexpr WORD DDE_FBUSY = 0x4000;
constexpr WORD DDE_FDEFERUPD = 0x4000;
constexpr WORD DDE_FACKREQ = 0x8000;
constexpr WORD DDE_FRELEASE = 0x2000;
constexpr WORD DDE_FREQUESTED = 0x1000;
constexpr WORD DDE_FAPPSTATUS = 0x00FF;
constexpr WORD DDE_FNOTPROCESSED = 0x0000;

}  // namespace win
