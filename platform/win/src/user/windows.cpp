// Windows: creation and destruction, the window tree and z-order, geometry,
// show and enable state, window words, text and enumeration.
#include <algorithm>
#include <cstring>

#include "../kernel/tasks_internal.h"
#include "state.h"
#include "win/diag.h"
#include "win/hooks.h"
#include "win/tasks.h"
#include "win/text.h"

namespace win {
namespace user {

State& state() {
    static State s;
    return s;
}

// Null for 0 and for a handle no longer in the table. A message handler can destroy windows, so
// code that sends a message must look the window up again afterwards and not go on using an old
// pointer.
Window* window(HWND hwnd) {
    return hwnd ? state().windows.get(hwnd) : nullptr;
}

// Makes an empty queue for a task that has none. Where a queue must not come back to life, search
// state().queues with find instead.
Queue& queue(HTASK task) {
    return state().queues[task];
}

namespace {

// Marks one window-procedure call for as long as it runs: an in_send entry for the call, and a
// raised `sending` count on the caller's queue when the call crosses tasks. The destructor undoes
// both, also when the procedure throws.
struct SendMark {
    HTASK caller;
    bool cross;
    SendMark(HTASK caller_task, bool other) : caller(caller_task), cross(other) {
        state().in_send.push_back(other ? 1 : 0);
        if (cross) ++queue(caller).sending;
    }
    ~SendMark() {
        state().in_send.pop_back();
        if (cross) {
            // The caller's queue may have been removed during the call. find leaves it gone, where
            // queue() would create it again.
            auto it = state().queues.find(caller);
            if (it != state().queues.end() && it->second.sending > 0) --it->second.sending;
        }
    }
};

}  // namespace

// Answers 0 for a missing window or one without a procedure, so the sender can't tell that from a
// handler's own 0.
LRESULT call_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = window(hwnd);
    if (!w || !w->proc) return 0;
    // The procedure and the task are copied out because the handler may destroy the window or
    // replace its procedure while it runs.
    const WNDPROC proc = w->proc;
    const HTASK target = w->task;
    // Read before TaskScope makes the target current; afterwards this would name the target
    // itself. The mark is also made first, so it is undone after the caller's task is current
    // again.
    const HTASK caller = GetCurrentTask();
    SendMark mark(caller, target != caller && IsTask(target));
    tasks::TaskScope scope(target);
    return proc(hwnd, msg, wParam, lParam);
}

// The widths between the window rectangle and the client area on each side. One kind of frame
// applies: a thick frame wins over a dialog frame, and that over a thin border. Caption, menu and
// scroll bars are then added.
RECT client_insets(const Window& w) {
    RECT r{0, 0, 0, 0};
    int fx = 0, fy = 0;
    if (w.style & WS_THICKFRAME) {
        fx = GetSystemMetrics(SM_CXFRAME);
        // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME together, so WS_DLGFRAME alone means a
        // dialog frame, while both bits mean a caption with a thin border.
        fy = GetSystemMetrics(SM_CYFRAME);
    } else if (((w.style & WS_DLGFRAME) && !(w.style & WS_BORDER)) ||
               (w.ex_style & WS_EX_DLGMODALFRAME)) {
        fx = GetSystemMetrics(SM_CXDLGFRAME);
        fy = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (w.style & WS_BORDER) {
        fx = GetSystemMetrics(SM_CXBORDER);
        fy = GetSystemMetrics(SM_CYBORDER);
    }
    r.left = r.right = fx;
    r.top = r.bottom = fy;
    // The caption height already includes one border line, which is taken off again. With a thick
    // frame the top is 4 + 20 - 1 = 23, and a menu makes it 41.
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        r.top += GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
    // In a child window id_or_menu is a control id, so it must not add a menu row.
    if (!(w.style & WS_CHILD) && w.id_or_menu) r.top += GetSystemMetrics(SM_CYMENU);
    if (w.style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w.style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

// Works together with screen_rect: each calls the other one level up, until a window that is not a
// child is reached. A parent at (100, 50) with a thick frame and caption has its client origin at
// (104, 73), so a child at (10, 10) lies at (114, 83) on the screen.
POINT client_origin(const Window& w) {
    const RECT s = screen_rect(w);
    const RECT in = client_insets(w);
    return {s.left + in.left, s.top + in.top};
}

RECT screen_rect(const Window& w) {
    RECT r = w.rect;
    // Without a live parent the rectangle is taken as screen coordinates already.
    if (const Window* p = (w.style & WS_CHILD) ? window(w.parent) : nullptr) {
        const POINT o = client_origin(*p);
        OffsetRect(&r, o.x, o.y);
    }
    return r;
}

bool visible(const Window& w) {
    const Window* p = &w;
    while (p) {
        if (!(p->style & WS_VISIBLE)) return false;
        // The walk follows parents of child windows and ends at the first window that is not a
        // child; a hidden owner does not hide what it owns.
        p = (p->style & WS_CHILD) ? window(p->parent) : nullptr;
    }
    return true;
}

// Returns the window itself when it is not a child, and 0 for an unknown handle. A child whose
// parent is gone counts as the top of its chain.
HWND top_level_of(HWND hwnd) {
    Window* w = window(hwnd);
    while (w && (w->style & WS_CHILD) && window(w->parent)) w = window(w->parent);
    return w ? w->hwnd : 0;
}

namespace {

// The list is chosen by the window's present style and parent. To move a window between lists,
// take it out before changing either one, or it stays behind in the old list.
std::vector<HWND>& siblings_of(const Window& w) {
    if ((w.style & WS_CHILD) && window(w.parent)) return window(w.parent)->children;
    return state().top;
}

bool is_topmost(HWND h) {
    const Window* w = window(h);
    return w && !(w->style & WS_CHILD) && (w->ex_style & WS_EX_TOPMOST);
}

// Puts a window in its sibling list: at the top (after the topmost windows unless
// it is one), at the bottom, or after a given sibling.
void place(Window& w, HWND after) {
    auto& list = siblings_of(w);
    // Taken out first, so placing a window that is already listed moves it and does not enter it
    // twice.
    std::erase(list, w.hwnd);
    auto it = list.end();
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        it = list.begin();
        // Topmost windows stay in front. With T1 and T2 topmost, putting B at the top of T1, T2,
        // A, B gives T1, T2, B, A. A child is not counted as topmost, so it goes to the very front
        // of its siblings.
        if (!is_topmost(w.hwnd))
            while (it != list.end() && is_topmost(*it)) ++it;
    } else if (after == HWND_BOTTOM) {
        it = list.end();
    } else {
        it = std::find(list.begin(), list.end(), after);
        // A handle that is not a sibling puts the window at the front; otherwise it goes directly
        // behind that sibling.
        it = it == list.end() ? list.begin() : it + 1;
    }
    list.insert(it, w.hwnd);
}

// WM_PARENTNOTIFY up the chain of a child: each parent is told in turn, the
// walk going on past a parent that is itself a child without
// WS_EX_NOPARENTNOTIFY, and ending at a top-level window. lparam_for gives the
// lParam for each parent.
template <typename LParamFor>
void notify_parents(HWND child, WPARAM event, LParamFor lparam_for) {
    Window* w = window(child);
    if (!w || !(w->style & WS_CHILD) || (w->ex_style & WS_EX_NOPARENTNOTIFY)) return;
    HWND p = w->parent;
    // Each parent is looked up by handle before and after its message, since its handler may
    // destroy it or change its style.
    while (window(p)) {
        SendMessage(p, WM_PARENTNOTIFY, event, lparam_for(p));
        const Window* pw = window(p);
        if (!pw || !(pw->style & WS_CHILD) || (pw->ex_style & WS_EX_NOPARENTNOTIFY)) break;
        p = pw->parent;
    }
}

void send_parent_notify(HWND child, UINT event) {
    const Window* w = window(child);
    if (!w) return;
    // Built before the first message, so each parent gets the same child handle and id even if a
    // handler destroys the child.
    const LPARAM lParam = MAKELPARAM(child, w->id_or_menu);
    notify_parents(child, static_cast<WPARAM>(event), [lParam](HWND) { return lParam; });
}

// Tells a window its client size and then its client position. Creation uses it, and so does
// ShowWindow when the state changes but the rectangle does not.
void send_size_move(HWND hwnd) {
    Window* w = window(hwnd);
    if (!w) return;
    RECT c;
    GetClientRect(hwnd, &c);
    const WPARAM kind = IsIconic(hwnd)   ? SIZE_MINIMIZED
                        : IsZoomed(hwnd) ? SIZE_MAXIMIZED
                                         : SIZE_RESTORED;
    SendMessage(hwnd, WM_SIZE, kind,
                MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
    // The WM_SIZE handler may have destroyed the window.
    w = window(hwnd);
    if (!w) return;
    POINT o = client_origin(*w);
    // A child's position is given in its parent's client coordinates. A child at (10, 10) with a
    // thin border reports (11, 11), wherever the parent stands on the screen.
    if (const Window* p = (w->style & WS_CHILD) ? window(w->parent) : nullptr) {
        const POINT po = client_origin(*p);
        o.x -= po.x;
        o.y -= po.y;
    }
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
}

// WM_DESTROY goes to a window and then to its children; WM_NCDESTROY to the
// children first and to the window last, after which it is gone.
void send_destroy(HWND hwnd) {
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    Window* w = window(hwnd);
    if (!w) return;
    // A copy, because handlers may destroy or move children while the loop runs; the check below
    // skips those already gone.
    const auto children = w->children;
    for (HWND c : children)
        if (window(c)) send_destroy(c);
}

// Takes a window and its children out of all shared state. It sends WM_NCDESTROY but not
// WM_DESTROY, so a window whose creation was refused can come here directly.
void free_window(HWND hwnd) {
    Window* w = window(hwnd);
    if (!w) return;
    // Each child erases itself from this window's list as it is freed, so the loop needs a copy.
    const auto children = w->children;
    for (HWND c : children) free_window(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    // Listeners run while the handle still works. The list is copied so that a listener may add or
    // remove entries.
    for (const auto& [id, listener] : std::vector(state().destroy_listeners)) listener(hwnd);
    w = window(hwnd);
    if (!w) return;
    if (state().menus.destroy_menu) {
        // A child's id_or_menu is a control id and must not be destroyed as a menu.
        if (!(w->style & WS_CHILD) && w->id_or_menu) state().menus.destroy_menu(w->id_or_menu);
        if (w->system_menu) state().menus.destroy_menu(w->system_menu);
    }
    kill_window_timers(hwnd);
    window_destroyed(hwnd);
    // Must come before the removal from the table: the sibling list is found through the window's
    // own style and parent.
    std::erase(siblings_of(*w), hwnd);
    // Messages still waiting for the handle are dropped from the queues of all tasks, not just the
    // window's own, so none is delivered after the window is gone.
    for (auto& [task, q] : state().queues)
        std::erase_if(q.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    auto gone = state().windows.remove(hwnd);  // the C++ object goes with it
}

}  // namespace

void destroy_task_windows(HTASK task) {
    // Collected first, because DestroyWindow changes the top-level list. The check in the second
    // loop is needed since destroying an owner takes the windows it owns along.
    std::vector<HWND> mine;
    for (HWND h : state().top)
        if (const Window* w = window(h); w && w->task == task) mine.push_back(h);
    for (HWND h : mine)
        if (window(h)) DestroyWindow(h);
}

}  // namespace user

using user::state;
using user::Window;
using user::window;

namespace mouse_input {

// Each parent gets the point in its own client coordinates. The casts keep the low 16 bits of a
// negative value: -5 is sent as 0xFFFB and reads back as -5 when taken as signed.
void notify_parents_of_press(HWND hwnd, UINT button_down, POINT screen) {
    user::notify_parents(hwnd, static_cast<WPARAM>(button_down), [screen](HWND parent) {
        POINT p = screen;
        ScreenToClient(parent, &p);
        return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)),
                          static_cast<WORD>(static_cast<SHORT>(p.y)));
    });
}

}  // namespace mouse_input

HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, class_name, window_name, style, x, y, width, height, parent, menu,
                          instance, param);
}

