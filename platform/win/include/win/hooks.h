// USER: hooks. The message-filter hook (WH_MSGFILTER) is called by the desktop's
// own modal loops (message boxes, dialogs, menus) for each message they read,
// with the loop's MSGF_ code and lParam pointing at the MSG; a hook answering
// nonzero takes the message, which is then not dispatched. The journal hooks
// keep the same chain; the input pump calls WH_JOURNALPLAYBACK with HC_GETNEXT
// and HC_SKIP (lParam points at an EVENTMSG): whenever a task reads its queue
// the next event is asked for; a nonzero answer is the time to wait before it
// (the clock moves on), 0 plays it through the device-level input path
// (display::key_event, display::mouse_event; paramL, paramH of a mouse event:
// screen x, y), so the window that gets it, hit testing, capture, double
// clicks and the key table follow the keyboard's and the mouse's rules; the
// message is posted to the window's task before HC_SKIP moves the hook on.
#pragma once

#include <vector>

#include "win/messages.h"
#include "win/types.h"

namespace win {

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

constexpr int WH_MSGFILTER = -1;
constexpr int WH_JOURNALRECORD = 0;
constexpr int WH_JOURNALPLAYBACK = 1;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_SYSMSGFILTER = 6;
constexpr int WH_MOUSE = 7;
constexpr int WH_HARDWARE = 8;
constexpr int WH_DEBUG = 9;
constexpr int WH_SHELL = 10;

constexpr int HC_ACTION = 0;
constexpr int HC_GETNEXT = 1;
constexpr int HC_SKIP = 2;
constexpr int HC_NOREMOVE = 3;
constexpr int HC_NOREM = HC_NOREMOVE;
constexpr int HC_SYSMODALON = 4;
constexpr int HC_SYSMODALOFF = 5;

// WH_CBT: CreateWindow calls the chain with HCBT_CREATEWND once the window
// exists and before it gets any message (wParam the window, lParam a
// CBT_CREATEWND); a nonzero answer makes the creation fail.
constexpr int HCBT_CREATEWND = 3;
struct CREATESTRUCT;
struct CBT_CREATEWND {
    CREATESTRUCT* lpcs;
    HWND hwndInsertAfter;
};

constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MESSAGEBOX = 1;
constexpr int MSGF_MENU = 2;
constexpr int MSGF_MOVE = 3;
constexpr int MSGF_SIZE = 4;
constexpr int MSGF_SCROLLBAR = 5;
constexpr int MSGF_NEXTWINDOW = 6;
constexpr int MSGF_MAINLOOP = 8;
constexpr int MSGF_USER = 4096;

// A journal event: message, the two parameters (key: virtual key and scan/repeat;
// mouse: x and y), and the time.
struct EVENTMSG {
    UINT message;
    UINT paramL;
    UINT paramH;
    DWORD time;
};

// The 3.0 form: installs proc at the head of the chain of `type` for the calling
// task (system-wide for the journal hooks) and answers the previous head, which
// DefHookProc calls on.
HOOKPROC SetWindowsHook(int type, HOOKPROC proc);
BOOL UnhookWindowsHook(int type, HOOKPROC proc);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next);
// The 3.1 form.
HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE instance, HTASK task);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Calls the message-filter chain of the current task, then the system one.
BOOL CallMsgFilter(MSG* msg, int code);

namespace hooks {
// The events a WH_JOURNALPLAYBACK hook played, as the hook gave them (for golden
// tests of key strings); cleared by desktop::reset.
const std::vector<EVENTMSG>& played_events();
// Calls the chain of `type` from its head; answers 0 when it is empty.
LRESULT call_chain(int type, int code, WPARAM wParam, LPARAM lParam);
bool installed(int type);
}  // namespace hooks

namespace diag {
std::size_t live_hooks();
}  // namespace diag

}  // namespace win
