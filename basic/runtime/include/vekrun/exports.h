// The exported functions of VEKRUN11, the BASIC run time, with the C names an
// outside program binds them by: running an entry of a compiled module,
// asking whether a module handles an entry, stopping runs, the version, the
// library frame and the window procedure of the library's notification
// window. The library defines its exports against these declarations, so
// every caller that includes this file sees the signatures it was built with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basic/module.h"
#include "vekrun/run_context.h"
#include "vekrun/run_request.h"
#include "win/types.h"

extern "C" {

// Runs the request's entry; 0 after a normal end or a stop (and for a module
// without code or data), -1 when the entry has no code, the module is refused
// or the run cannot start, else the line of the error that ended the run.
std::int16_t EXECUTE(const tagRUNREQUEST* request);
// 1 when the module's entry table holds code for the entry (0 to 19), else 0.
win::WORD ISHANDLER(const basic::tagMODULEREC* module, std::int16_t entry);
// Asks the runs of a task key (-1: every run) to stop at their next instruction.
int ABORTTASK(std::int16_t key);
win::WORD RUNTIMEVERSION();
int WEP(int exit_code);
// The floating-point error hook of a run: records the error code.
void MATHERROR(int code);
// A host's copy of the text that PRINT writes to the viewport, given as it is
// written whether a viewport is open or not (null: no copy).
void SETPRINTECHO(void (*proc)(void* user, const char* text, std::size_t length), void* user);
win::LRESULT NOTIFYWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// The extension interface: what a host's BUILTINEXTPROC (and a debugger) calls
// with the run context it was handed. Parameter i is slot i of the current
// built-in call: for a function slot 0 is the result and the arguments are
// 1, 2, ...; for a command the arguments are 0, 1, ...; -1 names the count of
// arguments. An index outside the frame is refused (error 1). An error a
// service raises, and the one RUNTIMEERROR raises, is the run's error as soon
// as the host's routine returns: the routine must return at once then.
win::DWORD GETPARAM(tagRUNCONTEXT* context, std::int16_t i);  // 16-bit values: the low word
win::WORD GETPARAMSTRING(tagRUNCONTEXT* context, std::int16_t i);
win::DWORD GETPARAMSINGLE(tagRUNCONTEXT* context, std::int16_t i, void* value4);
win::DWORD GETPARAMDOUBLE(tagRUNCONTEXT* context, std::int16_t i, void* value8);  // answers 0
// The address of the slot in the evaluation stack (GETPARAMTYPE is the same).
void* GETPARAMADDR(tagRUNCONTEXT* context, std::int16_t i);
void* GETPARAMTYPE(tagRUNCONTEXT* context, std::int16_t i);
// Stores into slot i; i = -1 does nothing. SETPARAMSTRING does not free the
// slot's old string.
void SETPARAMWORD(tagRUNCONTEXT* context, std::int16_t i, win::WORD value);
void SETPARAMSTRING(tagRUNCONTEXT* context, std::int16_t i, win::WORD handle);
void SETPARAMDWORD(tagRUNCONTEXT* context, std::int16_t i, win::DWORD value);
void SETPARAMSINGLE(tagRUNCONTEXT* context, std::int16_t i, float value);
void SETPARAMDOUBLE(tagRUNCONTEXT* context, std::int16_t i, const void* value8);
// Strings of the run: a new string holding a copy of the text, or of n
// characters not yet filled (0 when the heap has no room, no error); the
// text of a handle (0 gives a static empty text, a constant its text in the
// run's data copy: neither may be written); the length word before such a
// text; freeing (nothing for 0 or a constant).
win::WORD CREATESTRING(tagRUNCONTEXT* context, const char* text);
win::WORD ALLOCSTRING(tagRUNCONTEXT* context, win::WORD n);
char* LOCKSTRING(tagRUNCONTEXT* context, win::WORD handle);
void UNLOCKSTRING(tagRUNCONTEXT* context, win::WORD handle);
win::WORD STRINGLEN(const char* text);
void FREESTRING(tagRUNCONTEXT* context, win::WORD handle);
// Zero-filled blocks of the run's string heap that live until freed or until
// the run ends; 0 when there is no room. REALLOCBLK answers the block's new
// handle (it may move), 0 when it cannot grow.
win::WORD ALLOCBLK(tagRUNCONTEXT* context, win::DWORD size);
void FREEBLK(tagRUNCONTEXT* context, win::WORD handle);
void* LOCKBLK(tagRUNCONTEXT* context, win::WORD handle);
void UNLOCKBLK(tagRUNCONTEXT* context, win::WORD handle);
win::WORD REALLOCBLK(tagRUNCONTEXT* context, win::WORD handle, win::DWORD size);
// Re-dimension a one-dimension array received as a parameter of the current
// built-in call to n elements (strings emptied; integers kept); the caller's
// parameter follows the array when its block moves. 1 done, 0 no room; an
// array of more than one dimension raises 311 (not trappable).
win::WORD REDIMSTRARRAY(tagRUNCONTEXT* context, win::WORD array, std::int16_t n);
win::WORD REDIMINTARRAY(tagRUNCONTEXT* context, win::WORD array, std::int16_t n);
// 1 when the run is asked to stop or an error is pending, else 0.
win::WORD ISABORTED(tagRUNCONTEXT* context);
win::HWND GETRUNTIMEPARENT(tagRUNCONTEXT* context);
// A value above 0xFFFF is the address of an error text (at most 300
// characters are kept): error 0, trappable, reported with that text. Else the
// value is an error number, not trappable when flag is not 0.
void RUNTIMEERROR(tagRUNCONTEXT* context, std::int16_t flag, std::uintptr_t value);
// A pending floating-point error becomes error 200, 201 or 354.
void CHECKMATHERROR(tagRUNCONTEXT* context);

// The debugger interface, called from inside the run's BREAKHOOKPROC during a
// stop. Breakpoints by source line: 1 set (0: the line has no code, all 256
// slots are used, or one is set there already), 1 cleared (0: none there).
win::WORD SETBREAKPOINT(tagRUNCONTEXT* context, std::int16_t line);
win::WORD CLEARBREAKPOINT(tagRUNCONTEXT* context, std::int16_t line);
void CLEARBREAKPOINTS(tagRUNCONTEXT* context);
// The run stops at the next line, running called procedures through
// (STEPLINE) or stopping at the first line of one (TRACELINE); 0 when no
// later line has code.
win::WORD STEPLINE(tagRUNCONTEXT* context);
win::WORD TRACELINE(tagRUNCONTEXT* context);
// Four words: the current procedure's first and last line, its variable
// count, and the current line; answers the variable count. The first three
// are 0 while no procedure has passed its first line.
win::WORD DEBUGINFO(tagRUNCONTEXT* context, win::WORD* info, win::WORD unused);
// A variable of the current procedure by index: its type word and name (an
// empty name when it does not fit the buffer); -1 when there is none.
std::int16_t VARINFO(tagRUNCONTEXT* context, std::int16_t index, win::WORD* type, char* name,
                     std::int16_t size);
// Copies a variable's bytes out or in (2, 4 or 8; a string as its handle,
// whose old string is not freed); 0 done, the variable count for an index
// beyond it, 0 without copying when there is no current procedure.
std::int16_t GETVARVALUE(tagRUNCONTEXT* context, std::int16_t index, void* buffer);
std::int16_t SETVARVALUE(tagRUNCONTEXT* context, std::int16_t index, const void* buffer);
// The next instruction to run becomes the start of the line: 1 done, 0 when
// the line has no code or lies outside the current procedure's body.
win::WORD SETNEXTLINE(tagRUNCONTEXT* context, std::int16_t line);

}  // extern "C"
