// The library's module-wide state: one copy for every task that loaded it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dictkit/dictkit.h"

namespace dictkit {

struct CurrentDatabase {
    win::HTASK task = 0;
    HDB db = 0;
};

struct ModuleState {
    std::int16_t last_status = 0;
    win::HINSTANCE instance = 0;
    win::WORD check_nesting = 0;
    std::array<CurrentDatabase, 32> current{};
    // The table list between the two calls of GETTBLNAMES.
    win::HGLOBAL table_names = 0;
    win::DWORD table_names_size = 0;
    std::string boot_directory;
    // The engine's answer to the last attach command.
    std::string status_text;
};

ModuleState& module();

// The instance whose string table the library reads; registered on first use
// when the library was not started through LIBMAIN.
win::HINSTANCE instance();

}  // namespace dictkit
