// HVT_IPC: the registered message with which the product's other processes
// ask the application manager about its state and hand it engine requests.
#pragma once

#include <cstddef>

#include "win/types.h"

namespace quorvue {

// The request block, a movable global block of 522 bytes that the sender owns;
// its handle is the message's wParam. Packed: the fields sit at the offsets
// the other processes write.
#pragma pack(push, 1)
struct tagIPCREC {
    win::WORD type;        // 2 to 7
    char text1[258];       // not read by the manager
    win::WORD handle;      // 5: receives a block; 6: the request's handle list
    char text2[256];       // not read by the manager
    win::WORD resultLow;   // the answer of types 2, 3, 4, 6, 7
    win::WORD resultHigh;  // 0, or the sign of the low word for types 3, 4, 7
};
#pragma pack(pop)
static_assert(sizeof(tagIPCREC) == 522);
static_assert(offsetof(tagIPCREC, text1) == 2);
static_assert(offsetof(tagIPCREC, handle) == 260);
static_assert(offsetof(tagIPCREC, text2) == 262);
static_assert(offsetof(tagIPCREC, resultLow) == 518);
static_assert(offsetof(tagIPCREC, resultHigh) == 520);

// Request types.
enum : win::WORD {
    IPC_IMPACTMODE = 2,
    IPC_MAYCREATE = 3,
    IPC_APPOPEN = 4,
    IPC_LOGIN = 5,
    IPC_REQUEST = 6,
    IPC_CHECKENGINE = 7,
};

// The message's number (registered under "HVT_IPC" on first use).
win::UINT ipc_message();
// Serves the block: 1 when served, 0 for a null handle, a failed lock or an
// unknown type.
win::LRESULT serve_ipc(win::HGLOBAL block);

}  // namespace quorvue
