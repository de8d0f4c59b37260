// KERNEL: a module's string table and resources, kept as C++ tables. A module
// registers its tables under its instance handle once, when it starts (see
// win/tasks.h for module handles); LoadString and FindResource read them.
//
//     static const win::StringEntry kStrings[] = {{15, "Quorvex boot up failed."}, ...};
//     win::resources::register_strings(instance, kStrings);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

struct StringEntry {
    UINT id;
    const char* text;
};

// A numbered resource name or type (MAKEINTRESOURCE).
inline LPCSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// Resource types.
inline LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline LPCSTR RT_FONTDIR = MAKEINTRESOURCE(7);
inline LPCSTR RT_FONT = MAKEINTRESOURCE(8);
inline LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline LPCSTR RT_RCDATA = MAKEINTRESOURCE(10);
inline LPCSTR RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline LPCSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);

// Copies string `id` of the module into the buffer (cut to size - 1) and answers
// its length; 0 and an empty buffer when there is no such string.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Resources as blocks of bytes. Names and types are numbers (MAKEINTRESOURCE),
// "#123" texts, or names compared without regard to case.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// A global block holding a copy of the resource's bytes; freed with FreeResource.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL resource);
BOOL FreeResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

namespace resources {

void register_strings(HINSTANCE instance, std::span<const StringEntry> table);
// Registers the bytes of one resource (the bytes are kept by reference and must
// outlive the module: a static table).
void register_resource(HINSTANCE instance, LPCSTR type, LPCSTR name, std::span<const BYTE> bytes);
// The bytes of a registered resource, for the desktop's own loaders (menus,
// dialogs, bitmaps, accelerators); empty when there is none.
std::span<const BYTE> find(HINSTANCE instance, LPCSTR type, LPCSTR name);
// The text of string `id`, or null.
const char* string(HINSTANCE instance, UINT id);
// Forgets the module's tables (when it is unloaded).
void unregister(HINSTANCE instance);

}  // namespace resources
}  // namespace win
