// The keyboard and mouse event queue: journal records collected by the Que
// built-ins, key strings turned into key events, and the play of a queue
// through the journal playback hook.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/hooks.h"
#include "win/types.h"

namespace vekrun::builtins {

// The queue of one run (or of one DoKeys, SendKeys or control action): a
// movable global block of 10-byte records, kept locked while it exists.
struct tagEVENTQUEUE {
    win::HGLOBAL block = 0;
    win::BYTE* records = nullptr;
    win::WORD capacity = 0;
    win::WORD count = 0;
    std::int16_t origin_x = 0;
    std::int16_t origin_y = 0;
    win::BYTE modifiers = 0;  // 1 Ctrl, 2 Shift, 4 Alt, while a key string is read
};

constexpr win::WORD kEventRecordSize = 10;
constexpr win::WORD kQueueStep = 100;
constexpr win::WORD kQueueLimit = 6553;

// A record in its 10 bytes: message, paramL, paramH (16 bits each), time.
void put_event_record(win::BYTE* at, const win::EVENTMSG& e);
win::EVENTMSG get_event_record(const win::BYTE* at);

// Appends a record; answers 0, 347 (the queue is full) or 301 (no memory).
win::WORD queue_event(tagEVENTQUEUE& q, const win::EVENTMSG& e);
// Frees the block and zeroes the whole record, origin included.
void free_event_queue(tagEVENTQUEUE& q);

// Queues the key events of a key string: key-downs, key-ups or both. Answers
// 0 or the error that ended the walk (348 for a bad key string, 347, 301);
// what was queued before it stays queued.
win::WORD queue_key_string(tagEVENTQUEUE& q, std::string_view keys, bool down, bool up);

// Plays the queue through the journal playback hook and empties it; with
// restore, the toggles of Caps Lock, Num Lock, Scroll Lock and Insert are put
// back afterwards. Answers 0 or 319 (another play is running).
win::WORD play_event_queue(tagEVENTQUEUE& q, bool restore);

// Presses the space bar in the window (a button click for the controls) and
// handles what that sent; answers 0 or the play's error.
win::WORD press_keys_in_window(win::HWND hwnd);

}  // namespace vekrun::builtins
