// Making conversations: DdeConnect broadcasts WM_DDE_INITIATE from a new
// client window and keeps the first server that answers; an instance's window
// answers initiates after asking its callback (XTYP_CONNECT, or
// XTYP_WILDCONNECT for a 0 service or topic) with one WM_DDE_ACK per accepted
// service and topic, each from a new server window.
#include <algorithm>
#include <cstring>

#include "ddeml_state.h"
#include "win/tasks.h"
#include "win/window.h"

namespace win::ddeml {
namespace {

// The record is filled in and marked connected before WM_DDE_ACK is sent, because a client
// conversation handles that message inside SendMessage: initiate_answered finds this record by its
// window and links the two handles.
void accept(const std::shared_ptr<Instance>& instance, HWND client, ATOM service, ATOM topic,
            ATOM requested, bool self) {
    const auto conv = open_conversation(instance, false, client);
    if (!conv) return;
    // The three names take a reference apiece, even when service and requested are the same atom,
    // since close_conversation drops them one by one.
    conv->service = add_ref(service);
    conv->topic = add_ref(topic);
    conv->service_requested = add_ref(requested);
    conv->self = self;
    conv->state = ConvState::kConnected;
    // The atoms of the answer are made for the client, which deletes them.
    SendMessage(client, WM_DDE_ACK, conv->window, MAKELPARAM(add_ref(service), add_ref(topic)));
    // SendMessage ran the client's code, which may have destroyed this window and so closed the
    // conversation. A closed one gets no confirmation.
    if (conv->closed || (instance->flags & CBF_SKIP_CONNECT_CONFIRMS)) return;
    call_back(instance, conv.get(), XTYP_CONNECT_CONFIRM, 0, conv->handle, conv->topic,
              conv->service, 0, 0, self ? 1 : 0);
}

}  // namespace

// Two full names lead to one yes-or-no XTYP_CONNECT; a 0 for either leads to XTYP_WILDCONNECT,
// whose answer lists the pairs to accept.
void answer_initiate(const std::shared_ptr<Instance>& instance, HWND client, ATOM app, ATOM topic) {
    if (instance->closing || (instance->flags & (APPCMD_CLIENTONLY | CBF_FAIL_CONNECTIONS))) return;
    if (!IsWindow(client) || (app && !atom_alive(app)) || (topic && !atom_alive(topic))) return;
    const auto client_conv = conversation_of(client);
    const bool self = client_conv && client_conv->instance == instance->id;
    if (self && (instance->flags & CBF_FAIL_SELFCONNECTIONS)) return;
    ATOM service = 0;
    if (app) {
        // A registered name replaces the name asked for, while accept still records the requested
        // one. With the filter off, an unregistered name goes to the callback as it came.
        service = registered_service(*instance, app);
        if (!service) {
            if (instance->filter) return;
            service = app;
        }
    } else if (instance->services.empty()) {
        return;  // only a server with names answers for any service
    }
    if (app && topic) {
        const HDDEDATA r =
            call_back(instance, nullptr, XTYP_CONNECT, 0, 0, topic, service, 0, 0, self ? 1 : 0);
        // CBR_BLOCK is nonzero but counts as a refusal here. The closing flag is read again
        // because the callback may have begun to end the instance.
        if (r && r != CBR_BLOCK && !instance->closing)
            accept(instance, client, service, topic, app, self);
        return;
    }
    const HDDEDATA pairs =
        call_back(instance, nullptr, XTYP_WILDCONNECT, 0, 0, topic, service, 0, 0, self ? 1 : 0);
    if (!pairs || pairs == CBR_BLOCK) return;
    const auto bytes = take_answer(instance->id, pairs);
    if (!bytes) return;
    // A trailing partial pair is dropped by the division, and a list of 300 pairs is cut to 256.
    const std::size_t count = std::min(bytes->size() / sizeof(HSZPAIR), kMaxWildPairs);
    // Both conditions are tested again for each pair, since accept runs the client's code and the
    // callback, and either may end the instance or the client window.
    for (std::size_t i = 0; i < count && !instance->closing && IsWindow(client); ++i) {
        HSZPAIR pair;
        std::memcpy(&pair, bytes->data() + i * sizeof(HSZPAIR), sizeof pair);
        if (!pair.hszSvc && !pair.hszTopic) break;
        // An atom has 16 bits: without this test the cast would turn 0x1C001 into 0xC001 and offer
        // another name.
        if (pair.hszSvc > 0xFFFF || pair.hszTopic > 0xFFFF) continue;
        const auto s = static_cast<ATOM>(pair.hszSvc);
        const auto t = static_cast<ATOM>(pair.hszTopic);
        if (atom_alive(s) && atom_alive(t)) accept(instance, client, s, t, app, self);
    }
}

// Takes over both atoms of the answer: they end up in the conversation or are dropped, on
// whichever path is taken.
void initiate_answered(const std::shared_ptr<Conversation>& conv, HWND server, ATOM app,
                       ATOM topic) {
    if (conv->partner || !IsWindow(server)) {
        // One partner per conversation: a later answer is ended at once.
        if (IsWindow(server) && server != conv->partner)
            post(server, WM_DDE_TERMINATE, conv->window, 0, 0);
        // A repeated answer from the present partner also comes here; it loses its atoms but is
        // not terminated.
        drop_ref(app);
        drop_ref(topic);
        return;
    }
    conv->partner = server;
    // The answer's atoms were made for us: they replace the names asked for.
    if (atom_alive(app)) {
        // Our reference to the old name goes first. If the server answered with the same atom, the
        // reference it added for us remains. The name asked for stays in service_requested.
        drop_ref(conv->service);
        conv->service = app;
    }
    if (atom_alive(topic)) {
        drop_ref(conv->topic);
        conv->topic = topic;
    }
    // A record is found when the server window is a DDEML conversation too; otherwise partner_conv
    // stays 0 and self stays false.
    if (const auto other = conversation_of(server)) {
        conv->partner_conv = other->handle;
        other->partner_conv = conv->handle;
        conv->self = other->instance == conv->instance;
    }
    conv->state = ConvState::kConnected;
}

}  // namespace win::ddeml

