// HLVSTAT, the status bar: a child window that keeps its fields' texts and
// draws them left to right.
#include "controls/hlvstat.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace {

using namespace win;

// One column of a bar. Its id is what HSTATSETTEXT and HSTATGETTEXT look it up by, and its text
// stays empty until it is set.
struct Field {
    WORD id;
    WORD width;  // characters; 0: the rest of the bar
    std::string text;
};
// An entry is added once HSTATCREATE has its window and removed on WM_DESTROY; the HSTAT functions
// treat a handle without an entry as no bar.
std::map<HWND, std::vector<Field>> g_bars;
constexpr char kClass[] = "HlvStat";
constexpr int kHeight = 20;

WORD word_at(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

LRESULT stat_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            const HDC dc = BeginPaint(hwnd, &ps);
            int x = 2;
            for (const Field& f : g_bars[hwnd]) {
                TextOut(dc, x, 2, f.text.c_str(), static_cast<int>(f.text.size()));
                // A width is turned into pixels at 7 per character: 10 moves the next field 70 to
                // the right, while 0 counts as 40 characters, so 280.
                x += (f.width ? f.width : 40) * 7;
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            g_bars.erase(hwnd);
            break;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// With duplicate ids the first field wins. The pointer leads into the bar's vector, so it must not
// be kept after the bar is destroyed.
Field* field(HWND bar, WORD id) {
    auto it = g_bars.find(bar);
    if (it == g_bars.end()) return nullptr;
    for (Field& f : it->second)
        if (f.id == id) return &f;
    return nullptr;
}

}  // namespace

extern "C" {

HWND HSTATCREATE(HWND parent, const void* bar, const void* font, const void* fields) {
    if (!parent || !bar || !fields) return 0;
    (void)font;
    WNDCLASS wc{};
    if (!GetClassInfo(0, kClass, &wc)) {
        wc.lpfnWndProc = stat_proc;
        wc.lpszClassName = kClass;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClass(&wc);
    }
    const auto* b = static_cast<const BYTE*>(bar);
    const auto* f = static_cast<const BYTE*>(fields);
    std::vector<Field> list;
    // The first byte of bar is the number of records in fields. Each record takes 18 bytes, with
    // the id at offset 0 and the width at offset 6, low byte first.
    for (int i = 0; i < b[0]; ++i, f += 18) list.push_back({word_at(f), word_at(f + 6), {}});
    RECT r{};
    GetClientRect(parent, &r);
    // Without WS_VISIBLE the bar starts hidden, along the bottom edge of the parent's client area.
    const HWND hwnd = CreateWindow(kClass, "", WS_CHILD, 0, r.bottom - kHeight, r.right, kHeight,
                                   parent, 0, 0, nullptr);
    if (hwnd) g_bars[hwnd] = std::move(list);
    return hwnd;
}

int HSTATGETHEIGHT(HWND bar) {
    return g_bars.count(bar) ? kHeight : 0;
}

BOOL HSTATSETTEXT(HWND bar, WORD id, const char* text) {
    Field* f = field(bar, id);
    if (!f) return FALSE;
    f->text = text ? text : "";
    InvalidateRect(bar, nullptr, TRUE);
    return TRUE;
}

// Returns the full length even when the copy is cut: "Ready" with size 4 stores "Rea" and returns
// 5. A null buffer therefore just asks for the length, and -1 means an unknown bar or field.
int HSTATGETTEXT(HWND bar, WORD id, char* buffer, int size) {
    const Field* f = field(bar, id);
    if (!f) return -1;
    if (buffer && size > 0) {
        const std::size_t n = std::min(f->text.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, f->text.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int>(f->text.size());
}
}
