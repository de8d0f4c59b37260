/*
 * Carries commands to the engine, runs a message loop until the request ends and answers the
 * callbacks raised meanwhile. A submit checks the engine, creates and starts a request, records it
 * in HRQST and enters PM_POLLREQUEST, which passes callback texts through PM_REQUESTTEXT to the
 * answerer for their letter. HRQST is the outstanding request and pendingCallback the one whose
 * callback still waits; reply_request needs both to match, so a callback gets at most one reply.
 * Code dispatched inside the loop may clear HRQST, so the loop compares it again before it polls
 * or releases.
 */
#include "request_layer.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine_api.h"
#include "engine_command.h"
#include "next_part.h"
#include "qv/marks.h"
#include "system_monitor.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/user.h"

namespace quorvue {

win::WORD HSESSION = NO_HANDLE;
win::WORD HRQST = NO_HANDLE;
win::WORD PSFLAGS = 0;
win::HWND hwndReceiver = 0;

namespace {

// Longest text the layer reads from the engine in one piece.
constexpr long kMaxEngineText = 0xFFFE;
// Upper bound for filtered peeks: PM_EVENTMESSAGE is 1125, so a peek up to 1124 leaves user events
// in the queue.
constexpr win::UINT kLastBeforeEvents = PM_EVENTMESSAGE - 1;

// One slot for each letter from A to Z; a callback whose slot is empty gets an empty reply. B is
// handled before this table is asked, so an answerer set for it is not called.
std::array<CallbackAnswerer, 26> answerers{};
// The request whose callback has not been answered yet.
win::WORD pendingCallback = NO_HANDLE;

// Makes NO_HANDLE (0xFFFF) show as -1 in the monitor.
int as_signed(win::WORD handle) {
    return static_cast<std::int16_t>(handle);
}

// A movable zero-filled block of length + 1 bytes, or 0.
win::HGLOBAL alloc_text_block(long length) {
    // The limit leaves room for the end byte: 0xFFFE + 1 is 0xFFFF, which still fits the 16-bit
    // size that HCAPIGETOUTPUT is given.
    if (length < 0 || length > kMaxEngineText) return 0;
    return win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(length) + 1);
}

// Puts a text in place of a control's selection.
void replace_selection(win::HWND control, const char* text) {
    win::SendMessage(control, win::EM_REPLACESEL, 0, reinterpret_cast<win::LPARAM>(text));
}

// Appends a text to the System Monitor's output.
void monitor_write(std::string_view text) {
    monitor_append(text);
}

// The first result value of the request; kept as the request's result when it
// is the first block, freed otherwise.
void show_results(win::WORD request, win::BOOL monitorMode, win::HGLOBAL& result) {
    const int count = HCAPIGETRESULTCOUNT(request);
    for (int number = 1; number <= count; ++number) {
        long length = HCAPIGETRESULTLENGTH(request, static_cast<win::WORD>(number));
        if (length < 0) length = 0;
        const win::HGLOBAL block = alloc_text_block(length);
        // A value that cannot be buffered is left out; the ones after it are still shown.
        if (!block) continue;
        if (const win::GlobalLocked<char> value(block); value) {
            HCAPIGETRESULT(request, static_cast<win::WORD>(number), value.get(),
                           static_cast<win::DWORD>(length) + 1);
            value[static_cast<std::size_t>(length)] = '\0';
            // The monitor gets the values on one line, parted by commas. The receiver gets them
            // parted by tabs, and there a first value shorter than two characters is not shown,
            // while later ones are shown at any length.
            if (monitorMode) {
                monitor_write(number == 1 ? "\r\n" : ", ");
                monitor_write(value.get());
            } else if (hwndReceiver && (number > 1 || std::strlen(value.get()) >= 2)) {
                if (win::IsWindow(hwndReceiver)) {
                    replace_selection(hwndReceiver, number == 1 ? "\r\n" : "\t");
                    replace_selection(hwndReceiver, value.get());
                } else {
                    // The receiver's window is gone; forgetting it spares later values the
                    // attempt.
                    hwndReceiver = 0;
                }
            }
        }
        // The result carries over from one status to the next within a request: once a block is
        // kept, the blocks of later calls are all freed.
        if (!result)
            result = block;
        else
            win::GlobalFree(block);
    }
}

// Takes at most one message the poll loop may dispatch now.
bool take_poll_message(win::MSG& msg) {
    // With one of these flags set, everything below the event message is taken. Otherwise only
    // paint messages and those of the monitor are asked for, and input to other windows waits in
    // the queue.
    if (PSFLAGS & PSF_POLLMASK)
        return win::PeekMessage(&msg, 0, 0, kLastBeforeEvents, win::PM_REMOVE);
    if (win::PeekMessage(&msg, 0, win::WM_PAINT, win::WM_PAINT, win::PM_REMOVE)) return true;
    // The monitor's own messages and its command line's, so that a STOP can be
    // typed while a request runs.
    const win::HWND monitor = monitor_window(), line = monitor_command_line();
    // Each handle is tested first because a peek with window 0 would take the messages of every
    // window of the task.
    return (monitor && win::PeekMessage(&msg, monitor, 0, 0, win::PM_REMOVE)) ||
           (line && win::PeekMessage(&msg, line, 0, 0, win::PM_REMOVE));
}

// A quit taken from the queue inside a modal loop of the layer is posted again
// when the loop ends, so the message loop still ends.
struct QuitKeeper {
    bool seen = false;
    win::WPARAM code = 0;
    void take(const win::MSG& msg) {
        if (msg.message == win::WM_QUIT) seen = true, code = msg.wParam;
    }
    // Runs on every way out of the loop, early returns included. Posting the quit inside the loop
    // would only have the loop take it again.
    ~QuitKeeper() {
        if (seen) win::PostQuitMessage(code);
    }
};

}  // namespace

