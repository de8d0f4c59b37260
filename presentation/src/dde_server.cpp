/*
 * Runs the DDE server through which other programs read and set object properties and hand over
 * command lines. The callback finds the server by conversation or falls back to the one held in
 * server_slot, and dispatch leads to Execute, Poke or Request. Those turn string and data handles
 * into texts and call the text-based virtuals that PSDDESERVER fills in. A topic is the name of an
 * object and an item is the name of a property. The server keeps a tree of services, topics and
 * conversations; the conversation entries must agree with the server map.
 */
#include "dde_server.h"

#include <algorithm>
#include <array>

#include "object_registry.h"
#include "property_request.h"
#include "settings_file.h"
#include "system_monitor.h"
#include "win/user.h"

namespace quorvue {

using namespace win;

namespace {

// With these flags DDEML refuses advise requests itself and sends no connect confirmations, so
// AdvStart and ConnectConfirm are reached only when a caller passes other flags.
constexpr DWORD kDefaultServerFlags =
    CBF_FAIL_SELFCONNECTIONS | CBF_FAIL_ADVISES | CBF_SKIP_CONNECT_CONFIRMS;
constexpr char kSystemTopic[] = "System";

// The holder is not destroyed at program end, so PM_DELETEDDESERVER is what ends the server.
std::unique_ptr<DDESERVER>& server_slot() {
    return lasting<std::unique_ptr<DDESERVER>>();
}

// The data of a transaction as a text: copied into a zeroed buffer a little
// longer than the data, so a peer's data without a zero still ends in one.
std::string transaction_text(HDDEDATA data) {
    if (!data) return {};
    // Without a buffer DdeGetData only answers the size. The handle belongs to DDEML during a
    // callback, so it is not freed here.
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::vector<char> buffer(static_cast<std::size_t>(size) + 8, '\0');
    if (size) DdeGetData(data, buffer.data(), size, 0);
    // Stops at the first zero: data of "ab", a zero and "cd" gives "ab".
    return std::string(buffer.data());
}

}  // namespace

// Decides which items RequestItem answers; for other properties a client gets no data. Names are
// compared exactly, so "TEXT" passes and "text" does not.
bool property_answers_in_block(const std::string& property) {
    // The array size must match the number of names: a spare element would be a null pointer,
    // which must not be compared with a std::string.
    static constexpr std::array<const char*, 15> kBlockAnswers = {
        "TEXT", "LIST",     "LIST_EX", "ARRAY", "ACCESSDATA", "COLDATA",    "ROWDATA", "LABEL",
        "FONT", "TABSTOPS", "MISC",    "MDLG",  "DDEDATA",    "DDESERVICE", "DDETOPIC"};
    if (property.empty()) return false;
    if (property[0] == '@') return true;
    if (property == "DDEITEM" || property == "DDELINK" || property == "DDEERROR") return true;
    return std::any_of(kBlockAnswers.begin(), kBlockAnswers.end(),
                       [&](const char* name) { return property == name; });
}

// DDESERVER.

DDESERVER::DDESERVER(HWND owner, const std::string& service, DWORD afCmd)
    : DDECLASS(owner, afCmd ? afCmd : kDefaultServerFlags, SERVERCALLBACKPROC),
      service_(instance_, service) {
    // The base class has set instance_ by now, as service_ needs it for its handle. If that failed
    // the handle is 0 and nothing is registered.
    if (service_.handle())
        DdeNameService(instance_, service_.handle(), 0, DNS_REGISTER | DNS_FILTERON);
    // This is a second handle for the same name; DDEML counts the uses, so service_ and the entry
    // each free their own.
    Service entry{DdeString(instance_, service), {}};
    entry.topics.push_back({DdeString(instance_, kSystemTopic), {}});
    services_.push_back(std::move(entry));
}

DDESERVER::~DDESERVER() {
    // The name is withdrawn first, so that no new client connects by it while the conversations
    // below are being ended.
    if (service_.handle()) DdeNameService(instance_, service_.handle(), 0, DNS_UNREGISTER);
    for (Service& s : services_)
        for (Topic& t : s.topics)
            for (const HCONV c : t.conversations) {
                // Removed from the map before the disconnect, so a callback meanwhile does not
                // find this object by its conversation.
                server_conversations().remove(c);
                DdeDisconnect(c);
            }
    // The string handles are freed here, before ~DDECLASS ends the instance they belong to.
    services_.clear();
}

HDDEDATA DDESERVER::SERVERCALLBACKPROC(UINT type, UINT format, HCONV conversation, HSZ hsz1,
                                       HSZ hsz2, HDDEDATA data, DWORD data1, DWORD data2) {
    // Both sides are masked because the constant also carries class bits: 0x8080 becomes 0x80.
    if ((type & XTYP_MASK) == (XTYP_XACT_COMPLETE & XTYP_MASK)) return 0;
    DDECLASS* object = server_conversations().find(conversation);
    // A connect request arrives before its conversation is in the map, and with confirmations
    // skipped later transactions may find no entry either; the held server takes them. While that
    // server is still being constructed the slot is empty and the answer is 0.
    if (!object) object = server_slot().get();
    if (!object) return 0;
    return object->dispatch({type, format, conversation, hsz1, hsz2, data, data1, data2});
}

std::string DDESERVER::query(HSZ hsz) const {
    if (!hsz) return {};
    // Room for 255 characters and the zero. The text starts empty, so a failed query gives an
    // empty name.
    char text[256] = "";
    DdeQueryString(instance_, hsz, text, sizeof text, CP_WINANSI);
    return text;
}

DDESERVER::Topic& DDESERVER::enter_topic(Service& service, HSZ topic) {
    // DdeCmpStringHandles answers 0 for equal names and ignores case, so a topic asked for in
    // another case shares the entry. The reference returned points into a vector and holds only
    // until the next topic is added.
    for (Topic& t : service.topics)
        if (DdeCmpStringHandles(t.name.handle(), topic) == 0) return t;
    service.topics.push_back({DdeString(instance_, query(topic)), {}});
    return service.topics.back();
}

HDDEDATA DDESERVER::Connect(const DdeTransaction& t) {
    const std::string topic = query(t.hsz1);
    // hsz1 is the topic and hsz2 the service. A connection is accepted only while an object with
    // the topic's name exists.
    if (topic.empty() || !find_object(topic)) return 0;
    auto service = std::find_if(services_.begin(), services_.end(), [&](const Service& s) {
        return DdeCmpStringHandles(s.name.handle(), t.hsz2) == 0;
    });
    if (service == services_.end()) {
        services_.push_back({DdeString(instance_, query(t.hsz2)), {}});
        // push_back may have moved the vector's storage, so the iterator is taken anew.
        service = services_.end() - 1;
        DdeNameService(instance_, service->name.handle(), 0, DNS_REGISTER | DNS_FILTERON);
    }
    Topic& entry = enter_topic(*service, t.hsz1);
    // With the confirmations skipped the conversation is known only when the
    // connection has been confirmed; it is entered where it is given.
    if (t.conversation) {
        entry.conversations.push_back(t.conversation);
        server_conversations().add(t.conversation, 0, this);
    }
    return 1;
}

HDDEDATA DDESERVER::ConnectConfirm(const DdeTransaction& t) {
    // Only without CBF_SKIP_CONNECT_CONFIRMS: the conversation joins its topic.
    for (Service& s : services_)
        if (DdeCmpStringHandles(s.name.handle(), t.hsz2) == 0) {
            // Connect has normally made this topic entry already, so enter_topic finds it and only
            // the conversation is added.
            enter_topic(s, t.hsz1).conversations.push_back(t.conversation);
            server_conversations().add(t.conversation, 0, this);
        }
    return 0;
}

void DDESERVER::forget_conversation(HCONV conversation) {
    // The map and the topic lists change together. A conversation that was not entered is simply
    // not found in either.
    server_conversations().remove(conversation);
    for (Service& s : services_)
        for (Topic& t : s.topics) std::erase(t.conversations, conversation);
}

HDDEDATA DDESERVER::Disconnect(const DdeTransaction& t) {
    forget_conversation(t.conversation);
    return 0;
}

HDDEDATA DDESERVER::Execute(const DdeTransaction& t) {
    // The query and the copy are made here, so that the overriding classes deal in texts and not
    // in DDEML handles.
    return ExecuteTopic(query(t.hsz1), transaction_text(t.data));
}

HDDEDATA DDESERVER::Poke(const DdeTransaction& t) {
    return PokeItem(query(t.hsz1), query(t.hsz2), transaction_text(t.data));
}

HDDEDATA DDESERVER::Request(const DdeTransaction& t) {
    return RequestItem(query(t.hsz1), query(t.hsz2));
}

HDDEDATA DDESERVER::ExecuteTopic(const std::string&, const std::string&) {
    // The base class refuses commands and pokes and has no data to give; a derived server
    // overrides what it supports.
    return DDE_FNOTPROCESSED;
}

HDDEDATA DDESERVER::PokeItem(const std::string&, const std::string&, const std::string&) {
    return DDE_FNOTPROCESSED;
}

HDDEDATA DDESERVER::RequestItem(const std::string&, const std::string&) {
    return 0;
}

std::vector<std::string> DDESERVER::topics() const {
    std::vector<std::string> names;
    // Only the first service is listed: the one the constructor entered, with its system topic and
    // the topics that clients have connected to.
    if (!services_.empty())
        for (const Topic& t : services_.front().topics) names.push_back(t.name.text());
    return names;
}

// PSDDESERVER.

HDDEDATA PSDDESERVER::ExecuteTopic(const std::string&, const std::string& command) {
    const HWND line = monitor_command_line();
    if (!line) return DDE_FNOTPROCESSED;
    SetWindowText(line, command.c_str());
    // Posted, not sent, so the callback returns before the parent handles it. The acknowledgement
    // tells the client that the line was filled in, not how the command went.
    PostMessage(GetParent(line), WM_CHAR, 0, 0);
    return DDE_FACK;
}

HDDEDATA PSDDESERVER::PokeItem(const std::string& topic, const std::string& item,
                               const std::string& data) {
    PM_OBJECTPROPERTY(topic, item, data, PR_SET);
    return DDE_FACK;
}

HDDEDATA PSDDESERVER::RequestItem(const std::string& topic, const std::string& item) {
    // An object closed since the connection answers nothing, as a short answer.
    if (!property_answers_in_block(item) || !find_object(topic)) return 0;
    const std::string answer = PM_OBJECTPROPERTY(topic, item, "", PR_GET);
    const DdeString name(instance_, item);
    // The answer goes without an ending zero: "abc" is 3 bytes. Returning the handle passes it to
    // DDEML, and name is freed only after the handle has been made.
    return DdeCreateDataHandle(instance_, answer.data(), static_cast<DWORD>(answer.size()), 0,
                               name.handle(), CF_TEXT, 0);
}

void PM_CREATEDDESERVER() {
    // A second call keeps the running server and its conversations.
    if (server_slot()) return;
    // A person who wants no other application to reach the windows turns the
    // server off in the settings.
    if (read_setting("DDE Server", "1") == "0") return;
    server_slot() = std::make_unique<PSDDESERVER>(monitor_window(), kServiceName, 0);
}

void PM_DELETEDDESERVER() {
    // reset empties the slot before it destroys the server, so callbacks during the shutdown can
    // no longer fall back to it.
    server_slot().reset();
}

DDESERVER* dde_server() {
    return server_slot().get();
}

}  // namespace quorvue
