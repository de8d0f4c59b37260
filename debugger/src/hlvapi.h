// Engine access: the only code of the debugger that reads engine memory or
// calls the engine's value services. Engine memory is addressed by far
// pointers (segment:offset) that BIG hands out; blocks of the debugger's own
// are ordinary addresses of global memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/big.h"
#include "win/types.h"

namespace hlv {

// The debugger's reference to one variable.
struct tagVARREFREC {
    std::int8_t kind = 0;  // -1 local, 0 system, 1 blank common, 2 labeled common member
    std::uint8_t type = 0;
    std::uint16_t index = 0;
    std::uint16_t common = 0;
    std::uint16_t row = 0;
    std::uint16_t column = 0;
};

// Stop status bits of the debug control string.
constexpr win::WORD STOP_BREAK = 0x01, STOP_ERROR = 0x08, STOP_FATAL = 0x10, STOP_CHANGED = 0x20;

// Stop snapshot.
void ReadStopState();
win::WORD GetStopDepth();
win::WORD GetStopLevel();
void SaveStepDepth();
void SaveStepLevel();
std::int16_t GetCurrentLine();
const std::uint8_t* GetProcName(win::WORD* length);
std::uint8_t GetLastOpcode();
char* GetAppId(win::WORD* length);
const std::uint8_t* GetErrorArgs();
win::WORD GetErrorArgsLength();

// Debug control string.
win::WORD ReadControlBits();
void ResetControl();
void ControlAbort();
void ControlTrace();
void ControlStepOver();
void ControlBreak();

// Engine routines called by name.
win::HGLOBAL LoadRecord(const char* key, win::WORD* length);
char* CallDebugProc(const char* command, std::int16_t want_result, std::int16_t count,
                    const char* const* args);
void SetDebuggerEnabled(std::int16_t flag);
bool DebuggerEnabled();
FARPTR GetProgramCode(const std::uint8_t* name, win::WORD name_length, win::WORD* code_length);
int ReplaceVariable(const tagVARREFREC* ref, win::WORD sub1, win::WORD sub2, win::WORD sub3,
                    const std::uint8_t* value, win::WORD value_length);
int ReplaceProperty(const char* ref, std::int16_t sub1, std::int16_t sub2, std::int16_t sub3,
                    const char* value);

// Programs and the call chain.
int FindLoadedProgram(const std::uint8_t* name, win::WORD length, win::WORD* position,
                      win::WORD* offset);
FARPTR GetCurrentCode(win::WORD* length);
win::WORD GetLocalCount();
win::HGLOBAL GetCallChainNames(win::WORD* total);

// Variables.
FARPTR GetVariableSlot(const tagVARREFREC* ref);
std::int16_t GetVariableType(tagVARREFREC* ref);
FARPTR GetVariableDesc(const tagVARREFREC* ref);
win::HGLOBAL DescToText(FARPTR desc, std::int16_t want_text, win::WORD* length);
win::HGLOBAL GetVariableText(const tagVARREFREC* ref, std::int16_t want_text, win::WORD* length);

// Engine bytes at a far pointer, checked to hold `length` bytes; null otherwise.
std::uint8_t* EngineBytes(FARPTR p, win::DWORD length);

// Memory helpers.
void* AllocLocked(win::DWORD size);
win::DWORD LockedSize(const void* p);
void FreeLocked(void* p);
char* DupString(const char* text);

}  // namespace hlv
