/*
 * Files each object's window as a property of the server window, and reads an object's name and
 * type from properties of its own window. Without a server window nothing is registered or found.
 */
#include "object_registry.h"

#include "system_monitor.h"
#include "win/atoms.h"
#include "win/window.h"

namespace quorvue {

int topLevelWindows = 0;

namespace {

std::string key_of(const std::string& name) {
    // Names alike in their first 60 characters share one entry.
    return name.substr(0, kObjectNameMax);
}

}  // namespace

win::HWND registered_window(const std::string& name) {
    const win::HWND server = server_window();
    if (!server || name.empty()) return 0;
    return win::GetProp(server, key_of(name).c_str());
}

bool register_object(const std::string& name, win::HWND hwnd) {
    const win::HWND server = server_window();
    return server && !name.empty() && win::SetProp(server, key_of(name).c_str(), hwnd);
}

void unregister_object(const std::string& name, win::HWND hwnd) {
    const win::HWND server = server_window();
    // A later object of the same name may have taken over the entry, which must then stay.
    if (server && !name.empty() && registered_window(name) == hwnd)
        win::RemoveProp(server, key_of(name).c_str());
}

std::string object_name(win::HWND hwnd) {
    const win::ATOM atom = win::GetProp(hwnd, "NAME");
    if (!atom) return {};
    char name[256] = {};
    win::GetAtomName(atom, name, sizeof name);
    return name;
}

win::WORD object_type_of(win::HWND hwnd) {
    return win::GetProp(hwnd, "TYPE");
}

win::HWND find_object(const std::string& name) {
    const win::HWND hwnd = registered_window(name);
    if (!hwnd || !win::IsWindow(hwnd)) return 0;
    // Window handles can be reused, so a live window must also carry the name.
    return key_of(object_name(hwnd)) == key_of(name) ? hwnd : 0;
}

}  // namespace quorvue
