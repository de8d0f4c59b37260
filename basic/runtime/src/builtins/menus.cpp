// Menu (25) chooses a command of the focused application's menus by a path
// of item texts; MenuItemExists (167), MenuItemEnabled (192) and
// MenuItemChecked (193) ask about an item; PopupMenu (165) shows a popup menu
// of the program's own at the mouse position.
#include "win/menus.h"

#include <string>
#include <string_view>

#include "arrays.h"
#include "automation_windows.h"
#include "run.h"
#include "tables.h"
#include "win/cursor.h"
#include "win/messages.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

using namespace win;

constexpr UINT kPopupDone = WM_USER + 1;
constexpr UINT kStateNotEnabled =
    MF_GRAYED | MF_DISABLED | MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR;  // 0x863

// An item text as paths name it: cut at a tab or backspace (the accelerator
// text), without '&', '.' and blanks.
std::string normalise_menu_text(std::string_view text) {
    const std::size_t cut = text.find_first_of("\t\b");
    if (cut != std::string_view::npos) text = text.substr(0, cut);
    std::string out;
    for (char c : text)
        if (c != '&' && c != '.' && c != ' ') out += c;
    return out;
}

struct MenuItem {
    int id = 0;  // 0 not found, -1 a popup, else the command
    UINT state = 0;
    bool system = false;
    HWND hwnd = 0;
};

MenuItem find_menu_item(HWND hwnd, HMENU menu, std::string_view path) {
    for (;;) {
        const std::size_t dot = path.find('.');
        const std::string component = normalise_menu_text(path.substr(0, dot));
        const bool more = dot != std::string_view::npos;
        path = more ? path.substr(dot + 1) : std::string_view{};
        const int count = GetMenuItemCount(menu);
        int position = -1;
        if (!component.empty() && component[0] == '#') {
            // "#n": digits only, 1 to the item count.
            if (component.size() < 2 || component.size() > 5) return {};
            int n = 0;
            for (char c : component.substr(1)) {
                if (c < '0' || c > '9') return {};
                n = n * 10 + (c - '0');
            }
            if (n < 1 || n > count) return {};
            position = n - 1;
        } else {
            for (int i = 0; i < count && position < 0; ++i) {
                char text[32] = {};
                GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                if (text::equal_nocase(normalise_menu_text(text), component)) position = i;
            }
            if (position < 0) return {};
        }
        const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
        if (GetMenuItemID(menu, position) == static_cast<UINT>(-1)) {
            const HMENU popup = GetSubMenu(menu, position);
            if (!more) {
                // A popup's high byte counts its items; only the flags count here.
                return MenuItem{-1, static_cast<UINT>(state & 0xFF), false, hwnd};
            }
            SendMessage(hwnd, WM_INITMENUPOPUP, popup, MAKELPARAM(static_cast<WORD>(position), 0));
            if (!IsMenu(popup)) return {};
            menu = popup;
            continue;
        }
        if (more) return {};
        return MenuItem{static_cast<int>(GetMenuItemID(menu, position)), state, false, hwnd};
    }
}

// Resolves the path on the focused window's menus; answers the item or the
// error (316, 317) in `error`.
MenuItem resolve_menu_path(std::string_view path, WORD& error) {
    error = 0;
    HWND hwnd = GetFocus();
    while (hwnd != 0 && (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_CHILD))
        hwnd = GetParent(hwnd);
    if (hwnd == 0) {
        error = 316;
        return {};
    }
    HMENU menu = 0;
    const bool system = !path.empty() && path[0] == '.';
    if (system) {
        menu = GetSystemMenu(hwnd, FALSE);
        if (menu == 0) {
            error = 317;
            return {};
        }
        if (const HMENU bar = GetMenu(hwnd)) SendMessage(hwnd, WM_INITMENU, bar, 0);
        SendMessage(hwnd, WM_INITMENUPOPUP, menu, MAKELPARAM(0, 1));
        path.remove_prefix(1);
    } else {
        menu = GetMenu(hwnd);
        if (menu == 0) {
            error = 317;
            return {};
        }
        SendMessage(hwnd, WM_INITMENU, menu, 0);
    }
    // The window may have gone while it handled the menu messages.
    if (!IsWindow(hwnd) || !IsMenu(menu)) {
        error = 317;
        return {};
    }
    MenuItem item = find_menu_item(hwnd, menu, path);
    if (item.id == 0) error = 317;
    item.system = system;
    return item;
}

