// The event queue of a run and its play: the Que built-ins (9 to 17, 146,
// 195, 196), DoKeys (18) and SendKeys (134), and the journal playback hook
// that feeds the records to the desktop as if keyboard and mouse had made them.
#include "event_queue.h"

#include <array>
#include <cstring>

#include "automation_windows.h"
#include "basic/module.h"
#include "run.h"
#include "run_resources.h"
#include "tables.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/messages.h"
#include "win/window.h"

namespace vekrun::builtins {

using namespace win;

// The time goes in as two words, low half first: 70000 is stored as 4464 at offset 6 and 1 at
// offset 8. The message and both parameters keep only their low 16 bits.
void put_event_record(BYTE* at, const EVENTMSG& e) {
    basic::put_word(at, static_cast<WORD>(e.message));
    basic::put_word(at + 2, static_cast<WORD>(e.paramL));
    basic::put_word(at + 4, static_cast<WORD>(e.paramH));
    basic::put_word(at + 6, static_cast<WORD>(e.time & 0xFFFF));
    basic::put_word(at + 8, static_cast<WORD>(e.time >> 16));
}

EVENTMSG get_event_record(const BYTE* at) {
    return EVENTMSG{basic::get_word(at), basic::get_word(at + 2), basic::get_word(at + 4),
                    static_cast<DWORD>(basic::get_word(at + 6)) |
                        static_cast<DWORD>(basic::get_word(at + 8)) << 16};
}

WORD queue_event(tagEVENTQUEUE& q, const EVENTMSG& e) {
    // The block is made with the first record, so an unused queue owns no memory. It is entered in
    // the queue only once it is locked; a failure before that leaves the queue empty.
    if (q.block == 0) {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kQueueStep * kEventRecordSize);
        if (block == 0) return 301;
        q.records = static_cast<BYTE*>(GlobalLock(block));
        if (q.records == nullptr) {
            GlobalFree(block);
            return 301;
        }
        q.block = block;
        q.count = 0;
        q.capacity = kQueueStep;
    }
    // One slot always stays free.
    if (q.count + 1 >= q.capacity) {
        // At the limit the last record taken is number 6552, because one slot stays free. The 6553
        // slots of 10 bytes make 65530 bytes, just under 64 KB.
        if (q.capacity >= kQueueLimit) return 347;
        // The first growth comes at 99 records, from 100 slots to 200; the last step goes from
        // 6500 to 6553 instead of 6600.
        const WORD capacity =
            std::min<WORD>(static_cast<WORD>(q.capacity + kQueueStep), kQueueLimit);
        // A locked block may not be moved, so the lock is given up while it grows and the record
        // pointer is fetched anew.
        GlobalUnlock(q.block);
        const HGLOBAL grown =
            GlobalReAlloc(q.block, static_cast<DWORD>(capacity) * kEventRecordSize, GMEM_MOVEABLE);
        // A failed GlobalReAlloc leaves the old block valid. It is locked again, so the records
        // queued so far stay usable after the 301.
        if (grown != 0) q.block = grown;
        q.records = static_cast<BYTE*>(GlobalLock(q.block));
        if (grown == 0 || q.records == nullptr) return 301;
        q.capacity = capacity;
    }
    put_event_record(q.records + static_cast<std::size_t>(q.count) * kEventRecordSize, e);
    ++q.count;
    return 0;
}

void free_event_queue(tagEVENTQUEUE& q) {
    // A queue whose block went to a play has none left here, so callers can free it after
    // play_event_queue whatever the outcome.
    if (q.block != 0) {
        if (q.records != nullptr) GlobalUnlock(q.block);
        GlobalFree(q.block);
    }
    q = tagEVENTQUEUE{};
}

namespace {

// The play now running, one for the whole library.
struct Playback {
    // The message loop of play_event_queue runs for as long as this is set; end_play clears it.
    bool playing = false;
    HGLOBAL block = 0;
    BYTE* records = nullptr;
    WORD count = 0;
    WORD index = 0;
    HOOKPROC next_hook = nullptr;
};

Playback& playback() {
    static Playback p;
    return p;
}

// Ends the play from either side: from the hook after the last record, or from the message loop
// when the hook has vanished. The block belongs to the play by then, so it is freed here.
void end_play() {
    Playback& p = playback();
    if (p.block != 0) {
        GlobalUnlock(p.block);
        GlobalFree(p.block);
    }
    p = Playback{};
}

}  // namespace

