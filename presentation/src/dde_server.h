// The presentation server's DDE server: one service, named after the program's
// module, whose topics are the full names of engine-built windows and
// controls. A request reads a property of the topic's object, a poke sets one
// and an execute runs a System Monitor command; advise loops and wildcard
// connections are refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dde_classes.h"

namespace quorvue {

inline constexpr char kServiceName[] = "QUORVUE";

class DDESERVER : public DDECLASS {
  public:
    // afCmd 0 stands for CBF_FAIL_SELFCONNECTIONS, CBF_FAIL_ADVISES and
    // CBF_SKIP_CONNECT_CONFIRMS. The service is registered at once and its
    // topic "System" entered.
    DDESERVER(win::HWND owner, const std::string& service, win::DWORD afCmd);
    ~DDESERVER() override;

    // The server callback: the object of the conversation from the server map,
    // the server object for any other.
    static win::HDDEDATA SERVERCALLBACKPROC(win::UINT type, win::UINT format,
                                            win::HCONV conversation, win::HSZ hsz1, win::HSZ hsz2,
                                            win::HDDEDATA data, win::DWORD data1, win::DWORD data2);

    win::HDDEDATA AdvReq(const DdeTransaction&) override { return 0; }
    win::HDDEDATA AdvStart(const DdeTransaction&) override { return 0; }
    win::HDDEDATA AdvStop(const DdeTransaction&) override { return 0; }
    win::HDDEDATA Execute(const DdeTransaction& t) override;
    win::HDDEDATA Connect(const DdeTransaction& t) override;
    win::HDDEDATA ConnectConfirm(const DdeTransaction& t) override;
    win::HDDEDATA Poke(const DdeTransaction& t) override;
    win::HDDEDATA Request(const DdeTransaction& t) override;
    win::HDDEDATA Disconnect(const DdeTransaction& t) override;
    win::HDDEDATA Unregister(const DdeTransaction&) override { return 0; }
    win::HDDEDATA WildConnect(const DdeTransaction&) override { return 0; }

    virtual win::HDDEDATA ExecuteTopic(const std::string& topic, const std::string& command);
    virtual win::HDDEDATA PokeItem(const std::string& topic, const std::string& item,
                                   const std::string& data);
    virtual win::HDDEDATA RequestItem(const std::string& topic, const std::string& item);

    // The topics entered for the service, "System" first.
    std::vector<std::string> topics() const;

  protected:
    std::string query(win::HSZ hsz) const;

  private:
    struct Topic {
        DdeString name;
        std::vector<win::HCONV> conversations;
    };
    struct Service {
        DdeString name;
        std::vector<Topic> topics;
    };
    Topic& enter_topic(Service& service, win::HSZ topic);
    void forget_conversation(win::HCONV conversation);

    DdeString service_;
    std::vector<Service> services_;
};

class PSDDESERVER : public DDESERVER {
  public:
    using DDESERVER::DDESERVER;
    // The command goes to the System Monitor's command line, which runs it.
    win::HDDEDATA ExecuteTopic(const std::string& topic, const std::string& command) override;
    // Sets the item's property of the topic's object, as a set request would.
    win::HDDEDATA PokeItem(const std::string& topic, const std::string& item,
                           const std::string& data) override;
    // Reads the item's property; only the longer answers (texts, lists, table
    // data, FONT, tab stops, user and link texts) are sent, without their zero.
    win::HDDEDATA RequestItem(const std::string& topic, const std::string& item) override;
};

// The longer property answers, those that go in a global block of their own.
bool property_answers_in_block(const std::string& property);

// Makes the server (unless the setting "DDE Server" is 0) and removes it.
void PM_CREATEDDESERVER();
void PM_DELETEDDESERVER();
DDESERVER* dde_server();

}  // namespace quorvue
