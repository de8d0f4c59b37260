// The live display on X11: one X window stands for the whole screen. Whenever
// a loop of the desktop waits, its user agent sends the window what changed
// on the screen, turns the X events into the person's input, and otherwise
// sleeps in the X connection until an event comes or the next timer falls due.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "frames.h"
#include "message_window.h"
#include "screen_image.h"
#include "win/desktop.h"
#include "win/display.h"
#include "win/input.h"
#include "win/timers.h"
#include "win/user.h"
#include "win/user_agent.h"

namespace win::display {
namespace {

// How often an idle screen is looked at for changes nothing announced.
constexpr DWORD kLookEveryMs = 250;

class XAgent : public UserAgent {
  public:
    explicit XAgent(UserAgent& previous) : previous_(previous) {}
    UserAgent& previous() const { return previous_; }

    // The person answers message boxes on the screen.
    int message_box(HWND owner, std::string_view text, std::string_view caption,
                    UINT style) override {
        return show_message_window(owner, text, caption, style);
    }
    void beep(UINT type) override;
    UINT program_started(std::string_view command_line, UINT show) override {
        return previous_.program_started(command_line, show);
    }
    BOOL help_requested(HWND hwnd, std::string_view file, UINT command, DWORD data,
                        std::string_view text) override {
        return previous_.help_requested(hwnd, file, command, data, text);
    }
    bool idle(HWND modal, int kind) override;
    bool wait(HWND modal, int kind, DWORD timeout_ms) override;
    void stuck(HWND modal, int kind) override { previous_.stuck(modal, kind); }

  private:
    UserAgent& previous_;
};

// The open display: the connection, the window and what was made on it, all
// given back to the server when it goes.
struct Live {
    Live() = default;
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;
    ~Live() {
        if (!dpy) return;
        if (gc) XFreeGC(dpy, gc);
        for (const auto& [handle, cursor] : cursors)
            if (cursor) XFreeCursor(dpy, cursor);
        if (win) XDestroyWindow(dpy, win);
        if (colormap) XFreeColormap(dpy, colormap);
        XCloseDisplay(dpy);
    }

