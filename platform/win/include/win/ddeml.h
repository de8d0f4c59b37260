// DDEML, the DDE management library, over the raw DDE messages (win/dde.h), so
// its conversations meet raw DDE programs as well as other DDEML instances.
//
// An instance (DdeInitialize) belongs to the task that made it and has a hidden
// top-level window that answers WM_DDE_INITIATE; each conversation has a hidden
// window of its own. String handles are global atoms; data handles hold their
// bytes in global blocks. The callback runs as the instance's task, called from
// DDEML calls and from the task's message loop.
//
// A synchronous transaction runs a modal loop on the task's queue (message
// filter code MSGF_DDEMGR) until the answer comes or the time-out passes on the
// desktop clock; other tasks run meanwhile, so the partner can answer, and the
// task's own windows keep working. A synchronous transaction from inside the
// instance's own callback is refused (DMLERR_REENTRANCY).
//
// What the Windows 3.1 library has and this one leaves out: monitors
// (APPCLASS_MONITOR), conversation lists (DdeConnectList, DdeQueryNextServer),
// DdeReconnect, DdeAddData, DdeSetUserHandle, DdeImpersonateClient and XTYP_ERROR.
#pragma once

#include <cstdint>

#include "win/dde.h"
#include "win/types.h"

namespace win {

using HCONV = DWORD;
using HCONVLIST = DWORD;
using HSZ = DWORD;
using HDDEDATA = DWORD;

using PFNCALLBACK = HDDEDATA (*)(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA hdata, DWORD dwData1, DWORD dwData2);

struct HSZPAIR {
    HSZ hszSvc;
    HSZ hszTopic;
};

struct CONVCONTEXT {
    UINT cb;
    UINT wFlags;
    UINT wCountryID;
    int iCodePage;
    DWORD dwLangID;
    DWORD dwSecurity;
};

struct CONVINFO {
    DWORD cb;
    DWORD hUser;
    HCONV hConvPartner;  // 0 when the partner is a raw DDE program
    HSZ hszSvcPartner;
    HSZ hszServiceReq;
    HSZ hszTopic;
    HSZ hszItem;
    UINT wFmt;
    UINT wType;
    UINT wStatus;
    UINT wConvst;
    UINT wLastError;
    HCONVLIST hConvList;
    CONVCONTEXT ConvCtxt;
};

// Conversation states (wConvst).
constexpr UINT XST_NULL = 0;
constexpr UINT XST_INCOMPLETE = 1;
constexpr UINT XST_CONNECTED = 2;
constexpr UINT XST_INIT1 = 3;
constexpr UINT XST_INIT2 = 4;
constexpr UINT XST_REQSENT = 5;
constexpr UINT XST_DATARCVD = 6;
constexpr UINT XST_POKESENT = 7;
constexpr UINT XST_POKEACKRCVD = 8;
constexpr UINT XST_EXECSENT = 9;
constexpr UINT XST_EXECACKRCVD = 10;
constexpr UINT XST_ADVSENT = 11;
constexpr UINT XST_UNADVSENT = 12;
constexpr UINT XST_ADVACKRCVD = 13;
constexpr UINT XST_UNADVACKRCVD = 14;
constexpr UINT XST_ADVDATASENT = 15;
constexpr UINT XST_ADVDATAACKRCVD = 16;

// Conversation status bits (wStatus).
constexpr UINT ST_CONNECTED = 0x0001;
constexpr UINT ST_ADVISE = 0x0002;
constexpr UINT ST_ISLOCAL = 0x0004;
constexpr UINT ST_BLOCKED = 0x0008;
constexpr UINT ST_CLIENT = 0x0010;
constexpr UINT ST_TERMINATED = 0x0020;
constexpr UINT ST_INLIST = 0x0040;
constexpr UINT ST_BLOCKNEXT = 0x0080;
constexpr UINT ST_ISSELF = 0x0100;

// The low word of dwData1 of XTYP_ADVREQ after a late acknowledgement.
constexpr WORD CADV_LATEACK = 0xFFFF;

// The message-filter code of the modal loop of synchronous transactions.
constexpr int MSGF_DDEMGR = 0x8001;

constexpr int CP_WINANSI = 1004;

// Transaction flags and classes.
constexpr UINT XTYPF_NOBLOCK = 0x0002;
constexpr UINT XTYPF_NODATA = 0x0004;
constexpr UINT XTYPF_ACKREQ = 0x0008;

constexpr UINT XCLASS_MASK = 0xFC00;
constexpr UINT XCLASS_BOOL = 0x1000;
constexpr UINT XCLASS_DATA = 0x2000;
constexpr UINT XCLASS_FLAGS = 0x4000;
constexpr UINT XCLASS_NOTIFICATION = 0x8000;

constexpr UINT XTYP_ERROR = 0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_ADVDATA = 0x0010 | XCLASS_FLAGS;
constexpr UINT XTYP_ADVREQ = 0x0020 | XCLASS_DATA | XTYPF_NOBLOCK;
constexpr UINT XTYP_ADVSTART = 0x0030 | XCLASS_BOOL;
constexpr UINT XTYP_ADVSTOP = 0x0040 | XCLASS_NOTIFICATION;
constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr UINT XTYP_CONNECT = 0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK;
constexpr UINT XTYP_CONNECT_CONFIRM = 0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_XACT_COMPLETE = 0x0080 | XCLASS_NOTIFICATION;
constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;
constexpr UINT XTYP_REGISTER = 0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_UNREGISTER = 0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_WILDCONNECT = 0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK;
constexpr UINT XTYP_MASK = 0x00F0;
constexpr UINT XTYP_SHIFT = 4;

constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;
constexpr DWORD QID_SYNC = 0xFFFFFFFF;

// A callback's answer that holds the transaction back until DdeEnableCallback.
constexpr HDDEDATA CBR_BLOCK = 0xFFFFFFFF;

// DdeInitialize: the application class, commands and callback filters.
constexpr DWORD APPCLASS_STANDARD = 0x00000000;
constexpr DWORD APPCLASS_MONITOR = 0x00000001;
constexpr DWORD APPCLASS_MASK = 0x0000000F;
constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr DWORD APPCMD_FILTERINITS = 0x00000020;
constexpr DWORD APPCMD_MASK = 0x00000FF0;
constexpr DWORD CBF_FAIL_SELFCONNECTIONS = 0x00001000;
constexpr DWORD CBF_FAIL_CONNECTIONS = 0x00002000;
constexpr DWORD CBF_FAIL_ADVISES = 0x00004000;
constexpr DWORD CBF_FAIL_EXECUTES = 0x00008000;
constexpr DWORD CBF_FAIL_POKES = 0x00010000;
constexpr DWORD CBF_FAIL_REQUESTS = 0x00020000;
constexpr DWORD CBF_FAIL_ALLSVRXACTIONS = 0x0003F000;
constexpr DWORD CBF_SKIP_CONNECT_CONFIRMS = 0x00040000;
constexpr DWORD CBF_SKIP_REGISTRATIONS = 0x00080000;
constexpr DWORD CBF_SKIP_UNREGISTRATIONS = 0x00100000;
constexpr DWORD CBF_SKIP_DISCONNECTS = 0x00200000;
constexpr DWORD CBF_SKIP_ALLNOTIFICATIONS = 0x003C0000;

// DdeEnableCallback.
constexpr UINT EC_ENABLEALL = 0;
constexpr UINT EC_ENABLEONE = ST_BLOCKNEXT;
constexpr UINT EC_DISABLE = ST_BLOCKED;
constexpr UINT EC_QUERYWAITING = 2;

// DdeNameService.
constexpr UINT DNS_REGISTER = 0x0001;
constexpr UINT DNS_UNREGISTER = 0x0002;
constexpr UINT DNS_FILTERON = 0x0004;
constexpr UINT DNS_FILTEROFF = 0x0008;

// DdeCreateDataHandle: the application keeps the handle through transactions.
constexpr UINT HDATA_APPOWNED = 0x0001;

// Error codes (DdeGetLastError, DdeInitialize).
constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_FIRST = 0x4000;
constexpr UINT DMLERR_ADVACKTIMEOUT = 0x4000;
constexpr UINT DMLERR_BUSY = 0x4001;
constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_LOW_MEMORY = 0x4007;
constexpr UINT DMLERR_MEMORY_ERROR = 0x4008;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_POKEACKTIMEOUT = 0x400B;
constexpr UINT DMLERR_POSTMSG_FAILED = 0x400C;
constexpr UINT DMLERR_REENTRANCY = 0x400D;
constexpr UINT DMLERR_SERVER_DIED = 0x400E;
constexpr UINT DMLERR_SYS_ERROR = 0x400F;
constexpr UINT DMLERR_UNADVACKTIMEOUT = 0x4010;
constexpr UINT DMLERR_UNFOUND_QUEUE_ID = 0x4011;
constexpr UINT DMLERR_LAST = 0x4011;

// Instances. *pidInst 0 makes a new instance; an instance id changes the
// filters of that instance (APPCMD_CLIENTONLY and the class stay as they were).
UINT DdeInitialize(DWORD* pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes);
// Ends every conversation of the instance (waiting a moment for the partners'
// WM_DDE_TERMINATE), unregisters its names and frees its string and data handles.
BOOL DdeUninitialize(DWORD idInst);
// The instance's last error, which is then cleared.
UINT DdeGetLastError(DWORD idInst);

// String handles, counted per instance: every create or keep needs a free.
HSZ DdeCreateStringHandle(DWORD idInst, LPCSTR psz, int iCodePage);
BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz);
BOOL DdeKeepStringHandle(DWORD idInst, HSZ hsz);
// Copies at most cchMax - 1 characters and a zero; with no buffer answers the
// length. Answers the length copied.
DWORD DdeQueryString(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int iCodePage);
// 0 when both name the same text without regard to case, else -1 or 1.
int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2);

