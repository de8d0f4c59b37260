// The state of one run. Its address is what every built-in routine, host
// extension (BUILTINEXTPROC) and debugger receives. Compiled code names the
// registers by their byte offset into the register area at the start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basic/opcodes.h"
#include "vekrun/run_request.h"

namespace vekrun {
class Run;
struct tagRUNRES;
}  // namespace vekrun

struct tagRUNCONTEXT {
    // Temporaries at 0, 8, 16, 24, 32; REG_SP at 40 (offset, then the stack's
    // selector); REG_FP at 44; REG_GP at 46.
    vekrun::BYTE registers[basic::kRegisterAreaSize];
    std::int16_t wResult;      // the line of the error that ended the run, else 0
    vekrun::HGLOBAL wHeapSel;  // the run's string heap
    vekrun::tagRUNRES* pRunRes;
    vekrun::WORD wConstLimit;  // size of the data-block copy: handles below are constants
    const vekrun::BYTE* lpIP;  // the instruction being executed
    void* hErrLevels;          // the run's ON ERROR levels
    vekrun::HWND hwndParent;
    vekrun::WORD wErrValue;   // number of the current error (Err)
    vekrun::WORD wErrCode;    // its code; 1 = cannot be trapped
    vekrun::WORD wFailIP;     // code offset of the instruction that failed
    vekrun::WORD wStopFlag;   // 0 running, 1 stop, other: an error to raise
    vekrun::WORD wPumpCount;  // instructions until the next message pump; 0 = off
    void* lpHostData;
    vekrun::BUILTINEXTPROC lpfnBuiltinExt;
    const vekrun::BYTE* lpDebug;  // the module's debug block, or null
    const char* lpErrText;        // the text reported for error number 0
    vekrun::BREAKHOOKPROC lpfnBreakHook;
    void* lpBreakBlock;
    basic::SCRIPTERRORPROC lpfnError;
    vekrun::Run* run;  // the interpreter's own state of this run
};

// Compiled code and debuggers address the registers by these offsets.
static_assert(offsetof(tagRUNCONTEXT, registers) == 0);
static_assert(sizeof(tagRUNCONTEXT::registers) == basic::REG_GP + 2);
