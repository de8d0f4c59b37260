// Incoming messages of a conversation, and the transactions held back from the
// callback: while the conversation or instance is disabled (EC_DISABLE, or a
// callback that answered CBR_BLOCK), and while the callback runs for the same
// conversation (a loop inside it must not answer out of order). Held messages
// keep their atoms and blocks until they are handled or the conversation ends.
#include "ddeml_state.h"
#include "win/window.h"

namespace win::ddeml {
namespace {

bool calls_back(const Conversation& conv, const MSG& msg) {
    return conv.client ? client_calls_back(conv, msg) : server_calls_back(msg);
}

bool dispatch(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    return conv->client ? client_message(conv, msg) : server_message(conv, msg);
}

bool halted(const Conversation& conv, const Instance& instance) {
    return conv.blocked || instance.disabled;
}

// Handles one message that reaches the callback; false when it was held back.
bool handle(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    if (dispatch(conv, msg)) {
        if (conv->block_next) {
            conv->block_next = false;
            conv->blocked = true;
        }
        return true;
    }
    if (conv->closed || conv->state != ConvState::kConnected) {
        release_incoming(*conv, msg);
        return true;
    }
    conv->held.push_front(msg);
    conv->blocked = true;
    return false;
}

}  // namespace

void receive(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    // What does not come from the partner is nobody's to answer or free here.
    if (msg.wParam != conv->partner || !conv->partner) return;
    if (msg.message == WM_DDE_TERMINATE) {
        partner_gone(conv);
        return;
    }
    const auto instance = find_instance(conv->instance);
    if (conv->state != ConvState::kConnected || !instance) {
        // After WM_DDE_TERMINATE only answers still count.
        if (msg.message == WM_DDE_ACK)
            dispatch(conv, msg);
        else
            release_incoming(*conv, msg);
        return;
    }
    if (!calls_back(*conv, msg)) {
        dispatch(conv, msg);
        return;
    }
    if (halted(*conv, *instance) || conv->in_callback > 0 || !conv->held.empty()) {
        if (conv->held.size() >= kMaxHeld) {
            refuse(*conv, msg);
            return;
        }
        conv->held.push_back(msg);
        if (!halted(*conv, *instance)) PostMessage(conv->window, kRunHeldMessage, 0, 0);
        return;
    }
    handle(conv, msg);
}

void run_held(const std::shared_ptr<Conversation>& conv) {
    while (!conv->closed && conv->state == ConvState::kConnected && !conv->held.empty()) {
        const auto instance = find_instance(conv->instance);
        if (!instance || halted(*conv, *instance) || conv->in_callback > 0) return;
        const MSG msg = conv->held.front();
        conv->held.pop_front();
        if (!handle(conv, msg) || conv->blocked) return;
    }
}

void release_held(Conversation& conv) {
    while (!conv.held.empty()) {
        const MSG msg = conv.held.front();
        conv.held.pop_front();
        release_incoming(conv, msg);
    }
}

}  // namespace win::ddeml

namespace win {

BOOL DdeEnableCallback(DWORD idInst, HCONV hConv, UINT wCmd) {
    const auto instance = ddeml::find_instance(idInst);
    if (!instance) return FALSE;
    const auto named = ddeml::conversations_named(*instance, hConv, false);
    if (!named) return FALSE;
    const auto& convs = *named;
    switch (wCmd) {
        case EC_QUERYWAITING:
            for (const auto& conv : convs)
                if (!conv->held.empty()) return TRUE;
            return FALSE;
        case EC_DISABLE:
            if (!hConv) instance->disabled = true;
            for (const auto& conv : convs) conv->blocked = true;
            return TRUE;
        case EC_ENABLEALL:
        case EC_ENABLEONE:
            if (!hConv) instance->disabled = false;
            for (const auto& conv : convs) {
                conv->blocked = false;
                conv->block_next = wCmd == EC_ENABLEONE;
                // From inside a callback the held transactions run once it returned.
                if (instance->in_callback > 0)
                    PostMessage(conv->window, ddeml::kRunHeldMessage, 0, 0);
                else
                    ddeml::run_held(conv);
            }
            return TRUE;
        default:
            return ddeml::fail(*instance, DMLERR_INVALIDPARAMETER);
    }
}

}  // namespace win