// The journal playback hook: hands out the records one by one.
LRESULT JOURNALPLAYBACK(int code, WPARAM wParam, LPARAM lParam) {
    Playback& p = playback();
    if (code == HC_GETNEXT) {
        // The same record may be asked for several times, so the index does not move here; only
        // HC_SKIP advances it. The answer 0 asks for no delay before the event.
        if (p.playing && p.index < p.count && lParam != 0)
            *reinterpret_cast<EVENTMSG*>(lParam) =
                get_event_record(p.records + static_cast<std::size_t>(p.index) * kEventRecordSize);
        return 0;
    }
    if (code == HC_SKIP) {
        // With two records the first skip moves the index to 1 and the second to 2, which ends the
        // play. The hook is removed before the records are freed.
        if (p.playing && ++p.index >= p.count) {
            UnhookWindowsHook(WH_JOURNALPLAYBACK, &JOURNALPLAYBACK);
            end_play();
        }
        return 0;
    }
    return DefHookProc(code, wParam, lParam, &p.next_hook);
}

WORD play_event_queue(tagEVENTQUEUE& q, bool restore) {
    Playback& p = playback();
    // Tested before the queue is touched, so a refused play leaves its records in place.
    if (p.playing) return 319;
    if (q.block == 0) return 0;
    if (q.count == 0) {
        free_event_queue(q);
        return 0;
    }
    constexpr std::array<int, 4> kToggles = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL, VK_INSERT};
    std::array<bool, 4> toggled{};
    // The low bit of GetKeyState is the toggle state. It is read before the play, since the played
    // keys may change it.
    if (restore)
        for (std::size_t i = 0; i < kToggles.size(); ++i)
            toggled[i] = (GetKeyState(kToggles[i]) & 1) != 0;

    // The block changes owner here and the queue is zeroed, origin included. Code that runs from
    // the messages dispatched below can then fill or free the queue without touching the records
    // being played.
    p.block = q.block;
    p.records = q.records;
    p.count = q.count;
    p.index = 0;
    q = tagEVENTQUEUE{};

    // Real keyboard and mouse input is held off so that it cannot mix with the records; it comes
    // back after the loop.
    EnableHardwareInput(FALSE);
    // Set before the hook goes in, because the hook hands out nothing while this is false.
    p.playing = true;
    p.next_hook = SetWindowsHook(WH_JOURNALPLAYBACK, &JOURNALPLAYBACK);
    MSG msg{};
    while (p.playing) {
        // A hook taken away by someone else (the desktop reset, the task
        // ended) would leave the play waiting for ever.
        if (!hooks::installed(WH_JOURNALPLAYBACK)) {
            end_play();
            break;
        }
        // PeekMessage does not wait, so the loop comes back to test both the play and its hook
        // even when no message is there.
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (restore) {
        // Only the toggle bit is put back; the bit for a key held down stays as the play left it.
        // A state of 0x81 whose toggle was off before becomes 0x80.
        BYTE state[256];
        GetKeyboardState(state);
        for (std::size_t i = 0; i < kToggles.size(); ++i)
            state[kToggles[i]] =
                static_cast<BYTE>((state[kToggles[i]] & ~1) | (toggled[i] ? 1 : 0));
        SetKeyboardState(state);
    }
    EnableHardwareInput(TRUE);
    return 0;
}

WORD press_keys_in_window(HWND hwnd) {
    tagEVENTQUEUE q;
    WORD e = queue_key_string(q, " ", true, true);
    if (e == 0) {
        // The focus moves only once the key is queued, and before the play, because key events go
        // to the window that has the focus.
        SetFocus(hwnd);
        e = play_event_queue(q, true);
    }
    free_event_queue(q);
    if (e != 0) return e;
    dispatch_pending();
    return 0;
}

