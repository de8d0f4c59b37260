// The library's module-wide state: one set per process, made at start-up.
#pragma once

#include <string>

#include "win/types.h"

namespace entboxes {

struct ModuleState {
    win::HINSTANCE instance = 0;
    // The application manager's main window: owner of every help call.
    win::HWND designer = 0;
    // GetDialogBaseUnits at start-up (high word vertical, low word horizontal).
    win::DWORD base_units = 0;
    bool grid_prepared = false;
    // The type cache: native names and display names, position for position
    // (FIELD_MARK lists); empty until loaded.
    std::string native_types, display_types;
    bool types_loaded = false;
    // The author of the application last opened or run through the login
    // dialogs; empty until then.
    std::string owner;
    bool owner_known = false;
};

ModuleState& module();

// The instance whose string table and dialog templates the library reads;
// registered on first use when the library was not started through LIBMAIN.
win::HINSTANCE instance();

}  // namespace entboxes
