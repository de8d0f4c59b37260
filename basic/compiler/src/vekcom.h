// The interface of VEKCOM11 for hosts: compiling scripts and registering
// extension tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basic/module.h"
#include "basic/script_error.h"
#include "qv/export.h"
#include "win_names.h"

namespace vekcom {

using basic::tagMODULEREC;
using SCRIPTERRORPROC_T = basic::SCRIPTERRORPROC;

constexpr int kCompilerVersion = 262;

// The exports' work, callable from the library's own code and tests.
int compile(HINSTANCE module, HWND owner, const char* source, tagMODULEREC* result,
            SCRIPTERRORPROC_T proc);
// Registers a table read within `length` bytes; 0 registered, 1 refused.
int register_extension_table(HINSTANCE module, const uint8_t* table, size_t length);
int unregister_extensions(HINSTANCE module);
int register_extensions(HINSTANCE module);
void math_error(int code);
// True when the library's own table loaded.
bool library_loaded();

}  // namespace vekcom

QV_EXPORT int COMPILE(win::HINSTANCE hInstance, win::HWND hwndOwner, win::LPCSTR lpszSource,
                      vekcom::tagMODULEREC* lpModule, vekcom::SCRIPTERRORPROC_T lpfnError);
QV_EXPORT int COMPILERVERSION();
QV_EXPORT int REGISTEREXTENSIONS(win::HINSTANCE hInstance);
QV_EXPORT int REGISTEREXTENSIONPTR(win::HINSTANCE hInstance, const void* lpTable);
QV_EXPORT int UNREGISTEREXTENSIONS(win::HINSTANCE hInstance);
QV_EXPORT void MATHERROR(int code);
QV_EXPORT int WEP(int exitCode);
