// Accelerator tables: keys that stand for commands, from RT_ACCELERATOR
// resources (5 bytes an entry: flags, key, command; 0x80 marks the last).
#include <cctype>
#include <map>

#include "menu_internal.h"
#include "win/diag.h"
#include "win/input.h"
#include "win/resources.h"
#include "win/window.h"

namespace win::menus {
namespace {

// Turns key messages into WM_COMMAND messages. A table is a vector of ACCEL entries under a
// handle, made from a caller's array or read by LoadAccelerators from resource bytes; the latter
// also records the handle by module and name, so a second load finds it again.
// TranslateAccelerator looks up the handle, tests the entries in order and sends the command of
// the first that fits. accelerator_bytes goes the other way and writes entries in the resource
// layout.
HandleTable<std::vector<ACCEL>>& tables() {
    static HandleTable<std::vector<ACCEL>> t(0x0900, 0x09FF);
    return t;
}

// Tables loaded from a module's resource stay loaded, as on the platform.
std::map<std::pair<HINSTANCE, std::string>, HACCEL>& loaded() {
    static std::map<std::pair<HINSTANCE, std::string>, HACCEL> m;
    return m;
}

// The modifiers must agree exactly for a virtual key: an entry for Ctrl+S does not fit
// Ctrl+Shift+S. A negative GetKeyState means the key is down.
bool matches(const ACCEL& a, const MSG& m) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
               alt = GetKeyState(VK_MENU) < 0;
    if (a.fVirt & FVIRTKEY) {
        if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
        if (m.wParam != a.key) return false;
        return shift == ((a.fVirt & FSHIFT) != 0) && ctrl == ((a.fVirt & FCONTROL) != 0) &&
               alt == ((a.fVirt & FALT) != 0);
    }
    // A character entry tests only Alt, since Shift and Ctrl have already shaped the character
    // that WM_CHAR carries.
    if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
    return m.wParam == a.key && alt == ((a.fVirt & FALT) != 0);
}

// Tables made by the program are counted; those loaded from resources stay.
const diag::CounterRegistrar accel_counter{{"accelerator tables", [] {
                                                std::size_t n = 0;
                                                tables().for_each(
                                                    [&](HACCEL h, const std::vector<ACCEL>&) {
                                                        bool from_resource = false;
                                                        for (const auto& [key, value] : loaded())
                                                            if (value == h) from_resource = true;
                                                        if (!from_resource) ++n;
                                                    });
                                                return n;
                                            }}};

}  // namespace

// Words go out low byte first. A single entry with flags 0x09, key 0x43 and command 300 (0x012C)
// becomes 89 43 00 2C 01. An empty table gives no bytes, so nothing carries the end mark.
std::vector<BYTE> accelerator_bytes(std::span<const ACCEL> table) {
    std::vector<BYTE> out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        out.push_back(static_cast<BYTE>(table[i].fVirt | (i + 1 == table.size() ? 0x80 : 0)));
        out.push_back(static_cast<BYTE>(table[i].key));
        out.push_back(static_cast<BYTE>(table[i].key >> 8));
        out.push_back(static_cast<BYTE>(table[i].cmd));
        out.push_back(static_cast<BYTE>(table[i].cmd >> 8));
    }
    return out;
}

HACCEL create_accelerators(std::span<const ACCEL> table) {
    return tables().add(std::make_unique<std::vector<ACCEL>>(table.begin(), table.end()));
}

BOOL destroy_accelerators(HACCEL h) {
    return tables().remove(h) ? TRUE : FALSE;
}

}  // namespace win::menus

namespace win {
using namespace menus;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    // Names compare without regard to case, as resource names do.
    std::string key = IS_INTRESOURCE(name)
                          ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name))
                          : std::string(name ? name : "");
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = loaded().find({instance, key});
    // The recorded handle counts only while its table exists; after destroy_accelerators the
    // resource is read again and the record is overwritten below.
    if (it != loaded().end() && tables().get(it->second)) return it->second;
    const auto bytes = resources::find(instance, RT_ACCELERATOR, name);
    if (bytes.empty()) return 0;
    std::vector<ACCEL> table;
    // A remainder shorter than five bytes is ignored, so a missing end mark cannot lead past the
    // data.
    for (std::size_t i = 0; i + 5 <= bytes.size(); i += 5) {
        table.push_back(ACCEL{static_cast<BYTE>(bytes[i] & 0x7F),
                              static_cast<WORD>(bytes[i + 1] | (bytes[i + 2] << 8)),
                              static_cast<WORD>(bytes[i + 3] | (bytes[i + 4] << 8))});
        if (bytes[i] & 0x80) break;
    }
    const HACCEL h = create_accelerators(table);
    loaded()[{instance, key}] = h;
    return h;
}

// Answers 1 once an entry fits, even when its command is held back, so the caller can tell the key
// was used up; 0 means no entry fitted or an argument was unusable.
int TranslateAccelerator(HWND hwnd, HACCEL h, MSG* msg) {
    const std::vector<ACCEL>* table = tables().get(h);
    if (!table || !msg || !IsWindow(hwnd)) return 0;
    for (const ACCEL& a : *table) {
        if (!matches(a, *msg)) continue;
        // A command of a disabled menu item is not sent.
        if (const HMENU bar = GetMenu(hwnd)) {
            const UINT state = GetMenuState(bar, a.cmd, MF_BYCOMMAND);
            // A state of -1 means the menu has no such command, and it is sent all the same.
            if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
            SendMessage(hwnd, WM_INITMENU, bar, 0);
            if (!IsWindow(hwnd)) return 1;
        }
        // The 1 in the high word tells the window that the command came from an accelerator and
        // not from a menu.
        SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}

}  // namespace win
