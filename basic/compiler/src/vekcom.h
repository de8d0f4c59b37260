// The library's work behind its exports, for its own code, its tests and the
// hosts linked with it: compiling scripts and registering extension tables.
// The exported functions themselves are declared in vekcom/vekcom11.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basic/module.h"
#include "basic/script_error.h"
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
