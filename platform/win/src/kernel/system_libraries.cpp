// The system's own libraries as programs load them by name: USER and KERNEL
// export a few of their functions in the form of routines called by name
// (win/library_calls.h), so that a BASIC program can DECLARE and call them;
// the printer driver and the media library come with them.
#include <algorithm>
#include <span>
#include <string>

#include "tasks_internal.h"
#include "win/dos_paths.h"
#include "win/library_calls.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/system_settings.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/timers.h"
#include "win/window.h"

namespace win {
namespace printer_driver {
void register_library();
}
namespace mmsystem {
void register_library();
}
namespace {

using Args = const LibraryArg*;

DWORD message_beep(Args a, int n) {
    MessageBeep(n > 0 ? static_cast<UINT>(a[0].integer()) : 0);
    return 0;
}
DWORD find_window(Args a, int n) {
    return n < 2 ? 0 : FindWindow(a[0].text(), a[1].text());
}
DWORD get_window_text(Args a, int n) {
    if (n < 3 || a[1].text() == nullptr || a[2].integer() <= 0) return 0;
    return static_cast<DWORD>(
        GetWindowText(static_cast<HWND>(a[0].integer()), a[1].text(), a[2].integer()));
}
DWORD set_window_text(Args a, int n) {
    if (n >= 2) SetWindowText(static_cast<HWND>(a[0].integer()), a[1].text());
    return 0;
}
DWORD get_focus(Args, int) {
    return GetFocus();
}
DWORD is_window(Args a, int n) {
    return n < 1 ? 0 : static_cast<DWORD>(IsWindow(static_cast<HWND>(a[0].integer())));
}
DWORD post_message(Args a, int n) {
    if (n < 4) return 0;
    return static_cast<DWORD>(PostMessage(
        static_cast<HWND>(a[0].integer()), static_cast<UINT>(static_cast<WORD>(a[1].integer())),
        static_cast<WPARAM>(a[2].integer()), static_cast<LPARAM>(a[3].long_value())));
}
// The free percentage of system resources (GFSR_SYSTEMRESOURCES, the only
// kind the desktop tells apart).
DWORD get_free_system_resources(Args, int) {
    return system_settings::free_resources();
}
// The bitmap as the desktop's wallpaper (the name as given; "" or "(None)":
// none); TRUE.
DWORD set_desk_wallpaper(Args a, int n) {
    std::string name = n > 0 && a[0].text() != nullptr ? a[0].text() : "";
    if (text::equal_nocase(name, "(None)")) name.clear();
    system_settings::set_wallpaper(name);
    return TRUE;
}
// The free (low word) and total (high word) bytes of USER's or GDI's heap,
// 0 for another module: each has the share of free resources the desktop sets.
DWORD get_heap_spaces(Args a, int n) {
    if (n < 1) return 0;
    const auto module = static_cast<HMODULE>(a[0].integer());
    if (module == 0 || (module != GetModuleHandle("USER") && module != GetModuleHandle("GDI")))
        return 0;
    constexpr DWORD kTotal = 0xFFF0;
    const DWORD free = kTotal * std::min<UINT>(system_settings::free_resources(), 100) / 100;
    return (kTotal << 16) | free;
}
DWORD get_version(Args, int) {
    return GetVersion();
}
DWORD get_windows_directory(Args a, int n) {
    if (n < 2 || a[0].text() == nullptr || a[1].integer() <= 0) return 0;
    return GetWindowsDirectory(a[0].text(), static_cast<UINT>(a[1].integer()));
}
DWORD get_current_time(Args, int) {
    return GetCurrentTime();
}

struct Export {
    const char* name;
    LIBRARYPROC routine;
};

constexpr Export kUser[] = {
    {"MessageBeep", message_beep},
    {"SetDeskWallPaper", set_desk_wallpaper},
    {"FindWindow", find_window},
    {"GetWindowText", get_window_text},
    {"SetWindowText", set_window_text},
    {"GetFocus", get_focus},
    {"IsWindow", is_window},
    {"PostMessage", post_message},
    {"GetFreeSystemResources", get_free_system_resources},
};
constexpr Export kKernel[] = {
    {"GetHeapSpaces", get_heap_spaces},
    {"GetVersion", get_version},
    {"GetWindowsDirectory", get_windows_directory},
    {"GetCurrentTime", get_current_time},
    {"GetTickCount", get_current_time},
};

void register_library(const char* file_name, std::span<const Export> exports) {
    const HMODULE module = tasks::register_module(file_name);
    for (const Export& e : exports) tasks::register_library_routine(module, e.name, e.routine);
}

}  // namespace

namespace tasks::internal {

void register_system_libraries() {
    static const bool done = [] {
        register_library("USER.EXE", kUser);
        register_library("KERNEL.EXE", kKernel);
        register_library("GDI.EXE", {});
        printer_driver::register_library();
        mmsystem::register_library();
        return true;
    }();
    (void)done;
}

}  // namespace tasks::internal

}  // namespace win
