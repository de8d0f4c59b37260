// The client side: DdeClientTransaction posts the raw message, and the client
// window matches the answers (WM_DDE_ACK, WM_DDE_DATA) to the transactions in
// the order they went out. A synchronous transaction waits in a modal loop; an
// asynchronous one ends with XTYP_XACT_COMPLETE. Advised data reaches the
// callback as XTYP_ADVDATA.
#include <algorithm>
#include <cstring>

#include "ddeml_state.h"
#include "win/atoms.h"
#include "win/kernel.h"
#include "win/window.h"

namespace win::ddeml {
namespace {

// Runs the client end of a conversation around conv->pending, the queue of transactions posted and
// not yet answered. DdeClientTransaction checks its arguments, builds the block, posts the message
// and then queues the Transaction; client_message later takes it off the front through on_ack or
// on_response, and finish closes it. Each item atom is counted twice, once for the Transaction and
// once for the message, and the two references are dropped separately. Blocks are held from before
// the post until the answer, and conv->links records the advise loops the server has accepted.
constexpr UINT kAdviseFlags = XTYPF_NODATA | XTYPF_ACKREQ;

// XTYP_ADVSTART with XTYPF_ACKREQ comes back as plain XTYP_ADVSTART, so the kinds can be compared
// directly.
UINT kind_of(UINT type) {
    return type & ~kAdviseFlags;
}

UINT timeout_error(UINT kind) {
    switch (kind) {
        case XTYP_ADVSTART:
            return DMLERR_ADVACKTIMEOUT;
        case XTYP_ADVSTOP:
            return DMLERR_UNADVACKTIMEOUT;
        case XTYP_EXECUTE:
            return DMLERR_EXECACKTIMEOUT;
        case XTYP_POKE:
            return DMLERR_POKEACKTIMEOUT;
        default:
            return DMLERR_DATAACKTIMEOUT;
    }
}

// any_format serves the warm notice, which has no block and so names no format; the first link for
// the item is taken. The pointer must not be kept while links are added or removed.
Link* find_link(Conversation& conv, ATOM item, UINT format, bool any_format) {
    for (Link& link : conv.links)
        if (link.item == item && (any_format || link.format == format)) return &link;
    return nullptr;
}

void add_link(Conversation& conv, const Transaction& t) {
    Link* link = find_link(conv, t.item, t.format, false);
    if (!link) {
        // A new link takes its own reference to the item, since the transaction's is dropped in
        // finish. Advising again on the same item and format only updates the flags.
        conv.links.push_back(Link{add_ref(t.item), t.format});
        link = &conv.links.back();
    }
    link->warm = (t.type & XTYPF_NODATA) != 0;
    link->ack_req = (t.type & XTYPF_ACKREQ) != 0;
}

void remove_link(Conversation& conv, ATOM item, UINT format) {
    const auto it = std::find_if(conv.links.begin(), conv.links.end(), [&](const Link& l) {
        return l.item == item && l.format == format;
    });
    if (it == conv.links.end()) return;
    drop_ref(it->item);
    conv.links.erase(it);
}

// The transaction has its answer; an asynchronous one's callback hears of it.
void finish(const std::shared_ptr<Conversation>& conv, const std::shared_ptr<Transaction>& t,
            HDDEDATA request_data) {
    // Set before the callback, so the transaction already counts as answered to code that runs
    // inside it.
    t->done = true;
    const auto instance = find_instance(conv->instance);
    // An id of 0 marks a synchronous transaction, whose caller is waiting and needs no callback.
    if (t->id && !t->abandoned && instance && conv->state == ConvState::kConnected) {
        HDDEDATA result = 0;
        if (!t->error) result = kind_of(t->type) == XTYP_REQUEST ? request_data : TRUE;
        call_back(instance, conv.get(), XTYP_XACT_COMPLETE, t->format, conv->handle, conv->topic,
                  t->item, result, t->id, t->status);
    }
    // The callback above still uses the atom, so it is dropped last.
    drop_ref(t->item);
    t->item = 0;
}

void on_ack(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    if (conv->pending.empty()) return;  // an answer to nothing we sent
    // Only the oldest transaction can be answered, so the order of the queue must match the order
    // of posting.
    const auto t = conv->pending.front();
    const UINT kind = kind_of(t->type);
    const WORD status = LOWORD(msg.lParam);
    const WORD high = HIWORD(msg.lParam);
    // An execute is recognised by its block, the others by their item. An answer that does not fit
    // leaves the queue as it was.
    if (kind == XTYP_EXECUTE ? high != t->block : high != t->item) return;
    // Removed before finish runs the callback, which may post another transaction.
    conv->pending.pop_front();
    const bool positive = (status & DDE_FACK) != 0;
    // The hold ends before the block is freed or given up.
    release_block(t->block);
    switch (kind) {
        case XTYP_EXECUTE:  // the server never frees the commands
            GlobalFree(t->block);
            break;
        case XTYP_POKE:
            // A server that accepts a poke frees the block, as DDE_FRELEASE told it to; one that
            // refuses leaves it to us.
            if (!positive) GlobalFree(t->block);
            break;
        case XTYP_ADVSTART:
            // The same rule as for a poke: an accepted advise block belongs to the server, a
            // refused one is freed here.
            if (!positive)
                GlobalFree(t->block);
            else
                add_link(*conv, *t);
            break;
        case XTYP_ADVSTOP:
            if (positive) remove_link(*conv, t->item, t->format);
            break;
        default:
            break;
    }
    t->block = 0;
    // The item reference that went out with the message has come back with this answer. For an
    // execute the high word is a block, not an atom.
    if (kind != XTYP_EXECUTE) drop_ref(high);
    t->status = status;
    // A request that succeeds is answered with data, so any acknowledgement of one counts as
    // failure, even a positive one.
    if (!positive || kind == XTYP_REQUEST)
        t->error = (status & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED;
    finish(conv, t, 0);
}

// Data a request asked for.
void on_response(const std::shared_ptr<Conversation>& conv, const MSG& msg, const Block& block) {
    const HGLOBAL h = LOWORD(msg.lParam);
    const ATOM item = HIWORD(msg.lParam);
    const auto t = conv->pending.empty() ? nullptr : conv->pending.front();
    // Data that does not match the oldest request is refused, and that request goes on waiting.
    if (!t || kind_of(t->type) != XTYP_REQUEST || t->item != item) {
        answer_data(*conv, h, item, block.flags, 0, false);  // nobody asked for it
        return;
    }
    conv->pending.pop_front();
    // Right item but wrong format: the request ends in error, as its answer has been used up.
    if (t->format != block.format) {
        answer_data(*conv, h, item, block.flags, 0, false);
        t->error = DMLERR_NOTPROCESSED;
        finish(conv, t, 0);
        return;
    }
    HDDEDATA lent = 0;
    // An asynchronous caller sees a handle lent for the length of the callback; a synchronous one
    // gets a handle of its own through t->data. An abandoned request makes neither, but its block
    // and atom are still settled below.
    if (!t->abandoned) {
        if (t->id)
            lent = lend_data(conv->instance, block.value, item, block.format);
        else
            t->data = make_data(conv->instance, block.value.data(),
                                static_cast<DWORD>(block.value.size()), item, block.format, false);
    }
    t->status = DDE_FACK;
    // The handles above were made from the copy in block, so the peer's memory can be freed before
    // the callback runs.
    answer_data(*conv, h, item, block.flags, DDE_FACK, true);
    finish(conv, t, lent);
    free_lent(lent);
}

// Advised data, or the notice of a warm link (no block).
bool on_advise(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    const HGLOBAL h = LOWORD(msg.lParam);
    const ATOM item = HIWORD(msg.lParam);
    const auto instance = find_instance(conv->instance);
    if (!h) {
        const Link* link = find_link(*conv, item, 0, true);
        if (link) {
            const HDDEDATA r = call_back(instance, conv.get(), XTYP_ADVDATA, link->format,
                                         conv->handle, conv->topic, item, 0, 0, 0);
            // False leaves the message unsettled: no atom dropped, no block freed, nothing
            // acknowledged. It can therefore be handled again later.
            if (r == CBR_BLOCK) return false;
        }
        drop_ref(item);
        return true;
    }
    const auto block = read_block(h, true, conv->instance);
    if (!block) {
        // Not a block we may read: refused, and a request waiting for the item fails.
        refuse(*conv, msg);
        // The refusal does not end the request by itself, so the transaction is closed here.
        const auto t = conv->pending.empty() ? nullptr : conv->pending.front();
        if (t && kind_of(t->type) == XTYP_REQUEST && t->item == item) {
            conv->pending.pop_front();
            t->error = DMLERR_NOTPROCESSED;
            finish(conv, t, 0);
        }
        return true;
    }
    // Both item and format must belong to an accepted link, or the data is refused without a
    // callback.
    if (!find_link(*conv, item, block->format, false)) {
        answer_data(*conv, h, item, block->flags, 0, false);
        return true;
    }
    const HDDEDATA data = lend_data(conv->instance, block->value, item, block->format);
    const HDDEDATA r = call_back(instance, conv.get(), XTYP_ADVDATA, block->format, conv->handle,
                                 conv->topic, item, data, 0, 0);
    // The handle is good only during the callback, so it is freed even when the answer is
    // CBR_BLOCK.
    free_lent(data);
    if (r == CBR_BLOCK) return false;
    // The callback may have ended the conversation. The message is then released without an
    // answer.
    if (conv->closed || conv->state != ConvState::kConnected) {
        release_incoming(*conv, msg);
        return true;
    }
    // Only acknowledgement bits pass to the server, whatever else the callback returned.
    const auto status = static_cast<WORD>(r & (DDE_FACK | DDE_FBUSY | DDE_FAPPSTATUS));
    answer_data(*conv, h, item, block->flags, status, (status & DDE_FACK) != 0);
    return true;
}

HGLOBAL message_block(UINT kind, UINT type, UINT format, std::vector<BYTE> data) {
    switch (kind) {
        case XTYP_EXECUTE:
            // The server reads the commands as a string, so a terminating zero is added unless one
            // is there. The empty test must come first, as back() needs an element.
            if (data.empty() || data.back() != 0) data.push_back(0);
            return new_plain_block(data);
        case XTYP_POKE:
            // The flag hands the block to the server once it accepts the data.
            return new_block(DDE_FRELEASE, format, data);
        case XTYP_ADVSTART:
            // The block is a bare header: a warm link sets DDE_FDEFERUPD, and XTYPF_ACKREQ sets
            // DDE_FACKREQ.
            return new_block(static_cast<WORD>(((type & XTYPF_NODATA) ? DDE_FDEFERUPD : 0) |
                                               ((type & XTYPF_ACKREQ) ? DDE_FACKREQ : 0)),
                             format, {});
        default:
            return 0;
    }
}

UINT message_of(UINT kind) {
    switch (kind) {
        case XTYP_EXECUTE:
            return WM_DDE_EXECUTE;
        case XTYP_POKE:
            return WM_DDE_POKE;
        case XTYP_ADVSTART:
            return WM_DDE_ADVISE;
        case XTYP_ADVSTOP:
            return WM_DDE_UNADVISE;
        default:
            return WM_DDE_REQUEST;
    }
}

}  // namespace

// Tells, without handling it, whether a message is advised data that could reach the callback as
// XTYP_ADVDATA. That means a notice without a block, or a readable block not marked as requested;
// an unreadable one is refused with no such callback.
bool client_calls_back(const Conversation& conv, const MSG& msg) {
    if (msg.message != WM_DDE_DATA) return false;
    const HGLOBAL h = LOWORD(msg.lParam);
    if (!h) return true;
    const auto block = read_block(h, true, conv.instance);
    return block && !(block->flags & DDE_FREQUESTED);
}

// False comes only from on_advise, when the callback answered CBR_BLOCK and the message is still
// unsettled.
bool client_message(const std::shared_ptr<Conversation>& conv, const MSG& msg) {
    switch (msg.message) {
        case WM_DDE_ACK:
            on_ack(conv, msg);
            return true;
        case WM_DDE_DATA: {
            const HGLOBAL h = LOWORD(msg.lParam);
            // A missing or unreadable block goes on to on_advise, which deals with both cases.
            const auto block = h ? read_block(h, true, conv->instance) : std::nullopt;
            if (block && (block->flags & DDE_FREQUESTED)) {
                on_response(conv, msg, *block);
                return true;
            }
            return on_advise(conv, msg);
        }
        default:
            refuse(*conv, msg);  // a client takes no server transactions
            return true;
    }
}

void fail_pending(Conversation& conv, UINT error) {
    // What went out is the partner's to release now (it frees what it cannot
    // answer); only our own references go.
    for (const auto& t : conv.pending) {
        release_block(t->block);
        t->block = 0;
        drop_ref(t->item);
        t->item = 0;
        // An error already set, such as a timeout, is kept.
        if (!t->error) t->error = error;
        // A synchronous caller still waiting sees this and leaves its loop. No completion callback
        // is made from here.
        t->done = true;
    }
    conv.pending.clear();
}

}  // namespace win::ddeml

namespace win {

using ddeml::ConvState;
using ddeml::fail;

HDDEDATA DdeClientTransaction(const void* pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt,
                              UINT wType, DWORD dwTimeout, DWORD* pdwResult) {
    if (pdwResult) *pdwResult = 0;
    const auto conv = ddeml::find_conversation(hConv);
    if (!conv) return 0;
    const auto instance = ddeml::find_instance(conv->instance);
    if (!instance) return 0;
    const UINT kind = ddeml::kind_of(wType);
    const bool valid_kind = kind == XTYP_REQUEST || kind == XTYP_POKE || kind == XTYP_EXECUTE ||
                            kind == XTYP_ADVSTART || kind == XTYP_ADVSTOP;
    const bool carries_data = kind == XTYP_POKE || kind == XTYP_EXECUTE;

    // The data, from the caller's bytes or a data handle, which is the library's
    // from here on.
    std::vector<BYTE> data;
    // The length 0xFFFFFFFF says that pData is not a pointer but a data handle.
    if (carries_data && cbData == 0xFFFFFFFF) {
        const auto handle = static_cast<HDDEDATA>(reinterpret_cast<std::uintptr_t>(pData));
        const ddeml::DataHandle* d = ddeml::find_data(handle);
        const auto bytes = ddeml::data_bytes(handle);
        // These checks come before consume_data, so a handle refused here is still the caller's.
        // For a poke, the format must match, and so must the item if the handle has one.
        if (!d || !bytes || d->instance != instance->id ||
            (kind == XTYP_POKE && (d->format != wFmt || (d->item && d->item != hszItem)))) {
            fail(*instance, DMLERR_INVALIDPARAMETER);
            return 0;
        }
        // The bytes are copied first, because they may not be used after the handle is consumed.
        data = *bytes;
        ddeml::consume_data(handle);
    } else if (carries_data) {
        if (!pData && cbData) {
            fail(*instance, DMLERR_INVALIDPARAMETER);
            return 0;
        }
        if (cbData > kGlobalMaxBlock) {
            fail(*instance, DMLERR_MEMORY_ERROR);
            return 0;
        }
        const auto* p = static_cast<const BYTE*>(pData);
        data.assign(p, p + cbData);
    }

    // Advise flags are accepted with XTYP_ADVSTART alone. Every kind but execute needs a live
    // item, which must fit the 16 bits of an atom, and a nonzero format.
    if (!conv->client || !valid_kind || ((wType & ddeml::kAdviseFlags) && kind != XTYP_ADVSTART) ||
        (kind != XTYP_EXECUTE &&
         (hszItem == 0 || hszItem > 0xFFFF || !ddeml::atom_alive(hszItem) || wFmt == 0))) {
        fail(*instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    const bool async = dwTimeout == TIMEOUT_ASYNC;
    // A synchronous wait may not start inside a callback or another wait; an asynchronous
    // transaction may, since it returns at once.
    if (!async && (instance->in_sync || instance->in_callback > 0)) {
        fail(*instance, DMLERR_REENTRANCY);
        return 0;
    }
    if (conv->state != ConvState::kConnected || !IsWindow(conv->partner)) {
        // A partner window that vanished unannounced is noticed here, and the conversation is
        // ended before the call fails.
        if (conv->state == ConvState::kConnected) ddeml::partner_gone(conv);
        fail(*instance, DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }

    auto t = std::make_shared<ddeml::Transaction>();
    t->type = wType;
    t->format = kind == XTYP_EXECUTE ? 0 : wFmt;
    t->block = ddeml::message_block(kind, wType, wFmt, std::move(data));
    if (carries_data || kind == XTYP_ADVSTART) {
        // For a request or an unadvise 0 simply means no block, so this test covers only the kinds
        // that need one.
        if (!t->block) {
            fail(*instance, DMLERR_MEMORY_ERROR);
            return 0;
        }
        ddeml::hold_block(t->block, instance->id);
    }
    WORD low = 0;
    WORD high = 0;
    if (kind == XTYP_EXECUTE) {
        high = t->block;
    } else {
        t->item = ddeml::add_ref(static_cast<ATOM>(hszItem));
        // One reference stays with the transaction until it ends; this one belongs to the message
        // and comes back with the answer.
        high = ddeml::add_ref(static_cast<ATOM>(hszItem));  // the message's own reference
        low = (kind == XTYP_REQUEST || kind == XTYP_ADVSTOP) ? static_cast<WORD>(wFmt) : t->block;
    }
    if (!ddeml::post(conv->partner, ddeml::message_of(kind), conv->window, low, high)) {
        // Nothing went out, so the hold, the block and both atom references are undone here.
        ddeml::release_block(t->block);
        if (t->block) GlobalFree(t->block);
        if (kind != XTYP_EXECUTE) ddeml::drop_ref(high);
        ddeml::drop_ref(t->item);
        ddeml::partner_gone(conv);
        fail(*instance, DMLERR_POSTMSG_FAILED);
        return 0;
    }
    // Queued only after the post succeeded, so the queue never holds a transaction that was not
    // sent.
    conv->pending.push_back(t);

    if (async) {
        // The counter steps over 0, which marks a synchronous transaction, and QID_SYNC, so
        // neither is handed out as an id.
        do {
            ++instance->next_transaction;
        } while (instance->next_transaction == 0 || instance->next_transaction == QID_SYNC);
        t->id = instance->next_transaction;
        if (pdwResult) *pdwResult = t->id;
        return TRUE;
    }

    // Turns away a second synchronous transaction while this one handles messages in its loop.
    instance->in_sync = true;
    const bool answered = ddeml::wait_until(conv->window, dwTimeout, [&] {
        // A partner that dies sends no answer, so its window is checked here; otherwise the wait
        // would last for the full timeout.
        if (!t->done && conv->state == ConvState::kConnected && !IsWindow(conv->partner))
            ddeml::partner_gone(conv);
        return t->done || conv->closed || conv->state != ConvState::kConnected;
    });
    instance->in_sync = false;
    if (!t->done) {
        // Timed out: the late answer is still matched to it, and released.
        t->abandoned = true;
        t->error =
            conv->state == ConvState::kConnected ? ddeml::timeout_error(kind) : DMLERR_SERVER_DIED;
    }
    (void)answered;
    // The status is handed over before the error test, so a refused caller still gets the server's
    // bits.
    if (pdwResult) *pdwResult = t->status;
    if (t->error) {
        fail(*instance, t->error);
        return 0;
    }
    if (kind == XTYP_REQUEST) {
        const HDDEDATA answer = t->data;
        // The caller owns the handle now, and the transaction must not keep it.
        t->data = 0;
        return answer;
    }
    return TRUE;
}

BOOL DdeAbandonTransaction(DWORD idInst, HCONV hConv, DWORD idTransaction) {
    const auto instance = ddeml::find_instance(idInst);
    if (!instance) return FALSE;
    const auto convs = ddeml::conversations_named(*instance, hConv, true);
    if (!convs) return FALSE;
    if (!hConv) idTransaction = 0;  // every transaction of the instance
    bool found = false;
    for (const auto& conv : *convs)
        for (const auto& t : conv->pending)
            if (t->id && (idTransaction == 0 || t->id == idTransaction)) {
                t->abandoned = true;
                found = true;
            }
    // Only a named id that was not found is an error; abandoning everything succeeds even with
    // nothing pending.
    if (idTransaction && !found) return fail(*instance, DMLERR_UNFOUND_QUEUE_ID);
    return TRUE;
}

}  // namespace win
