// System built-ins: the run time's and Windows' versions and directories,
// the desktop's colours and wallpaper, mouse trails, the default printer's
// orientation, printing a document, restarting Windows, memory and resource
// figures, the network user, the media control interface, waiting, the beep
// and the switch that keeps the interpreter from yielding.
#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "frame.h"
#include "library.h"
#include "services.h"
#include "system_texts.h"
#include "tables.h"
#include "texts.h"
#include "win/dos_paths.h"
#include "win/gdi.h"
#include "win/library_calls.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/mmsystem.h"
#include "win/paint.h"
#include "win/printer_driver.h"
#include "win/profile.h"
#include "win/resources.h"
#include "win/shell.h"
#include "win/system_settings.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

constexpr int kMciTextSize = 256;

bool windows_3_0() {
    const DWORD v = win::GetVersion();
    return (v & 0xFF) == 3 && ((v >> 8) & 0xFF) == 0;
}

// A library loaded for the length of a built-in.
class LoadedLibrary {
  public:
    explicit LoadedLibrary(const char* file) : instance_(win::LoadLibrary(file)) {}
    ~LoadedLibrary() {
        if (loaded()) win::FreeLibrary(instance_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    bool loaded() const { return instance_ >= 32; }
    win::HINSTANCE instance() const { return instance_; }
    template <typename Proc>
    Proc proc(const char* name) const {
        return reinterpret_cast<Proc>(win::GetProcAddress(instance_, name));
    }

  private:
    win::HINSTANCE instance_;
};

// The directory of a full file name: cut at its last '\', which stays when
// it is the root's (C:\).
std::string directory_of(const std::string& file) {
    const std::size_t slash = file.rfind('\\');
    if (slash == std::string::npos) return {};
    return file.substr(0, slash < 3 ? slash + 1 : slash);
}

void home_dir(tagRUNCONTEXT* ctx) {
    char file[144] = {};
    win::GetModuleFileName(load_library(), file, sizeof file);
    result_text(*ctx, directory_of(file));
}

void runtime_version(tagRUNCONTEXT* ctx) {
    result_text(*ctx, runtime_text(kTextVersion));
}

void operating_system(tagRUNCONTEXT* ctx) {
    result_int(*ctx, 0);
}

void windows_version(tagRUNCONTEXT* ctx) {
    const DWORD v = win::GetVersion();
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", static_cast<int>(v & 0xFF),
                  static_cast<int>((v >> 8) & 0xFF));
    result_text(*ctx, text);
}

void windows_directory(tagRUNCONTEXT* ctx) {
    char dir[80] = {};
    win::GetWindowsDirectory(dir, sizeof dir);
    result_text(*ctx, dir);
}

// The default printer's orientation through its driver's ExtDeviceMode;
// `set` 0 reads it. Answers 0 when there is no default printer or its driver
// has no device modes.
short printer_orientation(tagRUNCONTEXT& ctx, short set) {
    char device_entry[256] = {};
    win::GetProfileString("windows", "device", ",,", device_entry, sizeof device_entry);
    const std::array<std::string, 3> entries = device_entries(device_entry);
    const std::string& device = entries[0];
    const std::string& port = entries[2];
    std::string driver = entries[1];
    if (device.empty() || driver.empty() || port.empty()) return 0;
    if (driver.find('.') == std::string::npos) driver += ".DRV";
    const LoadedLibrary library(driver.c_str());
    if (!library.loaded()) raise_error(ctx, 340);
    const auto ext_device_mode =
        library.proc<win::EXTDEVICEMODEPROC>(win::MAKEINTRESOURCE(win::kExtDeviceModeOrdinal));
    if (ext_device_mode == nullptr) return 0;
    const int size = ext_device_mode(0, library.instance(), nullptr, device.c_str(), port.c_str(),
                                     nullptr, nullptr, 0);
    // The record is never smaller than the fields written here, whatever the
    // driver answers.
    std::vector<win::BYTE> block;
    try {
        block.assign(std::max<std::size_t>(size > 0 ? static_cast<std::size_t>(size) : 0,
                                           sizeof(win::DEVMODE)),
                     0);
    } catch (const std::bad_alloc&) {
        raise_error(ctx, 301, 1);
    }
    auto* mode = reinterpret_cast<win::DEVMODE*>(block.data());
    if (set != 0) {
        mode->dmOrientation = set;
        mode->dmFields = win::DM_ORIENTATION;
        ext_device_mode(0, library.instance(), nullptr, device.c_str(), port.c_str(), mode, nullptr,
                        win::DM_IN_BUFFER | win::DM_UPDATE);
        return 0;
    }
    ext_device_mode(0, library.instance(), mode, device.c_str(), port.c_str(), nullptr, nullptr,
                    win::DM_COPY);
    return mode->dmOrientation;
}

void printer_set_orientation(tagRUNCONTEXT* ctx) {
    const std::int16_t orientation = arg_int(*ctx, 0);
    if (orientation != win::DMORIENT_PORTRAIT && orientation != win::DMORIENT_LANDSCAPE)
        raise_error(*ctx, 310);
    printer_orientation(*ctx, orientation);
}

void printer_get_orientation(tagRUNCONTEXT* ctx) {
    result_int(*ctx, printer_orientation(*ctx, 0));
}

// A string variable passed by reference gets a new text; its old string goes.
void store_text(tagRUNCONTEXT& ctx, int slot, std::string_view text) {
    const WORD made = text.empty() ? WORD{0} : new_string_or_raise(ctx, text);
    free_string_value(ctx, param_get_word(ctx, slot));
    param_set_word(ctx, slot, made);
}

void mci(tagRUNCONTEXT* ctx) {
    if (windows_3_0()) raise_error(*ctx, 309);
    const LoadedLibrary library("MMSYSTEM");
    if (!library.loaded()) raise_error(*ctx, 7);
    const win::LIBRARYPROC send = win::GetLibraryRoutine(library.instance(), "mciSendString");
    const win::LIBRARYPROC error_text =
        win::GetLibraryRoutine(library.instance(), "mciGetErrorString");
    if (send == nullptr || error_text == nullptr) raise_error(*ctx, 7);
    const std::string command(arg_ztext(*ctx, 1));
    char answer[kMciTextSize] = {};
    using Arg = win::LibraryArg;
    const Arg send_args[] = {Arg::of_address(const_cast<char*>(command.c_str())),
                             Arg::of_address(answer), Arg::of_integer(kMciTextSize),
                             Arg::of_integer(0)};
    const DWORD error = send(send_args, 4);
    store_text(*ctx, 2, answer);
    if (arg_count(*ctx) > 2) {
        char text[kMciTextSize] = {};
        const Arg text_args[] = {Arg::of_long(static_cast<std::int32_t>(error)),
                                 Arg::of_address(text), Arg::of_integer(kMciTextSize)};
        if (error != 0) error_text(text_args, 3);
        store_text(*ctx, 3, text);
    }
    result_int(*ctx, static_cast<int>(error));
}

// Waits on the desktop's clock, handling messages, until the time has passed
// or the run is asked to stop. A negative time does not wait.
void sleep(tagRUNCONTEXT* ctx) {
    const std::int32_t ms = arg_long(*ctx, 0);
    if (ms <= 0) return;
    Run& run = run_of(*ctx);
    const DWORD start = win::GetCurrentTime();
    while (ctx->wStopFlag == 0 && win::GetCurrentTime() - start < static_cast<DWORD>(ms)) {
        win::MSG msg{};
        if (!win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) continue;
        if (msg.message == win::WM_QUIT) {
            // As the run's own pump does: the quit ends the run and goes
            // back to the host's queue.
            ctx->wStopFlag = 1;
            run.quit_seen = true;
            run.quit_code = static_cast<std::int16_t>(msg.wParam);
            break;
        }
        win::DispatchMessage(&msg);
    }
}

void exclusive(tagRUNCONTEXT* ctx) {
    ctx->wPumpCount = arg_int(*ctx, 0) != 0 ? 0 : 1;
}

void mouse_trails(tagRUNCONTEXT* ctx) {
    if (windows_3_0()) raise_error(*ctx, 309);
    const std::int16_t trails = arg_int(*ctx, 0) != 0 ? -1 : 0;
    const win::HDC screen = win::GetDC(0);
    win::Escape(screen, win::MOUSETRAILS, sizeof trails, reinterpret_cast<const char*>(&trails),
                nullptr);
    win::ReleaseDC(0, screen);
    static const char kSection[] = "windows";
    win::SendMessage(win::HWND_BROADCAST, win::WM_WININICHANGE, 0,
                     reinterpret_cast<win::LPARAM>(kSection));
}

// The file printed by its application, started in the file's directory.
void print_file(tagRUNCONTEXT* ctx) {
    const std::string name(arg_ztext(*ctx, 1).substr(0, 79));
    std::string full = full_path_name(name);
    if (full.empty()) full = name;
    const std::string directory = directory_of(full);
    result_int(*ctx,
               static_cast<int>(win::ShellExecute(ctx->hwndParent, "print", full.c_str(), nullptr,
                                                  directory.c_str(), win::SW_SHOWMINNOACTIVE)));
}

// Positions in a colour scheme of CONTROL.INI, and the system colour each sets.
constexpr int kSchemeColors[] = {
    win::COLOR_BACKGROUND,     win::COLOR_APPWORKSPACE,
    win::COLOR_WINDOW,         win::COLOR_WINDOWTEXT,
    win::COLOR_MENU,           win::COLOR_MENUTEXT,
    win::COLOR_ACTIVECAPTION,  win::COLOR_INACTIVECAPTION,
    win::COLOR_CAPTIONTEXT,    win::COLOR_ACTIVEBORDER,
    win::COLOR_INACTIVEBORDER, win::COLOR_WINDOWFRAME,
    win::COLOR_SCROLLBAR,      win::COLOR_BTNFACE,
    win::COLOR_BTNSHADOW,      win::COLOR_BTNTEXT,
    win::COLOR_GRAYTEXT,       win::COLOR_HIGHLIGHT,
    win::COLOR_HIGHLIGHTTEXT,  win::COLOR_INACTIVECAPTIONTEXT,
    win::COLOR_BTNHIGHLIGHT,
};
constexpr int kSchemeColorsOf30 = 13;

// Only the colours the scheme gives values for are set: a short scheme
// leaves the others as they are.
void desktop_set_colors(tagRUNCONTEXT* ctx) {
    const std::string name(arg_ztext(*ctx, 0));
    char scheme[512] = {};
    win::GetPrivateProfileString("color schemes", name.c_str(), "", scheme, sizeof scheme,
                                 "CONTROL.INI");
    if (scheme[0] == '\0') return;
    const int limit =
        windows_3_0() ? kSchemeColorsOf30 : static_cast<int>(std::size(kSchemeColors));
    const std::vector<win::COLORREF> colors = scheme_colors(scheme, limit);
    win::SetSysColors(static_cast<int>(colors.size()), kSchemeColors, colors.data());
}

void desktop_set_wallpaper(tagRUNCONTEXT* ctx) {
    std::string file(arg_ztext(*ctx, 0));
    win::WriteProfileString("desktop", "TileWallPaper", arg_int(*ctx, 1) != 0 ? "1" : "0");
    if (file.empty()) file = "(None)";
    if (windows_3_0()) {
        // Windows 3.0 sets the wallpaper through USER's own routine, and the
        // program writes WIN.INI itself.
        const win::LIBRARYPROC set =
            win::GetLibraryRoutine(win::GetModuleHandle("USER"), "SETDESKWALLPAPER");
        const win::LibraryArg name = win::LibraryArg::of_address(file.data());
        if (set != nullptr && set(&name, 1) != 0)
            win::InvalidateRect(win::GetDesktopWindow(), nullptr, win::TRUE);
        win::WriteProfileString("desktop", "Wallpaper", file.c_str());
        return;
    }
    win::SystemParametersInfo(win::SPI_SETDESKWALLPAPER, 0, file.data(),
                              win::SPIF_UPDATEINIFILE | win::SPIF_SENDWININICHANGE);
}

void system_restart(tagRUNCONTEXT*) {
    win::ExitWindows(win::EW_RESTARTWINDOWS, 0);
}

void total_memory(tagRUNCONTEXT* ctx) {
    DWORD total = 0;
    win::GLOBALENTRY entry{};
    entry.dwSize = sizeof entry;
    for (bool more = win::GlobalFirst(&entry, win::GLOBAL_ALL); more;
         more = win::GlobalNext(&entry, win::GLOBAL_ALL))
        if (entry.wType != win::GT_FREE) total += entry.dwBlockSize;
    result_long(*ctx, static_cast<std::int32_t>(total + win::GetFreeSpace(0)));
}

void free_memory(tagRUNCONTEXT* ctx) {
    result_long(*ctx, static_cast<std::int32_t>(win::GetFreeSpace(0)));
}

// The free share of a module's heap in percent, from KERNEL's GETHEAPSPACES
// (free bytes in the low word, the heap's size in the high word).
int heap_free_percent(win::LIBRARYPROC heap_spaces, const char* module) {
    const win::LibraryArg arg =
        win::LibraryArg::of_integer(static_cast<std::int16_t>(win::GetModuleHandle(module)));
    const DWORD spaces = heap_spaces(&arg, 1);
    const DWORD total = spaces >> 16;
    return total == 0 ? 0 : static_cast<int>((spaces & 0xFFFF) * 100 / total);
}

// The free system resources in percent: on Windows 3.0 the smaller free share
// of USER's and GDI's heaps, else USER's routine bound by name.
void free_resources(tagRUNCONTEXT* ctx) {
    if (windows_3_0()) {
        const win::LIBRARYPROC heap_spaces =
            win::GetLibraryRoutine(win::GetModuleHandle("KERNEL"), "GETHEAPSPACES");
        result_int(*ctx, heap_spaces == nullptr ? 0
                                                : std::min(heap_free_percent(heap_spaces, "USER"),
                                                           heap_free_percent(heap_spaces, "GDI")));
        return;
    }
    const win::LIBRARYPROC routine =
        win::GetLibraryRoutine(win::GetModuleHandle("USER"), "GETFREESYSTEMRESOURCES");
    const win::LibraryArg system_resources = win::LibraryArg::of_integer(0);
    result_int(*ctx, routine != nullptr ? static_cast<int>(routine(&system_resources, 1)) : 0);
}

void network_user(tagRUNCONTEXT* ctx) {
    char name[255] = {};
    win::UINT size = sizeof name;
    if (win::WNetGetUser(name, &size) != win::WN_SUCCESS) raise_error(*ctx, 346);
    result_text(*ctx, name);
}

void beep(tagRUNCONTEXT*) {
    win::MessageBeep(0);
}

constexpr Entry kEntries[] = {
    {1, network_user},
    {61, home_dir},
    {69, mouse_trails},
    {70, windows_version},
    {72, printer_set_orientation},
    {73, printer_get_orientation},
    {104, total_memory},
    {105, desktop_set_colors},
    {107, desktop_set_wallpaper},
    {110, windows_directory},
    {111, print_file},
    {113, system_restart},
    {138, free_memory},
    {139, free_resources},
    {143, beep},
    {177, mci},
    {180, sleep},
    {181, exclusive},
    {255, runtime_version},
    {261, operating_system},
};

}  // namespace

std::span<const Entry> system_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
