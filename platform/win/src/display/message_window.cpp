// Message boxes on the live display: a box of the desktop's own windows (the
// text and a row of buttons) that the person answers with the mouse or the
// keyboard (Enter, Escape, Tab, arrows, a button's letter), in a modal loop.
#include "message_window.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "win/controls.h"
#include "win/desktop.h"
#include "win/gdi.h"
#include "win/message_box.h"
#include "win/paint.h"
#include "win/user.h"

namespace win::display {
namespace {

// Builds a message box from ordinary windows, runs it modally and returns the id of the chosen
// button. Mouse clicks arrive as commands at the window procedure, while keys are caught by a
// filter inside the modal loop. Both record the answer in one state object on the stack of the
// running call, which the procedure finds through a static pointer. The loop ends when that state
// is marked done, and only then is the window destroyed.
constexpr int kTextId = 0xFFFF;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 24;
constexpr int kGap = 12;

struct Box {
    int answer = 0;
    bool done = false;
};

// Points into the stack frame of the innermost running box, so it has to be put back before that
// call returns. It is null when no box is waiting.
Box*& current_box() {
    static Box* b = nullptr;
    return b;
}

const char* label(int id) {
    switch (id) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "&Abort";
        case IDRETRY:
            return "&Retry";
        case IDIGNORE:
            return "&Ignore";
        case IDYES:
            return "&Yes";
        case IDNO:
            return "&No";
        default:
            return "";
    }
}

LRESULT box_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Box* box = current_box();
    // The control id is in wParam and the notification code in the high word of lParam. The text's
    // id is excluded so that it can never become an answer.
    if (m == WM_COMMAND && box && LOWORD(w) != kTextId && HIWORD(l) == BN_CLICKED) {
        box->answer = LOWORD(w);
        box->done = true;
        return 0;
    }
    if (m == WM_CLOSE) {
        if (box) {
            box->answer = IDCANCEL;  // checked against the buttons by MessageBox
            box->done = true;
        }
        return 0;
    }
    if (m == WM_PAINT) {
        // The text and buttons are child windows that paint themselves; this pair only marks the
        // box's own area as painted, without which WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

desktop::BuiltinClass box_class{{0, box_proc, 0, 0, 0, 0, 0, static_cast<HBRUSH>(COLOR_WINDOW + 1),
                                 nullptr, "QvLiveMessageBox"}};

// The text's size in the system font, wrapped at `width`.
SIZE measure(std::string_view text, int width) {
    const HDC dc = GetDC(0);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, width, 0};
    const std::string s(text);
    // DT_CALCRECT only computes the rectangle. DT_NOPREFIX matches the SS_NOPREFIX of the text
    // window, so an '&' is measured as the character it is shown as.
    DrawText(dc, s.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The button with this mnemonic letter, or 0.
HWND button_with_letter(const std::vector<HWND>& buttons, int letter) {
    for (HWND b : buttons) {
        char text[32] = {};
        GetWindowText(b, text, sizeof text);
        const char* amp = std::strchr(text, '&');
        // Labels without a mnemonic answer to their first letter: O for "OK", C for "Cancel".
        const char c = amp ? amp[1] : text[0];
        if (std::toupper(static_cast<unsigned char>(c)) == std::toupper(letter)) return b;
    }
    return 0;
}

}  // namespace

int show_message_window(HWND owner, std::string_view text, std::string_view caption, UINT style) {
    int ids[3];
    const int n = message_box_buttons(style, ids);
    const SIZE t = measure(text, 400);
    const int buttons_width = n * kButtonWidth + (n - 1) * kGap;
    // With a text 100 wide and two buttons, the row takes 2 * 64 + 12 = 140, so the client area is
    // 140 + 24 = 164 wide and the row starts at 12.
    const int client_w = std::max<int>(t.cx, buttons_width) + 2 * kGap;
    // The three gaps lie above the text, between text and buttons, and below the buttons.
    const int client_h = t.cy + kButtonHeight + 3 * kGap;
    RECT r{0, 0, client_w, client_h};
    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    AdjustWindowRect(&r, frame, FALSE);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    const std::string title(caption);
    const HWND box = CreateWindow("QvLiveMessageBox", title.c_str(), frame, x, y, w, h,
                                  IsWindow(owner) ? owner : 0, 0, 0, nullptr);
    if (!box) return message_box_default_button(style);
    const std::string body(text);
    CreateWindow("Static", body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kGap, kGap,
                 t.cx, t.cy, box, static_cast<HMENU>(kTextId), 0, nullptr);
    // The default-button bits count from zero once shifted: MB_DEFBUTTON2 is 0x100 and gives 1.
    // The limit keeps a style that names a button the box lacks on the last one.
    const int index = std::min<int>(static_cast<int>((style & MB_DEFMASK) >> 8), n - 1);
    std::vector<HWND> buttons;
    int bx = (client_w - buttons_width) / 2;
    for (int i = 0; i < n; ++i) {
        const DWORD bs = (i == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
        // Each button's control id is its answer, which is what both the click and the key path
        // report.
        buttons.push_back(CreateWindow("Button", label(ids[i]), WS_CHILD | WS_VISIBLE | bs, bx,
                                       t.cy + 2 * kGap, kButtonWidth, kButtonHeight, box,
                                       static_cast<HMENU>(ids[i]), 0, nullptr));
        bx += kButtonWidth + kGap;
    }
    ShowWindow(box, SW_SHOW);
    SetActiveWindow(box);
    SetFocus(buttons[static_cast<std::size_t>(index)]);

    Box state;
    // Saved so that a box opened while another is waiting hands the pointer back to it.
    Box* outer = current_box();
    current_box() = &state;
    const auto press = [&](HWND b) {
        if (!b) return;
        state.answer = GetDlgCtrlID(b);
        state.done = true;
    };
    const auto focused = [&]() -> std::size_t {
        const HWND f = GetFocus();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == f) return i;
        // With the focus elsewhere, Enter and the arrows work from the default button.
        return static_cast<std::size_t>(index);
    };
    // The box's keyboard: what the dialog keyboard does for a message box.
    const auto keys = [&](MSG& m) {
        // True means the message is used up; messages for windows outside the box pass through
        // untouched.
        if (m.hwnd != box && !IsChild(box, m.hwnd)) return false;
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            switch (m.wParam) {
                case VK_RETURN:
                case VK_SPACE:
                    press(buttons[focused()]);
                    return true;
                case VK_ESCAPE:
                    state.answer = message_box_escape_answer(style);
                    state.done = true;
                    return true;
                case VK_TAB:
                case VK_RIGHT:
                case VK_DOWN:
                case VK_LEFT:
                case VK_UP: {
                    const bool back = m.wParam == VK_LEFT || m.wParam == VK_UP ||
                                      (m.wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000));
                    const std::size_t k = buttons.size();
                    // Stepping back adds k - 1 so the unsigned index never drops below zero: with
                    // three buttons, back from 0 gives 2, and forward from 2 gives 0.
                    SetFocus(buttons[(focused() + (back ? k - 1 : 1)) % k]);
                    return true;
                }
                default:
                    // For letter keys the virtual key code equals the capital letter, so it can be
                    // compared with the labels directly.
                    if (const HWND b = button_with_letter(buttons, static_cast<int>(m.wParam))) {
                        press(b);
                        return true;
                    }
                    return false;
            }
        }
        return m.message == WM_CHAR || m.message == WM_SYSCHAR;
    };
    const bool ended = desktop::run_modal_loop(
        box, MSGF_MESSAGEBOX, [&] { return state.done; }, keys);
    current_box() = outer;
    DestroyWindow(box);
    // The escape answer stands in when the loop returns false and no button was chosen.
    return ended || state.done ? state.answer : message_box_escape_answer(style);
}

}  // namespace win::display