    Display* dpy = nullptr;
    Window win = 0;
    Atom wm_delete = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    std::map<HCURSOR, Cursor> cursors;  // made when first shown
    HCURSOR shown_cursor = 0;
    bool look_next = true;
    DWORD last_look = 0;
    DWORD last_message_time = 0;
    std::unique_ptr<ScreenImage> screen;
    std::unique_ptr<XAgent> agent;
    std::optional<long> time_offset;  // desktop clock minus X server time
};

std::unique_ptr<Live>& live_display() {
    static std::unique_ptr<Live> l;
    return l;
}

Live* live() {
    return live_display().get();
}

// The screen image's pixels (0x00RRGGBB words in the machine's byte order)
// go to the window as they are: the window has a 24-bit true-colour visual.
void copy_to_window(Live& l, const RECT& r) {
    cairo_surface_t* image = l.screen->surface();
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int left = std::max(0, static_cast<int>(r.left)),
              top = std::max(0, static_cast<int>(r.top));
    const int right = std::min(w, static_cast<int>(r.right)),
              bottom = std::min(h, static_cast<int>(r.bottom));
    if (right <= left || bottom <= top) return;
    XImage* x = XCreateImage(l.dpy, l.visual, static_cast<unsigned>(l.depth), ZPixmap, 0,
                             reinterpret_cast<char*>(cairo_image_surface_get_data(image)),
                             static_cast<unsigned>(w), static_cast<unsigned>(h), 32,
                             cairo_image_surface_get_stride(image));
    if (!x) return;
    const std::uint32_t probe = 1;
    x->byte_order = *reinterpret_cast<const unsigned char*>(&probe) ? LSBFirst : MSBFirst;
    XPutImage(l.dpy, l.win, l.gc, x, left, top, left, top, static_cast<unsigned>(right - left),
              static_cast<unsigned>(bottom - top));
    x->data = nullptr;  // the pixels stay the screen image's
    XDestroyImage(x);
}

// The X cursor standing for a stock cursor of the desktop.
unsigned x_cursor_shape(HCURSOR c) {
    struct Pair {
        UINT id;
        unsigned shape;
    };
    static const Pair kShapes[] = {
        {IDC_IBEAM, XC_xterm},
        {IDC_WAIT, XC_watch},
        {IDC_CROSS, XC_crosshair},
        {IDC_UPARROW, XC_center_ptr},
        {IDC_SIZE, XC_fleur},
        {IDC_SIZENWSE, XC_bottom_right_corner},
        {IDC_SIZENESW, XC_bottom_left_corner},
        {IDC_SIZEWE, XC_sb_h_double_arrow},
        {IDC_SIZENS, XC_sb_v_double_arrow},
    };
    for (const Pair& p : kShapes)
        if (LoadCursor(0, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(p.id))) == c)
            return p.shape;
    return XC_left_ptr;
}

void show_cursor(Live& l) {
    const HCURSOR c = GetCursor();
    if (c == l.shown_cursor) return;
    l.shown_cursor = c;
    Cursor& x = l.cursors[c];
    if (!x) x = XCreateFontCursor(l.dpy, x_cursor_shape(c));
    XDefineCursor(l.dpy, l.win, x);
}

void present(Live& l) {
    repaint_changed_frames();
    for (const RECT& r : l.screen->update()) copy_to_window(l, r);
    show_cursor(l);
}

DWORD desktop_time(Live& l, Time x_time) {
    const long now = static_cast<long>(GetTickCount());
    if (!l.time_offset) l.time_offset = now - static_cast<long>(x_time);
    return static_cast<DWORD>(static_cast<long>(x_time) + *l.time_offset);
}

UINT button_message(unsigned button, bool down) {
    switch (button) {
        case Button1:
            return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case Button2:
            return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        case Button3:
            return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        default:
            return 0;  // the wheel: the platform had none
    }
}

KeySym typed_keysym(XKeyEvent e, unsigned drop) {
    e.state &= ~drop;
    char text[8];
    KeySym keysym = NoSymbol;
    XLookupString(&e, text, sizeof text, &keysym, nullptr);
    return keysym;
}

void key(XKeyEvent& e, bool down) {
    // The lock keys' toggles as the X server has them, before this key acts.
    keyboard::set_toggled(VK_CAPITAL, (e.state & LockMask) != 0);
    keyboard::set_toggled(VK_NUMLOCK, (e.state & Mod2Mask) != 0);
    // What the key makes with Shift, Caps Lock and AltGr (Mod5 or the second
    // group); Ctrl and Alt are the desktop's to apply.
    constexpr unsigned kAltGr = Mod5Mask | 0x6000;
    KeySym typed = typed_keysym(e, ControlMask | Mod1Mask);
    if ((e.state & kAltGr) && typed == typed_keysym(e, ControlMask | Mod1Mask | kAltGr))
        typed = NoSymbol;  // nothing on the key for AltGr
    x_key_event(key_from_x(XLookupKeysym(&e, 0), typed, (e.state & ControlMask) != 0, e.keycode),
                down);
}

// Closing the X window asks every top-level window without an owner to close,
// as the person would close each of them.
void close_requested() {
    std::vector<HWND> top;
    EnumWindows(
        [&](HWND h, LPARAM) {
            if (IsWindowVisible(h) && !GetWindow(h, GW_OWNER)) top.push_back(h);
            return TRUE;
        },
        0);
    for (HWND h : top) PostMessage(h, WM_CLOSE, 0, 0);
}

bool handle(Live& l, XEvent& e) {
    switch (e.type) {
        case Expose: {
            const RECT r{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                         e.xexpose.y + e.xexpose.height};
            copy_to_window(l, r);
            return false;
        }
        case MotionNotify: {
            // Only the last of a run of moves matters.
            while (XPending(l.dpy)) {
                XEvent next;
                XPeekEvent(l.dpy, &next);
                if (next.type != MotionNotify) break;
                XNextEvent(l.dpy, &e);
            }
            mouse_event(WM_MOUSEMOVE, POINT{e.xmotion.x, e.xmotion.y},
                        desktop_time(l, e.xmotion.time));
            return true;
        }
        case ButtonPress:
        case ButtonRelease: {
            const UINT m = button_message(e.xbutton.button, e.type == ButtonPress);
            if (!m) return false;
            mouse_event(m, POINT{e.xbutton.x, e.xbutton.y}, desktop_time(l, e.xbutton.time));
            return true;
        }
        case KeyPress:
            key(e.xkey, true);
            return true;
        case KeyRelease: {
            // A key held down repeats as a release and a press at the same time:
            // the press is a repeat, and the release never happened.
            if (XPending(l.dpy)) {
                XEvent next;
                XPeekEvent(l.dpy, &next);
                if (next.type == KeyPress && next.xkey.keycode == e.xkey.keycode &&
                    next.xkey.time == e.xkey.time) {
                    XNextEvent(l.dpy, &next);
                    key(next.xkey, true);
                    return true;
                }
            }
            key(e.xkey, false);
            return true;
        }
        case MappingNotify:
            // The keyboard's layout changed: keysyms are looked up anew.
            XRefreshKeyboardMapping(&e.xmapping);
            return false;
        case FocusOut:
            release_all_keys();
            return true;
        case ClientMessage:
            if (static_cast<Atom>(e.xclient.data.l[0]) == l.wm_delete) {
                close_requested();
                return true;
            }
            return false;
        default:
            return false;
    }
}

// One event of the person at a time: the loop handles its messages before the
// next is read, so the key-state table is as it was at that event (Shift
// released later still counts for the key typed before).
bool read_events(Live& l) {
    while (XPending(l.dpy)) {
        XEvent e;
        XNextEvent(l.dpy, &e);
        if (handle(l, e)) return true;
    }
    return false;
}

void XAgent::beep(UINT) {
    if (Live* l = live()) {
        XBell(l->dpy, 0);
        XFlush(l->dpy);
    }
}

bool XAgent::idle(HWND modal, int kind) {
    Live* l = live();
    if (!l) return previous_.idle(modal, kind);
    // The screen is looked at again after the person acted, a timer fell due or
    // a message was read; otherwise only now and then, for what a polling loop
    // may have drawn. Looking costs a comparison of every window's pixels.
    const DWORD now = GetTickCount();
    const DWORD message_time = GetMessageTime();
    if (l->look_next || message_time != l->last_message_time ||
        now - l->last_look >= kLookEveryMs) {
        present(*l);
        l->look_next = false;
        l->last_look = now;
        l->last_message_time = message_time;
    }
    XFlush(l->dpy);
    if (read_events(*l)) return l->look_next = true;
    // A virtual clock moves by itself: nothing to wait for here.
    if (clock::is_virtual()) l->look_next = true;
    return false;
}

// A GetMessage loop with nothing to do sleeps in the X connection until the
// person acts or the next timer falls due, so an idle desktop uses no CPU.
bool XAgent::wait(HWND modal, int kind, DWORD timeout_ms) {
    Live* l = live();
    if (!l) return previous_.wait(modal, kind, timeout_ms);
    present(*l);
    l->last_look = GetTickCount();
    XFlush(l->dpy);
    if (read_events(*l)) return l->look_next = true;
    const int timeout =
        timeout_ms == kWaitForever ? -1 : static_cast<int>(std::min<DWORD>(timeout_ms, 0x7FFFFFFF));
    pollfd fd{ConnectionNumber(l->dpy), POLLIN, 0};
    ::poll(&fd, 1, timeout);
    read_events(*l);
    l->look_next = true;
    return true;
}

}  // namespace

