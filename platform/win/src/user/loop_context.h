// The modal loop a message read belongs to, so that a wait can tell the user
// agent which loop is idle (a dialog, a menu, a message box, or the program's own).
#pragma once

#include <vector>

#include "win/hooks.h"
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
// Set when the last GetMessage ended because nothing could ever arrive.
bool& stuck_flag();
void wait_until(DWORD when);

}  // namespace win::user
