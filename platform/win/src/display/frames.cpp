// Keeping the frames on the live screen up to date: a description of what
// each frame shows is kept per top-level window, and a window whose
// description changed is painted again whole through the desktop's own
// painting of frames and client areas.
#include "frames.h"

#include <map>
#include <string>
#include <vector>

#include "win/controls.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/user.h"

namespace win::display {
namespace {

std::map<HWND, std::string>& painted() {
    static std::map<HWND, std::string> m;
    return m;
}

void add(std::string& s, long v) {
    s += std::to_string(v);
    s += ',';
}

// What the frame of one window shows; empty when it has no frame.
void describe(HWND h, std::string& s) {
    if (!IsWindowVisible(h)) return;
    RECT wr{}, cr{};
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    const bool framed = o.x != wr.left || o.y != wr.top || cr.right != wr.right - wr.left ||
                        cr.bottom != wr.bottom - wr.top;
    if (framed) {
        add(s, h);
        for (long v : {long{wr.left}, long{wr.top}, long{wr.right}, long{wr.bottom}, long{o.x},
                       long{o.y}, long{cr.right}, long{cr.bottom}, static_cast<long>(style)})
            add(s, v);
        if ((style & WS_CAPTION) == WS_CAPTION) {
            char text[256] = {};
            GetWindowText(h, text, sizeof text);
            s += text;
            s += '|';
            const HWND focus = GetFocus();
            add(s, GetActiveWindow() == h || focus == h || IsChild(h, focus));
        }
        if (!(style & WS_CHILD)) {
            if (const HMENU menu = GetMenu(h)) {
                for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                    char item[128] = {};
                    GetMenuString(menu, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION);
                    s += item;
                    s += '|';
                    add(s, GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION));
                }
            }
        }
        for (int bar : {SB_HORZ, SB_VERT}) {
            if (!(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) continue;
            int lo = 0, hi = 0;
            GetScrollRange(h, bar, &lo, &hi);
            add(s, GetScrollPos(h, bar));
            add(s, lo);
            add(s, hi);
        }
    }
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) describe(c, s);
}

}  // namespace

int repaint_changed_frames() {
    std::vector<HWND> top;
    EnumWindows(
        [&](HWND h, LPARAM) {
            top.push_back(h);
            return TRUE;
        },
        0);
    std::map<HWND, std::string> now;
    int repainted = 0;
    for (HWND h : top) {
        if (!IsWindowVisible(h) || IsIconic(h)) continue;
        std::string s;
        describe(h, s);
        const auto it = painted().find(h);
        if (!s.empty() && (it == painted().end() || it->second != s)) {
            // The desktop paints frames as part of a snapshot of the whole
            // window; the snapshot itself is not kept.
            gdi::write_window_png(h, "/dev/null");
            ++repainted;
            if (!IsWindow(h)) continue;
            s.clear();
            describe(h, s);
        }
        now[h] = std::move(s);
    }
    painted() = std::move(now);
    return repainted;
}

void forget_frames() {
    painted().clear();
}

}  // namespace win::display