namespace win {

HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, const CONVCONTEXT* pCC) {
    const auto instance = ddeml::find_instance(idInst);
    if (!instance) return 0;
    // The range is tested before atom_alive, so a wide handle is not cut down to some other atom.
    // 0 passes as a wildcard.
    const auto named = [](HSZ h) { return h == 0 || (h <= 0xFFFF && ddeml::atom_alive(h)); };
    if (!named(hszService) || !named(hszTopic)) {
        ddeml::fail(*instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    if (instance->closing) {
        ddeml::fail(*instance, DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    const auto conv = ddeml::open_conversation(instance, true, 0);
    if (!conv) {
        ddeml::fail(*instance, DMLERR_SYS_ERROR);
        return 0;
    }
    const auto service = static_cast<ATOM>(hszService);
    const auto topic = static_cast<ATOM>(hszTopic);
    conv->service = ddeml::add_ref(service);
    conv->topic = ddeml::add_ref(topic);
    conv->service_requested = ddeml::add_ref(service);
    conv->context = pCC ? *pCC : CONVCONTEXT{sizeof(CONVCONTEXT), 0, 0, CP_WINANSI, 0, 0};
    // While this is set, conversation_proc gives WM_DDE_ACK to initiate_answered; at other times
    // the same message goes to receive as the answer to a transaction.
    conv->initiating = true;
    {
        tasks::TaskScope scope(instance->task);
        // The send returns after the servers have answered, so the partner is known on the next
        // line and no waiting loop is needed.
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, conv->window, MAKELPARAM(service, topic));
    }
    conv->initiating = false;
    if (!conv->closed && conv->partner) return conv->handle;
    // Destroying the window is enough to clean up: WM_NCDESTROY leads to close_conversation, which
    // drops the names and removes the record.
    if (!conv->closed && IsWindow(conv->window)) DestroyWindow(conv->window);
    ddeml::fail(*instance, DMLERR_NO_CONV_ESTABLISHED);
    return 0;
}

}  // namespace win