// Enters the window in the table and the z-order first, so that its handle works in the messages
// that follow: the CBT hook, WM_GETMINMAXINFO for a top-level window, WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, then size, move and parent notice. A handler may destroy the window at these points,
// hence the repeated lookups. Returns 0 if it does not survive.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
    const auto cls = user::find_class(class_name, instance);
    if (!cls) return 0;
    const bool child = (style & WS_CHILD) != 0;
    // A child needs a live parent. Other windows may have none, but a handle that is given must be
    // valid.
    if (child && !window(parent)) return 0;
    if (!child && parent && !window(parent)) return 0;

    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->task = GetCurrentTask();
    w->instance = instance;
    // WS_VISIBLE is held back, so the window stays hidden during its creation messages. ShowWindow
    // sets it at the end and sends what belongs to showing.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->proc = cls->wc.lpfnWndProc;
    w->extra.assign(static_cast<std::size_t>(cls->wc.cbWndExtra), 0);
    w->id_or_menu = menu;
    // The class menu is for a top-level window created without a menu of its own; a child has an
    // id in this field.
    if (!child && !menu && cls->wc.lpszMenuName && state().menus.load_class_menu)
        w->id_or_menu = state().menus.load_class_menu(instance, cls->wc.lpszMenuName);
    if (child) {
        w->parent = parent;
    } else if (parent) {
        // An owner is a top-level window: naming a control as the parent makes the window that
        // contains the control the owner.
        w->owner = user::top_level_of(parent);
    }
    if (x == CW_USEDEFAULT) {
        if (child) {
            x = y = 0;
        } else {
            // Default positions step down the diagonal: 24, 48 and so on up to 192, then 24 again.
            // The given y is ignored.
            x = y = 24 + 24 * (user::state().default_slot++ % 8);
        }
    }
    // A default width replaces the height as well, whatever was passed. On a 640 x 480 screen a
    // top-level window gets 480 x 360.
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        height = child ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
    w->rect = {x, y, x + width, y + height};
    w->restore_rect = w->rect;

    const HWND hwnd = state().windows.add(std::move(w));
    if (!hwnd) return 0;
    Window* made = window(hwnd);
    made->hwnd = hwnd;
    // New children go behind their siblings, so the first one created stays on top; new top-level
    // windows go in front.
    user::place(*made, child ? HWND_BOTTOM : HWND_TOP);
    if (!child && (ex_style & WS_EX_TOPMOST)) user::place(*made, HWND_TOPMOST);
    if (window(made->owner)) window(made->owner)->last_active_popup = hwnd;

    // The structure carries the caller's own arguments, so its style still has WS_VISIBLE and its
    // menu is not the class menu. The class name stays valid through the messages because cls
    // holds the class.
    CREATESTRUCT cs{param,
                    instance,
                    menu,
                    parent,
                    height,
                    width,
                    y,
                    x,
                    static_cast<LONG>(style),
                    window_name,
                    cls->name.c_str(),
                    ex_style};
    if (hooks::installed(WH_CBT)) {
        CBT_CREATEWND cbt{&cs, child ? HWND_BOTTOM : HWND_TOP};
        // A nonzero answer from the hook refuses the window. It has not had WM_CREATE yet, so it
        // is freed without WM_DESTROY.
        if (hooks::call_chain(WH_CBT, HCBT_CREATEWND, hwnd, reinterpret_cast<LPARAM>(&cbt))) {
            if (window(hwnd)) user::free_window(hwnd);
            return 0;
        }
        if (!window(hwnd)) return 0;
    }
    if (!child) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = mmi.ptMaxSize;
        // Comes before WM_NCCREATE, so a window procedure must be able to handle this message
        // before it has set up any data of its own.
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    if (!window(hwnd)) return 0;
    // FALSE refuses the window; as with the hook, it gets WM_NCDESTROY but no WM_DESTROY.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (window(hwnd)) user::free_window(hwnd);
        return 0;
    }
    RECT ncrect = window(hwnd) ? window(hwnd)->rect : RECT{};
    SendMessage(hwnd, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&ncrect));
    if (!window(hwnd)) return 0;
    // After WM_NCCREATE has succeeded, -1 goes through the full DestroyWindow, so the procedure
    // can release in WM_DESTROY and WM_NCDESTROY what it had set up.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (window(hwnd)) DestroyWindow(hwnd);
        return 0;
    }
    if (!window(hwnd)) return 0;
    window(hwnd)->creating = false;
    user::send_size_move(hwnd);
    user::send_parent_notify(hwnd, WM_CREATE);
    if (!window(hwnd)) return 0;
    if (style & WS_VISIBLE) {
        const int show = (style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                         : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                 : SW_SHOW;
        ShowWindow(hwnd, show);
    }
    return window(hwnd) ? hwnd : 0;
}

