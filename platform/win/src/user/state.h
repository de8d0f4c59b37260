// The window system's state, shared by the files of src/user: classes, windows,
// the top-level z-order, focus and activation, queues, timers and hooks.
#pragma once

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/desktop.h"
#include "win/handle_table.h"
#include "win/hooks.h"
#include "win/timers.h"
#include "win/window.h"

namespace win::user {

struct WindowClass {
    std::string name;
    WNDCLASS wc{};  // lpszClassName and lpszMenuName point into the strings here
    std::string menu_name;
    LPCSTR menu_id = nullptr;  // a numbered menu (MAKEINTRESOURCE), when not named
    HMODULE module = 0;
    ATOM atom = 0;
    bool builtin = false;
    std::vector<BYTE> class_extra;
};

struct Property {
    std::string name;   // upper case, "#n" for an integer atom
    std::string shown;  // as given, for EnumProps
    ATOM integer = 0;
    HANDLE value = 0;
    bool removed = false;
};

struct Window {
    HWND hwnd = 0;
    std::shared_ptr<WindowClass> cls;
    HTASK task = 0;
    HINSTANCE instance = 0;
    HWND parent = 0;             // children only
    HWND owner = 0;              // top-level windows only
    std::vector<HWND> children;  // z-order, top first
    DWORD style = 0;
    DWORD ex_style = 0;
    std::string text;
    RECT rect{};          // in the parent's client coordinates (the screen for top-level)
    RECT restore_rect{};  // before minimise or maximise
    WNDPROC proc = nullptr;
    std::vector<BYTE> extra;
    WORD id_or_menu = 0;
    HMENU system_menu = 0;
    std::list<std::shared_ptr<Property>> props;  // newest first
    RECT update{};
    bool update_erase = false;
    unsigned update_changes = 0;  // counts every change of the update rectangle
    bool redraw = true;
    bool creating = true;
    bool destroying = false;
    HWND last_active_popup = 0;
    std::unique_ptr<desktop::WindowObject> object;
    std::map<std::string, std::unique_ptr<desktop::WindowObject>, std::less<>> data;
};

struct Timer {
    HWND hwnd;
    UINT id;
    HTASK task;
    DWORD elapse;
    DWORD due;
    TIMERPROC proc;
    unsigned long serial;
};

struct Queue {
    std::deque<MSG> posted;
    bool quit = false;
    int quit_code = 0;
    int pumping = 0;      // other tasks' loops handling this task's messages
    int sending = 0;      // waiting in a SendMessage to another task
    DWORD last_time = 0;  // GetMessageTime
    DWORD last_pos = 0;
};

struct Hook {
    int type;
    HOOKPROC proc;
    HTASK task;  // 0: system-wide
    HHOOK handle;
};

struct State {
    HandleTable<Window> windows{0x0010, 0xFFFD};
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<HWND> top;  // top-level windows, top first
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    std::map<HTASK, Queue> queues;
    std::vector<Timer> timers;
    unsigned long timer_serial = 0;
    UINT next_free_timer_id = 1;
    std::vector<Hook> hooks;  // newest first
    WORD next_hook = 1;
    std::vector<int> in_send;  // per window-procedure call: 1 when sent by another task
    ATOM next_class_atom = 0xC000;
    int default_slot = 0;  // the next CW_USEDEFAULT position
    std::vector<std::pair<int, std::function<void(HWND)>>> destroy_listeners;
    int next_listener = 1;
    desktop::MenuSupport menus;
};

State& state();
Window* window(HWND hwnd);
Queue& queue(HTASK task);

// Calls the window procedure (the right task current, InSendMessage kept).
LRESULT call_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Geometry.
RECT client_insets(const Window& w);   // frame, caption, menu and scroll bars
RECT screen_rect(const Window& w);     // window rectangle on the screen
POINT client_origin(const Window& w);  // client (0, 0) on the screen
bool visible(const Window& w);         // the window and all its parents
HWND top_level_of(HWND hwnd);

// Classes.
std::shared_ptr<WindowClass> find_class(LPCSTR name, HINSTANCE instance);
void register_builtin_classes();

// Focus and activation.
void activate(HWND hwnd, bool set_focus);
void window_hidden(HWND hwnd);     // focus and activation move away from it
void window_destroyed(HWND hwnd);  // forget it as focus, active, capture

// Painting.
bool needs_paint(const Window& w);

// Something may have been given to a queue to read (see win/queue_changes.h).
void note_queue_change();
// Something that can make a look at the queues act has been installed or
// turned on: a hook, a person's agent, the virtual clock or its idle advance.
void note_look_setup_change();

// Timers.
void kill_window_timers(HWND hwnd);
void kill_task_timers(HTASK task);
DWORD now();

// Hooks.
void remove_task_hooks(HTASK task);

// Cleanup.
void destroy_task_windows(HTASK task);
void reset_state();
// Forgets a lone Alt press DefWindowProc was waiting to see released.
void reset_menu_keys();

}  // namespace win::user
