// DDEML's records: instances, conversations and the blocks the library owns,
// the atoms behind string handles, the callback and the error of an instance.
#include "ddeml_state.h"
#include "win/atoms.h"
#include "win/diag.h"
#include "win/tasks.h"

namespace win::ddeml {
namespace {

// The maps share ownership of the records, so a caller holding a pointer can finish with a record
// that was removed meanwhile.
struct Registry {
    std::map<DWORD, std::shared_ptr<Instance>> instances;
    std::map<HCONV, std::shared_ptr<Conversation>> conversations;
    std::map<HWND, HCONV> by_window;
    // Maps a block to the id of the instance that may read it; owner 0 admits any reader.
    std::map<HGLOBAL, DWORD> held_blocks;
    DWORD next_instance = 0;
    WORD next_serial = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

diag::CounterRegistrar instance_counter{
    {"DDE instances", [] { return diag::live_dde_instances(); }, {}}};
diag::CounterRegistrar conversation_counter{
    {"DDE conversations", [] { return diag::live_dde_conversations(); }, {}}};

}  // namespace

std::shared_ptr<Instance> find_instance(DWORD id) {
    const auto it = registry().instances.find(id);
    return it == registry().instances.end() ? nullptr : it->second;
}

// A copy, so that callers can run callbacks or tear instances down while they walk it.
std::vector<std::shared_ptr<Instance>> all_instances() {
    std::vector<std::shared_ptr<Instance>> out;
    for (const auto& [id, instance] : registry().instances) out.push_back(instance);
    return out;
}

// Ids run from 1 to 0xFFFFFFFE and then start again at 1, passing over those still in use. Zero
// must stay unused because DdeInitialize takes it as a request for a new instance.
DWORD add_instance(const std::shared_ptr<Instance>& instance) {
    Registry& r = registry();
    do {
        r.next_instance = r.next_instance == 0xFFFFFFFE ? 1 : r.next_instance + 1;
    } while (r.instances.count(r.next_instance));
    instance->id = r.next_instance;
    r.instances[instance->id] = instance;
    return instance->id;
}

void remove_instance(DWORD id) {
    registry().instances.erase(id);
}

std::shared_ptr<Conversation> find_conversation(HCONV conv) {
    const auto it = registry().conversations.find(conv);
    return it == registry().conversations.end() ? nullptr : it->second;
}

std::shared_ptr<Conversation> conversation_of(HWND hwnd) {
    const auto it = registry().by_window.find(hwnd);
    return it == registry().by_window.end() ? nullptr : find_conversation(it->second);
}

std::vector<std::shared_ptr<Conversation>> conversations_of(DWORD instance) {
    std::vector<std::shared_ptr<Conversation>> out;
    for (const auto& [h, conv] : registry().conversations)
        if (conv->instance == instance) out.push_back(conv);
    return out;
}

// A handle is the window in the low word and a serial number in the high word,
// so a handle whose conversation ended never names a later one on the same window.
std::vector<std::shared_ptr<Conversation>> conversations_with(HWND partner) {
    std::vector<std::shared_ptr<Conversation>> out;
    for (const auto& [h, conv] : registry().conversations)
        if (conv->partner == partner) out.push_back(conv);
    return out;
}

// A zero handle means all conversations of the instance, and client is not applied to them. An
// empty list is therefore a success, while nullopt means a bad handle whose error is already
// recorded.
std::optional<std::vector<std::shared_ptr<Conversation>>> conversations_named(Instance& instance,
                                                                              HCONV hconv,
                                                                              bool client) {
    if (!hconv) return conversations_of(instance.id);
    const auto conv = find_conversation(hconv);
    if (!conv || conv->instance != instance.id || (client && !conv->client)) {
        fail(instance, DMLERR_INVALIDPARAMETER);
        return std::nullopt;
    }
    return std::vector<std::shared_ptr<Conversation>>{conv};
}

// The window must be set before this call, as it is part of the handle: window 0x1A2B with serial
// 3 gives 0x00031A2B. The serial goes from 0xFFFF to 1, so the high word is never zero.
HCONV add_conversation(const std::shared_ptr<Conversation>& conv) {
    Registry& r = registry();
    HCONV h = 0;
    do {
        r.next_serial = r.next_serial == 0xFFFF ? 1 : static_cast<WORD>(r.next_serial + 1);
        h = static_cast<HCONV>(MAKELONG(conv->window, r.next_serial));
    } while (r.conversations.count(h));
    conv->handle = h;
    r.conversations[h] = conv;
    r.by_window[conv->window] = h;
    return h;
}

void remove_conversation(HCONV conv) {
    Registry& r = registry();
    const auto it = r.conversations.find(conv);
    if (it == r.conversations.end()) return;
    const auto w = r.by_window.find(it->second->window);
    // The entry may already belong to a later conversation on the same window, since
    // add_conversation overwrites it; then it has to stay.
    if (w != r.by_window.end() && w->second == conv) r.by_window.erase(w);
    r.conversations.erase(it);
}

void hold_block(HGLOBAL block, DWORD owner) {
    if (block) registry().held_blocks[block] = owner;
}

// Forgets the record only; the memory stays allocated and is the caller's to free.
void release_block(HGLOBAL block) {
    registry().held_blocks.erase(block);
}

bool is_held(HGLOBAL block, DWORD reader) {
    const auto it = registry().held_blocks.find(block);
    return it != registry().held_blocks.end() && (it->second == 0 || it->second == reader);
}

// Returns false so that API functions can record the error and return FALSE in one statement. The
// error stays until another replaces it or DdeGetLastError reads it.
bool fail(Instance& instance, UINT error) {
    instance.last_error = error;
    return false;
}

// Refuses a closed instance but not one that is merely closing, so transactions still reach it
// during DdeUninitialize. The caller must keep conv alive across the call, because its depth is
// counted down afterwards.
HDDEDATA call_back(const std::shared_ptr<Instance>& instance, Conversation* conv, UINT type,
                   UINT format, HCONV hconv, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD data1,
                   DWORD data2) {
    if (!instance || instance->closed || !instance->callback) return 0;
    // The depths make receive hold back messages for this conversation and make DdeEnableCallback
    // post the held ones instead of running them. The destructor restores them on any way out of
    // the function.
    struct Depth {
        Instance& instance;
        Conversation* conv;
        Depth(Instance& i, Conversation* c) : instance(i), conv(c) {
            ++instance.in_callback;
            if (conv) ++conv->in_callback;
        }
        ~Depth() {
            --instance.in_callback;
            if (conv) --conv->in_callback;
        }
    } depth(*instance, conv);
    tasks::TaskScope scope(instance->task);
    return instance->callback(type, format, hconv, hsz1, hsz2, data, data1, data2);
}

bool atom_alive(ATOM atom) {
    // Room for one character and the terminator is enough, as only the presence of a name matters.
    char name[2];
    return atom != 0 && GlobalGetAtomName(atom, name, sizeof name) > 0;
}

// A zero or dead atom gives an empty string, because the length is then 0.
std::string atom_text(ATOM atom) {
    char name[kMaxAtomName + 2];
    const UINT n = atom ? GlobalGetAtomName(atom, name, sizeof name) : 0;
    return std::string(name, n);
}

// Adding the same text again raises the count of the existing atom. A dead atom gives 0, which
// drop_ref ignores, so the result can be passed on unchecked.
ATOM add_ref(ATOM atom) {
    if (!atom_alive(atom)) return 0;
    return GlobalAddAtom(atom_text(atom).c_str());
}

void drop_ref(ATOM atom) {
    if (atom) GlobalDeleteAtom(atom);
}

}  // namespace win::ddeml

namespace win::diag {

std::size_t live_dde_instances() {
    return ddeml::registry().instances.size();
}

std::size_t live_dde_conversations() {
    return ddeml::registry().conversations.size();
}

}  // namespace win::diag