// The order matters: mark the tree, tell the parents, hide, give away focus and activation,
// destroy owned windows, then WM_DESTROY downwards and WM_NCDESTROY upwards. The window keeps its
// handle until the last step, so handlers can still use it.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = window(hwnd);
    if (!w) return FALSE;
    // A repeated call from a handler reports success and leaves the work to the call already
    // running.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Children that are being destroyed with it are marked too, so a
    // DestroyWindow of one of them from a WM_DESTROY handler does nothing more.
    const std::function<void(HWND)> mark = [&](HWND h) {
        if (Window* x = window(h)) {
            x->destroying = true;
            for (HWND c : x->children) mark(c);
        }
    };
    for (HWND c : w->children) mark(c);

    // Sent while the window still has its place in the tree, since the parents are found through
    // it.
    user::send_parent_notify(hwnd, WM_DESTROY);
    // A visible child is hidden as ShowWindow hides it; a top-level window by
    // its position alone, without WM_SHOWWINDOW.
    if (window(hwnd) && (window(hwnd)->style & WS_VISIBLE)) {
        if (window(hwnd)->style & WS_CHILD)
            ShowWindow(hwnd, SW_HIDE);
        else
            SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
    user::window_hidden(hwnd);
    // Windows it owns go first.
    std::vector<HWND> owned;
    // Listed before any is destroyed, because each DestroyWindow changes state().top.
    for (HWND h : state().top)
        if (const Window* o = window(h); o && o->owner == hwnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    if (!window(hwnd)) return TRUE;
    user::send_destroy(hwnd);
    user::free_window(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return window(hwnd) ? TRUE : FALSE;
}

// Follows the parent chain at any depth. A window is not its own child, and a window that is
// merely owned does not count.
BOOL IsChild(HWND parent, HWND hwnd) {
    const Window* w = window(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = window(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hwnd) {
    const Window* w = window(hwnd);
    if (!w) return 0;
    // For a window that is not a child the answer is its owner, which may be 0.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// Returns the former parent or owner. An answer of 0 can mean failure, or that there was neither
// before.
HWND SetParent(HWND child, HWND new_parent) {
    Window* w = window(child);
    // Making a window its own parent, or the child of one of its descendants, would close the
    // parent chain into a ring, and walks up that chain would not end.
    if (!w || (new_parent && !window(new_parent)) || new_parent == child ||
        IsChild(child, new_parent))
        return 0;
    const HWND old = GetParent(child);
    // Done before the style and parent change, because siblings_of picks the list by them.
    std::erase(user::siblings_of(*w), child);
    if (new_parent) {
        w->style |= WS_CHILD;
        w->style &= ~WS_POPUP;
        w->parent = new_parent;
        w->owner = 0;
    } else {
        w->style &= ~WS_CHILD;
        w->parent = 0;
    }
    user::place(*w, HWND_TOP);
    user::note_queue_change();  // under a visible parent, its update area may be painted now
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    const Window* w = window(hwnd);
    if (!w) return 0;
    // Child and owner are answered from the window itself; the other relations need its place
    // among its siblings.
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (relation == GW_OWNER) return (w->style & WS_CHILD) ? 0 : w->owner;
    const auto& list = user::siblings_of(*w);
    const auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return 0;
    switch (relation) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            // "Next" is one step further back in the z-order and "previous" one step nearer the
            // front; past either end the answer is 0.
            return it + 1 == list.end() ? 0 : *(it + 1);
        case GW_HWNDPREV:
            return it == list.begin() ? 0 : *(it - 1);
        default:
            return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) return state().top.empty() ? 0 : state().top.front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation) {
    return GetWindow(hwnd, relation);
}

HWND GetDesktopWindow() {
    // The desktop has no window entry. GetWindowRect and GetClientRect answer handle 0 with the
    // whole screen.
    return 0;
}

HWND GetLastActivePopup(HWND hwnd) {
    const Window* w = window(hwnd);
    if (!w) return 0;
    const Window* p = window(w->last_active_popup);
    // The remembered popup counts only while it exists, is still owned by this window and is
    // visible; otherwise the window is its own answer.
    return (p && p->owner == hwnd && visible(*p)) ? p->hwnd : hwnd;
}

HTASK GetWindowTask(HWND hwnd) {
    const Window* w = window(hwnd);
    return w ? w->task : 0;
}

int GetDlgCtrlID(HWND hwnd) {
    const Window* w = window(hwnd);
    return (w && (w->style & WS_CHILD)) ? w->id_or_menu : 0;
}

// Returns whether the window had WS_VISIBLE before, not whether the command worked. It sets the
// minimise and maximise styles itself and leaves place, order, visibility and activation to
// SetWindowPos.
BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = window(hwnd);
    if (!w) return FALSE;
    const bool was_visible = (w->style & WS_VISIBLE) != 0;
    const bool child = (w->style & WS_CHILD) != 0;
    if (command == SW_HIDE) {
        if (!was_visible) return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!window(hwnd)) return TRUE;
        // Only the active window's hiding moves the activation.
        UINT flags = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (child || state().active != hwnd) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        SetWindowPos(hwnd, 0, 0, 0, 0, 0, flags);
        return TRUE;
    }
    if (command == SW_SHOW && was_visible) return TRUE;
    bool activate = !child;
    RECT target = w->rect;
    const DWORD before = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    switch (command) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: {
            activate = !child && command == SW_SHOWMINIMIZED;
            if (!(w->style & WS_MINIMIZE)) {
                // The restore rectangle is saved from the normal state alone. A maximised window
                // that is minimised keeps its earlier normal place, not the maximised one.
                if (!(w->style & WS_MAXIMIZE)) w->restore_rect = w->rect;
                w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
                const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
                const int bottom = child ? 0 : GetSystemMetrics(SM_CYSCREEN);
                // A top-level window shrinks to an icon at the bottom left: on a 640 x 480 screen
                // to {0, 448, 32, 480}.
                target = {0, bottom - cy, cx, bottom};
            }
            break;
        }
        case SW_SHOWMAXIMIZED: {
            if (!(w->style & WS_MAXIMIZE)) {
                if (!(w->style & WS_MINIMIZE)) w->restore_rect = w->rect;
                w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
                RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
                if (child) GetClientRect(w->parent, &area);
                const RECT in = user::client_insets(*w);
                // The frame is pushed outside the area so that the client part fills it. With a
                // thick frame and caption on a 640 x 480 screen the target is {-4, -23, 644, 484},
                // which leaves a client area of exactly 640 x 480.
                target = {area.left - in.left, area.top - in.top, area.right + in.right,
                          area.bottom + in.bottom};
            }
            break;
        }
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWNOACTIVATE:
            activate = !child && command != SW_SHOWNOACTIVATE;
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
                w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
                target = w->restore_rect;
            }
            break;
        case SW_SHOWNA:
            activate = false;
            break;
        case SW_SHOW:
        default:
            break;
    }
    const bool resized = before != (w->style & (WS_MINIMIZE | WS_MAXIMIZE));
    if (!was_visible) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        // The WM_SHOWWINDOW handler may have destroyed the window; w is also needed afresh for the
        // comparison below.
        if (!(w = window(hwnd))) return FALSE;
    }
    // The change goes through SetWindowPos: WM_WINDOWPOSCHANGING, the
    // activation when the command activates, then WM_WINDOWPOSCHANGED (whose
    // default processing sends WM_SIZE and WM_MOVE for a new size and place).
    UINT flags = was_visible ? 0 : SWP_SHOWWINDOW;
    const bool same_place = EqualRect(&target, &w->rect) != 0;
    if (same_place) flags |= SWP_NOSIZE | SWP_NOMOVE;
    if (resized) flags |= SWP_FRAMECHANGED;
    if (!activate) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, flags);
    if (!window(hwnd)) return was_visible;
    // Minimised or maximised in place: the window still hears of its new state.
    if (resized && same_place) user::send_size_move(hwnd);
    // These two commands minimise without activating, so an active window has to hand the
    // activation on here.
    if ((command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE) && state().active == hwnd)
        user::window_hidden(hwnd);
    return was_visible;
}