void set_callback_answerer(char letter, CallbackAnswerer answerer) {
    // Other characters are ignored, which keeps the index within the table.
    if (letter >= 'A' && letter <= 'Z') answerers[letter - 'A'] = answerer;
}

void reply_request(win::WORD request, win::LPCSTR data, win::DWORD length) {
    // Drops a reply to no request, to one that is no longer outstanding and to a callback already
    // answered.
    if (request == NO_HANDLE || request != HRQST || request != pendingCallback) return;
    // Cleared before the call, so that a second reply made during it is dropped.
    pendingCallback = NO_HANDLE;
    HCAPIREPLY(request, data, length);
}

void reply_empty(win::WORD request) {
    reply_request(request, "", 0);
}

bool callback_pending() {
    // A mark left behind by a halted request does not count, since HRQST has moved on.
    return HRQST != NO_HANDLE && pendingCallback == HRQST;
}

void PM_MONITORPRINTF(win::LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    // The first vsnprintf only measures and uses up its argument list; the second writes and needs
    // a list of its own.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::string line(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), format, again);
        // The extra character was room for the end byte that vsnprintf writes.
        line.pop_back();
        monitor_write(line);
    }
    va_end(again);
}

// A code of 0 or more is a request handle, which is released and taken out of HRQST; a negative
// code only reports. The monitor line comes first, as it shows HRQST before it is cleared. The
// answer is 0, so callers can return it as "no result".
int PM_REQUESTERROR(int code) {
    PM_MONITORPRINTF("\r\nRqst: %d (%d), ApiError: %d", as_signed(HRQST), code,
                     static_cast<int>(HCAPIGETLASTERROR()));
    win::MessageBeep(0);
    if (code >= 0) {
        HCAPIRELEASEREQUEST(static_cast<win::WORD>(code));
        HRQST = NO_HANDLE;
    }
    return 0;
}

win::WORD PM_BLOCKEVENTS(win::BOOL on) {
    const win::WORD previous = PSFLAGS & PSF_BLOCKEVENTS;
    if (on)
        PSFLAGS |= PSF_BLOCKEVENTS;
    else
        PSFLAGS &= static_cast<win::WORD>(~PSF_BLOCKEVENTS);
    // The earlier state is the flag bit itself, 0x40 or 0, not 1 or 0.
    return previous;
}

// Empties the queue and answers how many user events were dropped. Bounds of 0 and 0 mean no
// filter; with keepEvents the peek stops below the event message, so events stay queued and the
// answer is 0.
win::WORD PM_FLUSHINPUT(win::BOOL dropFocus, win::BOOL keepEvents) {
    if (dropFocus) win::SetFocus(0);
    QuitKeeper quit;
    win::WORD dropped = 0;
    win::MSG msg;
    while (win::PeekMessage(&msg, 0, 0, keepEvents ? kLastBeforeEvents : 0, win::PM_REMOVE)) {
        if (msg.message == PM_EVENTMESSAGE) {
            // The SKIP mark covers one event, which is dropped without being counted; the next one
            // for that window counts again.
            if (win::IsWindow(msg.hwnd) && win::GetProp(msg.hwnd, "SKIP"))
                win::RemoveProp(msg.hwnd, "SKIP");
            else
                ++dropped;
        } else if (msg.message >= win::WM_KEYFIRST && msg.message <= win::WM_KEYLAST) {
            // keys typed while the engine was busy are not replayed
        } else if (msg.message == win::WM_QUIT) {
            quit.take(msg);
        } else {
            // Must be dispatched, not dropped: an area left unpainted would bring its paint
            // message back again and again and the loop would not end.
            win::DispatchMessage(&msg);
        }
    }
    return dropped;
}

