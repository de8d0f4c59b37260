// The text viewport: the one window of class "NBX_Viewport" that PRINT
// without a channel writes into, for every program of every task. It keeps
// the last 32 KB of text, scrolls along as lines arrive and can be scrolled
// back by the user.
#include "viewport.h"

#include <algorithm>
#include <memory>
#include <string>

#include "dialog_layout.h"
#include "library.h"
#include "print_items.h"
#include "run.h"
#include "tables.h"
#include "texts.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/cursor.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {

using namespace win;

namespace {

// Opens, fills, scrolls and closes one text window, and hands the printed text to a host callback
// when one is set. The built-ins find the window by its class and drive it with messages, so its
// text is changed only inside viewport_proc. print_to_viewport joins the items of one call and
// sends them as kAppend; append stores and draws them, and scrolls by sending WM_VSCROLL back to
// the same window. Text, output position and scroll position share g_state, which WM_CREATE fills
// and WM_DESTROY empties, so code that has found the window relies on g_state being set.
constexpr const char* kViewportClass = "NBX_Viewport";
constexpr int kTextViewportTitle = 1011;
constexpr std::size_t kCapacity = 32768;  // bytes of text, the terminating zero included
constexpr std::size_t kMinimumRoom = 1024;
constexpr int kColumns = 80;
constexpr UINT kClear = WM_USER + 1;
constexpr UINT kAppend = WM_USER + 2;
// Lies just past the standard codes, which end with SB_ENDSCROLL at 8, so it can travel in the
// same WM_VSCROLL and WM_HSCROLL messages without being taken for a user's action.
constexpr WPARAM kScrollForText = 9;  // the window's own scroll code after a new line

// The output position is kept in two ways that must agree: lines counts the finished lines in
// text, and out_y is the pixel row of the line being written, relative to the window's top. With
// 40 lines, first_line 31 and a line height of 15, out_y is (40 - 31) * 15 = 135. Whatever moves
// first_line has to move out_y as well.
struct ViewportState {
    char separator = ';';
    WORD column = 0;
    std::string text;  // lines end with CR LF; the terminating zero is not stored
    HFONT font = 0;
    int first_line = 0;
    int hpos = 0;
    int lines = 0;
    int char_width = 1;
    int line_height = 1;
    // Measured from the start of the line and not from the window's edge; draw_run takes off the
    // horizontal scroll when it draws.
    int out_x = 0;
    int out_y = 0;
    int client_width = 0;
    int client_height = 0;
};

// The one viewport's state (there is one viewport in the whole system).
std::unique_ptr<ViewportState> g_state;

// The text's state when no viewport is open but the host keeps the text.
struct EchoState {
    PrintEchoProc proc = nullptr;
    void* user = nullptr;
    char separator = ';';
    WORD column = 0;
} g_echo;

// Counts the terminating zero that text does not store, so the result compares directly with
// kCapacity.
std::size_t used_length(const ViewportState& s) {
    return s.text.size() + 1;
}

// At least 1, so that paging still moves in a window lower than one line. The division relies on
// line_height being at least 1, which WM_CREATE sees to.
int page_lines(const ViewportState& s) {
    return std::max(1, s.client_height / s.line_height);
}

// Drawing the bar costs as much as drawing many lines: while text streams in
// it is drawn only when asked (redraw).
void update_vertical_range(HWND hwnd, const ViewportState& s, BOOL redraw) {
    // The upper end stays at 1 or more because Windows hides a standard scroll bar whose minimum
    // and maximum are equal.
    SetScrollRange(hwnd, SB_VERT, 0, std::max(s.lines, 1), FALSE);
    SetScrollPos(hwnd, SB_VERT, s.first_line, redraw);
}

// Turns a scroll code into k, the number of lines to move, where a positive k moves the text up. A
// page step stops at the ends: with first_line 3 and pages of 10 lines, SB_PAGEUP gives -3. Codes
// not listed, such as SB_THUMBTRACK, leave k at 0, so dragging the thumb moves nothing until it is
// released.
void scroll_vertically(HWND hwnd, ViewportState& s, WPARAM code, int thumb) {
    int k = 0;
    switch (code) {
        case SB_LINEUP:
            k = s.first_line > 0 ? -1 : 0;
            break;
        case SB_LINEDOWN:
            k = s.first_line < s.lines ? 1 : 0;
            break;
        case SB_PAGEUP:
            k = -std::min(s.first_line, page_lines(s));
            break;
        case SB_PAGEDOWN:
            k = std::min(s.lines - s.first_line, page_lines(s));
            break;
        case SB_THUMBPOSITION:
            k = thumb - s.first_line;
            break;
        case SB_TOP:
            k = -s.first_line;
            break;
        case SB_BOTTOM:
            k = s.lines - s.first_line;
            break;
        case kScrollForText:
            // Jumps several lines at once, so that streaming text does not scroll the window for
            // every line. A window 6 lines high gives 5, one 2 lines high gives 1, and a tall one
            // still gives no more than 5.
            k = std::clamp(s.client_height / s.line_height - 1, 1, 5);
            break;
        default:
            break;
    }
    if (k == 0) return;
    // out_y moves with the picture; otherwise append would go on drawing at the row where the line
    // stood before the scroll.
    s.out_y -= k * s.line_height;
    s.first_line += k;
    ScrollWindow(hwnd, 0, -k * s.line_height, nullptr, nullptr);
    SetScrollPos(hwnd, SB_VERT, s.first_line, code != kScrollForText);
    // Paints the uncovered strip now, before append draws its next run into the window.
    UpdateWindow(hwnd);
}

// Works out a target column first and clamps it to 0 to kColumns, so the single steps need no
// checks of their own. With kScrollForText the thumb value is a signed distance from the present
// column, not a position.
void scroll_horizontally(HWND hwnd, ViewportState& s, WPARAM code, int thumb) {
    const int page = std::max(1, s.client_width / s.char_width);
    int target = s.hpos;
    switch (code) {
        case SB_LINEUP:
            target = s.hpos - 1;
            break;
        case SB_LINEDOWN:
            target = s.hpos + 1;
            break;
        case SB_PAGEUP:
            target = s.hpos - page;
            break;
        case SB_PAGEDOWN:
            target = s.hpos + page;
            break;
        case SB_THUMBPOSITION:
            target = thumb;
            break;
        case SB_TOP:
            target = 0;
            break;
        case SB_BOTTOM:
            target = kColumns;
            break;
        case kScrollForText:
            target = s.hpos + thumb;
            break;
        default:
            break;
    }
    target = std::clamp(target, 0, kColumns);
    const int k = target - s.hpos;
    if (k == 0) return;
    s.hpos = target;
    ScrollWindow(hwnd, -k * s.char_width, 0, nullptr, nullptr);
    SetScrollPos(hwnd, SB_HORZ, s.hpos, TRUE);
    UpdateWindow(hwnd);
}

// Drops whole lines from the start until the text has room for n more bytes
// and at least 1024 bytes are free.
void make_room(HWND hwnd, ViewportState& s, std::size_t n) {
    if (used_length(s) + n <= kCapacity) return;
    // Worked through: with 32000 bytes stored and 1000 coming, 32001 + 1000 is 233 over the
    // capacity, but wanted becomes 1024. Cutting a larger piece at once spares the next small
    // appends from cutting again.
    const std::size_t excess = used_length(s) + n - kCapacity;
    const std::size_t wanted = std::max(excess, kMinimumRoom);
    std::size_t cut = 0;
    while (cut < wanted && cut < s.text.size()) {
        const std::size_t end = s.text.find("\r\n", cut);
        // The rest is one unfinished line, which lines does not count, so it is dropped whole
        // without lowering the counts.
        if (end == std::string::npos) {
            cut = s.text.size();
            break;
        }
        cut = end + 2;
        // Both counts fall together for a dropped line, so while first_line is above 0 the visible
        // lines keep their places and nothing has to be redrawn.
        s.lines = std::max(0, s.lines - 1);
        s.first_line = std::max(0, s.first_line - 1);
    }
    s.text.erase(0, cut);
    update_vertical_range(hwnd, s, FALSE);
}

// Draws one piece without line ends and moves out_x on by its width, so the next piece of the same
// line joins it. The extent call returns the width in its low word.
void draw_run(HDC dc, ViewportState& s, const char* text, int n) {
    if (n <= 0) return;
    TabbedTextOut(dc, s.out_x - s.hpos * s.char_width, s.out_y, text, n, 0, nullptr, 0);
    s.out_x += LOWORD(GetTabbedTextExtent(dc, text, n, 0, nullptr));
}

// Appends the characters (zero bytes become blanks) and draws them at once
// at the output position, scrolling when a new line does not fit.
void append(HWND hwnd, ViewportState& s, std::string_view chars) {
    if (s.out_y + s.line_height > s.client_height && !IsIconic(hwnd))
        SendMessage(hwnd, WM_VSCROLL, SB_THUMBPOSITION,
                    MAKELPARAM(std::max(0, s.lines - s.client_height / s.line_height + 1), 0));
    // Of a text too long to keep, only the last 31743 bytes stay, so that make_room can always
    // find space for the rest.
    if (chars.size() >= kCapacity - kMinimumRoom)
        chars = chars.substr(chars.size() - (kCapacity - kMinimumRoom - 1));
    make_room(hwnd, s, chars.size());
    const std::size_t start = s.text.size();
    s.text.append(chars);
    std::replace(s.text.begin() + static_cast<std::ptrdiff_t>(start), s.text.end(), '\0', ' ');

    const HDC dc = GetDC(hwnd);
    const HGDIOBJ old = SelectObject(dc, s.font);
    // These pointers run through s.text itself, so nothing may change the text before the loop
    // ends. The scroll message sent below only moves and repaints it.
    const char* p = s.text.data() + start;
    const char* end = s.text.data() + s.text.size();
    while (p < end) {
        const char* cr = std::find(p, end, '\r');
        draw_run(dc, s, p, static_cast<int>(cr - p));
        // A piece without a line end leaves out_x after its last character, where the next append
        // goes on.
        if (cr == end) break;
        s.out_x = 0;
        p = cr + 1;
        if (p < end && *p == '\n') {
            ++p;
            s.out_y += s.line_height;
            ++s.lines;
            SetScrollRange(hwnd, SB_VERT, 0, std::max(s.lines, 1), FALSE);
            if (s.out_y + s.line_height > s.client_height && !IsIconic(hwnd))
                SendMessage(hwnd, WM_VSCROLL, kScrollForText, 0);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

// Puts the print state back together with the text: were column kept, the next PRINT would reckon
// its separators from a line that is gone.
void clear(HWND hwnd, ViewportState& s) {
    s.text.clear();
    s.lines = s.first_line = s.hpos = s.out_x = s.out_y = 0;
    s.column = 0;
    s.separator = ';';
    SetScrollRange(hwnd, SB_VERT, 0, 1, FALSE);
    SetScrollPos(hwnd, SB_VERT, 0, TRUE);
    SetScrollPos(hwnd, SB_HORZ, 0, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void paint(HWND hwnd, ViewportState& s) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    if (!IsIconic(hwnd)) {
        const HGDIOBJ old = SelectObject(dc, s.font);
        const int first = ps.rcPaint.top / s.line_height + s.first_line;
        const int last = ps.rcPaint.bottom / s.line_height + s.first_line;
        const int left = ps.rcPaint.left / s.char_width + s.hpos;
        // One column more than the division gives, to cover a character cut by the right edge.
        // With 8-pixel characters, hpos 10 and a rectangle from 20 to 100, columns 12 to 22 are
        // drawn, starting at pixel 16.
        const int right = ps.rcPaint.right / s.char_width + s.hpos + 1;
        std::size_t at = 0;
        int line = 0;
        // There is no index of line starts, so the first wanted line is found by counting line
        // ends from the beginning.
        while (line < first && at < s.text.size()) {
            const std::size_t next = s.text.find("\r\n", at);
            if (next == std::string::npos) {
                at = s.text.size();
                break;
            }
            at = next + 2;
            ++line;
        }
        for (; line <= last && at <= s.text.size(); ++line) {
            std::size_t next = s.text.find("\r\n", at);
            const bool final = next == std::string::npos;
            if (final) next = s.text.size();
            const std::string_view row(s.text.data() + at, next - at);
            if (static_cast<int>(row.size()) > left) {
                const std::string_view shown =
                    row.substr(static_cast<std::size_t>(left),
                               static_cast<std::size_t>(std::max(0, right - left)));
                TabbedTextOut(dc, (ps.rcPaint.left / s.char_width) * s.char_width,
                              (line - s.first_line) * s.line_height, shown.data(),
                              static_cast<int>(shown.size()), 0, nullptr, 0);
            }
            if (final) break;
            at = next + 2;
        }
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
}

// Messages that arrive before WM_CREATE has set g_state, or after WM_DESTROY has emptied it, go to
// DefWindowProc; the cases of the second switch may therefore use s without a check.
LRESULT viewport_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ViewportState* s = g_state.get();
    switch (msg) {
        case WM_CREATE: {
            auto state = std::make_unique<ViewportState>();
            state->text.reserve(kCapacity);
            const HDC dc = GetDC(hwnd);
            // Eight points in pixels, rounded to the nearest: at 96 dots per inch (768 + 36) / 72
            // gives 11. The minus sign asks for the character height without the internal leading.
            state->font =
                CreateFont(-((GetDeviceCaps(dc, LOGPIXELSY) * 8 + 36) / 72), 0, 0, 0, FW_NORMAL, 0,
                           0, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, DEFAULT_PITCH, "Courier");
            if (state->font == 0) {
                ReleaseDC(hwnd, dc);
                // Makes CreateWindow fail, which viewport_open reports as an error. g_state is
                // still untouched here.
                return -1;
            }
            const HGDIOBJ old = SelectObject(dc, state->font);
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(hwnd, dc);
            state->char_width = std::max(1, tm.tmAveCharWidth);
            state->line_height = std::max(1, tm.tmHeight + tm.tmExternalLeading);
            g_state = std::move(state);
            return 0;
        }
        case WM_DESTROY:
            if (s != nullptr) DeleteObject(s->font);
            g_state.reset();
            return 0;
        default:
            break;
    }
    if (s == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_SIZE:
            s->client_width = LOWORD(lParam);
            s->client_height = HIWORD(lParam);
            update_vertical_range(hwnd, *s, TRUE);
            SetScrollRange(hwnd, SB_HORZ, 0, kColumns, FALSE);
            SetScrollPos(hwnd, SB_HORZ, s->hpos, TRUE);
            return 0;
        case WM_PAINT:
            paint(hwnd, *s);
            return 0;
        case WM_KEYDOWN: {
            const bool ctrl = GetKeyState(VK_CONTROL) < 0;
            WPARAM code = 0xFFFF;
            UINT bar = WM_VSCROLL;
            switch (wParam) {
                case VK_PRIOR:
                    code = SB_PAGEUP;
                    if (ctrl) bar = WM_HSCROLL;
                    break;
                case VK_NEXT:
                    code = SB_PAGEDOWN;
                    if (ctrl) bar = WM_HSCROLL;
                    break;
                case VK_END:
                    code = SB_BOTTOM;
                    break;
                case VK_HOME:
                    code = SB_TOP;
                    break;
                case VK_UP:
                    code = SB_LINEUP;
                    break;
                case VK_DOWN:
                    code = SB_LINEDOWN;
                    break;
                case VK_LEFT:
                    code = SB_LINEUP;
                    bar = WM_HSCROLL;
                    break;
                case VK_RIGHT:
                    code = SB_LINEDOWN;
                    bar = WM_HSCROLL;
                    break;
                default:
                    return 0;
            }
            // Keys go through the scroll messages, so that the keyboard and the scroll bars share
            // the same limits and the same updating.
            SendMessage(hwnd, bar, code, 0);
            return 0;
        }
        case WM_VSCROLL:
            scroll_vertically(hwnd, *s, wParam, LOWORD(lParam));
            return 0;
        case WM_HSCROLL:
            // The cast keeps the sign, which a leftward kScrollForText distance needs.
            scroll_horizontally(hwnd, *s, wParam, static_cast<std::int16_t>(LOWORD(lParam)));
            return 0;
        case kClear:
            clear(hwnd, *s);
            return 0;
        case kAppend:
            append(hwnd, *s, std::string_view(reinterpret_cast<const char*>(lParam), wParam));
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The class outlives the window, so opening a viewport again finds it registered already, and that
// counts as success.
bool register_viewport_class() {
    const HINSTANCE instance = load_library();
    WNDCLASS existing{};
    if (GetClassInfo(instance, kViewportClass, &existing)) return true;
    WNDCLASS wc{};
    wc.lpfnWndProc = &viewport_proc;
    wc.cbWndExtra = 2;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(IDC_ARROW)));
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = kViewportClass;
    return RegisterClass(&wc) != 0;
}

HWND find_viewport() {
    return FindWindow(kViewportClass, nullptr);
}

// An open viewport is left as it is, and the arguments are then not even looked at. Position and
// size come as pairs after the title, so 2 or 4 arguments mean half a pair and raise error 310.
void viewport_open(tagRUNCONTEXT* ctx) {
    if (find_viewport() != 0) return;
    const int given = arg_count(*ctx);
    if (given == 2 || given == 4) raise_error(*ctx, 310);
    std::string title = runtime_text(kTextViewportTitle);
    if (given >= 1) title = std::string(arg_ztext(*ctx, 0));
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = CW_USEDEFAULT, h = CW_USEDEFAULT;
    if (given >= 3) {
        const POINT p = twips_to_pixels({arg_int(*ctx, 1), arg_int(*ctx, 2)});
        x = p.x;
        y = p.y;
    }
    if (given >= 5) {
        w = arg_int(*ctx, 3);
        h = arg_int(*ctx, 4);
    }
    if (!register_viewport_class()) raise_error(*ctx, 301, 1);
    const HWND hwnd =
        CreateWindow(kViewportClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                     x, y, w, h, 0, 0, load_library(), nullptr);
    if (hwnd == 0) raise_error(*ctx, 301, 1);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
}

void viewport_close(tagRUNCONTEXT*) {
    if (const HWND hwnd = find_viewport()) DestroyWindow(hwnd);
}

void viewport_clear(tagRUNCONTEXT*) {
    if (const HWND hwnd = find_viewport()) SendMessage(hwnd, kClear, 0, 0);
}

// PRINT without a channel: items from position 0, each a descriptor word and
// its value.
void print_to_viewport(tagRUNCONTEXT* ctx) {
    const HWND hwnd = find_viewport();
    if (hwnd == 0 && g_echo.proc == nullptr) return;
    // References into the lasting state, so the next PRINT goes on from the column and separator
    // where this one stops. An open viewport's state takes precedence over the echo's.
    char& separator = hwnd != 0 ? g_state->separator : g_echo.separator;
    WORD& column = hwnd != 0 ? g_state->column : g_echo.column;
    std::string out;
    const int n = arg_count(*ctx);
    for (int k = 0; k < n; ++k) {
        const WORD word = item_descriptor(*ctx, 2 * k);
        out += separator_text(separator, column);
        // The high byte of the descriptor is the separator that follows the item. It is held back
        // and becomes text in the next round, or after the loop for the last item.
        separator = static_cast<char>(word >> 8);
        const PrintedItem item = print_item_text(*ctx, word, 2 * k + 1);
        out += item.text;
        column = static_cast<WORD>(column + item.counted);
    }
    out += separator_text(separator, column);
    if (out.empty()) return;
    if (hwnd != 0) {
        // Each piece stays below the length at which append would cut its start off. A text of
        // 40000 bytes goes as 16384, 16384 and 7232. SendMessage returns after the window has
        // copied the piece, so out may be freed afterwards.
        constexpr std::size_t kChunk = 16384;
        for (std::size_t at = 0; at < out.size(); at += kChunk) {
            const std::size_t len = std::min(kChunk, out.size() - at);
            SendMessage(hwnd, kAppend, static_cast<WPARAM>(len),
                        reinterpret_cast<LPARAM>(out.data() + at));
        }
    }
    if (g_echo.proc != nullptr) g_echo.proc(g_echo.user, out.data(), out.size());
}

constexpr Entry kEntries[] = {
    {103, viewport_open},
    {257, viewport_close},
    {258, viewport_clear},
    {164, print_to_viewport},
};

}  // namespace

// Starts the copy with a fresh separator and column. The user pointer is only stored and passed
// back, so it must stay valid for as long as proc is set.
void set_print_echo(PrintEchoProc proc, void* user) {
    g_echo.proc = proc;
    g_echo.user = user;
    g_echo.separator = ';';
    g_echo.column = 0;
}

std::string viewport_text() {
    return g_state ? g_state->text : std::string();
}

// The span points at the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const Entry> viewport_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