BOOL IsWindowVisible(HWND hwnd) {
    const Window* w = window(hwnd);
    return (w && user::visible(*w)) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    const Window* w = window(hwnd);
    return (w && (w->style & WS_MINIMIZE)) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    const Window* w = window(hwnd);
    return (w && (w->style & WS_MAXIMIZE)) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, and sends WM_ENABLE only when the state changes.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = window(hwnd);
    if (!w) return FALSE;
    const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        // A disabled window has neither the focus nor the mouse capture.
        w->style |= WS_DISABLED;
        // The focus may be on a descendant, which can't take input through a disabled ancestor, so
        // it is cleared there too.
        if (state().focus && (state().focus == hwnd || IsChild(hwnd, state().focus))) SetFocus(0);
        if (state().capture && (state().capture == hwnd || IsChild(hwnd, state().capture)))
            ReleaseCapture();
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    const Window* w = window(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The common path for moving, sizing, ordering, showing and hiding. It asks first with
// WM_WINDOWPOSCHANGING, applies the answer, activates if wanted, and reports with
// WM_WINDOWPOSCHANGED what really changed.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = window(hwnd);
    if (!w) return FALSE;
    WINDOWPOS pos{hwnd, insert_after, x, y, cx, cy, flags};
    // Callers pass zeros for values they don't want to change; the handler gets the current ones
    // instead.
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
    }
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(w = window(hwnd))) return FALSE;
    // The handler may have edited pos, so the flags and values it left count from here on, not the
    // arguments.
    flags = pos.flags;
    const RECT old = w->rect;
    // A copy of the order, compared after the move to find out whether the z-order changed.
    const std::vector<HWND> old_order = user::siblings_of(*w);
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        const int nx = (flags & SWP_NOMOVE) ? old.left : pos.x;
        const int ny = (flags & SWP_NOMOVE) ? old.top : pos.y;
        // A negative size is raised to 0, so right and bottom do not fall below left and top.
        const int ncx = (flags & SWP_NOSIZE) ? old.right - old.left : std::max(0, pos.cx);
        const int ncy = (flags & SWP_NOSIZE) ? old.bottom - old.top : std::max(0, pos.cy);
        w->rect = {nx, ny, nx + ncx, ny + ncy};
        // Follows the window in its normal state; while it is minimised or maximised the saved
        // place must survive.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->restore_rect = w->rect;
    }
    if (!(flags & SWP_NOZORDER)) {
        if (!(w->style & WS_CHILD)) {
            // Set before place(), which reads the style bit to decide whether the window goes in
            // front of the other topmost ones.
            if (pos.hwndInsertAfter == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
            if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
        }
        user::place(*w, pos.hwndInsertAfter);
    }
    bool shown = false;
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
        w->style |= WS_VISIBLE;
        shown = true;
        user::note_queue_change();  // an update area it kept may be painted now
    }
    bool hidden = false;
    if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        hidden = true;
        // The parent must repaint what the child covered. The child's rectangle is already in the
        // parent's client coordinates.
        if (const Window* p = (w->style & WS_CHILD) ? window(w->parent) : nullptr) {
            RECT r = w->rect;
            InvalidateRect(p->hwnd, &r, TRUE);
        }
    }
    const bool changed = !EqualRect(&old, &w->rect);
    const bool reordered = old_order != user::siblings_of(*w);
    if ((shown || changed || (flags & SWP_FRAMECHANGED)) && !(flags & SWP_NOREDRAW) &&
        (w->style & WS_VISIBLE))
        InvalidateRect(hwnd, nullptr, TRUE);
    // A window shown or brought forward is activated before it hears that the
    // change is done; one hidden gives the activation and the focus away after.
    if (!(flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && user::visible(*w)) {
        user::activate(hwnd, true);
        if (!(w = window(hwnd))) return TRUE;
    }
    WINDOWPOS done{hwnd,        pos.hwndInsertAfter,          w->rect.left,
                   w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top,
                   flags};
    // The two flags are added together, and only if the rectangle is the same as before. A pure
    // move therefore does not gain SWP_NOSIZE here.
    if (!changed) done.flags |= SWP_NOMOVE | SWP_NOSIZE;
    if (!reordered) done.flags |= SWP_NOZORDER;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    if (hidden && window(hwnd)) user::window_hidden(hwnd);
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is left out, so a visible top-level window is activated as well as raised.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    const Window* w = window(hwnd);
    *rect = w ? user::screen_rect(*w)
              : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    const Window* w = window(hwnd);
    if (!w) {
        *rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return;
    }
    // The client area starts at (0, 0). Frames larger than the window give a width or height of 0,
    // not a negative one.
    const RECT in = user::client_insets(*w);
    *rect = {0, 0, std::max(0, w->rect.right - w->rect.left - in.left - in.right),
             std::max(0, w->rect.bottom - w->rect.top - in.top - in.bottom)};
}

