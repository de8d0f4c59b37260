// DDEInitiate (125), DDEExecute (60), DDEPoke (126), DDERequest$ (127),
// DDETerminate (128), DDETerminateAll (129) and DDETimeOut (176): the run talks
// to a server through its conversation window, posts a message and dispatches
// the task's messages until the window procedure has seen the answer or the
// run's DDE time-out has passed.
//
// What the other side sends is checked before it is used: only the window
// that answered the initiate speaks for the server, a command block comes
// back only when it is one this conversation sent, and a data block is read
// within its own size.
#include "dde_client.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library.h"
#include "run.h"
#include "run_resources.h"
#include "tables.h"
#include "win/atoms.h"
#include "win/clipboard.h"
#include "win/dde.h"
#include "win/desktop.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/messages.h"
#include "win/timers.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

using namespace win;

constexpr const char* kDdeClass = "BASICDDE";
constexpr UINT kTimerId = 1;
// Timers take a 16-bit elapse; longer time-outs run in pieces.
constexpr DWORD kLongestTimer = 0xFFFF;

// One conversation, kept with its window.
struct Conversation {
    WORD channel = 0;
    HWND server = 0;
    HWND own = 0;
    UINT last_message = 0;
    bool waiting = false;
    bool terminating = false;
    WORD error_value = 0;
    WORD error_code = 0;
    HGLOBAL poke_block = 0;         // a poke not yet answered
    ATOM item_atom = 0;             // the item of the poke or request not yet answered
    std::vector<HGLOBAL> commands;  // command blocks sent and not yet returned
    bool timer = false;
    DWORD time_left = 0;                  // of the time-out, beyond the timer now running
    std::optional<std::string> received;  // a request's answer
    tagRUNRES* res = nullptr;
};

std::map<HWND, std::unique_ptr<Conversation>>& conversations() {
    static std::map<HWND, std::unique_ptr<Conversation>> all;
    return all;
}

Conversation* conversation(HWND hwnd) {
    const auto it = conversations().find(hwnd);
    return it == conversations().end() ? nullptr : it->second.get();
}

void stop_timer(Conversation& c) {
    if (c.timer) KillTimer(c.own, kTimerId);
    c.timer = false;
    c.time_left = 0;
}

void start_timer(Conversation& c, DWORD timeout) {
    stop_timer(c);
    const DWORD piece = std::min(timeout, kLongestTimer);
    c.time_left = timeout - piece;
    c.timer = SetTimer(c.own, kTimerId, piece, nullptr) != 0;
}

void set_error(Conversation& c, WORD value, WORD code = 0) {
    c.error_value = value;
    c.error_code = code != 0 ? code : value;
}

void free_poke(Conversation& c) {
    if (c.poke_block != 0) GlobalFree(c.poke_block);
    c.poke_block = 0;
}

void delete_item_atom(Conversation& c) {
    if (c.item_atom != 0) GlobalDeleteAtom(c.item_atom);
    c.item_atom = 0;
}

// An acknowledgement, or a time-out (status 0) when `timed_out`.
void on_ack(Conversation& c, HWND from, WORD status, WORD high, bool timed_out) {
    if (c.last_message == WM_DDE_INITIATE) {
        if (timed_out) return;
        // The answer's atoms are the client's to delete.
        GlobalDeleteAtom(LOWORD(status));
        GlobalDeleteAtom(high);
        if (c.server == 0)
            c.server = from;
        else
            PostMessage(from, WM_DDE_TERMINATE, c.own, 0);
        return;
    }
    if (!timed_out && from != c.server) return;
    if (c.terminating) {
        if (timed_out) c.waiting = false;
        return;
    }
    if (c.last_message == WM_DDE_EXECUTE && !timed_out) {
        // The block must be one of ours; an answer with another one is not an
        // answer of this conversation.
        const auto it = std::find(c.commands.begin(), c.commands.end(), high);
        if (it == c.commands.end()) return;
        const bool current = it + 1 == c.commands.end();
        GlobalFree(*it);
        c.commands.erase(it);
        if (!current) return;  // a late answer to an earlier command
    }
    stop_timer(c);
    switch (c.last_message) {
        case WM_DDE_EXECUTE: {
            c.waiting = false;
            if (status & DDE_FACK)
                set_error(c, 0);
            else if (status & DDE_FBUSY)
                set_error(c, 324);
            else
                set_error(c, 323);
            return;
        }
        case WM_DDE_POKE:
            if (!(status & DDE_FACK)) {
                set_error(c, 323);
                // Refused, or never taken: the block is still ours.
                free_poke(c);
            } else {
                c.poke_block = 0;  // the server took it and frees it
            }
            c.waiting = false;
            if (!timed_out && high != 0) GlobalDeleteAtom(high);
            if (!timed_out) c.item_atom = 0;
            return;
        case WM_DDE_REQUEST:
            set_error(c, 325);
            c.waiting = false;
            if (!timed_out && high != 0) GlobalDeleteAtom(high);
            if (!timed_out) c.item_atom = 0;
            return;
        default:
            return;
    }
}

