// The name registry of engine-built objects: one property per object on the
// presentation server window, keyed by the object's name, holding its window.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

// Names are compared over their first 60 characters.
constexpr std::size_t kObjectNameMax = 60;

// The window registered under the name, 0 for none.
win::HWND registered_window(const std::string& name);
bool register_object(const std::string& name, win::HWND hwnd);
// Removes the entry when it still names this window.
void unregister_object(const std::string& name, win::HWND hwnd);

// The name an object carries in its NAME property; empty for none.
std::string object_name(win::HWND hwnd);
// The object's PSOBJTYPE (TYPE property), 0 when it is not engine-built.
win::WORD object_type_of(win::HWND hwnd);
// The window registered under the name when it still carries that name.
win::HWND find_object(const std::string& name);

// Engine-built top-level windows alive now.
extern int topLevelWindows;

}  // namespace quorvue
