// Window and application automation: the Win family names windows by a path
// of partial titles, the App family applications by the exact title of their
// top-level window; both find, activate, move, size, show, hide and close
// them. The scroll built-ins scroll the focused window.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "arrays.h"
#include "automation_windows.h"
#include "run.h"
#include "string_values.h"
#include "tables.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/messages.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

using namespace win;

// Finds windows by title and carries out commands on them, and sends scroll messages on behalf of
// the focused window. A command such as win_place or app_command first resolves its window, by
// path or by exact title, passes it through checked, which raises an error for a missing or
// disabled one, and then hands it to act. Lookups that only report, such as win_find and app_find,
// skip that check and answer 0 or an empty text. No window is remembered between calls; each call
// searches again.
constexpr int kPathTitle = 79;
constexpr int kAppTitle = 127;
constexpr int kFindTries = 10;

DWORD style_of(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

// The top-level windows in Z-order.
std::vector<HWND> top_level_windows() {
    // Takes a snapshot, so callers can work on the windows without following a chain that may
    // change under them. The limit of 16384 ends the walk should the Z-order change so that it
    // runs in circles.
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(0); h != 0 && out.size() < 0x4000; h = GetWindow(h, GW_HWNDNEXT))
        out.push_back(h);
    return out;
}

// Looks first among the top-level windows, because GetParent gives the owner of a popup: a dialog
// is found under the window that owns it. After that come the real children, depth first, so a
// match inside a child wins over the child itself. With parent 0 only the top-level windows
// without parent or owner are tried. An empty text finds nothing, though every title would contain
// it.
HWND find_child_by_text(HWND parent, std::string_view text) {
    if (text.empty()) return 0;
    for (HWND h : top_level_windows())
        if (GetParent(h) == parent && contains_folded(window_title(h, kPathTitle), text)) return h;
    if (parent == 0) return 0;
    for (HWND c = GetWindow(parent, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!is_main_window(c))
            if (const HWND found = find_child_by_text(c, text)) return found;
        if (contains_folded(window_title(c, kPathTitle), text)) return c;
    }
    return 0;
}

// Each part is searched inside the window found for the part before it: "Note|Open" takes the
// first top-level window with "Note" in its title, then looks for "Open" below it. The first match
// of a part is final, and no other candidate is tried if a later part fails. An empty part, as
// after a closing bar, gives 0.
HWND find_window_by_path(std::string_view path) {
    HWND at = 0;
    for (;;) {
        const std::size_t bar = path.find('|');
        at = find_child_by_text(at, path.substr(0, bar));
        if (at == 0 || bar == std::string_view::npos) return at;
        path.remove_prefix(bar + 1);
    }
}

// A window that is just being made gets its chance between the tries.
HWND find_window_by_path_retry(std::string_view path) {
    for (int i = 0; i < kFindTries; ++i) {
        if (const HWND h = find_window_by_path(path)) return h;
        // Pending messages are dispatched between tries only; after the tenth there is no further
        // search that could profit.
        if (i + 1 < kFindTries) dispatch_pending();
    }
    return 0;
}

// Compares the whole title, ignoring case, and takes the first match in Z-order. An empty title
// means the active application, which is how callers express a title that was not passed.
HWND find_app_window(std::string_view title) {
    if (title.empty()) {
        const HWND active = GetActiveWindow();
        return active != 0 ? top_ancestor(active) : HWND{0};
    }
    for (HWND h : top_level_windows())
        if (GetParent(h) == 0 && text::equal_nocase(window_title(h, kAppTitle), title)) return h;
    return 0;
}

// ---- the actions both families share ----

enum class Action { Minimize, Maximize, Restore, Move, Size, Close, Show, Hide };