void on_data(Conversation& c, HWND from, HGLOBAL block, ATOM item) {
    if (from != c.server || c.terminating) return;  // left to its sender
    stop_timer(c);
    c.waiting = false;
    WORD flags = 0;
    bool positive = false;
    {
        GlobalLocked<BYTE> data(block);
        if (!data || data.size() < 4) {
            set_error(c, 325);
        } else {
            flags = basic::get_word(data.get());
            const WORD format = basic::get_word(data.get() + 2);
            if (format == CF_TEXT) {
                const char* text = reinterpret_cast<const char*>(data.get() + 4);
                const std::size_t room = data.size() - 4;
                c.received.emplace(text, strnlen(text, room));
                positive = true;
            } else {
                c.received.reset();
                set_error(c, 325);
            }
        }
    }
    if (c.last_message == WM_DDE_REQUEST) c.item_atom = 0;  // the answer carries it
    if (flags & DDE_FACKREQ) {
        if (!PostMessage(c.server, WM_DDE_ACK, c.own,
                         MAKELPARAM(positive ? DDE_FACK : WORD{0}, item))) {
            GlobalDeleteAtom(item);
            GlobalFree(block);
            return;
        }
    } else {
        GlobalDeleteAtom(item);
    }
    // A refused block stays its sender's.
    if ((flags & DDE_FRELEASE) && (positive || !(flags & DDE_FACKREQ))) GlobalFree(block);
}

LRESULT dde_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Conversation* c = conversation(hwnd);
    if (c == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_DDE_ACK:
            on_ack(*c, static_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam), false);
            return 0;
        case WM_TIMER:
            if (wParam != kTimerId || c->last_message == WM_DDE_INITIATE) return 0;
            if (c->time_left > 0) {
                start_timer(*c, c->time_left);
                return 0;
            }
            on_ack(*c, 0, 0, 0, true);
            return 0;
        case WM_DDE_DATA:
            on_data(*c, static_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_DDE_TERMINATE:
            if (static_cast<HWND>(wParam) != c->server) return 0;
            if (!c->terminating) PostMessage(c->server, WM_DDE_TERMINATE, hwnd, 0);
            c->waiting = false;
            return 0;
        case WM_DESTROY:
            stop_timer(*c);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool register_dde_class() {
    return register_library_class(kDdeClass, &dde_window_proc, 4);
}

// Dispatches the task's messages until the window procedure has cleared the
// waiting flag. A WM_QUIT taken meanwhile is posted again for the run's pump.
void wait_reply(Conversation& c) {
    c.waiting = true;
    const HWND own = c.own;
    std::optional<int> quit;
    MSG msg{};
    // Without its timer the wait could not end; the window must stay too.
    while (c.waiting && c.timer && conversation(own) == &c && IsWindow(own)) {
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) continue;
        if (msg.message == WM_QUIT) {
            quit = static_cast<int>(msg.wParam);
            continue;
        }
        DispatchMessage(&msg);
    }
    if (quit) PostQuitMessage(*quit);
}

