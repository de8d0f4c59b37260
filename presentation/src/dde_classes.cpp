/*
 * Wraps DDEML instances, string handles, conversations and data handles in C++ objects. DDEML
 * calls a static callback with a conversation handle; the client map turns that handle into an
 * object, and dispatch picks the virtual operation from the transaction type. A client works the
 * other way: its setters rebuild the conversation, and its transactions run on the handle kept
 * from the last connect. The maps hold plain pointers and own nothing, so an entry has to go
 * before its object does. Received data is copied out of DDEML's memory before it becomes window
 * text or a message.
 */
#include "dde_classes.h"

#include <algorithm>
#include <cstring>

#include "events.h"
#include "name_tables.h"
#include "ps_flags.h"
#include "win/global_lock.h"
#include "win/user.h"

namespace quorvue {

using namespace win;

namespace {

// Milliseconds for synchronous transactions: DdeClientTransaction returns only with the answer or
// after this time, and callbacks can run while it waits.
constexpr DWORD kExecuteTimeout = 1000;
constexpr DWORD kPokeTimeout = 1000;
constexpr DWORD kAdviseTimeout = 10000;
constexpr DWORD kRequestTimeout = 10000;

}  // namespace

// String handles.

DdeString::DdeString(DWORD instance, std::string_view text) : instance_(instance), text_(text) {
    // Without an instance or with an empty text the handle stays 0, and release then has nothing
    // to free.
    if (instance && !text.empty())
        handle_ = DdeCreateStringHandle(instance, text_.c_str(), CP_WINANSI);
}

DdeString::~DdeString() {
    release();
}

DdeString::DdeString(DdeString&& other) noexcept
    : instance_(other.instance_), handle_(other.handle_), text_(std::move(other.text_)) {
    // The source gives up its handle, or both objects would free the same one. The server's
    // vectors move these objects when they grow.
    other.handle_ = 0;
}

DdeString& DdeString::operator=(DdeString&& other) noexcept {
    if (this != &other) {
        // The old handle must be freed with its own instance, so this comes before instance_ is
        // overwritten.
        release();
        instance_ = other.instance_;
        handle_ = other.handle_;
        text_ = std::move(other.text_);
        other.handle_ = 0;
    }
    return *this;
}

void DdeString::release() {
    if (handle_) DdeFreeStringHandle(instance_, handle_);
    handle_ = 0;
}

// Conversation maps.

void ConversationMap::add(HCONV conversation, WORD value, DDECLASS* object) {
    if (!conversation) return;
    // Refills the emptied first node before the vector grows: after adding A and B and removing A
    // the nodes are [empty, B], and adding C gives [C, B].
    if (!nodes_.empty() && !nodes_.front().conversation) {
        nodes_.front() = {conversation, value, object};
        return;
    }
    nodes_.push_back({conversation, value, object});
}

void ConversationMap::remove(HCONV conversation) {
    if (!conversation) return;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].conversation == conversation) {
            // The first node stays, emptied, for the next conversation.
            if (i == 0)
                nodes_[0] = {};
            else
                nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ConversationMap::forget(const DDECLASS* object) {
    if (nodes_.empty()) return;
    // The first node is only emptied, to keep it for reuse. The erase below may start at begin() +
    // 1 because the vector is known to hold at least one node.
    if (nodes_.front().object == object) nodes_.front() = {};
    nodes_.erase(std::remove_if(nodes_.begin() + 1, nodes_.end(),
                                [&](const Node& n) { return n.object == object; }),
                 nodes_.end());
}

DDECLASS* ConversationMap::find(HCONV conversation) const {
    // An emptied first node has conversation 0, so a zero handle must not reach the comparison.
    if (!conversation) return nullptr;
    for (const Node& n : nodes_)
        if (n.conversation == conversation) return n.object;
    return nullptr;
}

ConversationMap& client_conversations() {
    static ConversationMap map;
    return map;
}

ConversationMap& server_conversations() {
    static ConversationMap map;
    return map;
}

// DDECLASS.

DDECLASS::DDECLASS(HWND owner, DWORD afCmd, PFNCALLBACK callback) : owner_(owner) {
    // DdeInitialize makes a new instance only when instance_ comes in as 0, which its initializer
    // in the class sees to.
    initResult_ = static_cast<UINT>(DdeInitialize(&instance_, callback, afCmd, 0));
    // Zero marks the failure: the destructor then skips DdeUninitialize, and DdeString creates no
    // handles.
    if (initResult_ != DMLERR_NO_ERROR) instance_ = 0;
}

DDECLASS::~DDECLASS() {
    // The maps drop the object before the instance ends, so a callback during DdeUninitialize no
    // longer finds it there.
    client_conversations().forget(this);
    server_conversations().forget(this);
    if (instance_) DdeUninitialize(instance_);
}

HDDEDATA DDECLASS::DDECALLBACKPROC(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                   HDDEDATA data, DWORD data1, DWORD data2) {
    // Transactions that carry no conversation, or that arrive before DDECLIENT::Connect has
    // entered the new one, find no object and are answered with 0.
    DDECLASS* object = client_conversations().find(conversation);
    if (!object) return 0;
    return object->dispatch({type, format, conversation, hsz1, hsz2, data, data1, data2});
}

HDDEDATA DDECLASS::dispatch(const DdeTransaction& t) {
    // XTYP_POKE, for example, is 0x4090: masked with 0xF0 it gives 0x90, shifted right by 4 it
    // gives slot 9. The class and flag bits outside the mask play no part.
    switch ((t.type & XTYP_MASK) >> XTYP_SHIFT) {
        case 0:
            return Error(t);
        case 1:
            return AdvData(t);
        case 2:
            return AdvReq(t);
        case 3:
            return AdvStart(t);
        case 4:
            return AdvStop(t);
        case 5:
            return Execute(t);
        case 6:
            return Connect(t);
        case 7:
            return ConnectConfirm(t);
        case 8:
            return XactComplete(t);
        case 9:
            return Poke(t);
        case 10:
            return Register(t);
        case 11:
            return Request(t);
        case 12:
            return Disconnect(t);
        case 13:
            return Unregister(t);
        case 14:
            return WildConnect(t);
        default:
            return 0;
    }
}

// DDECLIENT.

DDECLIENT::DDECLIENT(HWND owner, DWORD afCmd) : DDECLASS(owner, afCmd | APPCMD_CLIENTONLY) {}

DDECLIENT::~DDECLIENT() {
    // The conversation has to end while the string handles and the instance still exist: the
    // members are destroyed after this body, and ~DDECLASS ends the instance last.
    disconnect();
}

void DDECLIENT::disconnect() {
    if (!conversation_) return;
    // Out of the map first, so a callback that comes during DdeDisconnect no longer reaches this
    // object.
    client_conversations().remove(conversation_);
    DdeDisconnect(conversation_);
    conversation_ = 0;
}

HCONV DDECLIENT::Connect() {
    disconnect();
    conversation_ = DdeConnect(instance_, service_.handle(), topic_.handle(), nullptr);
    // A failed connect gives 0, which add ignores, so no check is needed here.
    client_conversations().add(conversation_, 0, this);
    return conversation_;
}

void DDECLIENT::SetService(std::string_view text) {
    // The new conversation starts without advise loops, since those end with the old one;
    // StartAdvise has to be called again after a change of service or topic.
    service_ = DdeString(instance_, text);
    Connect();
}

void DDECLIENT::SetTopic(std::string_view text) {
    topic_ = DdeString(instance_, text);
    Connect();
}

// The data goes as bytes rather than through a data handle of our own: the
// transaction copies them either way, and nothing is left to free when the
// conversation is gone.
HDDEDATA DDECLIENT::ExecuteCommand(std::string_view text) {
    const std::string command(text);
    DWORD result = 0;
    // The byte count includes the ending zero: "[run]" goes as 6 bytes. Without a conversation the
    // transaction fails and the result is 0.
    return DdeClientTransaction(command.c_str(), static_cast<DWORD>(command.size() + 1),
                                conversation_, 0, 0, XTYP_EXECUTE, kExecuteTimeout, &result);
}

HDDEDATA DDECLIENT::PokeItem(std::string_view item, std::string_view data, DWORD size,
                             UINT format) {
    const DdeString name(instance_, item);
    const std::string bytes(data);
    // Keeps the count within the string and its zero. For "abc", size 0 becomes 4, size 3 stays 3
    // and drops the zero, and size 9 is cut to 4.
    if (!size || size > bytes.size() + 1) size = static_cast<DWORD>(bytes.size() + 1);
    if (!format) format = CF_TEXT;
    DWORD result = 0;
    return DdeClientTransaction(bytes.c_str(), size, conversation_, name.handle(), format,
                                XTYP_POKE, kPokeTimeout, &result);
}

HDDEDATA DDECLIENT::StartAdvise(std::string_view item, UINT format, bool hot) {
    const DdeString name(instance_, item);
    DWORD result = 0;
    // With XTYPF_NODATA the loop is warm: the server only reports that the item changed, and
    // AdvData gets a zero data handle.
    return DdeClientTransaction(nullptr, 0, conversation_, name.handle(), format ? format : CF_TEXT,
                                hot ? XTYP_ADVSTART : (XTYP_ADVSTART | XTYPF_NODATA),
                                kAdviseTimeout, &result);
}

HDDEDATA DDECLIENT::StopAdvise(std::string_view item, UINT format) {
    const DdeString name(instance_, item);
    DWORD result = 0;
    return DdeClientTransaction(nullptr, 0, conversation_, name.handle(), format ? format : CF_TEXT,
                                XTYP_ADVSTOP, kAdviseTimeout, &result);
}

HDDEDATA DDECLIENT::RequestItem(std::string_view item, UINT format) {
    const DdeString name(instance_, item);
    DWORD result = 0;
    const HDDEDATA data =
        DdeClientTransaction(nullptr, 0, conversation_, name.handle(), format ? format : CF_TEXT,
                             XTYP_REQUEST, kRequestTimeout, &result);
    // The receiver is a bare window handle that may outlive its window, so it is tested at each
    // use.
    if (data && receiver_ && IsWindow(receiver_))
        SetWindowText(receiver_, dde_data_text(data).c_str());
    return data;
}

UINT DDECLIENT::LastError() const {
    // DdeGetLastError also resets the error, so a second call right after the first gives
    // DMLERR_NO_ERROR.
    return DdeGetLastError(instance_);
}

HDDEDATA DDECLIENT::AdvData(const DdeTransaction& t) {
    if (t.data && receiver_ && IsWindow(receiver_))
        SetWindowText(receiver_, dde_data_text(t.data).c_str());
    return DDE_FACK;
}

// DDECONTROLCLIENT.

HDDEDATA DDECONTROLCLIENT::AdvData(const DdeTransaction& t) {
    // A warm loop's notice has no data, so it gives no block and ends here without an event.
    const HGLOBAL block = dde_data_block(t.data);
    if (!block) return DDE_FACK;
    if (receiver() && IsWindow(receiver())) SetWindowText(receiver(), block_text(block).c_str());
    // Only the control's own handler counts: its parents are not searched, and
    // the event goes even while events are blocked.
    const HWND control = owner();
    const HWND form = IsWindow(control) ? form_of(control) : 0;
    // A successful post hands the block over with the message, so it must not be freed here. With
    // no form, no handler or a failed post it is still ours and is freed below.
    if (form && GetProp(control, std::string(event_name(EV_DDEADVISE)).c_str()) &&
        PostMessage(form, PM_EVENTMESSAGE, block, MAKELONG(control, EV_DDEADVISE)))
        return DDE_FACK;
    GlobalFree(block);
    return DDE_FACK;
}

// Data helpers.

DWORD dde_data_size(HDDEDATA data) {
    if (!data) return 0;
    DWORD size = 0;
    if (!DdeAccessData(data, &size)) return 0;
    DdeUnaccessData(data);
    return size;
}

HGLOBAL dde_data_block(HDDEDATA data) {
    if (!data) return 0;
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(data, &size);
    if (!bytes) return 0;
    // The extra byte stays zero from GHND: 5 bytes of data give a 6-byte block that can be read as
    // a text even when the peer sent no ending zero.
    const HGLOBAL block = GlobalAlloc(GHND, size + 1);
    if (block) {
        GlobalLocked<BYTE> p(block);
        if (p && size) std::memcpy(p.get(), bytes, size);
    }
    // Pairs with DdeAccessData and is reached whether or not the allocation succeeded.
    DdeUnaccessData(data);
    return block;
}

std::string dde_data_text(HDDEDATA data) {
    const HGLOBAL block = dde_data_block(data);
    std::string text = block_text(block);
    if (block) GlobalFree(block);
    return text;
}

}  // namespace quorvue
