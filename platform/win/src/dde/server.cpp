// The server side: each message of the client becomes a callback transaction
// (XTYP_REQUEST, XTYP_POKE, XTYP_EXECUTE, XTYP_ADVSTART, XTYP_ADVSTOP) unless a
// CBF_FAIL_ filter answers it negatively first; the answer goes back as
// WM_DDE_DATA or WM_DDE_ACK. DdePostAdvise feeds the advise loops through
// XTYP_ADVREQ.
#include <algorithm>

#include "ddeml_state.h"
#include "win/kernel.h"
#include "win/window.h"

namespace win::ddeml {
namespace {

// Asked again after callbacks, since a callback can end the conversation it runs for.
bool talking(const Conversation& conv) {
    return !conv.closed && conv.state == ConvState::kConnected;
}

// The acknowledgement of a client message; when it cannot be posted the client
// is gone and what it sent is released here.
void acknowledge(const std::shared_ptr<Conversation>& conv, const MSG& msg, WORD status,
                 bool freed) {
    // The high word goes back as it came: the item atom, or the command block for WM_DDE_EXECUTE.
    // When the post fails and freed is set, the data block is already gone and only the atom is
    // left to drop; an execute has no atom there.
    if (post(conv->partner, WM_DDE_ACK, conv->window, status, HIWORD(msg.lParam))) return;
    if (!freed)
        release_incoming(*conv, msg);
    else if (msg.message != WM_DDE_EXECUTE)
        drop_ref(HIWORD(msg.lParam));
    partner_gone(conv);
}

// Keeps the bits that belong in a WM_DDE_ACK and drops the rest: 0x8105 becomes 0x8005, a positive
// answer with application status 5. Zero is a plain refusal.
WORD status_of(HDDEDATA r) {
    return static_cast<WORD>(r & (DDE_FACK | DDE_FBUSY | DDE_FAPPSTATUS));
}

// False means CBR_BLOCK, here and in the other handlers that return it. handle then puts the
// message back at the front of the held ones, so its atom and block must still be untouched at
// that point.
bool on_request(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    const auto instance = find_instance(conv->instance);
    const auto format = static_cast<UINT>(LOWORD(msg.lParam));
    const ATOM item = HIWORD(msg.lParam);
    if (!format || !atom_alive(item) || (instance->flags & CBF_FAIL_REQUESTS)) {
        acknowledge(conv, msg, 0, false);
        return true;
    }
    const HDDEDATA r = call_back(instance, conv.get(), XTYP_REQUEST, format, conv->handle,
                                 conv->topic, item, 0, 0, 0);
    if (r == CBR_BLOCK) {
        return false;
    }
    // The answer is taken before the conversation is checked, so it is dealt with even if the
    // callback ended the conversation.
    const auto bytes = take_answer(conv->instance, r);
    if (!talking(*conv)) {
        release_incoming(*conv, msg);
        return true;
    }
    if (!bytes) {
        acknowledge(conv, msg, 0, false);
        return true;
    }
    // DDE_FRELEASE leaves the freeing to the client, and DDE_FREQUESTED marks the data as the
    // answer to a request and not as advised data.
    const HGLOBAL block = new_block(DDE_FREQUESTED | DDE_FRELEASE, format, *bytes);
    if (!block) {
        acknowledge(conv, msg, 0, false);
        return true;
    }
    // The request's own item atom travels back with the data, so no reference is added. If the
    // post fails, block and atom are still ours and both go here.
    if (!post(conv->partner, WM_DDE_DATA, conv->window, block, item)) {
        GlobalFree(block);
        drop_ref(item);
        partner_gone(conv);
    }
    return true;
}

bool on_poke(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    const auto instance = find_instance(conv->instance);
    const HGLOBAL h = LOWORD(msg.lParam);
    const ATOM item = HIWORD(msg.lParam);
    const auto block = read_block(h, true, conv->instance);
    if (!block || !block->format || !atom_alive(item) || (instance->flags & CBF_FAIL_POKES)) {
        refuse(*conv, msg);
        return true;
    }
    const HDDEDATA data = lend_data(conv->instance, block->value, item, block->format);
    const HDDEDATA r = call_back(instance, conv.get(), XTYP_POKE, block->format, conv->handle,
                                 conv->topic, item, data, 0, 0);
    // The lent handle ends with the callback, whatever the result. A blocked poke is read and lent
    // anew when it runs again.
    free_lent(data);
    if (r == CBR_BLOCK) return false;
    if (!talking(*conv)) {
        release_incoming(*conv, msg);
        return true;
    }
    const WORD status = status_of(r);
    // The server frees the block only when it accepted the data and the client set DDE_FRELEASE;
    // after a refusal the block remains the client's.
    const bool release = (status & DDE_FACK) && (block->flags & DDE_FRELEASE);
    if (post(conv->partner, WM_DDE_ACK, conv->window, status, item)) {
        // Freed only once the answer is posted, because release_incoming on the failure path still
        // has the whole message to release.
        if (release) GlobalFree(h);
        return true;
    }
    release_incoming(*conv, msg);
    partner_gone(conv);
    return true;
}

bool on_execute(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    const auto instance = find_instance(conv->instance);
    const HGLOBAL h = HIWORD(msg.lParam);
    const auto block = read_block(h, false, conv->instance);
    const auto end = block ? std::find(block->value.begin(), block->value.end(), 0)
                           : std::vector<BYTE>::const_iterator();
    // The commands must end with a zero inside the block. The test for a missing block comes
    // first, as end cannot be compared without one.
    if (!block || end == block->value.end() || (instance->flags & CBF_FAIL_EXECUTES)) {
        refuse(*conv, msg);
        return true;
    }
    // Passes on the text and its terminator but not the slack behind it: "[Open]" in a 16-byte
    // block is lent as 7 bytes.
    const std::vector<BYTE> commands(block->value.cbegin(), end + 1);
    const HDDEDATA data = lend_data(conv->instance, commands, 0, 0);
    const HDDEDATA r =
        call_back(instance, conv.get(), XTYP_EXECUTE, 0, conv->handle, conv->topic, 0, data, 0, 0);
    free_lent(data);
    if (r == CBR_BLOCK) return false;
    if (!talking(*conv)) {
        release_incoming(*conv, msg);
        return true;
    }
    // The commands go back with the answer; the client frees them.
    acknowledge(conv, msg, status_of(r), false);
    return true;
}

bool on_advise(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    const auto instance = find_instance(conv->instance);
    const HGLOBAL h = LOWORD(msg.lParam);
    const ATOM item = HIWORD(msg.lParam);
    const auto block = read_block(h, true, conv->instance);
    if (!block || !block->format || !atom_alive(item) || (instance->flags & CBF_FAIL_ADVISES)) {
        refuse(*conv, msg);
        return true;
    }
    const HDDEDATA r = call_back(instance, conv.get(), XTYP_ADVSTART, block->format, conv->handle,
                                 conv->topic, item, 0, 0, 0);
    // Has to come before the test for zero: CBR_BLOCK is not zero and would otherwise count as
    // consent to the loop.
    if (r == CBR_BLOCK) return false;
    if (!talking(*conv)) {
        release_incoming(*conv, msg);
        return true;
    }
    if (!r) {
        refuse(*conv, msg);
        return true;
    }
    // A loop on the same item and format only takes the new kind.
    auto it = std::find_if(conv->links.begin(), conv->links.end(), [&](const Link& l) {
        return l.item == item && l.format == block->format;
    });
    if (it == conv->links.end()) {
        // The loop needs its own reference to the item, since the one in the message goes back
        // with the acknowledgement. push_back may move the elements, so the iterator is taken
        // again.
        conv->links.push_back(Link{add_ref(item), block->format});
        it = conv->links.end() - 1;
    }
    it->warm = (block->flags & DDE_FDEFERUPD) != 0;
    it->ack_req = (block->flags & DDE_FACKREQ) != 0;
    // The flags have been read by now, so the block can go. The acknowledgement is then told it is
    // freed, and would drop just the atom if the post fails.
    GlobalFree(h);
    acknowledge(conv, msg, DDE_FACK, true);
    return true;
}

// A zero item or format matches any. With loops on (A, 1), (A, 2) and (B, 1), item A with format 0
// ends the first two.
bool on_unadvise(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    const auto instance = find_instance(conv->instance);
    const auto format = static_cast<UINT>(LOWORD(msg.lParam));
    const ATOM item = HIWORD(msg.lParam);
    std::vector<Link> ended;
    // The loops leave the list before the callbacks run, so a DdePostAdvise made from XTYP_ADVSTOP
    // no longer finds them.
    std::erase_if(conv->links, [&](const Link& l) {
        if ((item && l.item != item) || (format && l.format != format)) return false;
        ended.push_back(l);
        return true;
    });
    // The loop's reference is dropped even when the filter or the end of the conversation keeps
    // the callback from being told.
    for (const Link& l : ended) {
        if (!(instance->flags & CBF_FAIL_ADVISES) && talking(*conv))
            call_back(instance, conv.get(), XTYP_ADVSTOP, l.format, conv->handle, conv->topic,
                      l.item, 0, 0, 0);
        drop_ref(l.item);
    }
    if (!talking(*conv)) {
        release_incoming(*conv, msg);
        return true;
    }
    // The answer is negative when no loop matched. The message carries no block, so there is
    // nothing freed beforehand.
    acknowledge(conv, msg, ended.empty() ? 0 : DDE_FACK, false);
    return true;
}

void send_advise(const std::shared_ptr<Instance>& instance,
                 const std::shared_ptr<Conversation>& conv, ATOM item, UINT format, WORD count);

// The client's answer to advised data sent with fAckReq.
void on_data_ack(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    const WORD status = LOWORD(msg.lParam);
    const ATOM item = HIWORD(msg.lParam);
    // An acknowledgement names the item but no format. Blocks are appended as they are sent, so
    // for one item in two formats the oldest is taken as the one answered.
    const auto it = std::find_if(conv->sent.begin(), conv->sent.end(),
                                 [&](const SentData& s) { return s.item == item; });
    if (it == conv->sent.end()) return;  // answers nothing we sent
    // Copied because the erase destroys the element, and its block, item and format are needed
    // below.
    const SentData sent = *it;
    conv->sent.erase(it);
    release_block(sent.block);
    // The block was sent with DDE_FRELEASE, so a client that accepted it frees it; after a refusal
    // that falls to us.
    if (!(status & DDE_FACK)) GlobalFree(sent.block);
    // Two references end here: the one kept in the record of sent data and the one that came back
    // with the message.
    drop_ref(sent.item);
    drop_ref(item);
    for (Link& link : conv->links) {
        if (link.item != item || link.format != sent.format || !link.awaiting_ack) continue;
        link.awaiting_ack = false;
        // Changes made during the wait collapse into one update: three calls of DdePostAdvise
        // before the answer lead to a single XTYP_ADVREQ with CADV_LATEACK.
        if (link.changed && talking(*conv)) {
            link.changed = false;
            send_advise(find_instance(conv->instance), conv, item, sent.format, CADV_LATEACK);
        }
        // Leaving at once is required, since the callback in send_advise may have changed links
        // and made the loop's iterators invalid.
        break;
    }
}

// Brings one advise loop up to date. At most one block per loop is unanswered when the client
// asked for acknowledgements; until the answer comes, a change is only noted.
void send_advise(const std::shared_ptr<Instance>& instance,
                 const std::shared_ptr<Conversation>& conv, ATOM item, UINT format, WORD count) {
    const auto find = [&]() -> Link* {
        for (Link& l : conv->links)
            if (l.item == item && l.format == format) return &l;
        return nullptr;
    };
    Link* link = find();
    if (!link || !instance || !talking(*conv)) return;
    if (link->awaiting_ack) {
        link->changed = true;
        return;
    }
    // A warm loop sends a zero handle to say that the item changed. The callback is not asked for
    // data, and no acknowledgement is awaited.
    if (link->warm) {
        const ATOM atom = add_ref(item);
        if (!post(conv->partner, WM_DDE_DATA, conv->window, 0, atom)) {
            drop_ref(atom);
            partner_gone(conv);
        }
        return;
    }
    const HDDEDATA r = call_back(instance, conv.get(), XTYP_ADVREQ, format, conv->handle,
                                 conv->topic, item, 0, count, 0);
    // Without data from the callback nothing is sent, and CBR_BLOCK is treated the same way: this
    // transaction is not held for later.
    if (!r || r == CBR_BLOCK) return;
    const auto bytes = take_answer(conv->instance, r);
    // The pointer from before the callback may dangle, as links can grow or shrink meanwhile, so
    // the loop is looked up again.
    link = find();  // the callback may have ended the loop
    if (!bytes || !link || !talking(*conv)) return;
    const WORD flags = DDE_FRELEASE | (link->ack_req ? DDE_FACKREQ : 0);
    const HGLOBAL block = new_block(flags, format, *bytes);
    if (!block) return;
    const ATOM atom = add_ref(item);
    if (!post(conv->partner, WM_DDE_DATA, conv->window, block, atom)) {
        GlobalFree(block);
        drop_ref(atom);
        partner_gone(conv);
        return;
    }
    if (link->ack_req) {
        link->awaiting_ack = true;
        // The posted atom now belongs to the message, so the record takes a reference of its own.
        // Both the record and the hold on the block last until on_data_ack matches the answer.
        conv->sent.push_back(SentData{add_ref(item), format, block});
        hold_block(block, conv->instance);
    }
}

}  // namespace

// Selects what receive may hold back. A WM_DDE_ACK is not among these, so it is handled at once
// even while the conversation is blocked.
bool server_calls_back(const MSG& msg) {
    switch (msg.message) {
        case WM_DDE_REQUEST:
        case WM_DDE_POKE:
        case WM_DDE_EXECUTE:
        case WM_DDE_ADVISE:
        case WM_DDE_UNADVISE:
            return true;
        default:
            return false;
    }
}

bool server_message(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    switch (msg.message) {
        case WM_DDE_REQUEST:
            return on_request(conv, msg);
        case WM_DDE_POKE:
            return on_poke(conv, msg);
        case WM_DDE_EXECUTE:
            return on_execute(conv, msg);
        case WM_DDE_ADVISE:
            return on_advise(conv, msg);
        case WM_DDE_UNADVISE:
            return on_unadvise(conv, msg);
        case WM_DDE_ACK:
            on_data_ack(conv, msg);
            return true;
        default:
            refuse(*conv, msg);  // a server takes no data
            return true;
    }
}

}  // namespace win::ddeml

