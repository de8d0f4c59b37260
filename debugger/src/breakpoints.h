// Breakpoints: the table per procedure, the opcode 231 patched over a line's
// line opcode in the engine's loaded code, and the decision whether the user
// sees a stop.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace hlv {

constexpr std::uint8_t OP_LINE = 1, OP_BREAKPOINT = 231;
constexpr int kBreakpointSlots = 10;

struct tagBPNODEREC {
    tagBPNODEREC* next;
    win::HGLOBAL hNode;
    win::WORD line;
    win::WORD enabled;
    win::WORD pass;
    win::WORD slot;
};

struct tagBPSLOTREC {
    win::WORD length;
    char* name;
    win::HGLOBAL hName;
    win::WORD count;
    tagBPNODEREC* first;
};

// The table (for the dialogs and tests).
const tagBPSLOTREC& BreakpointSlot(int slot);

tagBPNODEREC* FindBreakpoint(const char* name, win::WORD length, win::WORD line,
                             tagBPNODEREC** predecessor, std::int16_t* slot);
tagBPNODEREC* AddBreakpointNode(const char* name, win::WORD length, win::WORD line,
                                win::WORD enabled, win::WORD pass);
int RemoveBreakpointNode(const char* name, win::WORD length, win::WORD line);
tagBPNODEREC* NthBreakpoint(win::WORD n);
win::WORD BreakpointCount();
win::WORD IsBreakpointEnabled(const char* name, win::WORD length, win::WORD line);
int SetLineBreakpoint(const char* name, win::WORD length, win::WORD line, win::WORD enabled,
                      win::WORD pass);
int ClearLineBreakpoint(const char* name, win::WORD length, win::WORD line);
void RecheckBreakpoints();
// Frees every slot and node (library unload, tests).
void FreeAllBreakpoints();

// Patching of the cached program.
int LineCodeOffset(win::WORD line);
int PatchLine(win::WORD line, std::uint8_t byte);
void MarkBreakpoints();
void UnmarkBreakpoints();

// The stop decision.
int ShouldStop();
int BreakpointDecision();
void RememberStepDepth();
void RememberStepLevel();

}  // namespace hlv