// Conversations. A 0 service or topic asks for any (XTYP_WILDCONNECT).
HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, const CONVCONTEXT* pCC);
BOOL DdeDisconnect(HCONV hConv);
// Fills at most pConvInfo->cb bytes; answers the bytes filled, 0 on failure.
// idTransaction QID_SYNC describes the synchronous transaction under way.
UINT DdeQueryConvInfo(HCONV hConv, DWORD idTransaction, CONVINFO* pConvInfo);

// Data handles. A handle handed to DdeClientTransaction or returned from a
// callback is the library's afterwards (unless HDATA_APPOWNED); one handed to a
// callback lives until the callback returns; the answer of a synchronous
// XTYP_REQUEST is the application's to free.
HDDEDATA DdeCreateDataHandle(DWORD idInst, const void* pSrc, DWORD cb, DWORD cbOff, HSZ hszItem,
                             UINT wFmt, UINT afCmd);
BYTE* DdeAccessData(HDDEDATA hData, DWORD* pcbDataSize);
BOOL DdeUnaccessData(HDDEDATA hData);
// With no buffer answers the size of the data.
DWORD DdeGetData(HDDEDATA hData, void* pDst, DWORD cbMax, DWORD cbOff);
BOOL DdeFreeDataHandle(HDDEDATA hData);

// pData points at cbData bytes, or is a data handle when cbData is 0xFFFFFFFF
// (pass it as ddeml_data_arg(hData)). A synchronous XTYP_REQUEST answers a data
// handle, every other successful transaction TRUE; *pdwResult gets the status
// word of the acknowledgement, or the id of an asynchronous transaction.
HDDEDATA DdeClientTransaction(const void* pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt,
                              UINT wType, DWORD dwTimeout, DWORD* pdwResult);
BOOL DdeAbandonTransaction(DWORD idInst, HCONV hConv, DWORD idTransaction);
BOOL DdePostAdvise(DWORD idInst, HSZ hszTopic, HSZ hszItem);
// Answers 1 on success, 0 on failure (typed as a data handle, as on the platform).
HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ hszRes, UINT afCmd);
BOOL DdeEnableCallback(DWORD idInst, HCONV hConv, UINT wCmd);

// A data handle where DdeClientTransaction takes a pointer.
inline const void* ddeml_data_arg(HDDEDATA data) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(data));
}

namespace diag {
std::size_t live_dde_instances();
std::size_t live_dde_conversations();
std::size_t live_dde_data_handles();
}  // namespace diag

}  // namespace win
