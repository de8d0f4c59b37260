// Exports of VEKCOM11, the NBX BASIC compiler, as a host binds them by name.
#pragma once

#include "basic/module.h"
#include "basic/script_error.h"
#include "qv/export.h"
#include "win/types.h"

// Compiles the zero-terminated source into lpModule's three blocks, with the
// built-ins registered for hInstance besides the compiler's own. Answers 0,
// the line of the first error (reported to lpfnError, or in a message box
// owned by hwndOwner), or -1 when the compile could not run at all.
QV_EXPORT int COMPILE(win::HINSTANCE hInstance, win::HWND hwndOwner, win::LPCSTR lpszSource,
                      basic::tagMODULEREC* lpModule, basic::SCRIPTERRORPROC lpfnError);
QV_EXPORT int COMPILERVERSION();
// Registers the RCDATA resource "BUILTINS" of the module: 0 registered, 1 not.
QV_EXPORT int REGISTEREXTENSIONS(win::HINSTANCE hInstance);
// Registers a BUILTINS table in memory under the module: 0 registered, 1 not.
QV_EXPORT int REGISTEREXTENSIONPTR(win::HINSTANCE hInstance, const void* lpTable);
// Takes one registration back; answers the registrations left.
QV_EXPORT int UNREGISTEREXTENSIONS(win::HINSTANCE hInstance);
// A floating-point fault of compile-time arithmetic, from the math handler.
QV_EXPORT void MATHERROR(int code);
QV_EXPORT int WEP(int exitCode);
