// Conversations: their hidden windows, how they end (by either side, or because
// a window went), DdeDisconnect and DdeQueryConvInfo.
#include <algorithm>
#include <cstring>

#include "ddeml_state.h"
#include "win/desktop.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/window.h"

namespace win::ddeml {
namespace {

constexpr const char* kConversationClass = "DdemlConversation";

// Messages sent while CreateWindow is still running find no record, as open_conversation adds it
// afterwards, and so get the default handling. The same goes for messages after the record was
// removed.
LRESULT conversation_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto conv = conversation_of(hwnd);
    if (!conv) return DefWindowProc(hwnd, msg, wParam, lParam);
    // This test must precede the range test below, which also covers WM_DDE_ACK.
    if (msg == WM_DDE_ACK && conv->client && conv->initiating) {
        initiate_answered(conv, wParam, LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST) {
        receive(conv, MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
        return 0;
    }
    switch (msg) {
        case kRunHeldMessage:
            run_held(conv);
            return 0;
        case kPartnerGoneMessage:
            // The message was queued, so the conversation may have ended in the meantime; state
            // and window are looked at again.
            if (conv->state == ConvState::kConnected && !IsWindow(conv->partner))
                partner_gone(conv);
            return 0;
        case WM_TIMER:  // the waiting loops look at the clock
            return 0;
        case WM_NCDESTROY:
            // The usual end of a conversation: other functions call DestroyWindow and leave the
            // release of the record to this case.
            close_conversation(conv);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

const desktop::BuiltinClass conversation_class{
    WNDCLASS{0, conversation_proc, 0, 0, 0, 0, 0, 0, nullptr, kConversationClass}};

// A partner window that goes without WM_DDE_TERMINATE (a raw program's, or a
// task's that ended) ends its conversations; they hear of it through their
// queue, so a loop waiting for an answer wakes.
void watch_partners() {
    // One listener serves all conversations, so it is added with the first one opened.
    static bool watching = false;
    if (watching) return;
    watching = true;
    desktop::add_window_destroy_listener([](HWND hwnd) {
        // Conversations that are already terminating need no message: the condition in
        // end_conversations tests the partner's window itself.
        for (const auto& conv : conversations_with(hwnd))
            if (!conv->closed && conv->state == ConvState::kConnected)
                PostMessage(conv->window, kPartnerGoneMessage, 0, 0);
    });
}

// What came for a conversation that has ended: answers still settle the
// transactions they belong to, everything else is released.
void absorb(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    if (msg.wParam != conv->partner) return;
    if (msg.message == WM_DDE_ACK) {
        if (conv->client)
            client_message(conv, msg);
        else
            server_message(conv, msg);
        return;
    }
    release_incoming(*conv, msg);
}

// Both lists are emptied, so a second call does nothing. That happens when partner_gone has
// cleared a client's links and close_conversation comes later.
void clear_links(Conversation& conv) {
    for (const Link& link : conv.links) drop_ref(link.item);
    conv.links.clear();
    // Data still unacknowledged is freed by the client when its answer cannot
    // be posted; it is no longer ours.
    for (const SentData& s : conv.sent) {
        release_block(s.block);
        drop_ref(s.item);
    }
    conv.sent.clear();
}

// False means that no answer can be expected, and end_conversations then does not wait for this
// partner.
bool post_terminate(Conversation& conv) {
    return conv.partner && IsWindow(conv.partner) &&
           post(conv.partner, WM_DDE_TERMINATE, conv.window, 0, 0);
}

}  // namespace

// Returns a record in state kConnecting without names; the caller sets both. Null means the window
// could not be made, and nothing was recorded.
std::shared_ptr<Conversation> open_conversation(const std::shared_ptr<Instance>& instance,
                                                bool client, HWND partner) {
    tasks::TaskScope scope(instance->task);
    const HWND hwnd = CreateWindow(kConversationClass, "", WS_CHILD, 0, 0, 0, 0, instance->window,
                                   0, tasks::instance_of(instance->task), nullptr);
    if (!hwnd) return nullptr;
    watch_partners();
    auto conv = std::make_shared<Conversation>();
    conv->instance = instance->id;
    conv->client = client;
    conv->window = hwnd;
    conv->partner = partner;
    add_conversation(conv);
    return conv;
}

// Runs a message loop, so callbacks and other conversations may act during the wait. Callers must
// look at their records again afterwards.
bool wait_until(HWND timer_window, DWORD timeout_ms, const std::function<bool()>& done) {
    if (done()) return true;
    static UINT next_timer = 0;
    // Ids run from 0x4001 to 0xBFFF and then start over. A wait nested in another on the same
    // window thus has its own timer, and ending it leaves the outer one running.
    next_timer = next_timer >= 0x7FFF ? 1 : next_timer + 1;
    const UINT id = 0x4000 + next_timer;
    // The timer merely wakes the loop; the clock decides. A timeout of 100000 ms gives a 65535 ms
    // timer, whose first tick finds time left and whose second ends the wait.
    const UINT elapse = static_cast<UINT>(std::clamp<DWORD>(timeout_ms, 1, 0xFFFF));
    const bool timer = timer_window && SetTimer(timer_window, id, elapse, nullptr);
    const DWORD start = GetTickCount();
    bool timed_out = false;
    desktop::run_modal_loop(0, MSGF_DDEMGR, [&] {
        if (done()) return true;
        // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        timed_out = GetTickCount() - start >= timeout_ms;
        return timed_out;
    });
    if (timer && IsWindow(timer_window)) KillTimer(timer_window, id);
    // The condition is asked once more, so a loop that stopped for another reason does not count
    // as success.
    return !timed_out && done();
}

// Works in three passes: all terminates are posted before the wait begins, so five silent partners
// cost one second together instead of five.
void end_conversations(const std::vector<std::shared_ptr<Conversation>>& convs, bool wait) {
    for (const auto& conv : convs) {
        if (conv->closed || conv->state != ConvState::kConnected) continue;
        conv->state = post_terminate(*conv) ? ConvState::kTerminating : ConvState::kTerminated;
    }
    const auto answered = [&] {
        return std::all_of(convs.begin(), convs.end(), [](const auto& c) {
            // The state leaves kTerminating when the partner's own WM_DDE_TERMINATE reaches
            // partner_gone. A destroyed partner window counts as an answer.
            return c->closed || c->state != ConvState::kTerminating || !IsWindow(c->partner);
        });
    };
    if (wait && !answered()) {
        // One timer on a window that is still open is enough to wake the shared loop.
        HWND timer_window = 0;
        for (const auto& c : convs)
            if (!c->closed && c->window) timer_window = c->window;
        wait_until(timer_window, kTerminateWaitMs, answered);
    }
    for (const auto& conv : convs) {
        if (conv->closed) continue;
        // Destroying the window closes the conversation through WM_NCDESTROY. With the window
        // already gone that message will not come, so the record is closed directly.
        if (IsWindow(conv->window))
            DestroyWindow(conv->window);
        else
            close_conversation(conv);
    }
}

// While we are terminating this is the awaited answer; on a live conversation it is the partner's
// own ending, which we answer, clean up and report.
void partner_gone(const std::shared_ptr<Conversation>& conv) {
    if (conv->closed) return;
    if (conv->state == ConvState::kTerminating) {
        conv->state = ConvState::kTerminated;  // the answer to our own WM_DDE_TERMINATE
        return;
    }
    if (conv->state == ConvState::kTerminated) return;
    post_terminate(*conv);
    // Set before the callback runs, so closing the conversation from there does not post a second
    // WM_DDE_TERMINATE.
    conv->state = ConvState::kTerminated;
    // Held messages, pending transactions and links are settled before XTYP_DISCONNECT, so the
    // callback sees a conversation with no work left.
    release_held(*conv);
    fail_pending(*conv, DMLERR_SERVER_DIED);
    clear_links(*conv);
    const auto instance = find_instance(conv->instance);
    if (instance && !(instance->flags & CBF_SKIP_DISCONNECTS))
        call_back(instance, conv.get(), XTYP_DISCONNECT, 0, conv->handle, 0, 0, 0, 0,
                  conv->self ? 1 : 0);
    // A client's handle stays valid, as a terminated conversation, until
    // DdeDisconnect; a server's goes now.
    if (!conv->client && !conv->closed && IsWindow(conv->window)) DestroyWindow(conv->window);
}

// May be reached twice for one conversation; the closed flag makes the second call do nothing.
void close_conversation(const std::shared_ptr<Conversation>& conv) {
    if (conv->closed) return;
    if (conv->state == ConvState::kConnected || conv->state == ConvState::kConnecting)
        post_terminate(*conv);
    conv->state = ConvState::kTerminated;
    // The queue is emptied before fail_pending, so an answer that has already arrived still
    // settles its transaction instead of being counted as a failure.
    for (const MSG& m : desktop::take_posted(conv->window, WM_DDE_FIRST, WM_DDE_LAST))
        absorb(conv, m);
    release_held(*conv);
    fail_pending(*conv, DMLERR_SERVER_DIED);
    clear_links(*conv);
    drop_ref(conv->service);
    drop_ref(conv->topic);
    drop_ref(conv->service_requested);
    // Others may still hold the record through a shared pointer; zeros keep them from using atoms
    // whose references are gone.
    conv->service = conv->topic = conv->service_requested = 0;
    conv->closed = true;
    remove_conversation(conv->handle);
}

}  // namespace win::ddeml

namespace win {

using ddeml::ConvState;

// Also takes a client conversation that its partner has ended: nothing is posted or waited for
// then, and the window and record go.
BOOL DdeDisconnect(HCONV hConv) {
    const auto conv = ddeml::find_conversation(hConv);
    if (!conv) return FALSE;
    ddeml::end_conversations({conv}, true);
    return TRUE;
}

UINT DdeQueryConvInfo(HCONV hConv, DWORD idTransaction, CONVINFO* pConvInfo) {
    const auto conv = ddeml::find_conversation(hConv);
    if (!conv) return 0;
    const auto instance = ddeml::find_instance(conv->instance);
    if (!instance) return 0;
    // The caller's cb sets how much is written, so it must be readable and cover at least its own
    // field.
    if (!pConvInfo || pConvInfo->cb < sizeof(DWORD)) {
        ddeml::fail(*instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    std::shared_ptr<ddeml::Transaction> t;
    // Abandoned transactions are passed over as if unknown. QID_SYNC looks for id 0, the mark of a
    // synchronous transaction, and finding none is no error.
    for (const auto& p : conv->pending) {
        if (p->abandoned) continue;
        if (idTransaction == QID_SYNC ? p->id == 0 : p->id == idTransaction) t = p;
    }
    if (idTransaction != QID_SYNC && !t) {
        ddeml::fail(*instance, DMLERR_UNFOUND_QUEUE_ID);
        return 0;
    }
    CONVINFO info{};
    // A caller with a shorter structure gets just its beginning: with cb 16, 16 bytes are copied
    // and 16 is returned.
    info.cb = std::min<DWORD>(pConvInfo->cb, sizeof(CONVINFO));
    info.hConvPartner = conv->partner_conv;
    info.hszSvcPartner = conv->service;
    info.hszServiceReq = conv->service_requested;
    info.hszTopic = conv->topic;
    const bool connected = conv->state == ConvState::kConnected;
    // This is the value for an idle conversation; a transaction found above replaces it with its
    // own state.
    info.wConvst = connected ? XST_CONNECTED : XST_NULL;
    if (t) {
        info.hszItem = t->item;
        info.wFmt = t->format;
        info.wType = t->type;
        // The flags are masked off so that, for example, an XTYP_ADVSTART with XTYPF_NODATA still
        // matches its case.
        switch (t->type & ~(XTYPF_NODATA | XTYPF_ACKREQ)) {
            case XTYP_REQUEST:
                info.wConvst = XST_REQSENT;
                break;
            case XTYP_POKE:
                info.wConvst = XST_POKESENT;
                break;
            case XTYP_EXECUTE:
                info.wConvst = XST_EXECSENT;
                break;
            case XTYP_ADVSTART:
                info.wConvst = XST_ADVSENT;
                break;
            case XTYP_ADVSTOP:
                info.wConvst = XST_UNADVSENT;
                break;
            default:
                break;
        }
    }
    // The bits are independent: a connected client with an advise loop to a DDEML partner reports
    // ST_CONNECTED, ST_ADVISE, ST_ISLOCAL and ST_CLIENT together.
    info.wStatus = (connected ? ST_CONNECTED : 0) | (conv->links.empty() ? 0 : ST_ADVISE) |
                   (conv->partner_conv ? ST_ISLOCAL : 0) |
                   (conv->blocked || instance->disabled ? ST_BLOCKED : 0) |
                   (conv->client ? ST_CLIENT : 0) |
                   (conv->state == ConvState::kTerminated ? ST_TERMINATED : 0) |
                   (conv->block_next ? ST_BLOCKNEXT : 0) | (conv->self ? ST_ISSELF : 0);
    info.wLastError = instance->last_error;
    info.ConvCtxt = conv->context;
    std::memcpy(pConvInfo, &info, info.cb);
    return static_cast<UINT>(info.cb);
}

}  // namespace win