// x and y are a position for Move, a size for Size, and unused otherwise. An action that does not
// suit the window's state, such as maximizing a window without a maximize box, is skipped without
// an error.
void act(HWND hwnd, Action action, int x, int y) {
    const DWORD style = style_of(hwnd);
    const bool visible = IsWindowVisible(hwnd) != FALSE;
    switch (action) {
        case Action::Maximize:
            if (!is_dos_box(hwnd) && visible && (style & WS_MAXIMIZEBOX))
                ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return;
        case Action::Minimize:
            if (!is_dos_box(hwnd) && visible && (style & WS_MINIMIZEBOX))
                ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
            return;
        case Action::Restore:
            // A window in its normal state is left alone, since SW_SHOWNORMAL would also activate
            // it.
            if (visible && (IsIconic(hwnd) || IsZoomed(hwnd))) ShowWindow(hwnd, SW_SHOWNORMAL);
            return;
        case Action::Move:
            if (!IsZoomed(hwnd))
                SetWindowPos(hwnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        case Action::Size:
            if (!IsIconic(hwnd) && !IsZoomed(hwnd))
                SetWindowPos(hwnd, 0, 0, 0, x, y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        case Action::Close:
            // Asks as the system menu's Close does, so the program can still prompt the user or
            // refuse. The window may therefore exist after the call.
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        case Action::Show:
            ShowWindow(hwnd, SW_SHOW);
            return;
        case Action::Hide:
            ShowWindow(hwnd, SW_HIDE);
            return;
    }
}

// Existence is tested before the enabled state, so a missing window is reported as 318 and not as
// the disabled window's 353.
HWND checked(tagRUNCONTEXT& ctx, HWND hwnd) {
    if (hwnd == 0 || !IsWindow(hwnd)) raise_error(ctx, 318);
    if (!IsWindowEnabled(hwnd)) raise_error(ctx, 353);
    return hwnd;
}

// The application named by the title in `slot`, when the call passed it.
HWND app_window(tagRUNCONTEXT& ctx, int slot, int given_when) {
    // given_when is the argument count from which the slot is filled. It differs from slot + 1 in
    // functions, whose slot 0 holds the result: app_get_state reads slot 1 with a count of 1,
    // app_set_state slot 1 with a count of 2.
    const std::string title(arg_count(ctx) >= given_when ? arg_ztext(ctx, slot)
                                                         : std::string_view{});
    return checked(ctx, find_app_window(title));
}

HWND win_window(tagRUNCONTEXT& ctx, int slot, int given_when) {
    if (arg_count(ctx) >= given_when)
        return checked(ctx, find_window_by_path_retry(arg_ztext(ctx, slot)));
    // Without a path the main window around the focus is meant, and checked raises 318 if there is
    // none.
    return checked(ctx, find_main_window(GetFocus()));
}

// The action is a template argument, so each instance is a plain function that fits an Entry.
template <Action A>
void app_command(tagRUNCONTEXT* ctx) {
    act(app_window(*ctx, 0, 1), A, 0, 0);
}
template <Action A>
void app_place(tagRUNCONTEXT* ctx) {
    act(app_window(*ctx, 2, 3), A, arg_int(*ctx, 0), arg_int(*ctx, 1));
}
template <Action A>
void win_command(tagRUNCONTEXT* ctx) {
    act(win_window(*ctx, 0, 1), A, 0, 0);
}
template <Action A>
void win_place(tagRUNCONTEXT* ctx) {
    act(win_window(*ctx, 2, 3), A, arg_int(*ctx, 0), arg_int(*ctx, 1));
}

// ---- finding and activating ----

void win_find(tagRUNCONTEXT* ctx) {
    // A window not found is an answer here, 0, and not an error.
    result_int(*ctx, find_window_by_path_retry(arg_ztext(*ctx, 1)));
}

void activate_window(HWND hwnd) {
    if (is_dos_box(hwnd)) {
        SetActiveWindow(hwnd);
        SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    }
    const HWND main = find_main_window(hwnd);
    if (main != 0 && IsIconic(main)) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (main != 0) SetActiveWindow(main);
    // Comes last, because activating a window can move the focus to that window itself.
    SetFocus(hwnd);
}

void win_activate_path(tagRUNCONTEXT* ctx) {
    activate_window(checked(*ctx, find_window_by_path_retry(arg_ztext(*ctx, 0))));
}

void win_activate_handle(tagRUNCONTEXT* ctx) {
    HWND hwnd = static_cast<HWND>(param_get_word(*ctx, 0));
    // Handle 0 stands for the focused window, which must then pass the same tests as a given
    // handle.
    if (hwnd == 0) hwnd = GetFocus();
    if (hwnd == 0 || !IsWindow(hwnd) || find_main_window(hwnd) == 0) raise_error(*ctx, 316);
    if (!IsWindowEnabled(hwnd)) raise_error(*ctx, 353);
    activate_window(hwnd);
}

void app_activate(tagRUNCONTEXT* ctx) {
    const HWND hwnd = checked(*ctx, find_app_window(arg_ztext(*ctx, 0)));
    if (is_dos_box(hwnd)) {
        SetActiveWindow(hwnd);
        SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    }
    if (IsIconic(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    // If the application has a dialog open, that dialog was its last active popup and gets the
    // activation. Without one the call returns hwnd itself.
    const HWND popup = GetLastActivePopup(hwnd);
    const HWND target = popup != 0 ? popup : hwnd;
    SetActiveWindow(target);
    SetFocus(target);
}

std::vector<HWND> app_windows() {
    std::vector<HWND> out;
    for (HWND h : top_level_windows())
        if (is_app_window(h)) out.push_back(h);
    return out;
}

void app_list(tagRUNCONTEXT* ctx) {
    std::vector<std::string> titles;
    for (HWND h : app_windows()) titles.push_back(window_title(h, kPathTitle));
    fill_string_array(*ctx, 0, titles);
}

void win_list(tagRUNCONTEXT* ctx) {
    const std::vector<HWND> windows = app_windows();
    bool ok = false;
    const WORD h =
        resize_int_array(*ctx, param_get_word(*ctx, 0), static_cast<int>(windows.size()), ok);
    // Written back before the result is tested, so that the program's slot holds the handle that
    // the resizing returned even when the error is raised.
    param_set_word(*ctx, 0, h);
    if (!ok) raise_error(*ctx, 301, 1);
    StringHeap& heap = *run_of(*ctx).heap;
    // The elements start after 8 bytes: the dimension count, the element size and one pair of
    // bounds, a word each. Window 2 is thus stored at h + 12.
    for (std::size_t k = 0; k < windows.size(); ++k)
        basic::put_word(heap.at(static_cast<WORD>(h + 8 + 2 * k)), windows[k]);
}

void app_get_active(tagRUNCONTEXT* ctx) {
    const HWND main = find_main_window(0);
    if (main == 0) raise_error(*ctx, 318);
    result_text(*ctx, window_title(main, kAppTitle));
}

void app_find(tagRUNCONTEXT* ctx) {
    // Searches by partial title and only once, but answers with the full title of the top-level
    // window, in the form find_app_window compares with.
    const HWND found = find_window_by_path(arg_ztext(*ctx, 1));
    result_text(*ctx, found != 0 ? window_title(top_ancestor(found), kAppTitle) : std::string());
}

void app_get_state(tagRUNCONTEXT* ctx) {
    const HWND hwnd = app_window(*ctx, 1, 1);
    // 1 is maximized, 2 minimized and 3 anything else; app_set_state takes the same numbers.
    result_int(*ctx, IsZoomed(hwnd) ? 1 : IsIconic(hwnd) ? 2 : 3);
}

void app_set_state(tagRUNCONTEXT* ctx) {
    const int state = arg_int(*ctx, 0);
    // Tested before the window is looked up, so a bad state raises 310 even if the application is
    // missing too.
    if (state < 1 || state > 3) raise_error(*ctx, 310);
    const HWND hwnd = app_window(*ctx, 1, 2);
    ShowWindow(hwnd, state == 1 ? SW_MAXIMIZE : state == 2 ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
}

void app_get_position(tagRUNCONTEXT* ctx) {
    const HWND hwnd = app_window(*ctx, 4, 5);
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    // The slots are 16-bit words: a left edge of -4 is stored as 0xFFFC, which reads as -4 again
    // when taken as signed. Slots 2 and 3 receive width and height, so edges at 100 and 500 give
    // 400.
    param_set_word(*ctx, 0, static_cast<WORD>(rc.left));
    param_set_word(*ctx, 1, static_cast<WORD>(rc.top));
    param_set_word(*ctx, 2, static_cast<WORD>(rc.right - rc.left));
    param_set_word(*ctx, 3, static_cast<WORD>(rc.bottom - rc.top));
}

void app_file_name(tagRUNCONTEXT* ctx) {
    const HWND hwnd = app_window(*ctx, 1, 1);
    TASKENTRY te{};
    // TaskFindHandle needs the structure's size filled in beforehand. If it finds no entry for the
    // task, the result stays empty.
    te.dwSize = sizeof te;
    std::string path;
    if (TaskFindHandle(&te, GetWindowTask(hwnd))) {
        char buffer[kAppTitle + 1] = {};
        const int n = GetModuleFileName(te.hInst, buffer, sizeof buffer);
        path.assign(buffer, static_cast<std::size_t>(std::clamp(n, 0, kAppTitle)));
    }
    result_text(*ctx, path);
}

void app_type(tagRUNCONTEXT* ctx) {
    result_int(*ctx, is_dos_box(app_window(*ctx, 1, 1)) ? 1 : 2);
}

// ---- the desktop ----

void desktop_tile(tagRUNCONTEXT*) {
    TileChildWindows(GetDesktopWindow(), 0);
    ArrangeIconicWindows(GetDesktopWindow());
}

void desktop_cascade(tagRUNCONTEXT*) {
    CascadeChildWindows(GetDesktopWindow(), 0);
    ArrangeIconicWindows(GetDesktopWindow());
}

// ---- scrolling ----

struct ScrollKind {
    DWORD style_bit;
    DWORD orientation;  // SBS_VERT of a scroll-bar control
    WPARAM positive, negative;
    UINT message;
    int bar;
};

constexpr ScrollKind kHLine{WS_HSCROLL, 0, SB_LINEDOWN, SB_LINEUP, WM_HSCROLL, SB_HORZ};
constexpr ScrollKind kVLine{WS_VSCROLL, 1, SB_LINEDOWN, SB_LINEUP, WM_VSCROLL, SB_VERT};
constexpr ScrollKind kHPage{WS_HSCROLL, 0, SB_PAGEDOWN, SB_PAGEUP, WM_HSCROLL, SB_HORZ};
constexpr ScrollKind kVPage{WS_VSCROLL, 1, SB_PAGEDOWN, SB_PAGEUP, WM_VSCROLL, SB_VERT};

struct ScrollTarget {
    HWND target = 0;
    HWND control = 0;  // the scroll-bar control, 0 for the window's own bar
};

// Climbs from the focused window through its parents until one has a scroll bar of the wanted
// direction. At each level the window's own bar comes before a scroll-bar control among its
// children. For a control the target is still the parent, because that is the window which handles
// a control's scroll messages.
ScrollTarget find_scroll_target(const ScrollKind& kind) {
    for (HWND w = GetFocus(); w != 0; w = GetParent(w)) {
        if (style_of(w) & kind.style_bit) return {w, 0};
        for (HWND c = GetWindow(w, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT))
            if (text::equal_nocase(window_class(c), "scrollbar") &&
                (style_of(c) & SBS_VERT) == kind.orientation)
                return {w, c};
    }
    return {};
}

template <const ScrollKind& K>
void scroll_lines(tagRUNCONTEXT* ctx) {
    const int n = arg_count(*ctx) >= 1 ? arg_int(*ctx, 0) : 1;
    if (n == 0) return;
    const ScrollTarget t = find_scroll_target(K);
    if (t.target == 0) return;
    const WPARAM code = n > 0 ? K.positive : K.negative;
    // Sends one message per step and checks the window each time, since handling a message may
    // destroy it. The sign of n chooses the direction: -3 sends the negative code three times.
    for (int i = 0; i < std::abs(n) && IsWindow(t.target); ++i)
        SendMessage(t.target, K.message, code, 0);
}

template <const ScrollKind& K>
void scroll_to_percent(tagRUNCONTEXT* ctx) {
    const ScrollTarget t = find_scroll_target(K);
    if (t.target == 0) return;
    int min = 0, max = 0;
    if (t.control != 0)
        GetScrollRange(t.control, SB_CTL, &min, &max);
    else
        GetScrollRange(t.target, K.bar, &min, &max);
    // Worked in 32 bits: the 16-bit product of a range above 327 and the
    // percentage would overflow.
    const long position = static_cast<long>(max - min) * arg_int(*ctx, 0) / 100 + min;
    // With a range from 100 to 300 and 25 percent, position is 200 * 25 / 100 + 100 = 150. The
    // high word carries the control's handle, or 0 for the window's own bar, so the receiver can
    // tell which bar is meant.
    SendMessage(t.target, K.message, SB_THUMBPOSITION,
                MAKELPARAM(static_cast<WORD>(position), t.control));
}

constexpr Entry kEntries[] = {
    {46, win_find},
    {2, win_activate_path},
    {22, win_activate_handle},
    {62, win_list},
    {283, win_command<Action::Minimize>},
    {284, win_command<Action::Maximize>},
    {285, win_command<Action::Restore>},
    {286, win_place<Action::Move>},
    {287, win_place<Action::Size>},
    {288, win_command<Action::Close>},
    {57, app_find},
    {75, app_get_active},
    {47, app_list},
    {260, app_activate},
    {135, app_command<Action::Show>},
    {136, app_command<Action::Hide>},
    {137, app_command<Action::Close>},
    {19, app_command<Action::Minimize>},
    {20, app_command<Action::Maximize>},
    {21, app_command<Action::Restore>},
    {23, app_place<Action::Move>},
    {24, app_place<Action::Size>},
    {108, app_get_state},
    {259, app_set_state},
    {109, app_get_position},
    {178, app_file_name},
    {179, app_type},
    {132, desktop_tile},
    {133, desktop_cascade},
    {3, scroll_lines<kHLine>},
    {4, scroll_lines<kVLine>},
    {5, scroll_lines<kHPage>},
    {6, scroll_lines<kVPage>},
    {8, scroll_to_percent<kHLine>},
    {7, scroll_to_percent<kVLine>},
};

}  // namespace

// The table is constant and lives for the whole run, so the returned span stays valid.
std::span<const Entry> window_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