// Answers 0 when a new request may start and 1 when not, after telling the user why.
int PM_CHECKENGINE(win::WORD session, win::BOOL boxWhenBusy) {
    std::array<win::BYTE, 20> state{};
    // Stays -2 when the state cannot be read. State bytes 0xFE 0xFF, low byte first, give the same
    // -2, so both cases take the path of an ended engine.
    int first = -2;
    if (HCAPIGETENGINESTATE(session, state.data()) != 0)
        PM_REQUESTERROR(-1);
    else
        first = static_cast<std::int16_t>(state[0] | (state[1] << 8));

    if (first == 0) {
        // A request still recorded here means the call came from code that ran inside the poll
        // loop; a second request is refused.
        if (HRQST == NO_HANDLE) return 0;
        PM_MONITORPRINTF("\r\nRecursive request");
        return 1;
    }
    // Input typed so far goes first, so that it cannot answer the boxes below.
    PM_FLUSHINPUT(1, 0);
    if (first == -2) {
        // The engine has ended: the request it held is gone with it.
        if (HRQST != NO_HANDLE) HCAPIRELEASEREQUEST(HRQST);
        // Cleared before the box opens, because the box dispatches messages and code run by them
        // must not find the dead request. A poll loop further up sees the change and returns.
        HRQST = NO_HANDLE;
        if (win::MessageBox(0,
                            "The Engine has terminated unexpectedly.\r\nDo you want to close all "
                            "open windows?",
                            "Terminate",
                            win::MB_TASKMODAL | win::MB_ICONHAND | win::MB_YESNO) == win::IDYES)
            PM_HALT(nullptr);
    } else if (boxWhenBusy) {
        win::MessageBox(0, "Engine is busy.\r\nComplete an active process and try again", "Busy",
                        win::MB_TASKMODAL | win::MB_ICONHAND | win::MB_OK);
    } else {
        PM_MONITORPRINTF("\r\nEngine is busy");
        win::MessageBeep(0);
    }
    return 1;
}

// Runs a command to its end and answers its first result block, which then belongs to the caller,
// or 0 when there is none.
win::HGLOBAL PM_SUBMITREQUEST(win::WORD session, win::LPCSTR command, win::LPSTR argumentList,
                              win::WORD mode, win::BOOL monitorMode) {
    if (!command || !*command) return 0;

    if (PSFLAGS & PSF_GETEVENT) {
        // The engine waits for the next event: the text is its reply.
        std::string text(command);
        if (argumentList) text += argumentList;
        // One wait takes one reply: with the flag down, the next submit goes on to start a
        // request.
        PSFLAGS &= static_cast<win::WORD>(~PSF_GETEVENT);
        reply_request(HRQST, text.c_str(), static_cast<win::DWORD>(text.size()));
        return 0;
    }

    // monitorMode also decides how a busy engine is reported: by a box when set, else by a monitor
    // line and a beep.
    if (PM_CHECKENGINE(session, monitorMode)) return 0;

    // Must be built before the loop below, after which the list reads as ending at its first mark.
    const std::string text = build_engine_command(command, argumentList);
    if (argumentList)  // callers do not reuse the list: its marks become zero bytes
        for (char* p = argumentList; *p; ++p)
            if (*p == qv::FIELD_MARK) *p = '\0';

    win::WORD request = 0;
    if (HCAPICREATEREQUEST(session, text.c_str(), static_cast<win::DWORD>(text.size()), mode, 0,
                           &request) != 0) {
        PM_REQUESTERROR(-1);
        return 0;
    }
    // The codes -1 for a failed create and -2 for a failed start release nothing in
    // PM_REQUESTERROR, so the request is released here.
    if (HCAPISTARTREQUEST(request) != 0) {
        HCAPIRELEASEREQUEST(request);
        PM_REQUESTERROR(-2);
        return 0;
    }
    // Both must be set before polling: the loop gives up at once when HRQST is not its own
    // request.
    HRQST = request;
    pendingCallback = NO_HANDLE;
    return PM_POLLREQUEST(request, monitorMode);
}

