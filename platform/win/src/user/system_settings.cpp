// System settings and figures: what programs set is kept here.
#include "win/system_settings.h"

#include <map>

#include "win/kernel.h"
#include "win/messages.h"
#include "win/profile.h"
#include "win/text.h"
#include "win/window_constants.h"

namespace win {
namespace {

// One process-wide record that the setters below write and the getters read; reset() puts it back
// to the initial values given here.
struct Settings {
    // Holds colours a program has set and nothing else. For an index missing here sys_color
    // answers false, and GetSysColor falls back to its own table.
    std::map<int, COLORREF> colors;
    std::string wallpaper;
    // The low 16 bits of each ExitWindows code, in call order.
    std::vector<UINT> exit_requests;
    // Empty means there is no network user, and WNetGetUser then answers WN_NOT_SUPPORTED.
    std::string network_user;
    UINT free_resources = 90;
    DWORD version = 0x0A03;
};

Settings& settings() {
    static Settings s;
    return s;
}

void broadcast_ini_change(const char* section) {
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section));
}

}  // namespace

// Indexes out of range are skipped without failing the call. The broadcast goes out once, after
// the whole set is stored, so a handler that asks for colours gets the new ones.
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    if (count <= 0 || indexes == nullptr || colors == nullptr) return FALSE;
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS)
            settings().colors[indexes[i]] = colors[i];
    SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT, void* value, UINT flags) {
    if (action != SPI_SETDESKWALLPAPER) return FALSE;
    std::string name = value != nullptr ? static_cast<const char*>(value) : "";
    // Null, an empty name and "(None)" in any letter case all end as the empty string kept here;
    // the profile gets the word "(None)" back.
    if (text::equal_nocase(name, "(None)")) name.clear();
    system_settings::set_wallpaper(name);
    if (flags & SPIF_UPDATEINIFILE)
        WriteProfileString("desktop", "Wallpaper", name.empty() ? "(None)" : name.c_str());
    if (flags & SPIF_SENDWININICHANGE) broadcast_ini_change("desktop");
    return TRUE;
}

// Ends nothing: it records the low word of the code and refuses. A code of 0x12345 is kept as
// 0x2345.
BOOL ExitWindows(DWORD return_code, UINT) {
    settings().exit_requests.push_back(return_code & 0xFFFF);
    return FALSE;
}

UINT WNetGetUser(LPSTR name, UINT* size) {
    if (settings().network_user.empty()) return WN_NOT_SUPPORTED;
    if (name == nullptr || size == nullptr) return WN_BAD_POINTER;
    // The terminator counts. A four-character name needs 5, so a *size of 4 becomes 5 and nothing
    // is copied.
    if (settings().network_user.size() + 1 > *size) {
        *size = static_cast<UINT>(settings().network_user.size() + 1);
        return WN_MORE_DATA;
    }
    text::copy_out(settings().network_user, name, static_cast<int>(*size));
    return WN_SUCCESS;
}

namespace {

DWORD used_global_bytes() {
    DWORD used = 0;
    for (HGLOBAL h : diag::live_global_blocks()) used += GlobalSize(h);
    return used;
}

// Fills the entry for the block at a position of the walk; false past the end.
BOOL global_entry(GLOBALENTRY* entry, DWORD position) {
    // The caller must fill in dwSize before the first step of a walk.
    if (entry == nullptr || entry->dwSize < sizeof(GLOBALENTRY)) return FALSE;
    const std::vector<HGLOBAL> blocks = diag::live_global_blocks();
    if (position >= blocks.size()) return FALSE;
    // Kept across the clearing below; with dwSize wiped, the next GlobalNext would be turned down.
    const DWORD size = entry->dwSize;
    *entry = {};
    entry->dwSize = size;
    entry->hBlock = blocks[position];
    entry->dwBlockSize = GlobalSize(blocks[position]);
    entry->wType = GT_UNKNOWN;
    // A position, not a handle. The list is taken afresh at each step, so the walk is steady while
    // no block comes or goes.
    entry->dwNext = position + 1;
    return TRUE;
}

}  // namespace

DWORD GetFreeSpace(UINT) {
    const DWORD used = used_global_bytes();
    // The comparison keeps the unsigned subtraction from wrapping once the blocks add up to more
    // than the limit.
    return used < kGlobalMaxBlock ? kGlobalMaxBlock - used : 0;
}

BOOL GlobalFirst(GLOBALENTRY* entry, WORD) {
    return global_entry(entry, 0);
}

BOOL GlobalNext(GLOBALENTRY* entry, WORD) {
    return entry != nullptr && global_entry(entry, entry->dwNext);
}

namespace system_settings {

const std::vector<UINT>& exit_requests() {
    return settings().exit_requests;
}
const std::string& wallpaper() {
    return settings().wallpaper;
}
void set_network_user(const std::string& name) {
    settings().network_user = name;
}
void set_version(DWORD version) {
    settings().version = version;
}
DWORD version() {
    return settings().version;
}
void set_wallpaper(const std::string& name) {
    settings().wallpaper = name;
}
void set_free_resources(UINT percent) {
    settings().free_resources = percent;
}
UINT free_resources() {
    return settings().free_resources;
}
// Leaves color untouched when it answers false.
bool sys_color(int index, COLORREF& color) {
    const auto it = settings().colors.find(index);
    if (it == settings().colors.end()) return false;
    color = it->second;
    return true;
}
void reset() {
    settings() = {};
}

}  // namespace system_settings
}  // namespace win
