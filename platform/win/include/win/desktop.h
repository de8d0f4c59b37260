// The desktop as a whole, and the seams the rest of the desktop builds on:
// built-in window classes, a C++ object per window, the menu slots, the update
// region, and the modal loop that dialogs, menus and message boxes run.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "win/messages.h"
#include "win/types.h"
#include "win/window.h"

namespace win::desktop {

// Puts the desktop back as it started: every window destroyed, every task but
// the first ended, task classes, hooks, timers, atoms, properties and the queue
// emptied, the key table released. Built-in classes stay. Used between tests;
// global blocks and GDI objects are left alone (the leak check reports them).
void reset();

// The size of the screen: GetSystemMetrics(SM_CXSCREEN ...) and the screen
// surface follow it. 640 x 480 unless set (the live display sets its own);
// sizes below 1 x 1 or above 4096 x 4096 are ignored. reset() keeps it.
void set_screen_size(SIZE size);
SIZE screen_size();

// A class every task can use ("Edit", "Button", "MDICLIENT" ...). Registered
// from the source file that implements it, at load time:
//     static win::desktop::BuiltinClass edit_class{{CS_DBLCLKS, EditWndProc, 0, 6, ...}};
void register_builtin_class(const WNDCLASS& wc);
struct BuiltinClass {
    explicit BuiltinClass(const WNDCLASS& wc) { register_builtin_class(wc); }
};

// A C++ object kept with a window (a control's state) and destroyed after the
// window's WM_NCDESTROY.
struct WindowObject {
    virtual ~WindowObject() = default;
};
void set_window_object(HWND hwnd, std::unique_ptr<WindowObject> object);
WindowObject* window_object(HWND hwnd);
template <typename T>
T* window_object_as(HWND hwnd) {
    return dynamic_cast<T*>(window_object(hwnd));
}

// More objects kept with a window under names of their own, for parts of the
// desktop that add state to windows of any class (a window's own scroll bars,
// its menus ...). Destroyed with the window, after WM_NCDESTROY.
void set_window_data(HWND hwnd, std::string_view key, std::unique_ptr<WindowObject> object);
WindowObject* window_data(HWND hwnd, std::string_view key);
template <typename T>
T* window_data_as(HWND hwnd, std::string_view key) {
    return dynamic_cast<T*>(window_data(hwnd, key));
}

// Called for every window that is destroyed, after its WM_NCDESTROY, while
// its handle still names it; answers an id for removal.
int add_window_destroy_listener(std::function<void(HWND)> listener);
void remove_window_destroy_listener(int id);

// How the window system reaches the menus: loading the class menu of a new
// top-level window created without one (the class's menu name, by name or
// number), and destroying the menu bar and system menu of a window that goes.
struct MenuSupport {
    std::function<HMENU(HINSTANCE instance, LPCSTR menu_name)> load_class_menu;
    std::function<void(HMENU menu)> destroy_menu;
};
void set_menu_support(MenuSupport support);
const MenuSupport& menu_support();

// The menu bar of a top-level window (a child keeps its id in the same place)
// and the system menu, for the menu functions.
HMENU window_menu(HWND hwnd);
void set_window_menu(HWND hwnd, HMENU menu);
HMENU window_system_menu(HWND hwnd);
void set_window_system_menu(HWND hwnd, HMENU menu);

// Takes the update rectangle for painting and clears it; false when the window
// needs no painting. BeginPaint uses it.
bool take_update_rect(HWND hwnd, RECT* rect, BOOL* erase);

// Moves the pixels of `area` (client coordinates) of a window's image by dx,
// dy, drawing only inside `clip`. False, with nothing moved, when the window's
// pixels there are not all its own (it is hidden, or a parent, a sibling or,
// when `children_stay`, one of its children covers part of the area); then
// the caller repaints the whole area. ScrollWindow uses it.
bool scroll_client_image(HWND hwnd, const RECT& area, const RECT& clip, int dx, int dy,
                         bool children_stay);

// Runs a modal loop on the current task's queue until done() answers true:
// reads each message, offers it to the message-filter hook with `kind`
// (MSGF_DIALOGBOX, MSGF_MENU, MSGF_MESSAGEBOX), then to `filter` (which answers
// true when it handled the message, as IsDialogMessage does), else translates
// and dispatches it. When the queue is empty the user agent is asked to act.
// Answers false when the loop ended because nothing could ever arrive or a
// WM_QUIT came (the WM_QUIT is posted again for the outer loop).
bool run_modal_loop(HWND modal, int kind, const std::function<bool()>& done,
                    const std::function<bool(MSG&)>& filter = {});

// Takes the messages in [first, last] posted to the window out of its queue, in
// order, so that a window about to go can release the atoms and blocks they
// carry (DDE messages) instead of having them dropped with it.
std::vector<MSG> take_posted(HWND hwnd, UINT first, UINT last);

}  // namespace win::desktop
