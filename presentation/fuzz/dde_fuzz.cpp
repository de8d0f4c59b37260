// Quorvue's DDE against another application that sends anything: DDEML
// transactions on the QUORVUE service with any topic, item and data (no
// terminator, any length), raw DDE messages to the main window's "PS"
// conversation with any atoms and blocks (foreign, garbage, missing), and
// advised data of any shape for a control linked to the other application.
// Nothing may crash, and every transaction must end.
//
// Input: a series of operations, each one byte (the low four bits choose it)
// and the bytes it takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "byte_input.h"
#include "dde_links.h"
#include "dde_server.h"
#include "object_registry.h"
#include "property_request.h"
#include "ps_conversation.h"
#include "qv/marks.h"
#include "server_setup.h"
#include "win/atoms.h"
#include "win/clipboard.h"
#include "win/dde.h"
#include "win/ddeml.h"
#include "win/global_lock.h"
#include "win/tasks.h"
#include "win/user.h"
#include "window_builder.h"

using namespace win;

namespace {

using fuzzing::Input;

// A run of at most 23 bytes.
std::string bytes(Input& in) {
    // The first byte gives the length modulo 24, so 50 asks for 2 bytes; if the input ends sooner,
    // the text is shorter.
    const std::size_t n = in.next() % 24;
    std::string out;
    for (std::size_t i = 0; i < n && !in.done(); ++i) out += static_cast<char>(in.next());
    return out;
}

// Selector bytes below 200 pick from these tables and higher ones take raw text from the input, so
// most inputs name something known. The first three topics are the objects that definitions()
// creates.
constexpr const char* kTopics[] = {"W", "W.C", "W.L", "System", "NONE"};
constexpr const char* kItems[] = {"TEXT", "VISIBLE", "LIST", "DDEDATA", "DDELINK", "@NOTE", "SIZE"};

// Lives for the whole process. set_up fills in the task, the DDEML instance and the windows once;
// advised changes with operation 8 and keeps its text until the next one.
struct State {
    HTASK peer = 0;
    DWORD instance = 0;
    HWND main = 0;
    HWND raw = 0;
    std::string advised = "x";
};

State state;

// Plays the other application: it accepts each connection and advise loop, acknowledges pokes and
// executes, and answers requests with whatever text advised holds.
HDDEDATA peer_callback(UINT type, UINT fmt, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) {
    switch (type) {
        case XTYP_CONNECT:
        case XTYP_ADVSTART:
            return TRUE;
        case XTYP_REQUEST:
        case XTYP_ADVREQ:
            // The size counts no terminator, so the receiver gets exactly the bytes of the input.
            // A format of 0 falls back to CF_TEXT.
            return DdeCreateDataHandle(state.instance, state.advised.data(),
                                       static_cast<DWORD>(state.advised.size()), 0, 0,
                                       fmt ? fmt : CF_TEXT, 0);
        case XTYP_POKE:
        case XTYP_EXECUTE:
            return DDE_FACK;
        default:
            return 0;
    }
}

// Hands the whole DDE message range, both ends included, to the "PS" conversation.
LRESULT main_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST)
        return quorvue::ps_dde_message(hwnd, msg, wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The raw client deletes the "PS" atoms of an answered initiate; the atoms of
// refusals are whatever the input sent, and stay.
LRESULT raw_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The answer to an initiate is sent and carries two atoms in lParam. Later acknowledgements
    // are posted and carry other values there, so they must not be taken for atoms.
    if (msg == WM_DDE_ACK && InSendMessage()) {
        for (const ATOM atom : {LOWORD(lParam), HIWORD(lParam)}) {
            // Room for three characters and the terminator: a longer name such as "PSXY" is cut to
            // "PSX" and cannot pass for "PS".
            char name[4] = "";
            if (GlobalGetAtomName(atom, name, sizeof name) && std::string(name) == "PS")
                GlobalDeleteAtom(atom);
        }
        return 0;
    }
    if (msg == WM_DDE_ACK || msg == WM_DDE_TERMINATE) return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Writes the form with readable signs and turns them into marks. The tail of W.L links it to item
// ITEM, topic T, service FZ, which must agree with the names used in set_up and in operation 8.
std::string definitions() {
    std::string text;
    for (const char* d :
         {"W||WINDOW||0|0|300|200|W|1|1|0|0|W", "W.C||EDITFIELD|W|10|10|100|20|Ann|1|1|0|0|W",
          "W.L||EDITFIELD|W|10|40|100|20||1|1|0|0|W.C|||||||DDEADVISE*ON_DATA||||||||||||||||||||"
          "AUTO|ITEM|T|FZ"}) {
        if (!text.empty()) text += qv::FIELD_MARK;
        for (const char* c = d; *c; ++c)
            text += *c == '|' ? qv::VALUE_MARK : *c == '^' ? qv::SUBVALUE_MARK : *c;
    }
    return text;
}

// A round ends when the queue is empty; the further rounds pick up messages that arrive after
// that, and their fixed number keeps the pump from running on for ever.
void pump() {
    MSG m;
    for (int round = 0; round < 4; ++round)
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// The peer registers its FZ service here, before run creates the form whose W.L links to it.
void set_up() {
    state.peer = tasks::create_task("FZPEER.EXE");
    // What is made in here belongs to the peer task, so its traffic reaches the server as that of
    // another application.
    tasks::run_as(state.peer, [] {
        DdeInitialize(&state.instance, peer_callback, APPCLASS_STANDARD, 0);
        DdeNameService(state.instance, DdeCreateStringHandle(state.instance, "FZ", CP_WINANSI), 0,
                       DNS_REGISTER);
        WNDCLASS wc{};
        wc.lpfnWndProc = raw_proc;
        wc.hInstance = tasks::instance_of(state.peer);
        wc.lpszClassName = "FzRaw";
        RegisterClass(&wc);
        state.raw = CreateWindow("FzRaw", "", 0, 0, 0, 10, 10, 0, 0, wc.hInstance, nullptr);
    });
    WNDCLASS wc{};
    wc.lpfnWndProc = main_proc;
    wc.cbWndExtra = 2;
    wc.hInstance = tasks::instance_of(GetCurrentTask());
    wc.lpszClassName = "FzMain";
    RegisterClass(&wc);
    state.main = CreateWindow("FzMain", "", 0, 0, 0, 10, 10, 0, 0, wc.hInstance, nullptr);
}

// The handle belongs to the peer's DDEML instance, so callers run as the peer. A zero byte in the
// text ends it early, because it is passed as a C string.
HSZ hsz(const std::string& text) {
    return DdeCreateStringHandle(state.instance, text.c_str(), CP_WINANSI);
}

void run(Input& in) {
    // The form is kept from one input to the next and made again only when it is no longer there.
    if (!quorvue::find_object("W")) quorvue::PM_CREATEFROMDEFINITIONS(definitions(), 0);
    // Stays 0 until an operation connects, and transactions are tried all the same, which covers
    // clients without a conversation.
    HCONV conv = 0;
    while (!in.done()) {
        const std::uint8_t op = in.next();
        switch (op & 0x0F) {
            case 0: {  // a conversation on a topic
                const std::uint8_t t = in.next();
                // Byte 7 gives index 2, "W.L"; from 200 on the topic is raw text. An empty one
                // becomes handle 0 below, which asks for no particular topic.
                const std::string topic = t < 200 ? kTopics[t % 5] : bytes(in);
                tasks::run_as(state.peer, [&] {
                    // One conversation is kept at a time, so the old one ends before its handle is
                    // overwritten.
                    if (conv) DdeDisconnect(conv);
                    conv = DdeConnect(state.instance, hsz("QUORVUE"),
                                      topic.empty() ? 0 : hsz(topic), nullptr);
                });
                break;
            }
            case 1:
            case 2:
            case 3:
            case 4: {  // request, poke, execute, advise
                const std::uint8_t i = in.next();
                const std::string item = i < 200 ? kItems[i % 7] : bytes(in);
                // Item and data are read for all four kinds, even where the call leaves one out,
                // so the bytes line up the same way for each.
                const std::string data = bytes(in);
                const UINT type = (op & 0x0F) == 1   ? XTYP_REQUEST
                                  : (op & 0x0F) == 2 ? XTYP_POKE
                                  : (op & 0x0F) == 3 ? XTYP_EXECUTE
                                                     : XTYP_ADVSTART;
                tasks::run_as(state.peer, [&] {
                    DWORD result = 0;
                    const bool has = type == XTYP_POKE || type == XTYP_EXECUTE;
                    // Only poke and execute send data, and execute has no item. Bit 0x10 of the
                    // operation shortens the timeout from 1000 to 10 milliseconds.
                    const HDDEDATA answer = DdeClientTransaction(
                        has ? data.data() : nullptr, has ? static_cast<DWORD>(data.size()) : 0,
                        conv, type == XTYP_EXECUTE || item.empty() ? 0 : hsz(item), CF_TEXT, type,
                        op & 0x10 ? 10 : 1000, &result);
                    // A request returns a data handle that the client must free; the other kinds
                    // return a mere success value, which must not be freed.
                    if (type == XTYP_REQUEST && answer) DdeFreeDataHandle(answer);
                });
                break;
            }
            case 5: {  // WM_DDE_INITIATE to the main window
                // The remainder by 3 picks the application atom: "PS", any word, or none. Bit 0x10
                // adds the topic and bit 0x20 forges the sender. Thus 0x12, which is 18, gives a
                // well-formed initiate from the raw window.
                const std::uint8_t a = in.next();
                const ATOM app = a % 3 == 0 ? GlobalAddAtom("PS") : a % 3 == 1 ? in.word() : 0;
                const ATOM topic = a & 0x10 ? GlobalAddAtom("PS") : 0;
                const HWND from = a & 0x20 ? static_cast<HWND>(in.word()) : state.raw;
                tasks::run_as(state.peer, [&] {
                    SendMessage(state.main, WM_DDE_INITIATE, from, MAKELONG(app, topic));
                });
                // Releases just the references added above; an atom number taken from the input
                // was not added here.
                if (a % 3 == 0) GlobalDeleteAtom(app);
                if (topic) GlobalDeleteAtom(topic);
                break;
            }
            case 6: {  // WM_DDE_EXECUTE with a block, a foreign handle or none
                const std::uint8_t b = in.next();
                const std::string text = bytes(in);
                // The remainder by 3 chooses a block of our own, an arbitrary number as handle, or
                // none.
                const HGLOBAL block = b % 3 == 0   ? new_text_block(text, b & 0x10 ? 0 : 1,
                                                                    GMEM_MOVEABLE | GMEM_DDESHARE)
                                      : b % 3 == 1 ? static_cast<HGLOBAL>(in.word())
                                                   : 0;
                const HWND from = b & 0x20 ? static_cast<HWND>(in.word()) : state.raw;
                tasks::run_as(state.peer, [&] {
                    PostMessage(state.main, WM_DDE_EXECUTE, from, MAKELONG(0, block));
                });
                pump();
                // The sender keeps ownership of an execute block, so it is freed here, but only
                // after the pump has let the main window read it.
                if (b % 3 == 0 && block) GlobalFree(block);
                break;
            }
            case 7: {  // any other DDE message with any parameters
                // The remainder by 9 reaches all nine DDE messages, from WM_DDE_FIRST up to
                // WM_DDE_EXECUTE.
                const UINT msg = WM_DDE_FIRST + in.next() % 9;
                const LPARAM lParam = MAKELONG(in.word(), in.word());
                tasks::run_as(state.peer, [&] { PostMessage(state.main, msg, state.raw, lParam); });
                pump();
                break;
            }
            case 8:  // advised data for the linked control
                // Set before the advise is posted, because peer_callback reads it when asked for
                // the data. "OTHER" names an item to which W.L is not linked.
                state.advised = bytes(in);
                tasks::run_as(state.peer, [&] {
                    DdePostAdvise(state.instance, hsz("T"), hsz(in.next() & 1 ? "ITEM" : "OTHER"));
                });
                pump();
                break;
            case 9: {  // link properties of the linked control
                // The remainder by 6 picks the property and the top bit sets it instead of reading
                // it: 0x81 is 129, which sets "DDETOPIC".
                const std::uint8_t p = in.next();
                const char* names[] = {"DDEDATA",  "DDELINK",  "DDEITEM",
                                       "DDETOPIC", "DDEERROR", "DDECOMMAND"};
                quorvue::PM_OBJECTPROPERTY("W.L", names[p % 6], bytes(in),
                                           p & 0x80 ? quorvue::PR_SET : quorvue::PR_GET);
                break;
            }
            default:
                pump();
                break;
        }
    }
    // Ends the conversation so that none carries over into the next input; the pump then delivers
    // what the disconnect left in the queue.
    tasks::run_as(state.peer, [&] {
        if (conv) DdeDisconnect(conv);
    });
    pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The start reports true when setup is still to be done, so the peer and the windows are made
    // once and reused.
    if (quorvue::fuzzing::start_presentation_server()) set_up();
    if (!quorvue::dde_server()) std::abort();
    Input in{data, size};
    run(in);
    // Besides a crash, losing the DDE server or the main window counts as a failure, since later
    // inputs depend on both.
    if (!quorvue::dde_server() || !IsWindow(state.main)) std::abort();
    return 0;
}
