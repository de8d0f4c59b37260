// DDEML between two tasks of the desktop: instances, string and data handles,
// conversations, every client transaction, advise loops, time-outs on the
// virtual clock, asynchronous transactions and the callback controls.
#include "dde_support.h"

using namespace win;
using ddetest::data_text;
using ddetest::DdeTest;
using ddetest::Xact;
using ddetest::z;

class Ddeml : public DdeTest {};

TEST_F(Ddeml, InstancesRefuseBadArgumentsAndKeepTheirClass) {
    EXPECT_EQ(DdeGetLastError(0xDEAD), DMLERR_DLL_NOT_INITIALIZED);
    DWORD id = 0;
    // The id is zero, so a new instance is asked for, and that needs a callback.
    EXPECT_EQ(DdeInitialize(&id, nullptr, 0, 0), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeInitialize(nullptr, nullptr, 0, 0), DMLERR_INVALIDPARAMETER);
    // A nonzero id names an existing instance to change. This one names none, so the call is
    // refused although its callback is valid.
    id = 0xBAD;
    EXPECT_EQ(
        DdeInitialize(
            &id, [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) -> HDDEDATA { return 0; },
            0, 0),
        DMLERR_INVALIDPARAMETER);
    // Again for an existing instance: the filters change, not the client-only kind.
    DWORD again = client;
    // The flags lack APPCMD_CLIENTONLY, which would turn the client-only instance into one that
    // can serve. That is refused as wrong usage, while the next call keeps the flag and may add a
    // filter.
    EXPECT_EQ(as_client([&] { return DdeInitialize(&again, nullptr, APPCLASS_STANDARD, 0); }),
              DMLERR_DLL_USAGE);
    EXPECT_EQ(as_client([&] {
                  return DdeInitialize(&again, nullptr, APPCMD_CLIENTONLY | CBF_SKIP_DISCONNECTS,
                                       0);
              }),
              DMLERR_NO_ERROR);
    // Changing an instance leaves its id as it was; the fixture goes on using client.
    EXPECT_EQ(again, client);
    EXPECT_FALSE(DdeUninitialize(0xDEAD));
}

TEST_F(Ddeml, StringHandlesAreCountedAtomsComparedWithoutCase) {
    const HSZ a = DdeCreateStringHandle(client, "Topic", CP_WINANSI);
    // Differs from the first text in case alone, so the two handles compare as equal, while the
    // query below still returns the first spelling, "Topic".
    const HSZ b = DdeCreateStringHandle(client, "TOPIC", 0);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(DdeCmpStringHandles(a, b), 0);
    EXPECT_NE(DdeCmpStringHandles(a, c_item), 0);
    // The sign of the comparison gives an order, so swapping the arguments has to flip it.
    EXPECT_EQ(DdeCmpStringHandles(a, c_item), -DdeCmpStringHandles(c_item, a));
    char buf[8];
    // A null buffer asks for the length, which leaves out the terminating zero: 5 for "Topic".
    EXPECT_EQ(DdeQueryString(client, a, nullptr, 0, CP_WINANSI), 5u);
    EXPECT_EQ(DdeQueryString(client, a, buf, sizeof buf, CP_WINANSI), 5u);
    EXPECT_STREQ(buf, "Topic");
    // Three bytes hold two characters and the zero, so the text is cut to "To" and the result
    // counts 2, not the full length.
    EXPECT_EQ(DdeQueryString(client, a, buf, 3, CP_WINANSI), 2u);
    EXPECT_STREQ(buf, "To");
    // Each create and keep needs one free; one more is refused.
    EXPECT_TRUE(DdeKeepStringHandle(client, a));
    // The handle a was created once and kept once, which makes two frees, and b was created once,
    // which makes a third. The fourth free finds nothing left to release.
    EXPECT_TRUE(DdeFreeStringHandle(client, a));
    EXPECT_TRUE(DdeFreeStringHandle(client, a));
    EXPECT_TRUE(DdeFreeStringHandle(client, b));
    EXPECT_FALSE(DdeFreeStringHandle(client, a));
    EXPECT_EQ(DdeGetLastError(client), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_ERROR);  // read once
    // Another instance cannot free what this one holds.
    EXPECT_FALSE(DdeFreeStringHandle(server, c_item));
    // An empty text gets no handle, and 256 characters are one more than an atom can hold.
    EXPECT_EQ(DdeCreateStringHandle(client, "", CP_WINANSI), 0u);
    EXPECT_EQ(DdeCreateStringHandle(client, std::string(256, 'x').c_str(), CP_WINANSI), 0u);
    EXPECT_EQ(DdeQueryString(client, 0xFEED, buf, sizeof buf, CP_WINANSI), 0u);
    // Handles an instance still holds at DdeUninitialize go with it.
    DdeCreateStringHandle(client, "Left over", CP_WINANSI);
}

