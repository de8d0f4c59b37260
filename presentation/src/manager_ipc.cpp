/*
 * Answers requests that arrive as a global memory block: the type field picks the case, and the
 * answer goes back into the same block, as a two-word number or as the handle of a newly allocated
 * block. The return value tells whether the block could be locked and its type was known, not
 * whether an answer was written.
 */
#include "manager_ipc.h"

#include <cstring>
#include <string>

#include "app_login.h"
#include "common_api.h"
#include "main_window.h"
#include "manager_state.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "win/atoms.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/messages.h"

namespace quorvue {

namespace {

void set_result(tagIPCREC& record, int value, bool sign_extend) {
    record.resultLow = static_cast<win::WORD>(value);
    // With sign_extend the high word repeats the sign of the low one: -1 is stored as 0xFFFF,
    // 0xFFFF and 5 as 5, 0.
    record.resultHigh = sign_extend && static_cast<std::int16_t>(record.resultLow) < 0 ? 0xFFFF : 0;
}

}  // namespace

win::UINT ipc_message() {
    static const win::UINT message = win::RegisterWindowMessage("HVT_IPC");
    return message;
}

win::LRESULT serve_ipc(win::HGLOBAL block) {
    if (!block) return 0;
    win::GlobalLocked<tagIPCREC> record(block);
    if (!record) return 0;
    switch (record->type) {
        case IPC_IMPACTMODE:
            set_result(*record, appSettings.impact_analysis, false);
            return 1;
        case IPC_MAYCREATE:
            set_result(*record, mayCreate, true);
            return 1;
        case IPC_APPOPEN:
            set_result(*record, applicationOpen, true);
            return 1;
        case IPC_LOGIN: {
            // Without an open application the request still counts as served, but the handle field
            // keeps what the sender put there.
            if (!applicationOpen) return 1;
            std::string text = appLogin.application ? appLogin.application : "";
            text += qv::FIELD_MARK;
            text += appLogin.user ? appLogin.user : "";
            text += qv::FIELD_MARK;
            if (appLogin.password) text += appLogin.password;
            // At most 255 bytes go into the zero-filled block of 256, so a zero byte always ends
            // the text.
            if (text.size() > 255) text.resize(255);
            const win::HGLOBAL login =
                win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT | win::GMEM_DDESHARE, 256);
            if (!login) return 1;
            {
                win::GlobalLocked<char> out(login);
                if (!out) {
                    win::GlobalFree(login);
                    return 1;
                }
                std::memcpy(out.get(), text.data(), text.size());
            }
            // Once its handle is stored here, the block is no longer freed by this code.
            record->handle = login;
            return 1;
        }
        case IPC_REQUEST:
            set_result(*record, PM_SUBMITIPCREQUEST(record->handle), false);
            return 1;
        case IPC_CHECKENGINE:
            set_result(*record, QVCCHECKENGINE(0, nullptr), true);
            return 1;
        default:
            return 0;
    }
}

}  // namespace quorvue