void ClientToScreen(HWND hwnd, POINT* point) {
    const Window* w = window(hwnd);
    if (!w || !point) return;
    const POINT o = user::client_origin(*w);
    point->x += o.x;
    point->y += o.y;
}

void ScreenToClient(HWND hwnd, POINT* point) {
    const Window* w = window(hwnd);
    if (!w || !point) return;
    const POINT o = user::client_origin(*w);
    point->x -= o.x;
    point->y -= o.y;
}

// Looks at direct children, hidden and disabled ones included, with the point in the parent's
// client coordinates. Outside the client area the answer is 0; inside it but on no child, the
// parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    const Window* p = window(parent);
    if (!p) return 0;
    RECT c;
    GetClientRect(parent, &c);
    if (!PtInRect(&c, point)) return 0;
    for (HWND h : p->children) {
        const Window* w = window(h);
        if (w && PtInRect(&w->rect, point)) return h;
    }
    return parent;
}

HWND WindowFromPoint(POINT point) {
    // The list has the top window first, so the first visible window containing the point is the
    // one in front.
    for (HWND h : state().top) {
        const Window* w = window(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        RECT r = user::screen_rect(*w);
        if (!PtInRect(&r, point)) continue;
        // The deepest visible child under the point. A disabled or minimised
        // window is the answer itself: its children take no mouse input.
        HWND found = h;
        for (bool deeper = true; deeper;) {
            deeper = false;
            if (window(found)->style & (WS_DISABLED | WS_MINIMIZE)) break;
            // Goes down one level per round, taking the frontmost visible child that contains the
            // point, and ends when a round finds none.
            for (HWND c : window(found)->children) {
                const Window* cw = window(c);
                if (!cw || !(cw->style & WS_VISIBLE)) continue;
                RECT cr = user::screen_rect(*cw);
                if (PtInRect(&cr, point)) {
                    found = c;
                    deeper = true;
                    break;
                }
            }
        }
        return found;
    }
    return 0;
}

void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
    if (!rect) return;
    // A stand-alone Window that is never entered in the table, used to run the same frame
    // calculation as for real windows. A client of {0, 0, 200, 100} with thick frame and caption
    // becomes {-4, -23, 204, 104}; a menu moves the top to -41.
    Window probe;
    probe.style = style;
    probe.ex_style = ex_style;
    probe.id_or_menu = menu ? 1 : 0;
    if ((style & WS_CHILD) == 0 && menu) probe.style &= ~WS_CHILD;
    // Scroll bars are left out of the result, so a caller that wants them has to add their size.
    probe.style &= ~(WS_VSCROLL | WS_HSCROLL);
    const RECT in = user::client_insets(probe);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
}