// Releases what DDE messages still waiting for the window carry.
void release_posted(Conversation& c) {
    for (const MSG& m : desktop::take_posted(c.own, WM_DDE_FIRST, WM_DDE_LAST)) {
        if (m.message == WM_DDE_DATA) {
            const HGLOBAL block = LOWORD(m.lParam);
            GlobalLocked<BYTE> data(block);
            const bool release = data && (basic::get_word(data.get()) & DDE_FRELEASE);
            data.release();
            if (release) GlobalFree(block);
            GlobalDeleteAtom(HIWORD(m.lParam));
        } else if (m.message == WM_DDE_ACK && c.last_message != WM_DDE_EXECUTE) {
            GlobalDeleteAtom(HIWORD(m.lParam));
        }
    }
}

void end_conversation(tagRUNRES& res, HWND own) {
    Conversation* c = conversation(own);
    if (c != nullptr) {
        stop_timer(*c);
        release_posted(*c);
        for (HGLOBAL h : c->commands) GlobalFree(h);
        free_poke(*c);
        delete_item_atom(*c);
    }
    std::erase(res.wDdeTable, own);
    res.cDdeConv = static_cast<WORD>(res.wDdeTable.size());
    if (IsWindow(own)) DestroyWindow(own);
    conversations().erase(own);
}

void terminate(tagRUNRES& res, HWND own) {
    Conversation* c = conversation(own);
    if (c == nullptr) {
        end_conversation(res, own);
        return;
    }
    c->terminating = true;
    if (c->server != 0 && PostMessage(c->server, WM_DDE_TERMINATE, own, 0)) {
        start_timer(*c, res.dwDdeTimeout);
        wait_reply(*c);
    }
    end_conversation(res, own);
}

Conversation& new_conversation(tagRUNCONTEXT& ctx) {
    tagRUNRES& res = *ctx.pRunRes;
    WORD channel = 1;
    for (;; ++channel) {
        const bool taken = std::any_of(res.wDdeTable.begin(), res.wDdeTable.end(), [&](HWND h) {
            const Conversation* c = conversation(h);
            return c != nullptr && c->channel == channel;
        });
        if (!taken) break;
    }
    // A run without a parent window keeps its conversations in hidden
    // top-level windows.
    const HWND parent = IsWindow(ctx.hwndParent) ? ctx.hwndParent : HWND{0};
    const HWND own = register_dde_class()
                         ? CreateWindow(kDdeClass, "", parent != 0 ? WS_CHILD : WS_POPUP, 0, 0, 0,
                                        0, parent, 0, load_library(), nullptr)
                         : HWND{0};
    if (own == 0) raise_error(ctx, 301, 1);
    auto c = std::make_unique<Conversation>();
    c->channel = channel;
    c->own = own;
    c->res = &res;
    Conversation& ref = *c;
    conversations()[own] = std::move(c);
    res.wDdeTable.push_back(own);
    res.cDdeConv = static_cast<WORD>(res.wDdeTable.size());
    return ref;
}

Conversation& find_channel(tagRUNCONTEXT& ctx, int channel) {
    for (HWND h : ctx.pRunRes->wDdeTable)
        if (Conversation* c = conversation(h); c != nullptr && c->channel == channel) return *c;
    raise_error(ctx, 322);
}

// The message has been posted: waits for the server's answer or the time-out.
void await_answer(tagRUNCONTEXT& ctx, Conversation& c, UINT message) {
    c.last_message = message;
    set_error(c, 0);
    start_timer(c, ctx.pRunRes->dwDdeTimeout);
    wait_reply(c);
}

void raise_recorded(tagRUNCONTEXT& ctx, Conversation& c) {
    if (c.error_value != 0) raise_error(ctx, c.error_value, c.error_code);
}

void dde_initiate(tagRUNCONTEXT* ctx) {
    const std::string app(arg_ztext(*ctx, 1)), topic(arg_ztext(*ctx, 2));
    Conversation& c = new_conversation(*ctx);
    const HWND own = c.own;
    const ATOM a_app = GlobalAddAtom(app.c_str());
    const ATOM a_topic = GlobalAddAtom(topic.c_str());
    c.last_message = WM_DDE_INITIATE;
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, own, MAKELPARAM(a_app, a_topic));
    if (a_app != 0) GlobalDeleteAtom(a_app);
    if (a_topic != 0) GlobalDeleteAtom(a_topic);
    Conversation* after = conversation(own);
    if (after != nullptr && after->server != 0) {
        after->last_message = 0;
        result_int(*ctx, after->channel);
        return;
    }
    end_conversation(*ctx->pRunRes, own);
    result_int(*ctx, 0);
}