// The list holds 16-bit block handles, low byte first, and ends with a zero handle. The first
// block is the command, the others are its arguments.
win::HGLOBAL PM_SUBMITIPCREQUEST(win::HGLOBAL handleList) {
    if (!handleList) return 0;
    if (PM_CHECKENGINE(HSESSION, 1)) return 0;

    // The list and its blocks come from another process: every length is checked
    // against the block that holds it.
    std::vector<win::HGLOBAL> handles;
    {
        const win::GlobalLocked<const win::BYTE> words(handleList);
        if (!words) return PM_REQUESTERROR(-1);
        bool ended = false;
        // Takes whole pairs only, so an odd last byte is never read as half a handle.
        for (win::DWORD at = 0; at + 1 < words.size(); at += 2) {
            const win::HGLOBAL h = static_cast<win::HGLOBAL>(words[at] | (words[at + 1] << 8));
            if (!h) {
                ended = true;
                break;
            }
            handles.push_back(h);
        }
        // A list that fills its block without a zero handle is refused, as is one with no handle
        // before the zero.
        if (!ended || handles.empty()) return PM_REQUESTERROR(-1);
    }

    const std::string command = win::block_text(handles[0]);
    win::WORD request = 0;
    if (command.empty() ||
        HCAPICREATEREQUEST(HSESSION, command.c_str(), static_cast<win::DWORD>(command.size()), 9, 0,
                           &request) != 0)
        return PM_REQUESTERROR(-1);

    // The position in the list is the argument number, 1 to 19; handles beyond that are not passed
    // on.
    for (std::size_t i = 1; i < handles.size() && i < 20; ++i) {
        const win::GlobalLocked<const win::BYTE> bytes(handles[i]);
        bool ok = bytes && bytes.size() >= 2;
        if (ok) {
            // A block starts with its byte count, low byte first: 05 00 announces 5 bytes, so the
            // block must hold at least 7. The size was tested for 2 above, so the subtraction
            // cannot wrap.
            const win::DWORD count = bytes[0] | (bytes[1] << 8);
            ok = count <= bytes.size() - 2 && HCAPISETREQUESTARG(request, static_cast<win::WORD>(i),
                                                                 bytes.get() + 2, count) == 0;
        }
        if (!ok) {
            HCAPIRELEASEREQUEST(request);
            return PM_REQUESTERROR(-1);
        }
    }

    if (HCAPISTARTREQUEST(request) != 0) {
        HCAPIRELEASEREQUEST(request);
        return PM_REQUESTERROR(-2);
    }
    HRQST = request;
    pendingCallback = NO_HANDLE;
    return PM_POLLREQUEST(request, 1);
}

// Takes at most one window message, then polls once, until status 3 or 4 ends the request, its
// poll fails or HRQST changes. The block returned belongs to the caller.
win::HGLOBAL PM_POLLREQUEST(win::WORD request, win::BOOL monitorMode) {
    QuitKeeper quit;
    win::HGLOBAL result = 0;
    for (;;) {
        win::MSG msg;
        if (take_poll_message(msg)) {
            quit.take(msg);
            win::TranslateMessage(&msg);
            win::DispatchMessage(&msg);
        }

        // Something dispatched above ended this request (a halt): whoever did so
        // released it, so it is neither polled nor released here again.
        if (HRQST != request) {
            if (result) win::GlobalFree(result);
            return 0;
        }
        win::WORD status = 0;
        if (HCAPIPOLLREQUEST(request, &status) != 0) {
            if (result) win::GlobalFree(result);
            // The handle is not negative, so PM_REQUESTERROR also releases the request and clears
            // HRQST.
            return static_cast<win::HGLOBAL>(PM_REQUESTERROR(request));
        }

        // Status 2 brings results, 5 an output text and 10 a callback, and the loop goes on after
        // each. Status 3 returns the kept result; 4 shows its text, frees the result and returns
        // 0.
        switch (status) {
            case 2:
                show_results(request, monitorMode, result);
                break;
            case 3:
                if (monitorMode) {
                    PM_REQUESTTEXT(request, 0);
                    PM_MONITORPRINTF("\r\n.");
                }
                break;
            case 4:
                PM_REQUESTTEXT(request, 0);
                if (result) win::GlobalFree(result);
                result = 0;
                break;
            case 5:
                PM_REQUESTTEXT(request, 0);
                break;
            case 10:
                PM_REQUESTTEXT(request, 1);
                break;
            default:  // running, or a status without meaning here
                break;
        }
        if (status == 3 || status == 4) {
            // A callback answered above may have halted the request.
            if (HRQST == request) {
                HCAPIRELEASEREQUEST(request);
                HRQST = NO_HANDLE;
            }
            return result;
        }
    }
}