bool open_x11(const char* display_name, SIZE size) {
    if (live()) return true;
    Display* dpy = XOpenDisplay(display_name);
    if (!dpy) return false;
    const int screen = DefaultScreen(dpy);
    XVisualInfo want{};
    want.screen = screen;
    want.depth = 24;
    want.c_class = TrueColor;
    want.red_mask = 0xFF0000;
    want.green_mask = 0x00FF00;
    want.blue_mask = 0x0000FF;
    int found = 0;
    XVisualInfo* info =
        XGetVisualInfo(dpy,
                       VisualScreenMask | VisualDepthMask | VisualClassMask | VisualRedMaskMask |
                           VisualGreenMaskMask | VisualBlueMaskMask,
                       &want, &found);
    if (!info || found == 0) {
        if (info) XFree(info);
        std::fprintf(stderr, "The X display has no 24-bit true-colour visual.\n");
        XCloseDisplay(dpy);
        return false;
    }
    Visual* visual = info->visual;
    XFree(info);
    const int w = std::max(size.cx, 1), h = std::max(size.cy, 1);
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), visual, AllocNone);
    attrs.background_pixel = 0;
    attrs.border_pixel = 0;
    const Window win = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, 24, InputOutput, visual,
                                     CWColormap | CWBackPixel | CWBorderPixel, &attrs);
    XStoreName(dpy, win, "Quorvex desktop");
    // The screen has the size it has: the window manager is asked not to resize it.
    if (XSizeHints* hints = XAllocSizeHints()) {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = w;
        hints->min_height = hints->max_height = h;
        XSetWMNormalHints(dpy, win, hints);
        XFree(hints);
    }
    Atom wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, win, &wm_delete, 1);
    XSelectInput(dpy, win,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                     ButtonReleaseMask | PointerMotionMask | FocusChangeMask);
    XMapWindow(dpy, win);

    // The desktop's screen has the window's size.
    desktop::set_screen_size(SIZE{w, h});
    auto owned = std::make_unique<Live>();
    Live* l = owned.get();
    l->dpy = dpy;
    l->win = win;
    l->wm_delete = wm_delete;
    l->gc = XCreateGC(dpy, win, 0, nullptr);
    l->visual = visual;
    l->depth = 24;
    l->colormap = attrs.colormap;
    l->screen = std::make_unique<ScreenImage>(w, h);
    l->agent = std::make_unique<XAgent>(user_agent());
    live_display() = std::move(owned);
    set_user_agent(l->agent.get());
    reset_input();
    forget_frames();
    present(*l);
    XFlush(dpy);
    return true;
}

void close() {
    Live* l = live();
    if (!l) return;
    if (&user_agent() == l->agent.get()) set_user_agent(&l->agent->previous());
    live_display().reset();
    forget_frames();
}

bool is_live() {
    return live() != nullptr;
}

unsigned long x_window() {
    return live() ? live()->win : 0;
}

bool pump() {
    Live* l = live();
    if (!l) return false;
    present(*l);
    XFlush(l->dpy);
    return read_events(*l);
}

bool sync() {
    Live* l = live();
    if (!l) return false;
    present(*l);
    XSync(l->dpy, False);
    return pump();
}

}  // namespace win::display