void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    AdjustWindowRectEx(rect, style, menu, 0);
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Ends the string before asking, so the buffer holds valid text even if the handler writes
    // nothing.
    buffer[0] = '\0';
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT,
                                        static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

WORD GetWindowWord(HWND hwnd, int index) {
    const Window* w = window(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        // Both bytes must lie inside the extra bytes: with 4 of them the highest valid index is 2.
        // Words are stored low byte first.
        if (static_cast<std::size_t>(index) + 2 > w->extra.size()) return 0;
        return static_cast<WORD>(w->extra[index] | (w->extra[index + 1] << 8));
    }
    switch (index) {
        case GWW_HINSTANCE:
            return w->instance;
        case GWW_HWNDPARENT:
            return GetParent(hwnd);
        case GWW_ID:
            return w->id_or_menu;
        default:
            return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = window(hwnd);
    if (!w) return 0;
    // Read before the change, as the return value. An answer of 0 can mean an old value of 0 or a
    // failure.
    const WORD old = GetWindowWord(hwnd, index);
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + 2 > w->extra.size()) return 0;
        w->extra[index] = LOBYTE(value);
        w->extra[index + 1] = HIBYTE(value);
        return old;
    }
    switch (index) {
        case GWW_HINSTANCE:
            w->instance = value;
            break;
        case GWW_ID:
            w->id_or_menu = value;
            break;
        case GWW_HWNDPARENT:
            if (w->style & WS_CHILD) {
                // A child really changes its place in the tree, so SetParent does the work; for
                // other windows just the owner is replaced.
                SetParent(hwnd, value);
            } else {
                w->owner = user::top_level_of(value);
            }
            break;
        default:
            return 0;
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    const Window* w = window(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + 4 > w->extra.size()) return 0;
        const auto& e = w->extra;
        // The top byte is widened to DWORD before its shift, since as an int a value of 0x80 or
        // more would run into the sign bit. The bytes 78 56 34 12 give 0x12345678.
        return static_cast<LONG>(e[index] | (e[index + 1] << 8) | (e[index + 2] << 16) |
                                 (static_cast<DWORD>(e[index + 3]) << 24));
    }
    switch (index) {
        case GWL_WNDPROC:
            return LongFromWndProc(w->proc);
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->ex_style);
        default:
            // Other negative indexes are word values, returned with the high word 0.
            return MAKELONG(GetWindowWord(hwnd, index), 0);
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = window(hwnd);
    if (!w) return 0;
    const LONG old = GetWindowLong(hwnd, index);
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + 4 > w->extra.size()) return 0;
        for (int i = 0; i < 4; ++i)
            w->extra[index + i] = static_cast<BYTE>((static_cast<DWORD>(value) >> (8 * i)) & 0xFF);
        return old;
    }
    switch (index) {
        case GWL_WNDPROC: {
            const WNDPROC p = WndProcFromLong(value);
            // A value that stands for no procedure leaves the present one in place, so the window
            // can still be called.
            if (!p) return 0;
            w->proc = p;
            return old;
        }
        case GWL_STYLE:
            w->style = static_cast<DWORD>(value);
            user::note_queue_change();  // WS_VISIBLE may have changed
            return old;
        case GWL_EXSTYLE:
            w->ex_style = static_cast<DWORD>(value);
            return old;
        default:
            SetWindowWord(hwnd, index, LOWORD(value));
            return old;
    }
}