namespace {

tagEVENTQUEUE& run_queue(tagRUNCONTEXT& ctx) {
    return ctx.pRunRes->eventQueue;
}

// 301 cannot be trapped; the queue's other errors can.
void raise_queue_error(tagRUNCONTEXT& ctx, WORD e) {
    if (e == 301) raise_error(ctx, 301, 1);
    if (e != 0) raise_error(ctx, e);
}

// ---- the mouse ----

enum class Step { Move, Down, Up };

void queue_mouse(tagRUNCONTEXT& ctx, int button, int x, int y, std::initializer_list<Step> steps,
                 bool clicks) {
    tagEVENTQUEUE& q = run_queue(ctx);
    // The origin is added when the event is queued, so a later change of the origin does not move
    // records already there.
    const auto px = static_cast<WORD>(q.origin_x + x);
    const auto py = static_cast<WORD>(q.origin_y + y);
    const bool left = button == 1;
    const DWORD dbl = GetDoubleClickTime();
    bool first_move = true, first_down = true;
    // With a double-click time of 500, the plain events all carry 502. A click carries 501 for its
    // first move and press, then 0 for the second move and the release. An error raised on the way
    // leaves the earlier records queued.
    for (Step s : steps) {
        UINT message = WM_MOUSEMOVE;
        DWORD time = dbl + 2;
        if (s == Step::Down) message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        if (s == Step::Up) message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
        if (clicks) {
            // The click families time their first move and press just past the
            // double-click time and all later records at 0.
            bool& first = s == Step::Move ? first_move : first_down;
            time = (s != Step::Up && first) ? dbl + 1 : 0;
            if (s != Step::Up) first = false;
        }
        raise_queue_error(ctx, queue_event(q, EVENTMSG{message, px, py, time}));
    }
}

void que_mouse_dn(tagRUNCONTEXT* ctx) {
    queue_mouse(*ctx, arg_int(*ctx, 0), arg_int(*ctx, 1), arg_int(*ctx, 2),
                {Step::Move, Step::Down}, false);
}
void que_mouse_up(tagRUNCONTEXT* ctx) {
    queue_mouse(*ctx, arg_int(*ctx, 0), arg_int(*ctx, 1), arg_int(*ctx, 2), {Step::Move, Step::Up},
                false);
}
void que_mouse_move(tagRUNCONTEXT* ctx) {
    // The button does not matter for a move, so 1 is only a filler.
    queue_mouse(*ctx, 1, arg_int(*ctx, 0), arg_int(*ctx, 1), {Step::Move}, false);
}
void que_mouse_click(tagRUNCONTEXT* ctx) {
    queue_mouse(*ctx, arg_int(*ctx, 0), arg_int(*ctx, 1), arg_int(*ctx, 2),
                {Step::Move, Step::Down, Step::Move, Step::Up}, true);
}
void que_mouse_dbl_clk(tagRUNCONTEXT* ctx) {
    queue_mouse(*ctx, arg_int(*ctx, 0), arg_int(*ctx, 1), arg_int(*ctx, 2),
                {Step::Move, Step::Down, Step::Move, Step::Up, Step::Down, Step::Move, Step::Up},
                true);
}
void que_mouse_dbl_dn(tagRUNCONTEXT* ctx) {
    queue_mouse(*ctx, arg_int(*ctx, 0), arg_int(*ctx, 1), arg_int(*ctx, 2),
                {Step::Move, Step::Down, Step::Move, Step::Up, Step::Down}, true);
}

void que_set_relative_window(tagRUNCONTEXT* ctx) {
    const HWND given = static_cast<HWND>(static_cast<WORD>(arg_int(*ctx, 0)));
    // Zero is let through to find_main_window; any other handle must be an existing window.
    if (given != 0 && !IsWindow(given)) raise_error(*ctx, 316);
    const HWND main = find_main_window(given);
    if (main == 0) raise_error(*ctx, 318);
    RECT rc{};
    GetWindowRect(main, &rc);
    // Mouse positions count from the corner of the whole window, frame included. The origin is
    // lost when queued records are played or the queue is emptied, since both zero the whole
    // record.
    run_queue(*ctx).origin_x = static_cast<std::int16_t>(rc.left);
    run_queue(*ctx).origin_y = static_cast<std::int16_t>(rc.top);
}

// ---- keys ----

void queue_keys(tagRUNCONTEXT& ctx, bool down, bool up) {
    raise_queue_error(ctx, queue_key_string(run_queue(ctx), arg_text(ctx, 0), down, up));
}
void que_keys(tagRUNCONTEXT* ctx) {
    queue_keys(*ctx, true, true);
}
void que_key_dn(tagRUNCONTEXT* ctx) {
    queue_keys(*ctx, true, false);
}
void que_key_up(tagRUNCONTEXT* ctx) {
    queue_keys(*ctx, false, true);
}

void que_flush(tagRUNCONTEXT* ctx) {
    raise_queue_error(*ctx, play_event_queue(run_queue(*ctx), arg_int(*ctx, 0) != 0));
}

void que_empty(tagRUNCONTEXT* ctx) {
    free_event_queue(run_queue(*ctx));
}

// Types the string at once through a queue of its own.
void type_keys(tagRUNCONTEXT& ctx, bool restore) {
    tagEVENTQUEUE q;
    WORD e = queue_key_string(q, arg_text(ctx, 0), true, true);
    if (e == 0) e = play_event_queue(q, restore);
    // Freed before an error is raised, because raising does not come back. This also drops records
    // queued ahead of a bad part of the string.
    free_event_queue(q);
    raise_queue_error(ctx, e);
}
void do_keys(tagRUNCONTEXT* ctx) {
    type_keys(*ctx, true);
}
void send_keys(tagRUNCONTEXT* ctx) {
    // Without a second argument the toggles are restored.
    type_keys(*ctx, arg_count(*ctx) < 2 || arg_int(*ctx, 1) != 0);
}

constexpr Entry kEntries[] = {
    {9, que_mouse_dn},
    {10, que_mouse_up},
    {11, que_mouse_move},
    {12, que_mouse_click},
    {13, que_mouse_dbl_clk},
    {14, que_mouse_dbl_dn},
    {15, que_set_relative_window},
    {16, que_flush},
    {17, que_keys},
    {18, do_keys},
    {134, send_keys},
    {146, que_empty},
    {195, que_key_dn},
    {196, que_key_up},
};

}  // namespace

std::span<const Entry> event_queue_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
