// The modal loop a message read belongs to, so that a wait can tell the user
// agent which loop is idle (a dialog, a menu, a message box, or the program's own).
#pragma once

#include <vector>

#include "win/hooks.h"
#include "win/messages.h"
#include "win/types.h"

namespace win::user {

struct LoopContext {
    HWND modal = 0;
    int kind = MSGF_MAINLOOP;
};

std::vector<LoopContext>& loop_stack();
inline LoopContext current_loop() {
    return loop_stack().empty() ? LoopContext{} : loop_stack().back();
}

bool idle_advance();
// One wait of a loop with nothing to read: the user agent acts, or the clock
// moves on to the next timer. False when nothing can ever arrive.
bool wait_step(const LoopContext& loop);
// Journal playback (journal.cpp).
bool journal_step();
bool journal_due(DWORD* when);
bool journal_installed();
void journal_reset();
// Whether an agent other than the headless one is installed (user_agent.cpp).
bool agent_installed();
// PeekMessage without offering the user agent a turn.
bool peek(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove, bool offer_idle);
// Set when the last GetMessage ended because nothing could ever arrive.
bool& stuck_flag();
void wait_until(DWORD when);

}  // namespace win::user
