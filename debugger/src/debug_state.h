// The debugger's state shared by the frame and its children.
#pragma once

#include <cstdint>

#include "mark_characters.h"
#include "win/types.h"

namespace hlv {

// Run modes.
constexpr win::WORD RUN_GO = 0, RUN_TRACE = 1, RUN_STEP = 2, RUN_CURSOR = 3;
// wStopFlags.
constexpr win::WORD STOPPED = 0x8000, HAVE_SOURCE = 1, HAVE_LINEMAP = 2, HAVE_SYMBOLS = 4;
// Pending actions.
constexpr win::WORD PENDING_NONE = 0, PENDING_RECORD = 1, PENDING_CURSOR = 2, PENDING_SETBP = 3,
                    PENDING_GOTO = 5;

struct tagDBGSTATEREC {
    win::UINT msgTerminate = 0;
    win::HMENU hmenuWindow = 0;
    win::HACCEL haccel = 0;
    win::WORD fEventKnown = 0;
    win::HWND hwndFrame = 0;
    win::HWND hwndClient = 0;
    win::HWND hwndActive = 0;
    win::HWND hwndActiveEdit = 0;
    win::WORD fResume = 0;
    win::WORD nRunMode = 0;
    win::WORD wStopFlags = 0;
    win::HINSTANCE hInstance = 0;
    win::HMENU hmenuDebugger = 0;
    win::HWND hwndSource = 0, hwndLocals = 0, hwndGlobals = 0, hwndCallStack = 0, hwndProps = 0;
    win::HWND hwndStatus = 0, hwndStatus2 = 0;
    win::HWND hwndRibbon = 0;
    win::HWND hwndTip = 0;
    char lpProcName[256] = {};
    win::WORD cbProcName = 0;
    win::WORD nLine = 0;
    char lpPending[256] = {};
    win::WORD nTargetLine = 0;
    win::WORD nPending = 0;
    win::WORD wStatus = 0;
    win::WORD fValueText = 0;
    win::WORD nAppState = 3;
    std::uint8_t chMarks[5] = {};
};

extern tagDBGSTATEREC g_dbg;

// The frame's display characters once it is made, these before.
inline const std::uint8_t* MarkCharacters() {
    return g_dbg.chMarks[0] ? g_dbg.chMarks : kMarkCharacters;
}

// A break or error stop (the source and line map fall back to placeholders).
inline bool BreakOrErrorStop() {
    return (g_dbg.wStatus & 0x19) != 0;
}

}  // namespace hlv
