/*
 * Plays a scripted DDEML client that runs as the desktop program XTU.EXE and records what it was
 * given. register_program must come first: it stores the script and empties the record. Each start
 * then enters program_main, which adds a Run, creates a window and posts it a message; tool_proc
 * answers that by holding the conversation in converse and ending the program. The script and the
 * runs are shared by all of these, and runs() hands the record to the caller.
 */
#include "xtu_tool.h"

#include <cstring>

#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/tasks.h"
#include "win/user.h"

namespace xtu {

using namespace win;

namespace {

constexpr char kClass[] = "XtuMain";
constexpr UINT kStart = WM_USER;
constexpr DWORD kTimeout = 5000;

Script& script() {
    static Script s;
    return s;
}

std::vector<Run>& all_runs() {
    static std::vector<Run> r;
    return r;
}

// The transactions here are synchronous and return their data directly, so the callback has
// nothing to deliver.
HDDEDATA client_callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) {
    return 0;
}

// Reads low byte first: 0x34 0x12 gives 0x1234. The BYTE casts keep a char of 0x80 or more from
// sign-extending over the other byte. The caller makes sure that at + 1 is inside the block.
WORD word_at(const std::string& bytes, std::size_t at) {
    return static_cast<WORD>(static_cast<BYTE>(bytes[at]) |
                             (static_cast<BYTE>(bytes[at + 1]) << 8));
}

// A shared block the launcher made: its text, and the block freed, as its
// receiver does.
std::string take_shared(WORD handle) {
    // A handle of 0, or one whose block has no size, gives an empty text and frees nothing.
    if (!handle || !GlobalSize(handle)) return {};
    std::string text = block_text(handle);
    GlobalFree(handle);
    return text;
}

void converse(Run& run) {
    DWORD instance = 0;
    // On failure the run keeps its defaults, so connected stays false.
    if (DdeInitialize(&instance, client_callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return;
    const HSZ service = DdeCreateStringHandle(instance, "XTUSERVER", CP_WINANSI);
    const HSZ topic = DdeCreateStringHandle(instance, "XTUGETARGS", CP_WINANSI);
    const HSZ args = DdeCreateStringHandle(instance, "XTUARGITEM", CP_WINANSI);
    const HSZ result = DdeCreateStringHandle(instance, "XTURTN", CP_WINANSI);
    const HCONV conv = DdeConnect(instance, service, topic, nullptr);
    run.connected = conv != 0;
    if (conv) {
        for (int n = 0; n < script().requests; ++n) {
            DWORD status = 0;
            const HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, args, CF_TEXT,
                                                       XTYP_REQUEST, kTimeout, &status);
            // A request without an answer is skipped, so argument_blocks can hold fewer entries
            // than the script has requests.
            if (!data) continue;
            // The call without a buffer answers the size; the next one copies that many bytes,
            // before the handle is freed.
            std::string bytes(DdeGetData(data, nullptr, 0, 0), '\0');
            DdeGetData(data, bytes.data(), static_cast<DWORD>(bytes.size()), 0);
            DdeFreeDataHandle(data);
            run.argument_blocks.push_back(bytes);
            // A short block is kept as raw bytes but not decoded. With several requests the fields
            // below show the last block that was long enough.
            if (bytes.size() < 12) continue;
            run.caller_word = word_at(bytes, 0);
            // Low word first: the bytes 01 00 02 00 from offset 2 give 0x00020001.
            run.caller_long = MAKELONG(word_at(bytes, 2), word_at(bytes, 4));
            // Only the handle's number is kept; take_shared frees the block on the next line.
            run.temp_name_handle = word_at(bytes, 6);
            run.temp_name = take_shared(word_at(bytes, 6));
            run.table_name = take_shared(word_at(bytes, 8));
        }
        for (const WORD value : script().results) {
            // Sent low byte first, the order word_at reads.
            const BYTE bytes[2] = {LOBYTE(value), HIBYTE(value)};
            DWORD status = 0;
            run.pokes_acknowledged.push_back(DdeClientTransaction(bytes, 2, conv, result, CF_TEXT,
                                                                  XTYP_POKE, kTimeout,
                                                                  &status) != 0);
        }
        DdeDisconnect(conv);
    }
    // The string handles belong to the instance, so they go before it is uninitialized.
    for (const HSZ h : {service, topic, args, result}) DdeFreeStringHandle(instance, h);
    DdeUninitialize(instance);
}

LRESULT tool_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kStart) {
        // lParam carries an index, not an address, because the vector may move its elements when
        // another run is added.
        const std::size_t run = static_cast<std::size_t>(lParam);
        if (run < all_runs().size() && script().converse) converse(all_runs()[run]);
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void program_main(const tasks::ProgramStart& start) {
    Run run;
    run.command_line = start.command_line;
    // The password stays out of the record of the command line.
    if (const std::size_t at = run.command_line.find("/PW="); at != std::string::npos) {
        // "/PW=abc /AP=X" gives the password "abc" and leaves "/PW=* /AP=X". Without a following
        // space the password runs to the end of the line.
        const std::size_t from = at + 4;
        const std::size_t to = run.command_line.find(' ', from);
        run.password = run.command_line.substr(from, to == std::string::npos ? to : to - from);
        run.command_line.replace(from, run.password.size(), "*");
    }
    // Recorded before the window exists, so a start that fails there still counts as a run.
    all_runs().push_back(run);
    WNDCLASS wc{};
    wc.lpfnWndProc = tool_proc;
    wc.hInstance = start.instance;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    const HWND main = CreateWindow(kClass, "XTU", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                                   start.instance, nullptr);
    // The work starts from the tool's message loop, as a program's would.
    if (!main || !PostMessage(main, kStart, 0, static_cast<LPARAM>(all_runs().size() - 1)))
        PostQuitMessage(1);
}

}  // namespace

// Emptying the record makes the indexes of the new script's runs start at 0.
void register_program(Script s) {
    script() = std::move(s);
    all_runs().clear();
    tasks::register_program("XTU.EXE", program_main);
}

// The record stays, so runs() can still be read afterwards.
void unregister_program() {
    tasks::unregister_program("XTU.EXE");
}

const std::vector<Run>& runs() {
    return all_runs();
}

}  // namespace xtu
