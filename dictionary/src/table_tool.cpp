/*
 * Starts XTU.EXE on an open dictionary and serves it over DDE until it disconnects or its task
 * ends. run_table_tool fills the Launch record, registers the service, starts the program and
 * pumps messages; these bring DDEML into tool_server_callback, which hands out the argument record
 * and stores the poked result word. Launcher and callback meet only through Launch, so its fields
 * are filled before the service is registered. A result with kToolChanged leads to save_dict, then
 * the server is taken down. start_test_server and end_test_server put up and remove the same
 * server without starting the program.
 */
#include "table_tool.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "dictionary.h"
#include "win/clipboard.h"
#include "win/global_lock.h"
#include "win/message_box.h"
#include "win/tasks.h"
#include "win/user.h"

namespace dictkit {

using namespace win;

namespace {

// These values index both kNames and Launch::names, so the enum and the string table must keep the
// same order.
enum Name { kService, kTopic, kArgItem, kReturnItem, kClient, kNameCount };
constexpr std::array<const char*, kNameCount> kNames = {"XTUSERVER", "XTUGETARGS", "XTUARGITEM",
                                                        "XTURTN", "DICTKITCLIENT"};

// The values of Launch::wait_state: the launcher sets the first before WinExec, the disconnect
// transaction sets the second and so ends the message loop.
constexpr WORD kWaiting = 1;
constexpr WORD kDisconnected = 3;

// The launch state, one for the module.
struct Launch {
    // Zero means that DDEML is not initialized; tear_down then skips DdeUninitialize.
    DWORD instance = 0;
    std::array<HSZ, kNameCount> names{};
    WORD caller_word = 0;
    DWORD caller_long = 0;
    // Stays 0 for the test server, which makes answer_request decline.
    HDICT dict = 0;
    WORD result = 0;
    WORD wait_state = 0;
    // The tool's one conversation; a second peer is not served meanwhile.
    HCONV conversation = 0;
};

// A DDEML callback gets no context pointer of the caller's, so it reaches the launch through this
// static.
Launch& launch() {
    static Launch state;
    return state;
}

// The message box of a failed DDEML call: its name as caption, the error's
// name as text.
void report(const char* function, UINT code) {
    // Room for the longest text: the default case takes at most 18 + 10 digits + 1 = 29 characters
    // plus the terminator.
    char text[32];
    switch (code) {
        case DMLERR_NO_ERROR:
            std::snprintf(text, sizeof text, "DMLERR_NO_ERROR:");
            break;
        case DMLERR_DLL_NOT_INITIALIZED:
            std::snprintf(text, sizeof text, "DMLERR_DLL_NOT_INITIALIZED:");
            break;
        case DMLERR_INVALIDPARAMETER:
            std::snprintf(text, sizeof text, "DMLERR_INVALIDPARAMETER:");
            break;
        default:
            std::snprintf(text, sizeof text, "UNKNOWN ERR CODE [%u]", code);
            break;
    }
    MessageBox(0, text, function, MB_OK);
}

// Zeroing each freed handle makes a second call harmless: set_up calls this on a failure and
// tear_down calls it again.
void free_names() {
    Launch& l = launch();
    for (HSZ& name : l.names)
        if (name) {
            DdeFreeStringHandle(l.instance, name);
            name = 0;
        }
}

// String handles belong to the DDEML instance, so they are freed before DdeUninitialize ends it.
void tear_down() {
    Launch& l = launch();
    free_names();
    if (l.instance && !DdeUninitialize(l.instance))
        report("DdeUninitialize", DdeGetLastError(l.instance));
    l.instance = 0;
    l.conversation = 0;
}

// The server in three steps; a failure is reported (string handles only when
// `report_names`) and what was made goes again.
bool set_up(bool report_names) {
    Launch& l = launch();
    // DdeInitialize takes a nonzero instance as a request to change an existing registration, so a
    // new one must start from 0.
    l.instance = 0;
    const UINT init = DdeInitialize(&l.instance, SRVDDECALLBACK, 0, 0);
    if (init != DMLERR_NO_ERROR) {
        report("DdeInitialize", init);
        l.instance = 0;
        return false;
    }
    for (std::size_t n = 0; n < kNameCount; ++n) {
        l.names[n] = DdeCreateStringHandle(l.instance, kNames[n], CP_WINANSI);
        if (!l.names[n]) {
            // Read before free_names, because further DDEML calls can replace the last error.
            const UINT error = DdeGetLastError(l.instance);
            free_names();
            if (report_names) report("DdeCreateStringHandle", error);
            tear_down();
            return false;
        }
    }
    // Registered last: a client can connect from here on, and the callback compares against the
    // names made above.
    if (!DdeNameService(l.instance, l.names[kService], 0, DNS_REGISTER)) {
        report("DdeNameService", DdeGetLastError(l.instance));
        tear_down();
        return false;
    }
    return true;
}

// A fixed, zeroed, shared block holding the text; the tool frees it.
WORD shared_text(std::string_view text) {
    const HGLOBAL block = new_text_block(text, 1, GMEM_FIXED | GMEM_ZEROINIT | GMEM_DDESHARE);
    return block;
}

// tagXTUARGREC, 12 bytes little-endian.
std::array<BYTE, 12> argument_block(const DictionaryRec& d, const Launch& l) {
    // Bytes 0-1 hold caller_word, 2-5 caller_long, 6-7 and 8-9 the handles of the two text blocks;
    // 10-11 stay zero. With the low word first, a caller_long of 0x12345678 becomes 78 56 34 12.
    std::array<BYTE, 12> rec{};
    auto put16 = [&](std::size_t at, WORD v) {
        rec[at] = LOBYTE(v);
        rec[at + 1] = HIBYTE(v);
    };
    put16(0, l.caller_word);
    put16(2, LOWORD(l.caller_long));
    put16(4, HIWORD(l.caller_long));
    // The temporary name is passed only for a writable dictionary that has one; otherwise its
    // handle is 0.
    const bool temporary = !d.read_only && d.temp_name.text;
    put16(6, temporary ? shared_text(view(d.temp_name)) : 0);
    put16(8, shared_text(view(d.table_name)));
    return rec;
}

bool is_pair(HSZ topic, HSZ second, Name name) {
    const Launch& l = launch();
    return DdeCmpStringHandles(topic, l.names[kTopic]) == 0 &&
           DdeCmpStringHandles(second, l.names[name]) == 0;
}

// Builds new text blocks on every request. Once the data handle exists they are the tool's to
// free; if it can't be made they are freed here.
HDDEDATA answer_request() {
    Launch& l = launch();
    if (!l.dict) return 0;
    GlobalLocked<DictionaryRec> d(l.dict);
    if (!d) return 0;
    const std::array<BYTE, 12> rec = argument_block(*d, l);
    const HDDEDATA data =
        DdeCreateDataHandle(l.instance, rec.data(), rec.size(), 0, l.names[kArgItem], CF_TEXT, 0);
    if (!data) {
        report("DdeCreateDataHandle", DdeGetLastError(l.instance));
        // The tool never sees the blocks: they go again.
        for (std::size_t at : {6u, 8u})
            if (const HGLOBAL block = static_cast<HGLOBAL>(rec[at] | (rec[at + 1] << 8)))
                GlobalFree(block);
    }
    return data;
}

// The result is two bytes, low byte first: 00 08 gives 0x0800, kToolChanged. A shorter poke is
// reported and not acknowledged, and the earlier result stays.
HDDEDATA take_result(HDDEDATA data) {
    Launch& l = launch();
    BYTE bytes[2] = {0, 0};
    if (DdeGetData(data, bytes, 2, 0) != 2) {
        report("DdeGetData", DdeGetLastError(l.instance));
        return 0;
    }
    l.result = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
    return DDE_FACK;
}

// The task whose instance WinExec answered, 0 when it runs no task.
HTASK task_of(UINT instance) {
    TASKENTRY entry{};
    // TaskFirst and TaskNext need the structure size filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = TaskFirst(&entry); more; more = TaskNext(&entry))
        if (entry.hInst == instance) return entry.hTask;
    return 0;
}

}  // namespace

std::string tool_command_line(const std::string& user, const std::string& password,
                              const std::string& table) {
    return "XTU.EXE /DD=1 /UN=" + user + " /PW=" + password + "  /TN =" + table;
}

// For a connect, hsz1 is the topic and hsz2 the service; for a request or poke, hsz2 is the item.
// A return of 0 declines the transaction.
HDDEDATA tool_server_callback(UINT type, UINT, HCONV conversation, HSZ hsz1, HSZ hsz2,
                              HDDEDATA data, DWORD, DWORD) {
    Launch& l = launch();
    switch (type) {
        case XTYP_CONNECT:
            if (l.conversation) return 0;
            return DdeCmpStringHandles(hsz2, l.names[kService]) == 0 &&
                           DdeCmpStringHandles(hsz1, l.names[kTopic]) == 0
                       ? 1
                       : 0;
        case XTYP_CONNECT_CONFIRM:
            // The handle exists only once the connection is confirmed; requests and pokes on
            // another one are declined.
            l.conversation = conversation;
            return 0;
        case XTYP_REQUEST:
            if (!is_pair(hsz1, hsz2, kArgItem) || conversation != l.conversation) return 0;
            return answer_request();
        case XTYP_POKE:
            if (!is_pair(hsz1, hsz2, kReturnItem) || conversation != l.conversation) return 0;
            return take_result(data);
        case XTYP_DISCONNECT:
            if (conversation == l.conversation) l.conversation = 0;
            // Ends the wait in run_table_tool, whose DispatchMessage call leads here.
            l.wait_state = kDisconnected;
            return 0;
        default:
            return 0;
    }
}

// Returns the tool's poked word, 0 when nothing was poked or the dictionary handle is not valid,
// or one of the kToolNoServer and kToolNotStarted results.
WORD run_table_tool(HWND owner, HDICT dict, const char* user, const char* password,
                    WORD caller_word, DWORD caller_long) {
    if (!dict || !GlobalSize(dict)) return 0;
    Launch& l = launch();
    l.caller_word = caller_word;
    l.caller_long = caller_long;
    l.dict = dict;
    l.instance = 0;
    l.result = kToolNoServer;
    if (!set_up(true)) {
        l.dict = 0;
        return kToolNoServer;
    }
    // The owner stays disabled during the wait, since the loop below dispatches its messages too;
    // both branches enable it again.
    EnableWindow(owner, FALSE);
    l.result = 0;
    bool untitled = false;
    {
        GlobalLocked<DictionaryRec> d(dict);
        const std::string table = d ? std::string(view(d->table_name)) : std::string();
        untitled = table == kUntitledTable;
        const std::string command =
            tool_command_line(user ? user : "", password ? password : "", table);
        // Waiting from before the start: a tool that is done before WinExec
        // returns has ended the wait already.
        l.wait_state = kWaiting;
        const UINT started = WinExec(command.c_str(), SW_SHOWNORMAL);
        // WinExec answers below 32 are error codes. They fit in the low five bits, so 2 gives
        // 0x8002 and can't be mistaken for kToolChanged.
        if (started < 32) {
            l.result = static_cast<WORD>(kToolNotStarted | started);
            EnableWindow(owner, TRUE);
        } else {
            // The tool's transactions come through the messages dispatched
            // here. The wait also ends when the tool's task has gone, or when
            // no task runs the tool, so a tool that never talks cannot hang it.
            const HTASK tool = task_of(started);
            MSG msg{};
            while (l.wait_state == kWaiting && tool && IsTask(tool)) {
                // PeekMessage returns even when no message is there, so IsTask is asked again and
                // a vanished tool is noticed.
                if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            EnableWindow(owner, TRUE);
        }
    }
    const WORD result = l.result;
    // An untitled table is not saved here even when the tool reports a change.
    if ((result & kToolChanged) && !untitled) save_dict(dict, 2);
    // The server goes whatever the tool answered (a poked 0x4000 included).
    tear_down();
    l.dict = 0;
    return result;
}

// With no dictionary set, connects and pokes work but argument requests are declined. A failed
// string handle gives no message box here, only kToolNoServer.
WORD start_test_server(WORD caller_word, DWORD caller_long) {
    Launch& l = launch();
    l.caller_word = caller_word;
    l.caller_long = caller_long;
    l.dict = 0;
    return set_up(false) ? 0 : kToolNoServer;
}

void end_test_server() {
    tear_down();
}

}  // namespace dictkit
