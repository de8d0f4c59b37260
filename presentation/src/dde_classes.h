// The presentation server's DDE conversation classes over DDEML: DDECLASS (an
// instance whose callback hands each transaction type to a virtual operation),
// the client classes that the DDE links of controls use, and the maps that find
// the object of a conversation. The server classes are in dde_server.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/types.h"

namespace quorvue {

// A DDEML string handle (CP_WINANSI) of one instance; freed with the object.
class DdeString {
  public:
    DdeString() = default;
    DdeString(win::DWORD instance, std::string_view text);
    ~DdeString();
    DdeString(DdeString&& other) noexcept;
    DdeString& operator=(DdeString&& other) noexcept;
    DdeString(const DdeString&) = delete;
    DdeString& operator=(const DdeString&) = delete;

    win::HSZ handle() const { return handle_; }
    const std::string& text() const { return text_; }

  private:
    void release();
    win::DWORD instance_ = 0;
    win::HSZ handle_ = 0;
    std::string text_;
};

// The arguments of one DDEML callback, in their order.
struct DdeTransaction {
    win::UINT type = 0;
    win::UINT format = 0;
    win::HCONV conversation = 0;
    win::HSZ hsz1 = 0;
    win::HSZ hsz2 = 0;
    win::HDDEDATA data = 0;
    win::DWORD data1 = 0;
    win::DWORD data2 = 0;
};

class DDECLASS;

// Conversation handle -> object. The first node is reused when it is empty.
class ConversationMap {
  public:
    void add(win::HCONV conversation, win::WORD value, DDECLASS* object);
    void remove(win::HCONV conversation);
    // Removes every node of the object.
    void forget(const DDECLASS* object);
    DDECLASS* find(win::HCONV conversation) const;
    bool contains(win::HCONV conversation) const { return find(conversation) != nullptr; }

  private:
    struct Node {
        win::HCONV conversation = 0;
        win::WORD value = 0;
        DDECLASS* object = nullptr;
    };
    std::vector<Node> nodes_;
};

ConversationMap& client_conversations();
ConversationMap& server_conversations();

class DDECLASS {
  public:
    // DdeInitialize with the callback; a failure leaves the object without an
    // instance, so every later DDEML call fails.
    DDECLASS(win::HWND owner, win::DWORD afCmd, win::PFNCALLBACK callback = DDECALLBACKPROC);
    virtual ~DDECLASS();
    DDECLASS(const DDECLASS&) = delete;
    DDECLASS& operator=(const DDECLASS&) = delete;

    // The client callback: the object of the conversation, from the client map.
    static win::HDDEDATA DDECALLBACKPROC(win::UINT type, win::UINT format, win::HCONV conversation,
                                         win::HSZ hsz1, win::HSZ hsz2, win::HDDEDATA data,
                                         win::DWORD data1, win::DWORD data2);

    // Calls the operation of the transaction type's slot (bits 4 to 7).
    win::HDDEDATA dispatch(const DdeTransaction& t);

    win::DWORD instance() const { return instance_; }
    win::UINT init_result() const { return initResult_; }
    win::HWND owner() const { return owner_; }

    // One operation per transaction type, in slot order.
    virtual win::HDDEDATA Error(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA AdvData(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA AdvReq(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA AdvStart(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA AdvStop(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA Execute(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA Connect(const DdeTransaction&) { return 1; }
    virtual win::HDDEDATA ConnectConfirm(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA XactComplete(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA Poke(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA Register(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA Request(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA Disconnect(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA Unregister(const DdeTransaction&) { return 0; }
    virtual win::HDDEDATA WildConnect(const DdeTransaction&) { return 0; }

  protected:
    win::DWORD instance_ = 0;
    win::UINT initResult_ = 0;
    win::HWND owner_ = 0;
};

class DDECLIENT : public DDECLASS {
  public:
    DDECLIENT(win::HWND owner, win::DWORD afCmd);
    ~DDECLIENT() override;

    using DDECLASS::Connect;
    // Ends the conversation there is and starts one on the service and topic;
    // answers the conversation, 0 on failure.
    win::HCONV Connect();
    void SetService(std::string_view text);
    void SetTopic(std::string_view text);
    win::HDDEDATA ExecuteCommand(std::string_view text);
    // size 0: the text's length and its zero; format 0: CF_TEXT.
    win::HDDEDATA PokeItem(std::string_view item, std::string_view data, win::DWORD size,
                           win::UINT format);
    win::HDDEDATA StartAdvise(std::string_view item, win::UINT format, bool hot);
    win::HDDEDATA StopAdvise(std::string_view item, win::UINT format);
    // The item's data (the caller frees the handle), 0 for none; a receiver's
    // text becomes the data.
    win::HDDEDATA RequestItem(std::string_view item, win::UINT format);
    void SetReceiver(win::HWND window) { receiver_ = window; }
    win::HWND receiver() const { return receiver_; }
    win::UINT LastError() const;
    win::HCONV conversation() const { return conversation_; }

    win::HDDEDATA AdvData(const DdeTransaction& t) override;

  private:
    void disconnect();

    win::HCONV conversation_ = 0;
    DdeString topic_;
    DdeString service_;
    win::HWND receiver_ = 0;
};

// The link object of an engine-built control: advised data also goes to the
// control's own DDEADVISE handler.
class DDECONTROLCLIENT : public DDECLIENT {
  public:
    using DDECLIENT::DDECLIENT;
    win::HDDEDATA AdvData(const DdeTransaction& t) override;
};

// A holder of DDE objects that is never destroyed: objects still held when the
// program ends are not ended then, after the desktop under them has gone (the
// presentation server ends them at its shutdown).
template <typename T>
T& lasting() {
    static T& held = *std::make_unique<T>().release();
    return held;
}

// The size of a data handle's data.
win::DWORD dde_data_size(win::HDDEDATA data);
// A copy of the data in a new movable, zeroed block one byte longer, so it ends
// in a zero byte; 0 for no data.
win::HGLOBAL dde_data_block(win::HDDEDATA data);
// The data as a text: its bytes up to the first zero.
std::string dde_data_text(win::HDDEDATA data);

}  // namespace quorvue
