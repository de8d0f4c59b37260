// DDEML inside: the records of instances, conversations, transactions and data
// handles, and the helpers the files of src/dde share. Records are held by
// shared pointers, so code that calls back into the application (which may end
// the conversation or the instance meanwhile) keeps what it works on alive and
// looks at `closed` afterwards.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win/ddeml.h"
#include "win/messages.h"

namespace win::ddeml {

struct Instance {
    DWORD id = 0;
    HTASK task = 0;
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;  // afCmd
    UINT last_error = DMLERR_NO_ERROR;
    HWND window = 0;                   // answers WM_DDE_INITIATE
    std::map<ATOM, unsigned> strings;  // string-handle references the application holds
    std::vector<ATOM> services;        // registered service names, a reference each
    bool filter = true;                // initiates only for registered names
    bool disabled = false;             // EC_DISABLE for every conversation
    int in_callback = 0;
    bool in_sync = false;  // a synchronous transaction waits for its answer
    DWORD next_transaction = 0;
    bool closing = false;
    bool closed = false;
};

enum class ConvState { kConnecting, kConnected, kTerminating, kTerminated };

// A client transaction waiting for its answer (and, once timed out or
// abandoned, for the late answer whose atoms and blocks must still be released).
struct Transaction {
    DWORD id = 0;   // asynchronous ones; 0 for a synchronous one
    UINT type = 0;  // XTYP_ with its XTYPF_ flags
    UINT format = 0;
    ATOM item = 0;      // a reference of our own while it lasts
    HGLOBAL block = 0;  // what went with the message, ours until answered
    bool abandoned = false;
    bool done = false;
    WORD status = 0;  // the acknowledgement's status word
    UINT error = DMLERR_NO_ERROR;
    HDDEDATA data = 0;  // the answer of a synchronous request
};

// An advise loop.
struct Link {
    ATOM item = 0;  // a reference of our own
    UINT format = 0;
    bool warm = false;
    bool ack_req = false;
    bool awaiting_ack = false;  // server: data sent with fAckReq, not acknowledged yet
    bool changed = false;       // server: the item changed while awaiting that
};

// Server: WM_DDE_DATA posted with fAckReq, whose block comes back to us when
// the client refuses it.
struct SentData {
    ATOM item = 0;
    UINT format = 0;
    HGLOBAL block = 0;
};

struct Conversation {
    HCONV handle = 0;
    DWORD instance = 0;
    bool client = false;
    HWND window = 0;
    HWND partner = 0;
    HCONV partner_conv = 0;  // when the partner is a DDEML conversation
    ConvState state = ConvState::kConnecting;
    bool initiating = false;  // client: WM_DDE_INITIATE is being broadcast
    ATOM service = 0;         // references of our own
    ATOM topic = 0;
    ATOM service_requested = 0;
    CONVCONTEXT context{};
    std::deque<std::shared_ptr<Transaction>> pending;  // client, oldest first
    std::vector<Link> links;
    std::deque<SentData> sent;
    std::deque<MSG> held;  // incoming transactions held back for the callback
    bool blocked = false;
    bool block_next = false;
    int in_callback = 0;
    bool self = false;  // the partner is a conversation of the same instance
    bool closed = false;
};

struct DataHandle {
    DWORD instance = 0;
    HGLOBAL block = 0;  // at least one byte, so that it can be locked
    DWORD size = 0;
    HSZ item = 0;
    UINT format = 0;
    bool app_owned = false;
    bool lent = false;  // handed to a callback: the library frees it afterwards
    int access = 0;
};

// Private messages of conversation windows: run the transactions held back;
// the partner's window was destroyed.
constexpr UINT kRunHeldMessage = WM_USER + 1;
constexpr UINT kPartnerGoneMessage = WM_USER + 2;
// How long ending a conversation waits for the partner's WM_DDE_TERMINATE.
constexpr DWORD kTerminateWaitMs = 1000;
// More pairs than this from XTYP_WILDCONNECT are not answered.
constexpr std::size_t kMaxWildPairs = 256;
// A conversation holds back at most this many transactions; more are refused.
constexpr std::size_t kMaxHeld = 1024;

// Records (registry.cpp).
std::shared_ptr<Instance> find_instance(DWORD id);
std::vector<std::shared_ptr<Instance>> all_instances();
DWORD add_instance(const std::shared_ptr<Instance>& instance);
void remove_instance(DWORD id);
std::shared_ptr<Conversation> find_conversation(HCONV conv);
std::shared_ptr<Conversation> conversation_of(HWND hwnd);
std::vector<std::shared_ptr<Conversation>> conversations_of(DWORD instance);
std::vector<std::shared_ptr<Conversation>> conversations_with(HWND partner);
// The conversations a call names: hconv, or every one of the instance for 0.
// A handle of another instance (or, with `client`, of a server) names none:
// the error is recorded and nothing is answered.
std::optional<std::vector<std::shared_ptr<Conversation>>> conversations_named(Instance& instance,
                                                                              HCONV hconv,
                                                                              bool client);
HCONV add_conversation(const std::shared_ptr<Conversation>& conv);
void remove_conversation(HCONV conv);
// Blocks the library owns: those of data handles (owner 0), which no message
// may bring, and those an instance sent and that are not answered yet, which
// that instance takes from nobody. A peer that hands one in is refused instead
// of having it freed.
void hold_block(HGLOBAL block, DWORD owner);
void release_block(HGLOBAL block);
bool is_held(HGLOBAL block, DWORD reader);

// Records the error and answers false.
bool fail(Instance& instance, UINT error);
// Calls the instance's callback as its task.
HDDEDATA call_back(const std::shared_ptr<Instance>& instance, Conversation* conv, UINT type,
                   UINT format, HCONV hconv, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD data1,
                   DWORD data2);

// Atoms (registry.cpp).
bool atom_alive(ATOM atom);
std::string atom_text(ATOM atom);
// Another reference to the atom (0 stays 0).
ATOM add_ref(ATOM atom);
void drop_ref(ATOM atom);

// Blocks and messages (blocks.cpp).
struct Block {
    WORD flags = 0;
    UINT format = 0;
    std::vector<BYTE> value;
};
// The contents of a block a peer sent to the instance `reader`: it must be a
// live GMEM_DDESHARE block that is not held from it, with the four header
// bytes when `header` is set.
std::optional<Block> read_block(HGLOBAL block, bool header, DWORD reader);
// A new shareable block: the header word and format, then the value.
HGLOBAL new_block(WORD flags, UINT format, const std::vector<BYTE>& value);
HGLOBAL new_plain_block(const std::vector<BYTE>& value);
bool post(HWND to, UINT msg, HWND from, WORD low, WORD high);
// Frees what a DDE message brought that nobody will answer: its atom, and the
// blocks the receiver would own had it answered.
void release_incoming(const Conversation& conv, const MSG& msg);
// Answers WM_DDE_DATA as its receiver: an acknowledgement with `status` when
// the sender asked for one; the block is freed when it is ours (fRelease, and
// accepted or not acknowledged).
void answer_data(const Conversation& conv, HGLOBAL data, ATOM item, WORD flags, WORD status,
                 bool accepted);
// A negative acknowledgement of a message this side does not take; what came
// with it stays the sender's.
void refuse(const Conversation& conv, const MSG& msg);

// Data handles (data_handles.cpp).
HDDEDATA make_data(DWORD instance, const BYTE* bytes, DWORD size, HSZ item, UINT format,
                   bool app_owned);
// A handle for a callback, freed by free_lent once the callback has returned.
HDDEDATA lend_data(DWORD instance, const std::vector<BYTE>& bytes, HSZ item, UINT format);
void free_lent(HDDEDATA data);
std::optional<std::vector<BYTE>> data_bytes(HDDEDATA data);
const DataHandle* find_data(HDDEDATA data);
// A handle the application handed to the library: freed unless it keeps it.
void consume_data(HDDEDATA data);
// The bytes of a handle a callback of `instance` answered with, which is then
// the library's; nothing for 0, CBR_BLOCK or a handle of another instance.
std::optional<std::vector<BYTE>> take_answer(DWORD instance, HDDEDATA data);
void free_instance_data(DWORD instance);

// Conversations (conversations.cpp).
std::shared_ptr<Conversation> open_conversation(const std::shared_ptr<Instance>& instance,
                                                bool client, HWND partner);
// Posts WM_DDE_TERMINATE to each partner, waits for their answers when `wait`
// is set, then closes them.
void end_conversations(const std::vector<std::shared_ptr<Conversation>>& convs, bool wait);
// The partner terminated, or its window is gone.
void partner_gone(const std::shared_ptr<Conversation>& conv);
// The conversation's window goes: whatever is still queued for it is released.
void close_conversation(const std::shared_ptr<Conversation>& conv);
// The wait of a loop until `done` or `timeout_ms` on the desktop clock; false
// when the time ran out.
bool wait_until(HWND timer_window, DWORD timeout_ms, const std::function<bool()>& done);

// Incoming messages (held.cpp): what may call the callback waits while the
// conversation is blocked or inside its callback.
void receive(const std::shared_ptr<Conversation>& conv, const MSG& msg);
void run_held(const std::shared_ptr<Conversation>& conv);
void release_held(Conversation& conv);

// The two sides (client.cpp, server.cpp). They answer false when the callback
// held the transaction back (CBR_BLOCK).
bool client_message(const std::shared_ptr<Conversation>& conv, const MSG& msg);
bool server_message(const std::shared_ptr<Conversation>& conv, const MSG& msg);
// Whether a message would reach the application's callback.
bool client_calls_back(const Conversation& conv, const MSG& msg);
bool server_calls_back(const MSG& msg);
// Client: every transaction still waiting fails; the partner frees what it got.
void fail_pending(Conversation& conv, UINT error);
// Client: the answer to WM_DDE_INITIATE.
void initiate_answered(const std::shared_ptr<Conversation>& conv, HWND server, ATOM app,
                       ATOM topic);
// Names (names.cpp): the registered name that a requested service names (the
// name itself, or its instance-specific form), 0 for none.
ATOM registered_service(const Instance& instance, ATOM requested);
// Unregisters every name, telling the other instances.
void unregister_names(const std::shared_ptr<Instance>& instance);

// Server: answers WM_DDE_INITIATE for an instance.
void answer_initiate(const std::shared_ptr<Instance>& instance, HWND client, ATOM app, ATOM topic);

}  // namespace win::ddeml