TEST_F(Ddeml, DataHandlesCopyAtTheirOffsetAndAnswerWhatTheyHold) {
    // Three bytes at offset 2 make a block of 5 whose first two bytes are zero.
    const HDDEDATA h = DdeCreateDataHandle(client, "abc", 3, 2, c_item, CF_TEXT, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(DdeGetData(h, nullptr, 0, 0), 5u);
    // The length is passed because the literal starts with zeros; without it the expected string
    // would be empty.
    EXPECT_EQ(data_text(h), std::string("\0\0abc", 5));
    char part[4] = "";
    // Offset 3 lies on the 'b', behind two zeros and the 'a', so two bytes give "bc".
    EXPECT_EQ(DdeGetData(h, part, 2, 3), 2u);
    EXPECT_EQ(std::string(part, 2), "bc");
    // Offset 6 is past the 5 bytes held. That is an error and not just an empty read, as the code
    // in the next line shows.
    EXPECT_EQ(DdeGetData(h, part, 4, 6), 0u);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_INVALIDPARAMETER);
    DWORD size = 0;
    BYTE* p = DdeAccessData(h, &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(p[4], 'c');
    EXPECT_TRUE(DdeUnaccessData(h));
    // One access was made, so the second release has nothing to match.
    EXPECT_FALSE(DdeUnaccessData(h));
    EXPECT_TRUE(DdeFreeDataHandle(h));
    EXPECT_FALSE(DdeFreeDataHandle(h));
    // A freed handle reports size 0, which later tests use to see that the library has consumed a
    // handle.
    EXPECT_EQ(DdeGetData(h, nullptr, 0, 0), 0u);
    // Created without source bytes: zeros; left unfreed: DdeUninitialize frees it.
    const HDDEDATA zeros = DdeCreateDataHandle(client, nullptr, 4, 0, 0, CF_TEXT, 0);
    EXPECT_EQ(data_text(zeros), std::string(4, '\0'));
    EXPECT_EQ(DdeCreateDataHandle(0xDEAD, "x", 1, 0, 0, CF_TEXT, 0), 0u);
}

TEST_F(Ddeml, ConnectAsksTheServerOfARegisteredServiceAndConfirms) {
    const HCONV conv = connect();
    ASSERT_NE(conv, 0u);
    // Both entries are there without a pump: the server's callback has run for the question and
    // for the confirmation by the time DdeConnect returns.
    ASSERT_EQ(server_log.size(), 2u);
    EXPECT_EQ(server_log[0].type, XTYP_CONNECT);
    EXPECT_EQ(server_log[0].hsz1, "T");
    EXPECT_EQ(server_log[0].hsz2, "SRV");
    EXPECT_EQ(server_log[0].data2, 0u);  // not the same instance
    EXPECT_EQ(server_log[1].type, XTYP_CONNECT_CONFIRM);
    // The confirmation is where the server's own handle of the conversation appears. Other tests
    // take it from server_log.at(1).conv for calls on the server's side.
    EXPECT_NE(server_log[1].conv, 0u);

    // A topic the server refuses, and a service nobody registered.
    const HSZ other = DdeCreateStringHandle(client, "OTHER", CP_WINANSI);
    server_log.clear();
    EXPECT_EQ(as_client([&] { return DdeConnect(client, c_service, other, nullptr); }), 0u);
    EXPECT_EQ(client_error(), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(client_error(), DMLERR_NO_ERROR);  // read once
    // The server was asked but said no, so no confirmation follows.
    EXPECT_EQ(types(server_log), (std::vector<UINT>{XTYP_CONNECT}));
    server_log.clear();
    EXPECT_EQ(as_client([&] { return DdeConnect(client, other, c_topic, nullptr); }), 0u);
    EXPECT_TRUE(server_log.empty());  // the service-name filter kept it away
    // With the filter off the server is asked for any service.
    as_server([&] { DdeNameService(server, 0, 0, DNS_FILTEROFF); });
    // default_server checks the topic and not the service, so it accepts "T" under a service name
    // it has not registered.
    EXPECT_NE(as_client([&] { return DdeConnect(client, other, c_topic, nullptr); }), 0u);
    EXPECT_EQ(server_log.at(0).hsz2, "OTHER");
}

TEST_F(Ddeml, RequestPokeAndExecuteReachTheServerAcrossTasks) {
    const HCONV conv = connect();
    // Drops the connect and its confirmation, so the entries counted below belong to the three
    // transactions.
    server_log.clear();
    DWORD result = 0;
    const HDDEDATA answer = transact(conv, {}, XTYP_REQUEST, 1000, &result);
    ASSERT_NE(answer, 0u);
    EXPECT_EQ(data_text(answer), z("value"));
    EXPECT_EQ(result, DDE_FACK);
    // The data handle a synchronous request returns belongs to the client, which has to free it.
    EXPECT_TRUE(as_client([&] { return DdeFreeDataHandle(answer); }));

    // A poke has no data to return, so success is TRUE and not a handle; nothing is to be freed
    // here.
    EXPECT_EQ(transact(conv, "new", XTYP_POKE, 1000, &result), static_cast<HDDEDATA>(TRUE));
    EXPECT_EQ(result, DDE_FACK);
    EXPECT_EQ(transact(conv, "[Open(\"a\")]", XTYP_EXECUTE), static_cast<HDDEDATA>(TRUE));

    ASSERT_EQ(server_log.size(), 3u);
    const Xact& request = server_log[0];
    EXPECT_EQ(request.type, XTYP_REQUEST);
    EXPECT_EQ(request.format, CF_TEXT);
    EXPECT_EQ(request.hsz1, "T");
    EXPECT_EQ(request.hsz2, "ITEM");
    EXPECT_EQ(server_log[1].type, XTYP_POKE);
    EXPECT_EQ(server_log[1].hsz2, "ITEM");
    EXPECT_EQ(server_log[1].data, z("new"));
    EXPECT_EQ(server_log[2].type, XTYP_EXECUTE);
    EXPECT_EQ(server_log[2].data, z("[Open(\"a\")]"));
    // transact passes no item for an execute, and the zero handle is logged as an empty text.
    EXPECT_EQ(server_log[2].hsz2, "");
}

TEST_F(Ddeml, RefusalsTurnIntoErrorCodes) {
    // Each case lists what the server's callback returns, the error code the client then reads and
    // the status word it gets through result.
    struct Case {
        const char* what;
        UINT type;
        HDDEDATA answer;
        UINT error;
        WORD status;
    };
    // DDE_FBUSY becomes an error code of its own; the other answers lack DDE_FACK and become
    // DMLERR_NOTPROCESSED. The low byte of an acknowledgement is free for the application, so
    // 0x0007 reaches the client unchanged beside the error.
    const Case cases[] = {
        {"busy poke", XTYP_POKE, DDE_FBUSY, DMLERR_BUSY, DDE_FBUSY},
        {"refused poke", XTYP_POKE, DDE_FNOTPROCESSED, DMLERR_NOTPROCESSED, 0},
        {"refused execute with a status", XTYP_EXECUTE, 0x0007, DMLERR_NOTPROCESSED, 0x0007},
        {"request without data", XTYP_REQUEST, 0, DMLERR_NOTPROCESSED, 0},
        {"advise refused", XTYP_ADVSTART, FALSE, DMLERR_NOTPROCESSED, 0},
    };
    const HCONV conv = connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the answer for the type under test and leaves the rest to the default.
        on_server = [&](const Xact& x, HDDEDATA) {
            return x.type == c.type ? c.answer : default_server(x);
        };
        // Starts at a value no case expects, so a status of 0 proves that the call wrote it.
        DWORD result = 0xFFFF;
        EXPECT_EQ(transact(conv, c.type == XTYP_REQUEST || c.type == XTYP_ADVSTART ? "" : "x",
                           c.type, 1000, &result),
                  0u);
        EXPECT_EQ(client_error(), c.error);
        EXPECT_EQ(result, c.status);
    }
    // The conversation still works afterwards.
    on_server = [&](const Xact& x, HDDEDATA) { return default_server(x); };
    // The default handler is back in place, since the last case's handler would go on refusing
    // XTYP_ADVSTART.
    EXPECT_TRUE(transact(conv, "x", XTYP_POKE));
}

// SetUp passes these flags to DdeInitialize for the server. Connects are not filtered, so a
// conversation can still be opened to try the other types on.
class DdemlFiltered : public DdeTest {
    DWORD server_flags() const override {
        return CBF_FAIL_POKES | CBF_FAIL_EXECUTES | CBF_FAIL_REQUESTS | CBF_FAIL_ADVISES |
               CBF_SKIP_CONNECT_CONFIRMS;
    }
};

TEST_F(DdemlFiltered, FilteredTransactionsAreRefusedWithoutTheCallback) {
    const HCONV conv = connect();
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(types(server_log), (std::vector<UINT>{XTYP_CONNECT}));  // no confirmation
    for (const UINT type : {XTYP_POKE, XTYP_EXECUTE, XTYP_REQUEST, XTYP_ADVSTART}) {
        // A filtered type looks to the client just like a refusal by the callback: result 0 and
        // DMLERR_NOTPROCESSED.
        EXPECT_EQ(transact(conv, type == XTYP_POKE || type == XTYP_EXECUTE ? "x" : "", type), 0u);
        EXPECT_EQ(client_error(), DMLERR_NOTPROCESSED);
    }
    // The one entry is the connect; none of the four transactions reached the callback.
    EXPECT_EQ(server_log.size(), 1u);
}

TEST_F(Ddeml, HotAdviseLoopSendsEachChangeUntilStopped) {
    const HCONV conv = connect();
    // Without XTYPF_NODATA the loop is hot: a change makes the server render the item through
    // XTYP_ADVREQ, and the client receives the data as XTYP_ADVDATA.
    EXPECT_TRUE(transact(conv, {}, XTYP_ADVSTART));
    EXPECT_EQ(server_log.back().type, XTYP_ADVSTART);
    EXPECT_EQ(server_log.back().hsz2, "ITEM");
    server_log.clear();
    // Zero handles stand for any topic and any item, so this matches whatever loops are open. The
    // data travels as a message, hence the pump before the logs are read.
    as_server([&] { EXPECT_TRUE(DdePostAdvise(server, 0, 0)); });
    pump();
    ASSERT_EQ(types(server_log), (std::vector<UINT>{XTYP_ADVREQ}));
    EXPECT_EQ(server_log[0].format, CF_TEXT);
    EXPECT_EQ(server_log[0].hsz1, "T");
    EXPECT_EQ(server_log[0].data1, 0u);  // no more of the same loop to come
    ASSERT_EQ(types(client_log), (std::vector<UINT>{XTYP_ADVDATA}));
    EXPECT_EQ(client_log[0].data, z("value"));
    EXPECT_EQ(client_log[0].hsz2, "ITEM");
    // The client sees its own handle of the conversation, the one connect() returned.
    EXPECT_EQ(client_log[0].conv, conv);

    advise_value = "second";
    const HSZ topic = DdeCreateStringHandle(server, "T", CP_WINANSI);
    // Lower case on purpose: the loop was started for "ITEM", and item names match without regard
    // to case.
    const HSZ item = DdeCreateStringHandle(server, "item", CP_WINANSI);
    as_server([&] { DdePostAdvise(server, topic, item); });
    pump();
    EXPECT_EQ(client_log.back().data, z("second"));
    // Another item is not advised.
    const HSZ other = DdeCreateStringHandle(server, "OTHER", CP_WINANSI);
    as_server([&] { DdePostAdvise(server, topic, other); });
    pump();
    // Still the two earlier changes; the post for "OTHER" matched no loop.
    EXPECT_EQ(client_log.size(), 2u);

    server_log.clear();
    EXPECT_TRUE(transact(conv, {}, XTYP_ADVSTOP));
    EXPECT_EQ(types(server_log), (std::vector<UINT>{XTYP_ADVSTOP}));
    as_server([&] { DdePostAdvise(server, 0, 0); });
    pump();
    // Once the loop is stopped a change sends nothing, even when posted for any topic and item.
    EXPECT_EQ(client_log.size(), 2u);
    // Stopping a loop that is not there is refused.
    EXPECT_EQ(transact(conv, {}, XTYP_ADVSTOP), 0u);
    EXPECT_EQ(client_error(), DMLERR_NOTPROCESSED);
}

TEST_F(Ddeml, WarmLinkNotifiesWithoutDataAndTheClientAsks) {
    const HCONV conv = connect();
    // XTYPF_NODATA makes the link warm: a change is announced, and the value stays with the server
    // until it is requested.
    EXPECT_TRUE(transact(conv, {}, XTYP_ADVSTART | XTYPF_NODATA));
    HDDEDATA fetched = 0;
    on_client = [&](const Xact& x, HDDEDATA) -> HDDEDATA {
        if (x.type == XTYP_ADVDATA) return DDE_FACK;
        return 0;
    };
    server_log.clear();
    as_server([&] { DdePostAdvise(server, 0, 0); });
    pump();
    EXPECT_TRUE(server_log.empty());  // a warm link renders nothing
    ASSERT_EQ(types(client_log), (std::vector<UINT>{XTYP_ADVDATA}));
    // The notification names the item and format but carries no handle, so record() leaves
    // has_data false.
    EXPECT_FALSE(client_log[0].has_data);
    EXPECT_EQ(client_log[0].format, CF_TEXT);
    // The client fetches the data when it wants it.
    fetched = transact(conv, {}, XTYP_REQUEST);
    EXPECT_EQ(data_text(fetched), z("value"));
    as_client([&] { DdeFreeDataHandle(fetched); });
    CONVINFO info{};
    // cb tells DdeQueryConvInfo how large the structure is and must be set before the call; the
    // same number comes back on success.
    info.cb = sizeof info;
    EXPECT_EQ(DdeQueryConvInfo(conv, QID_SYNC, &info), sizeof info);
    EXPECT_TRUE(info.wStatus & ST_ADVISE);
}

TEST_F(Ddeml, AcknowledgedLoopWaitsForTheClientAndCatchesUpLate) {
    const HCONV conv = connect();
    // With XTYPF_ACKREQ the server sends the next change of a loop after the client has
    // acknowledged the last one.
    EXPECT_TRUE(transact(conv, {}, XTYP_ADVSTART | XTYPF_ACKREQ));
    // The client holds the first data back, so its acknowledgement is late.
    on_client = [&](const Xact& x, HDDEDATA) -> HDDEDATA {
        if (x.type != XTYP_ADVDATA) return 0;
        // The log already holds the current entry, so a size of 1 is the first delivery. CBR_BLOCK
        // leaves it unanswered and stops the conversation's callbacks; the same data comes again
        // once they are enabled, and the size of 2 then gets DDE_FACK.
        return client_log.size() == 1 ? CBR_BLOCK : DDE_FACK;
    };
    server_log.clear();
    as_server([&] { DdePostAdvise(server, 0, 0); });
    pump();
    advise_value = "later";
    as_server([&] { DdePostAdvise(server, 0, 0); });
    pump();
    EXPECT_EQ(types(server_log), (std::vector<UINT>{XTYP_ADVREQ}));  // the second waits
    // True because the blocked "value" is still waiting to be handed over again.
    EXPECT_TRUE(as_client([&] { return DdeEnableCallback(client, conv, EC_QUERYWAITING); }));
    as_client([&] { DdeEnableCallback(client, conv, EC_ENABLEALL); });
    pump();
    ASSERT_EQ(types(server_log), (std::vector<UINT>{XTYP_ADVREQ, XTYP_ADVREQ}));
    // The acknowledgement of "value" came after another change had been posted, so the server is
    // asked for the item once more. CADV_LATEACK tells it why, and it now renders "later".
    EXPECT_EQ(server_log[1].data1, CADV_LATEACK);
    ASSERT_EQ(client_log.size(), 3u);  // blocked, then handed again, then the late change
    EXPECT_EQ(client_log[1].data, z("value"));
    EXPECT_EQ(client_log[2].data, z("later"));
}

TEST_F(Ddeml, SynchronousTransactionsTimeOutOnTheDesktopClock) {
    struct Case {
        UINT type;
        UINT error;
    };
    // The error names the kind of transaction whose answer did not come. The order matters below
    // as well, since the held transactions arrive in this order.
    const Case cases[] = {{XTYP_REQUEST, DMLERR_DATAACKTIMEOUT},
                          {XTYP_POKE, DMLERR_POKEACKTIMEOUT},
                          {XTYP_EXECUTE, DMLERR_EXECACKTIMEOUT},
                          {XTYP_ADVSTART, DMLERR_ADVACKTIMEOUT},
                          {XTYP_ADVSTOP, DMLERR_UNADVACKTIMEOUT}};
    const HCONV conv = connect();
    EXPECT_TRUE(transact(conv, {}, XTYP_ADVSTART));  // a loop for XTYP_ADVSTOP to stop
    // With conversation 0 the whole instance is disabled. The transactions stay queued at the
    // server, so the client gets no answer within its time limit.
    as_server([&] { DdeEnableCallback(server, 0, EC_DISABLE); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const DWORD start = GetTickCount();
        const bool data = c.type == XTYP_POKE || c.type == XTYP_EXECUTE;
        EXPECT_EQ(transact(conv, data ? "x" : "", c.type, 2000), 0u);
        // The virtual clock moves by just the time waited, so the test can ask for equality; on a
        // real clock it could ask for no more than a lower bound.
        EXPECT_EQ(GetTickCount() - start, 2000u);
        EXPECT_EQ(client_error(), c.error);
    }
    // The server answers at last; the late answers release what they carry.
    server_log.clear();
    as_server([&] { DdeEnableCallback(server, 0, EC_ENABLEALL); });
    pump();
    // Timing out ends the client's wait but does not withdraw the transaction: the server still
    // receives the five in the order they were sent.
    EXPECT_EQ(types(server_log), (std::vector<UINT>{XTYP_REQUEST, XTYP_POKE, XTYP_EXECUTE,
                                                    XTYP_ADVSTART, XTYP_ADVSTOP}));
    // A new request must get its own answer and not a late one to the request that timed out
    // earlier.
    const HDDEDATA answer = transact(conv, {}, XTYP_REQUEST);
    EXPECT_EQ(data_text(answer), z("value"));
    as_client([&] { DdeFreeDataHandle(answer); });
}

TEST_F(Ddeml, AsynchronousTransactionsCompleteThroughTheCallback) {
    const HCONV conv = connect();
    DWORD id = 0;
    // Returns at once: TRUE means sent, not answered, and the result parameter receives the
    // transaction's id in place of a status word.
    EXPECT_EQ(transact(conv, {}, XTYP_REQUEST, TIMEOUT_ASYNC, &id), static_cast<HDDEDATA>(TRUE));
    EXPECT_NE(id, 0u);
    CONVINFO info{};
    info.cb = sizeof info;
    // Passing the id in place of QID_SYNC asks about that one transaction, which is still waiting
    // because no messages have been handled yet.
    EXPECT_EQ(DdeQueryConvInfo(conv, id, &info), sizeof info);
    EXPECT_EQ(info.wConvst, XST_REQSENT);
    EXPECT_EQ(info.wType, XTYP_REQUEST);
    pump();
    ASSERT_EQ(types(client_log), (std::vector<UINT>{XTYP_XACT_COMPLETE}));
    // data1 links the completion to the call that started it, the way to tell several pending
    // transactions apart.
    EXPECT_EQ(client_log[0].data1, id);
    EXPECT_EQ(client_log[0].data, z("value"));
    EXPECT_EQ(client_log[0].hsz1, "T");
    EXPECT_EQ(client_log[0].hsz2, "ITEM");
    // The id is valid until the completion callback has run; after that it is unknown.
    EXPECT_EQ(DdeQueryConvInfo(conv, id, &info), 0u);
    EXPECT_EQ(client_error(), DMLERR_UNFOUND_QUEUE_ID);

    DWORD poke = 0;
    transact(conv, "p", XTYP_POKE, TIMEOUT_ASYNC, &poke);
    EXPECT_NE(poke, id);
    pump();
    EXPECT_EQ(client_log.back().data1, poke);
    EXPECT_FALSE(client_log.back().has_data);  // TRUE: done, no data
    // For a completion data2 holds the status word that a synchronous call returns through result.
    EXPECT_EQ(client_log.back().data2, DDE_FACK);

    // Abandoned: its answer comes and goes without a word.
    DWORD gone = 0;
    transact(conv, {}, XTYP_REQUEST, TIMEOUT_ASYNC, &gone);
    EXPECT_TRUE(as_client([&] { return DdeAbandonTransaction(client, conv, gone); }));
    pump();
    // The two entries are the completed request and poke; the abandoned request added none.
    EXPECT_EQ(client_log.size(), 2u);
    // Abandoning removes the id, so doing it twice fails like any unknown id.
    EXPECT_FALSE(as_client([&] { return DdeAbandonTransaction(client, conv, gone); }));
    EXPECT_EQ(client_error(), DMLERR_UNFOUND_QUEUE_ID);
}

TEST_F(Ddeml, CallbacksMayNotStartSynchronousTransactionsButServersMayReadTheClient) {
    const HCONV conv = connect();
    // The server answers with the text of one of the client's windows, read
    // while the client waits in its transaction.
    const HWND note = as_client([] { return qvtest::create_test_window("Note of the client"); });
    on_server = [&](const Xact& x, HDDEDATA) -> HDDEDATA {
        // Leaves the other types to the default, so the handler changes nothing but the request.
        if (x.type != XTYP_REQUEST) return default_server(x);
        char text[64] = "";
        GetWindowText(note, text, sizeof text);
        return server_data(text);
    };
    const HDDEDATA answer = transact(conv, {}, XTYP_REQUEST);
    EXPECT_EQ(data_text(answer), z("Note of the client"));
    as_client([&] { DdeFreeDataHandle(answer); });

    // Starts as DMLERR_NO_ERROR, so the code expected at the end also proves that the callback ran
    // and made the call.
    UINT inner = 0;
    on_client = [&](const Xact& x, HDDEDATA) -> HDDEDATA {
        if (x.type == XTYP_XACT_COMPLETE) {
            // Called directly and not through transact, because the callback already runs in the
            // client's task. The nested call fails at once instead of waiting.
            inner =
                DdeClientTransaction(nullptr, 0, conv, c_item, CF_TEXT, XTYP_REQUEST, 1000, nullptr)
                    ? DMLERR_NO_ERROR
                    : DdeGetLastError(client);
        }
        return 0;
    };
    DWORD id = 0;
    // An asynchronous poke is used because its completion is what brings control into the client's
    // callback.
    transact(conv, "x", XTYP_POKE, TIMEOUT_ASYNC, &id);
    pump();
    EXPECT_EQ(inner, DMLERR_REENTRANCY);
    DestroyWindow(note);
}

TEST_F(Ddeml, DisconnectTellsThePartnerAndEndsTheHandle) {
    HCONV conv = connect();
    // Entry 1 is the confirmation, which carries the server's handle; the client's handle has
    // another value.
    const HCONV server_conv = server_log.at(1).conv;
    server_log.clear();
    EXPECT_TRUE(as_client([&] { return DdeDisconnect(conv); }));
    // The partner is told, and the side that disconnects gets no callback itself. That is why
    // client_log holds a single entry further down, from the second conversation.
    ASSERT_EQ(types(server_log), (std::vector<UINT>{XTYP_DISCONNECT}));
    EXPECT_EQ(server_log[0].conv, server_conv);
    EXPECT_EQ(transact(conv, {}, XTYP_REQUEST), 0u);
    // The side that disconnects loses its handle at once, so a second call has nothing to end.
    EXPECT_FALSE(as_client([&] { return DdeDisconnect(conv); }));

    // The server ends one: the client hears it, and the handle stays, terminated.
    conv = connect();
    // The last entry is the confirmation of the new connection.
    const HCONV second = server_log.back().conv;
    as_server([&] { DdeDisconnect(second); });
    ASSERT_EQ(types(client_log), (std::vector<UINT>{XTYP_DISCONNECT}));
    EXPECT_EQ(client_log[0].conv, conv);
    CONVINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(DdeQueryConvInfo(conv, QID_SYNC, &info), sizeof info);
    // The mask leaves out bits the test does not care about. ST_CONNECTED is in it and must be
    // clear, while ST_CLIENT still tells which side the handle belongs to.
    EXPECT_EQ(info.wStatus & (ST_CONNECTED | ST_TERMINATED | ST_CLIENT), ST_TERMINATED | ST_CLIENT);
    EXPECT_EQ(transact(conv, "x", XTYP_POKE), 0u);
    EXPECT_EQ(client_error(), DMLERR_NO_CONV_ESTABLISHED);
    // The client still has to disconnect its terminated conversation; that call releases the
    // handle, as the failing query after it shows.
    EXPECT_TRUE(as_client([&] { return DdeDisconnect(conv); }));
    EXPECT_EQ(DdeQueryConvInfo(conv, QID_SYNC, &info), 0u);
}

TEST_F(Ddeml, ATaskThatEndsEndsItsConversations) {
    const HCONV conv = connect();
    EXPECT_TRUE(transact(conv, {}, XTYP_ADVSTART));
    // The task ends without calling DdeUninitialize, yet the client must hear the same
    // XTYP_DISCONNECT as after an orderly end.
    tasks::end_task(server_task, 0);
    // Keeps TearDown from uninitializing an instance that no longer exists.
    server = 0;  // its instance went with it
    pump();
    EXPECT_EQ(types(client_log), (std::vector<UINT>{XTYP_DISCONNECT}));
    EXPECT_EQ(transact(conv, {}, XTYP_REQUEST), 0u);
    EXPECT_EQ(client_error(), DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(Ddeml, WildcardsAskForEveryPairAndTheClientKeepsTheFirst) {
    const HSZ topic_u = DdeCreateStringHandle(server, "U", CP_WINANSI);
    const HSZ topic_t = DdeCreateStringHandle(server, "T", CP_WINANSI);
    on_server = [&](const Xact& x, HDDEDATA) -> HDDEDATA {
        if (x.type != XTYP_WILDCONNECT) return default_server(x);
        // The list needs the pair of zeros as its end mark, and sizeof pairs includes it in the
        // data handle.
        const HSZPAIR pairs[] = {{service, topic_t}, {service, topic_u}, {0, 0}};
        return DdeCreateDataHandle(server, pairs, sizeof pairs, 0, 0, CF_TEXT, 0);
    };
    // Zero for both service and topic makes this a wildcard connect, which reaches the server as
    // XTYP_WILDCONNECT and not as XTYP_CONNECT.
    const HCONV conv = as_client([&] { return DdeConnect(client, 0, 0, nullptr); });
    ASSERT_NE(conv, 0u);
    // Lets the server handle the end of the surplus conversation before its log is compared.
    pump();
    EXPECT_EQ(server_log.at(0).type, XTYP_WILDCONNECT);
    EXPECT_EQ(server_log[0].hsz1, "");
    EXPECT_EQ(server_log[0].hsz2, "");
    // Two conversations were confirmed; the second answer was ended at once.
    EXPECT_EQ(types(server_log), (std::vector<UINT>{XTYP_WILDCONNECT, XTYP_CONNECT_CONFIRM,
                                                    XTYP_CONNECT_CONFIRM, XTYP_DISCONNECT}));
    EXPECT_EQ(server_log[2].hsz1, "U");
    CONVINFO info{};
    info.cb = sizeof info;
    DdeQueryConvInfo(conv, QID_SYNC, &info);
    // The pair for "T" came first in the list, so that conversation is the one the client keeps.
    EXPECT_EQ(ddetest::hsz_text(client, info.hszTopic), "T");
    EXPECT_EQ(ddetest::hsz_text(client, info.hszSvcPartner), "SRV");
    // The client named no service in its request, so this stays zero, while hszSvcPartner gives
    // the name that was found.
    EXPECT_EQ(info.hszServiceReq, 0u);
    // A service with any topic asks with the service.
    server_log.clear();
    // The handler answers with both pairs whatever it is asked, so this connect succeeds as well;
    // what is tested is the service name it was shown.
    EXPECT_NE(as_client([&] { return DdeConnect(client, c_service, 0, nullptr); }), 0u);
    EXPECT_EQ(server_log.at(0).hsz2, "SRV");
}

TEST_F(Ddeml, NamesAreAnnouncedAndTheirInstanceSpecificFormConnects) {
    const HSZ extra = DdeCreateStringHandle(server, "EXTRA", CP_WINANSI);
    as_server([&] { EXPECT_EQ(DdeNameService(server, extra, 0, DNS_REGISTER), 1u); });
    // The client's instance exists by now, so it hears of this name, unlike "SRV", which SetUp
    // registered before the client was there.
    ASSERT_EQ(types(client_log), (std::vector<UINT>{XTYP_REGISTER}));
    EXPECT_EQ(client_log[0].hsz1, "EXTRA");
    // The second string is the name with an instance number in brackets, which lets a client pick
    // one server among several of the same name.
    const std::string specific = client_log[0].hsz2;
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix. The number after it differs between instances and is not compared.
    EXPECT_EQ(specific.rfind("EXTRA(0x", 0), 0u);
    EXPECT_EQ(specific.back(), ')');

    const HSZ by_instance = DdeCreateStringHandle(client, specific.c_str(), CP_WINANSI);
    server_log.clear();
    EXPECT_NE(as_client([&] { return DdeConnect(client, by_instance, c_topic, nullptr); }), 0u);
    EXPECT_EQ(server_log.at(0).hsz2, "EXTRA");  // the callback sees the name itself

    as_server([&] { EXPECT_EQ(DdeNameService(server, extra, 0, DNS_UNREGISTER), 1u); });
    EXPECT_EQ(client_log.back().type, XTYP_UNREGISTER);
    // The instance-specific form goes together with the plain name, so the client's handle still
    // holds the text but leads nowhere.
    EXPECT_EQ(as_client([&] { return DdeConnect(client, by_instance, c_topic, nullptr); }), 0u);
    // Names that are not registered cannot be unregistered; clients cannot register.
    EXPECT_EQ(DdeNameService(server, extra, 0, DNS_UNREGISTER), 0u);
    EXPECT_EQ(DdeGetLastError(server), DMLERR_INVALIDPARAMETER);
    // The instance was made with APPCMD_CLIENTONLY, so registering a name is wrong usage and not a
    // bad parameter.
    EXPECT_EQ(DdeNameService(client, c_item, 0, DNS_REGISTER), 0u);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_DLL_USAGE);
}

TEST_F(Ddeml, DisabledCallbacksHoldTransactionsInOrder) {
    const HCONV conv = connect();
    const HCONV server_conv = server_log.at(1).conv;
    // Blocks this one conversation and not the whole instance, so it has to be named by the
    // server's handle.
    as_server([&] { DdeEnableCallback(server, server_conv, EC_DISABLE); });
    server_log.clear();
    for (const char* text : {"one", "two", "three"}) {
        DWORD id = 0;
        as_client([&] {
            // Asynchronous, so that three pokes can be outstanding together; a synchronous one
            // would wait until its time limit. The length includes the terminating zero.
            DdeClientTransaction(text, static_cast<DWORD>(std::strlen(text) + 1), conv, c_item,
                                 CF_TEXT, XTYP_POKE, TIMEOUT_ASYNC, &id);
        });
    }
    pump();
    EXPECT_TRUE(server_log.empty());
    // Conversation 0 asks whether anything waits in the instance as a whole.
    EXPECT_TRUE(as_server([&] { return DdeEnableCallback(server, 0, EC_QUERYWAITING); }));
    CONVINFO info{};
    info.cb = sizeof info;
    DdeQueryConvInfo(server_conv, QID_SYNC, &info);
    EXPECT_TRUE(info.wStatus & ST_BLOCKED);
    as_server([&] { DdeEnableCallback(server, server_conv, EC_ENABLEONE); });
    // EC_ENABLEONE lets a single transaction through and then blocks again, so "two" and "three"
    // stay queued.
    ASSERT_EQ(server_log.size(), 1u);
    EXPECT_EQ(server_log[0].data, z("one"));
    as_server([&] { DdeEnableCallback(server, server_conv, EC_ENABLEALL); });
    // The rest is delivered within the enabling call itself, before any pump.
    ASSERT_EQ(server_log.size(), 3u);
    EXPECT_EQ(server_log[2].data, z("three"));
    EXPECT_FALSE(as_server([&] { return DdeEnableCallback(server, 0, EC_QUERYWAITING); }));
    pump();
    // The pump brings the three acknowledgements back to the client, each as an
    // XTYP_XACT_COMPLETE.
    EXPECT_EQ(client_log.size(), 3u);  // every poke completed
}

TEST_F(Ddeml, ConversationInfoDescribesBothSides) {
    const HCONV conv = connect();
    const HCONV server_conv = server_log.at(1).conv;
    CONVINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(DdeQueryConvInfo(conv, QID_SYNC, &info), sizeof info);
    EXPECT_EQ(info.hConvPartner, server_conv);
    // Compared as a whole, so an unexpected extra bit fails the test. ST_ISLOCAL says that both
    // ends use DDEML on this machine.
    EXPECT_EQ(info.wStatus, ST_CONNECTED | ST_CLIENT | ST_ISLOCAL);
    EXPECT_EQ(info.wConvst, XST_CONNECTED);
    EXPECT_EQ(ddetest::hsz_text(client, info.hszServiceReq), "SRV");
    ASSERT_EQ(DdeQueryConvInfo(server_conv, QID_SYNC, &info), sizeof info);
    EXPECT_EQ(info.hConvPartner, conv);
    // The same bits without ST_CLIENT, which is how the server's side is told from the client's.
    EXPECT_EQ(info.wStatus, ST_CONNECTED | ST_ISLOCAL);
    // Inside the server's callback the client's synchronous transaction shows.
    CONVINFO during{};
    // The state is copied inside the callback because the synchronous poke is pending just then;
    // once transact returns the conversation is idle again.
    on_server = [&](const Xact& x, HDDEDATA) -> HDDEDATA {
        if (x.type == XTYP_POKE) {
            during.cb = sizeof during;
            DdeQueryConvInfo(conv, QID_SYNC, &during);
        }
        return default_server(x);
    };
    transact(conv, "x", XTYP_POKE);
    EXPECT_EQ(during.wConvst, XST_POKESENT);
    EXPECT_EQ(during.wType, XTYP_POKE);
    EXPECT_EQ(ddetest::hsz_text(client, during.hszItem), "ITEM");
    // A short structure gets only what fits.
    CONVINFO small{};
    // Eight bytes cover cb and hUser. hConvPartner comes next, so the mark set there must survive
    // the call.
    small.cb = 8;
    small.hConvPartner = 0x1234;
    EXPECT_EQ(DdeQueryConvInfo(conv, QID_SYNC, &small), 8u);
    EXPECT_EQ(small.hConvPartner, 0x1234u);
}

TEST_F(Ddeml, DataHandlesPassedToTheLibraryAreItsUnlessAppOwned) {
    const HCONV conv = connect();
    const HDDEDATA once =
        as_client([&] { return DdeCreateDataHandle(client, "once", 5, 0, c_item, CF_TEXT, 0); });
    // HDATA_APPOWNED keeps ownership with the client: the handle can be sent repeatedly and the
    // client has to free it. Without the flag, as with once, the first transaction consumes it.
    const HDDEDATA kept = as_client(
        [&] { return DdeCreateDataHandle(client, "kept", 5, 0, c_item, CF_TEXT, HDATA_APPOWNED); });
    const auto poke = [&](HDDEDATA h) {
        return as_client([&] {
            // The length 0xFFFFFFFF says that the first argument is a data handle and not a
            // pointer to bytes; ddeml_data_arg gives the handle the type that parameter needs.
            return DdeClientTransaction(ddeml_data_arg(h), 0xFFFFFFFF, conv, c_item, CF_TEXT,
                                        XTYP_POKE, 1000, nullptr);
        });
    };
    EXPECT_TRUE(poke(once));
    EXPECT_EQ(DdeGetData(once, nullptr, 0, 0), 0u);  // gone
    EXPECT_TRUE(poke(kept));
    EXPECT_TRUE(poke(kept));
    EXPECT_EQ(server_log.back().data, z("kept"));
    // A handle of another format, or a stale one, is refused.
    const HDDEDATA other =
        as_client([&] { return DdeCreateDataHandle(client, "o", 2, 0, c_item, CF_TEXT + 1, 0); });
    // The transaction asks for CF_TEXT while the handle was created with CF_TEXT + 1, so the call
    // fails before anything is sent.
    EXPECT_EQ(poke(other), 0u);
    EXPECT_EQ(client_error(), DMLERR_INVALIDPARAMETER);
    // The first poke used this handle up, so it no longer names any data.
    EXPECT_EQ(poke(once), 0u);
    EXPECT_TRUE(as_client([&] { return DdeFreeDataHandle(kept); }));
    as_client([&] { DdeFreeDataHandle(other); });
    // A handle lent to a callback is not the callback's to free.
    BOOL freed = TRUE;
    on_server = [&](const Xact& x, HDDEDATA data) -> HDDEDATA {
        if (x.type == XTYP_POKE) freed = DdeFreeDataHandle(data);
        return default_server(x);
    };
    transact(conv, "x", XTYP_POKE);
    EXPECT_FALSE(freed);
}

// The server in the first task, as a program serves others while its own code
// is further up the stack: a client task's transaction is still answered.
class DdemlFirstTask : public qvtest::DesktopTest {};

TEST_F(DdemlFirstTask, AServerInTheFirstTaskAnswersAClientTaskThatWaits) {
    // Static so that the callback can reach it: a lambda must capture nothing to convert to a
    // plain callback pointer.
    static std::string command;
    DWORD server = 0;
    ASSERT_EQ(DdeInitialize(
                  &server,
                  [](UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, DWORD, DWORD) -> HDDEDATA {
                      // Accepts whatever topic is asked for, "System" included, without a look at
                      // the name.
                      if (type == XTYP_CONNECT) return TRUE;
                      if (type != XTYP_EXECUTE) return 0;
                      command = data_text(data);
                      return DDE_FACK;
                  },
                  0, 0),
              DMLERR_NO_ERROR);
    const HSZ name = DdeCreateStringHandle(server, "FIRST", CP_WINANSI);
    DdeNameService(server, name, 0, DNS_REGISTER);
    const HTASK other = tasks::create_task("OTHER.EXE");
    // The first task is inside this call while the client task runs, so its callback has to be run
    // on top of the test's own frame for the execute to be answered.
    const UINT error = tasks::run_as(other, [&] {
        DWORD client = 0;
        DdeInitialize(
            &client,
            [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) -> HDDEDATA { return 0; },
            APPCMD_CLIENTONLY, 0);
        const HSZ service = DdeCreateStringHandle(client, "FIRST", CP_WINANSI);
        const HSZ topic = DdeCreateStringHandle(client, "System", CP_WINANSI);
        const HCONV conv = DdeConnect(client, service, topic, nullptr);
        // The length 3 is "go" with its zero. A failed connect skips the transaction, and its own
        // error code is then what gets returned.
        const HDDEDATA r =
            conv ? DdeClientTransaction("go", 3, conv, 0, 0, XTYP_EXECUTE, 5000, nullptr) : 0;
        // Read before DdeUninitialize, since the error code belongs to the instance.
        const UINT e = r ? DMLERR_NO_ERROR : DdeGetLastError(client);
        DdeUninitialize(client);
        return e;
    });
    EXPECT_EQ(error, DMLERR_NO_ERROR);
    EXPECT_EQ(command, z("go"));
    // Waiting out the limit would have moved the virtual clock by 5000, so a lower count shows
    // that the answer arrived in time.
    EXPECT_LT(GetTickCount(), 5000u);  // answered, not timed out
    tasks::end_task(other, 0);
    DdeUninitialize(server);
}