namespace {

// Hands a callback text to the routine that answers it, or shows an output
// text on the active window's status control or else the System Monitor.
void take_request_text(win::WORD request, win::BOOL callback, char* text) {
    // For "$Babc" the letter is B and the routine gets "abc". An answerer may return without
    // replying: the callback stays pending and a later reply_request still gets through. The text
    // is freed once this returns, so an answerer must copy what it wants to keep.
    if (callback) {
        const char letter = text[0] == '$' ? text[1] : '\0';
        if (letter == 'B') {
            PM_MESSAGEBOXREQUEST(text + 2, request);
        } else if (letter >= 'A' && letter <= 'Z' && answerers[letter - 'A']) {
            answerers[letter - 'A'](text + 2, request);
        } else {
            reply_empty(request);
        }
        return;
    }
    if (!*text) return;
    const win::HWND active = win::GetActiveWindow();
    const win::HWND status = active ? static_cast<win::HWND>(win::GetProp(active, "STTS")) : 0;
    if (status && win::IsWindow(status)) {
        win::SetWindowText(status, "\r\n");
        win::SetWindowText(status, text);
    } else {
        monitor_write("\r\n");
        monitor_write(text);
    }
}

}  // namespace

void PM_REQUESTTEXT(win::WORD request, win::BOOL callback) {
    // Marked before anything can answer, as reply_request drops a reply to an unmarked request.
    // From here on each early way out sends the empty reply.
    if (callback) pendingCallback = request;
    long length = callback ? HCAPIGETRESULTLENGTH(request, 1) : HCAPIGETOUTPUTLENGTH(request);
    if (length == 0 || length == -1) {
        if (callback) reply_empty(request);
        return;
    }
    const win::HGLOBAL block = alloc_text_block(length);
    if (!block) {
        // A text that cannot be buffered still gets its one reply.
        if (callback) reply_empty(request);
        return;
    }
    if (const win::GlobalLocked<char> text(block); text) {
        if (callback)
            HCAPIGETRESULT(request, 1, text.get(), static_cast<win::DWORD>(length) + 1);
        else
            HCAPIGETOUTPUT(request, text.get(), static_cast<win::WORD>(length + 1), 9);
        // Set here so that the text ends even if the call wrote no end byte.
        text[static_cast<std::size_t>(length)] = '\0';
        take_request_text(request, callback, text.get());
    } else if (callback) {
        reply_empty(request);
    }
    // The lock ended with the if statement above, so the block is unlocked by now.
    win::GlobalFree(block);
}

// The text is a mark, an unused part, the message, the caption and the style. With / for
// PART_MARK, "/x/Save?/Quit/36" asks "Save?" under the caption "Quit" with style 36. A text that
// ends before the caption gets an empty reply.
void PM_MESSAGEBOXREQUEST(win::LPSTR text, win::WORD request) {
    if (text[0] != qv::PART_MARK) return reply_empty(request);
    win::LPSTR unused = nullptr;
    win::LPSTR message = nullptr;
    win::LPSTR caption = nullptr;
    win::WORD style = 0;
    win::LPSTR rest = PM_NEXTPART(text + 1, qv::PART_MARK, &unused, NP_TEXT);
    if (!*rest) return reply_empty(request);
    rest = PM_NEXTPART(rest, qv::PART_MARK, &message, NP_TEXT);
    if (!*rest) return reply_empty(request);
    rest = PM_NEXTPART(rest, qv::PART_MARK, &caption, NP_TEXT);
    PM_NEXTPART(rest, '\0', &style, NP_WORD);

    // Keys typed ahead must not answer the box. The focus is left alone here, because the next
    // SetFocus saves its owner.
    PM_FLUSHINPUT(0, 0);
    PM_BLOCKEVENTS(1);
    const win::HWND focus = win::SetFocus(0);
    // The box has no owner window, so it takes this style to disable the task's other windows.
    if (!(style & win::MB_SYSTEMMODAL)) style |= win::MB_TASKMODAL;
    const int answer = win::MessageBox(0, message, caption, style);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", answer);
    // The window may have been destroyed while the box was open.
    if (focus && win::IsWindow(focus)) win::SetFocus(focus);
    PM_BLOCKEVENTS(0);
    // The reply is the button's number in digits, such as "6" for Yes.
    reply_request(request, digits, static_cast<win::DWORD>(std::strlen(digits)));
}

}  // namespace quorvue
