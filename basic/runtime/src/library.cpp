// Loading the library onto the desktop.
#include "library.h"

#include <string>
#include <vector>

#include "texts.h"
#include "win/dos_paths.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/window.h"

namespace vekrun {
namespace {

// Registers the library's module, its texts and its window classes, and tracks whether the [intl]
// settings must be read again. load_library does the setting up and leaves early once the
// notification class exists; register_library_class goes through it first, so further classes get
// the same instance. The flag below starts true, is cleared by international_settings_read, and is
// set again by a load or by the notification window's procedure.
bool g_intl_stale = true;

}  // namespace

win::HINSTANCE load_library() {
    // The library lives in the Windows system directory.
    char system[144] = {};
    win::GetSystemDirectory(system, sizeof system);
    const win::HINSTANCE instance =
        win::tasks::register_module(std::string(system) + "\\VEKRUN11.DLL");
    // The class doubles as the mark of a finished load. It is registered last, so when
    // RegisterClass fails the next call goes through all the steps again.
    win::WNDCLASS existing{};
    if (win::GetClassInfo(instance, kNotificationClass, &existing)) return instance;

    // Built on the first load only; a later load registers the same table again.
    static const std::vector<win::StringEntry> strings = [] {
        std::vector<win::StringEntry> table;
        // Numbers without a text are skipped, so the ids may have gaps.
        for (int id = 1; id <= kTextVersion; ++id)
            if (const char* text = runtime_text(id))
                table.push_back({static_cast<win::UINT>(id), text});
        return table;
    }();
    win::resources::register_strings(instance, strings);
    win::RegisterWindowMessage("NBABORT");
    g_intl_stale = true;

    // The classes of the DDE window, the viewport and the thermometer come
    // with those windows; only this one must exist for the library to load.
    win::WNDCLASS wc{};
    wc.lpfnWndProc = &notify_window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = kNotificationClass;
    return win::RegisterClass(&wc) != 0 ? instance : 0;
}

bool register_library_class(const char* name,
                            win::LRESULT (*proc)(win::HWND, win::UINT, win::WPARAM, win::LPARAM),
                            int window_bytes) {
    const win::HINSTANCE instance = load_library();
    win::WNDCLASS existing{};
    if (win::GetClassInfo(instance, name, &existing)) return true;
    win::WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = window_bytes;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    return win::RegisterClass(&wc) != 0;
}

bool international_settings_stale() {
    return g_intl_stale;
}
void international_settings_read() {
    g_intl_stale = false;
}

win::LRESULT notify_window_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam) {
    if (msg == win::WM_WININICHANGE) {
        const auto* section = reinterpret_cast<const char*>(lParam);
        if (section == nullptr || win::text::equal_nocase(section, "intl")) g_intl_stale = true;
        return 0;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace vekrun