void dde_execute(tagRUNCONTEXT* ctx) {
    Conversation& c = find_channel(*ctx, arg_int(*ctx, 0));
    const HGLOBAL commands = new_text_block(arg_ztext(*ctx, 1), 1, GMEM_MOVEABLE | GMEM_DDESHARE);
    if (commands == 0) raise_error(*ctx, 301, 1);
    if (!PostMessage(c.server, WM_DDE_EXECUTE, c.own, MAKELPARAM(0, commands))) {
        GlobalFree(commands);
        raise_error(*ctx, 323);
    }
    c.commands.push_back(commands);
    await_answer(*ctx, c, WM_DDE_EXECUTE);
    raise_recorded(*ctx, c);
}

void dde_poke(tagRUNCONTEXT* ctx) {
    Conversation& c = find_channel(*ctx, arg_int(*ctx, 0));
    const std::string item(arg_ztext(*ctx, 1));
    const std::string_view data = arg_ztext(*ctx, 2);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT,
                                      static_cast<DWORD>(data.size() + 6));
    if (block == 0) raise_error(*ctx, 301, 1);
    {
        GlobalLocked<BYTE> p(block);
        basic::put_word(p.get(), DDE_FRELEASE);
        basic::put_word(p.get() + 2, static_cast<WORD>(CF_TEXT));
        if (!data.empty()) std::memcpy(p.get() + 4, data.data(), data.size());
    }
    const ATOM atom = GlobalAddAtom(item.c_str());
    if (!PostMessage(c.server, WM_DDE_POKE, c.own, MAKELPARAM(block, atom))) {
        GlobalFree(block);
        if (atom != 0) GlobalDeleteAtom(atom);
        raise_error(*ctx, 342);
    }
    free_poke(c);
    c.poke_block = block;
    c.item_atom = atom;
    await_answer(*ctx, c, WM_DDE_POKE);
    raise_recorded(*ctx, c);
}

void dde_request(tagRUNCONTEXT* ctx) {
    Conversation& c = find_channel(*ctx, arg_int(*ctx, 1));
    const std::string item(arg_ztext(*ctx, 2));
    const ATOM atom = GlobalAddAtom(item.c_str());
    if (!PostMessage(c.server, WM_DDE_REQUEST, c.own, MAKELPARAM(CF_TEXT, atom))) {
        if (atom != 0) GlobalDeleteAtom(atom);
        raise_error(*ctx, 323);
    }
    delete_item_atom(c);
    c.item_atom = atom;
    c.received.reset();
    await_answer(*ctx, c, WM_DDE_REQUEST);
    if (c.error_value != 0) {
        c.received.reset();
        raise_recorded(*ctx, c);
    }
    const std::string text = c.received.value_or(std::string());
    c.received.reset();
    result_text(*ctx, text);
}

void dde_terminate(tagRUNCONTEXT* ctx) {
    Conversation& c = find_channel(*ctx, arg_int(*ctx, 0));
    terminate(*ctx->pRunRes, c.own);
}

void dde_terminate_all_builtin(tagRUNCONTEXT* ctx) {
    dde_terminate_all(*ctx->pRunRes);
}

void dde_time_out(tagRUNCONTEXT* ctx) {
    ctx->pRunRes->dwDdeTimeout = static_cast<DWORD>(arg_long(*ctx, 0));
}

constexpr Entry kEntries[] = {
    {125, dde_initiate}, {60, dde_execute},    {126, dde_poke},
    {127, dde_request},  {128, dde_terminate}, {129, dde_terminate_all_builtin},
    {176, dde_time_out},
};

}  // namespace

void dde_terminate_all(tagRUNRES& res) {
    while (!res.wDdeTable.empty()) terminate(res, res.wDdeTable.back());
    res.cDdeConv = 0;
}

std::span<const Entry> dde_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