namespace win {

BOOL DdePostAdvise(DWORD idInst, HSZ hszTopic, HSZ hszItem) {
    const auto instance = ddeml::find_instance(idInst);
    if (!instance) return FALSE;
    if (instance->flags & APPCMD_CLIENTONLY) return ddeml::fail(*instance, DMLERR_DLL_USAGE);
    struct Target {
        std::shared_ptr<ddeml::Conversation> conv;
        ATOM item;
        UINT format;
    };
    // Collected before anything is sent, because the callbacks may change the loops or end
    // conversations. The shared pointers keep the records alive, and send_advise checks each loop
    // again.
    std::vector<Target> targets;
    for (const auto& conv : ddeml::conversations_of(idInst)) {
        if (conv->client || conv->state != ddeml::ConvState::kConnected) continue;
        // A zero topic or item matches all of them.
        if (hszTopic && conv->topic != hszTopic) continue;
        for (const ddeml::Link& link : conv->links)
            if (!hszItem || link.item == hszItem) targets.push_back({conv, link.item, link.format});
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // dwData1 counts the transactions still to come for the same topic, item and format.
        WORD later = 0;
        for (std::size_t j = i + 1; j < targets.size(); ++j)
            if (targets[j].conv->topic == targets[i].conv->topic &&
                targets[j].item == targets[i].item && targets[j].format == targets[i].format)
                ++later;
        ddeml::send_advise(instance, targets[i].conv, targets[i].item, targets[i].format, later);
    }
    return TRUE;
}

}  // namespace win