void menu(tagRUNCONTEXT* ctx) {
    WORD error = 0;
    const MenuItem item = resolve_menu_path(arg_ztext(*ctx, 0), error);
    if (error != 0) raise_error(*ctx, error);
    if (item.id == -1) raise_error(*ctx, 317);
    PostMessage(item.hwnd, item.system ? WM_SYSCOMMAND : WM_COMMAND, static_cast<WPARAM>(item.id),
                0);
    dispatch_pending();
    dispatch_pending();
}

void menu_item_exists(tagRUNCONTEXT* ctx) {
    WORD error = 0;
    resolve_menu_path(arg_ztext(*ctx, 1), error);
    result_int(*ctx, error == 0 ? -1 : 0);
}

void menu_item_enabled(tagRUNCONTEXT* ctx) {
    WORD error = 0;
    const MenuItem item = resolve_menu_path(arg_ztext(*ctx, 1), error);
    result_int(*ctx, error == 0 && (item.state & kStateNotEnabled) == 0 ? -1 : 0);
}

void menu_item_checked(tagRUNCONTEXT* ctx) {
    WORD error = 0;
    const MenuItem item = resolve_menu_path(arg_ztext(*ctx, 1), error);
    result_int(*ctx, error == 0 && item.id != -1 && (item.state & MF_CHECKED) ? -1 : 0);
}

// ---- the popup menu ----

struct PopupState {
    bool showing = false;
    int chosen = -1;
    LONG kept_proc = 0;
};

PopupState& popup_state() {
    static PopupState s;
    return s;
}

LRESULT menu_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PopupState& s = popup_state();
    if (msg == WM_COMMAND) {
        s.chosen = static_cast<int>(wParam);
        return 0;
    }
    if (msg == kPopupDone) return 0;
    return CallWindowProc(s.kept_proc, hwnd, msg, wParam, lParam);
}

// Clears the flag on every way out.
struct ShowingFlag {
    ShowingFlag() { popup_state().showing = true; }
    ~ShowingFlag() { popup_state().showing = false; }
    ShowingFlag(const ShowingFlag&) = delete;
    ShowingFlag& operator=(const ShowingFlag&) = delete;
};

void popup_menu(tagRUNCONTEXT* ctx) {
    PopupState& s = popup_state();
    if (s.showing) raise_error(*ctx, 339);
    const ShowingFlag flag;
    const StringArrayItems entries = read_string_array(*ctx, param_get_word(*ctx, 1), 311);
    const HMENU menu = CreatePopupMenu();
    if (menu == 0) raise_error(*ctx, 339);
    for (std::size_t i = 0; i < entries.items.size(); ++i) {
        const std::string& text = entries.items[i];
        const BOOL ok = text.empty()
                            ? AppendMenu(menu, MF_SEPARATOR, 0, nullptr)
                            : AppendMenu(menu, MF_STRING, static_cast<UINT>(i), text.c_str());
        if (!ok) {
            DestroyMenu(menu);
            raise_error(*ctx, 339);
        }
    }
    const HWND parent = ctx->hwndParent;
    s.kept_proc = IsWindow(parent) ? GetWindowLong(parent, GWL_WNDPROC) : 0;
    if (s.kept_proc != 0) SetWindowLong(parent, GWL_WNDPROC, LongFromWndProc(&menu_window_proc));
    s.chosen = -1;
    auto restore = [&] {
        if (s.kept_proc != 0 && IsWindow(parent)) SetWindowLong(parent, GWL_WNDPROC, s.kept_proc);
        s.kept_proc = 0;
    };
    POINT at{};
    GetCursorPos(&at);
    if (s.kept_proc == 0 || !TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, parent, nullptr)) {
        DestroyMenu(menu);
        restore();
        raise_error(*ctx, 339);
    }
    DestroyMenu(menu);
    // The parent's messages up to our own mark go through the replaced
    // procedure, so a choice posted as WM_COMMAND is counted and nothing
    // else meant for the parent is lost.
    if (PostMessage(parent, kPopupDone, 0, 0)) {
        MSG msg{};
        while (IsWindow(parent)) {
            // Nothing left for the parent: the mark has gone with it.
            if (!PeekMessage(&msg, parent, 0, 0, PM_REMOVE)) break;
            if (msg.message == kPopupDone) break;
            DispatchMessage(&msg);
        }
    }
    restore();
    result_int(*ctx, s.chosen + entries.lower);
}

constexpr Entry kEntries[] = {
    {25, menu},
    {165, popup_menu},
    {167, menu_item_exists},
    {192, menu_item_enabled},
    {193, menu_item_checked},
};

}  // namespace

std::span<const Entry> menu_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
