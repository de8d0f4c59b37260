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
// Re-dimension a one-dimension array received as a parameter of the current
// built-in call to n elements (strings emptied; integers kept); the caller's
// parameter follows the array when its block moves. 1 done, 0 no room or an
// array of more than one dimension (the run then stops with error 311).
win::WORD REDIMSTRARRAY(tagRUNCONTEXT* context, win::WORD array, std::int16_t n);
win::WORD REDIMINTARRAY(tagRUNCONTEXT* context, win::WORD array, std::int16_t n);
// A host's copy of the text that PRINT writes to the viewport, given as it is
// written whether a viewport is open or not (null: no copy).
void SETPRINTECHO(void (*proc)(void* user, const char* text, std::size_t length), void* user);
win::LRESULT NOTIFYWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // extern "C"
