// The live display on a real X server: the test starts its own Xvfb, shows a
// desktop window with an edit field and a button on it, clicks and types with
// real X events from xdotool, and takes a screenshot of the X window. Skipped
// where Xvfb or xdotool are not installed.
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "win/controls.h"
#include "win/display.h"
#include "win/paint.h"
#include "win/user.h"

// Last: Xlib defines macros (None, Bool, Status ...) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace win;

namespace {

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string file = dirs.substr(start, end - start) + "/" + program;
        if (access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs a program to its end with its output thrown away; answers its exit code.
int run(const std::vector<std::string>& args, const std::string& display) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);  // xdotool reads its text as UTF-8
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string>& notes() {
    static std::vector<std::string> n;
    return n;
}

LRESULT form_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) {
        notes().push_back(std::to_string(w) + ":" + std::to_string(HIWORD(l)));
        return 0;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class DisplayX11 : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (!on_path("Xvfb") || !on_path("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        start_server();
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        notes().clear();
    }

    void TearDown() override {
        display::close();
        if (IsWindow(form_)) DestroyWindow(form_);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        DesktopTest::TearDown();
    }

    // Xvfb picks a free display and writes its number to the pipe when it is
    // ready for clients; the pipe closes if it fails.
    void start_server() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = fork();
        if (server_ == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }

    // Handles everything queued and every X event there, until both are quiet.
    void settle() {
        display::sync();
        MSG m;
        for (int rounds = 0; rounds < 100000; ++rounds) {
            if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
                continue;
            }
            if (!display::pump()) break;
        }
    }

    int xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return run(args, display_);
    }

    std::string window_id() const { return std::to_string(display::x_window()); }

    // Puts the keysyms (unshifted, shifted) on key codes the server's layout
    // leaves empty, as a layout with those keys would have them.
    bool add_keys(const std::vector<std::pair<KeySym, KeySym>>& keys) const {
        Display* d = XOpenDisplay(display_.c_str());
        if (!d) return false;
        int low = 0, high = 0, per = 0;
        XDisplayKeycodes(d, &low, &high);
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
        std::size_t next = 0;
        for (int code = high; code >= low && next < keys.size(); --code) {
            bool empty = true;
            for (int i = 0; i < per; ++i)
                if (map[(code - low) * per + i] != NoSymbol) empty = false;
            if (!empty) continue;
            KeySym syms[2] = {keys[next].first, keys[next].second};
            XChangeKeyboardMapping(d, code, 2, syms, 1);
            ++next;
        }
        XFree(map);
        XSync(d, False);
        XCloseDisplay(d);
        return next == keys.size();
    }

    // Where a control's centre lies in the X window (the screen's origin).
    POINT centre(HWND h) const {
        RECT r{};
        GetWindowRect(h, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    struct Shot {
        int width = 0, height = 0;
        std::vector<unsigned long> pixels;
        unsigned long at(int x, int y) const {
            return pixels[static_cast<std::size_t>(y) * width + x];
        }
    };

    // The X window's contents as the server shows them, read over a connection
    // of the test's own.
    Shot screenshot() const {
        Shot s;
        Display* d = XOpenDisplay(display_.c_str());
        if (!d) return s;
        XWindowAttributes a{};
        XGetWindowAttributes(d, display::x_window(), &a);
        if (XImage* img = XGetImage(d, display::x_window(), 0, 0, static_cast<unsigned>(a.width),
                                    static_cast<unsigned>(a.height), AllPlanes, ZPixmap)) {
            s.width = a.width;
            s.height = a.height;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    s.pixels.push_back(XGetPixel(img, x, y) & 0xFFFFFF);
            XDestroyImage(img);
        }
        XCloseDisplay(d);
        return s;
    }

    static void save(const Shot& s, const std::string& path) {
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
        auto* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                    static_cast<std::uint32_t>(s.at(x, y));
        cairo_surface_mark_dirty(png);
        cairo_surface_write_to_png(png, path.c_str());
        cairo_surface_destroy(png);
    }

    static int dark_pixels(const Shot& s, const RECT& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((s.at(x, y) & 0xFF) < 0x80) ++n;
        return n;
    }

    pid_t server_ = 0;
    std::string display_;
    HWND form_ = 0;
};

TEST_F(DisplayX11, ClicksAndTypingReachTheWindowAndTheScreenShowsIt) {
    WNDCLASS wc{};
    wc.lpfnWndProc = form_proc;
    wc.lpszClassName = "DisplayX11Form";
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    form_ = CreateWindow("DisplayX11Form", "Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400,
                         300, 0, 0, 0, nullptr);
    const HWND edit = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 200, 24,
                                   form_, static_cast<HMENU>(101), 0, nullptr);
    const HWND button = CreateWindow("Button", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 60,
                                     80, 24, form_, static_cast<HMENU>(102), 0, nullptr);
    ASSERT_TRUE(edit && button);

    ASSERT_TRUE(display::open_x11(display_.c_str(), SIZE{640, 480}));
    ASSERT_TRUE(display::is_live());
    settle();
    RECT edit_rect{};
    GetWindowRect(edit, &edit_rect);
    InflateRect(&edit_rect, -3, -3);
    const Shot before = screenshot();
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 480);
    const int dark_before = dark_pixels(before, edit_rect);

    const POINT e = centre(edit);
    ASSERT_EQ(xdotool({"mousemove", "--window", window_id(), std::to_string(e.x),
                       std::to_string(e.y), "click", "1", "type", "--delay", "0", "Hello 42"}),
              0);
    settle();
    EXPECT_EQ(GetFocus(), edit);
    char text[64] = {};
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "Hello 42");

    // Characters outside ASCII, on keys of a layout that has them, arrive as the
    // desktop's ANSI characters.
    ASSERT_TRUE(add_keys({{0x00E9, 0x00C9},
                          {0x00FC, 0x00DC},
                          {0x00DF, 0x00DF},
                          {0x00FE, 0x00DE},
                          {0x20AC, 0x20AC}}));
    ASSERT_EQ(xdotool({"type", "--window", window_id(), "--delay", "0",
                       " \xC3\xA9\xC3\x9C\xC3\x9F\xC3\xBE\xE2\x82\xAC"}),
              0);
    settle();
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "Hello 42 \xE9\xDC\xDF\xFE\x80");

    const POINT b = centre(button);
    ASSERT_EQ(xdotool({"mousemove", "--window", window_id(), std::to_string(b.x),
                       std::to_string(b.y), "click", "1"}),
              0);
    settle();
    // The form heard the field change and the button click (BN_CLICKED) once.
    EXPECT_NE(std::find(notes().begin(), notes().end(), "101:768"), notes().end());  // EN_CHANGE
    EXPECT_EQ(std::count(notes().begin(), notes().end(), "102:0"), 1);

    const Shot after = screenshot();
    ASSERT_EQ(after.width, 640);
    ASSERT_EQ(after.height, 480);
    std::set<unsigned long> colours(after.pixels.begin(), after.pixels.end());
    EXPECT_GE(colours.size(), 3u) << "the screen is blank";
    EXPECT_EQ(after.at(centre(edit).x + 90, centre(edit).y), 0xFFFFFFu);  // the field is white
    EXPECT_NE(after.at(5, 5), 0xFFFFFFu);                                 // the desktop is not
    EXPECT_GT(dark_pixels(after, edit_rect), dark_before) << "the typed text is not on the screen";
    save(after, ::testing::TempDir() + "display_x11_screen.png");
}

}  // namespace