// Lets a replacement procedure pass a message on to the former one. It runs in the window's task
// like call_proc but adds no send mark, so the marks of the surrounding call stay as they are.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    const Window* w = window(hwnd);
    if (!w) return proc(hwnd, msg, wParam, lParam);
    tasks::TaskScope scope(w->task);
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(LONG proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProc(WndProcFromLong(proc), hwnd, msg, wParam, lParam);
}

BOOL EnumWindows(const WNDENUMPROC& proc, LPARAM lParam) {
    // The callback may create and destroy windows. The copy keeps the walk steady: windows gone by
    // then are skipped and new ones are not visited.
    const auto list = state().top;
    for (HWND h : list)
        if (window(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

namespace {
// Visits each child before that child's own children. A refusal by the callback ends the walk at
// all levels; a parent that has vanished just counts as having no children.
bool enum_children(HWND parent, const WNDENUMPROC& proc, LPARAM lParam) {
    const Window* p = window(parent);
    if (!p) return true;
    const auto list = p->children;
    for (HWND h : list) {
        if (!window(h)) continue;
        if (!proc(h, lParam)) return false;
        if (!enum_children(h, proc, lParam)) return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, const WNDENUMPROC& proc, LPARAM lParam) {
    return enum_children(parent, proc, lParam) ? TRUE : FALSE;
}

BOOL EnumTaskWindows(HTASK task, const WNDENUMPROC& proc, LPARAM lParam) {
    const auto list = state().top;
    for (HWND h : list) {
        const Window* w = window(h);
        if (w && w->task == task && !proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

// Searches top-level windows from the front, hidden ones included. A null argument matches
// anything, so two nulls find the first window.
HWND FindWindow(LPCSTR class_name, LPCSTR window_name) {
    for (HWND h : state().top) {
        const Window* w = window(h);
        if (!w) continue;
        if (class_name) {
            // A numbered class comes as an atom inside the pointer value, so this must be settled
            // before the name is read as a string.
            if (IS_INTATOM(class_name)) {
                if (w->cls->atom != static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(class_name)))
                    continue;
            } else if (!text::equal_nocase(w->cls->name, class_name)) {
                continue;
            }
        }
        if (window_name && !text::equal_nocase(w->text, window_name)) continue;
        return h;
    }
    return 0;
}

namespace diag {
std::size_t live_windows() {
    return state().windows.size();
}

namespace {
CounterRegistrar window_counter{
    {"windows", [] { return live_windows(); },
     [] {
         std::string out;
         state().windows.for_each([&](std::uint16_t h, const Window& w) {
             // Once the text is longer than 200 characters the remaining windows are passed over,
             // since for_each has no early end.
             if (out.size() > 200) return;
             char buf[96];
             // Title and class name are cut to 20 characters each, so an entry fits well inside
             // buf.
             std::snprintf(buf, sizeof buf, "%s0x%04X \"%.20s\" (%.20s)", out.empty() ? "" : ", ",
                           h, w.text.c_str(), w.cls->name.c_str());
             out += buf;
         });
         return out;
     }}};
}  // namespace
}  // namespace diag

}  // namespace win
