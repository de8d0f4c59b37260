// The tool bar, its buttons and the tip popup.
#include "tool_bar.h"

#include <array>
#include <cstdio>
#include <string>

#include "bitmaps.h"
#include "controls/bttncur.h"
#include "debug_state.h"
#include "debugger_dialogs.h"
#include "dialog_styles.h"
#include "frame.h"
#include "status_bars.h"
#include "win/control_constants.h"
#include "win/gdi.h"
#include "win/help.h"
#include "win/input.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/timers.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;

// Builds a row of owner-drawn buttons with a delayed tip popup and turns their clicks into
// commands for the frame. One table drives it all: a button's index there also selects its window,
// bitmap and saved window procedure in g_ribbon. Mouse messages reach the subclassed button first,
// which sets the help line and tip and starts a timer on the ribbon; the ribbon shows the tip when
// the timer fires. Clicks arrive at the ribbon as WM_COMMAND and go through RibbonCommand.
constexpr UINT kTipText = 1043, kShowPending = 1032, kTipTimer = 100, kTipDelay = 500;
constexpr int kButtonWidth = 24, kButtonHeight = 22, kFirstX = 6, kStep = 23, kGap = 12;
constexpr int kTipWidth = 40, kTipHeight = 18;
constexpr WORD kHelpButton = 227, kViewButton = 1159, kCurrentButton = 1164;
constexpr int kHelpImage = 7;
constexpr COLORREF kTipColor = RGB(0, 255, 0);

struct Button {
    WORD id;
    // Resource name of the picture; null for the help button, which is drawn from a built-in image
    // number instead.
    const char* bitmap;
    UINT tip;
    // Serves twice: as the WM_COMMAND id sent to the frame and as the string id of the help line.
    UINT command;
};

// The order fixes the position on the bar, and button_x puts its gaps before indexes 3, 6 and 10,
// so inserting an entry shifts the groups.
constexpr Button kButtons[] = {
    {1160, "open_ssp", 9111, 920}, {1162, "open_ins", 9113, 921},     {1161, "open_eve", 9112, 104},
    {1159, "view_src", 9115, 922}, {1164, "viewexec", 9122, 925},     {1165, "dbg_hist", 9116, 923},
    {1166, "stepinto", 9117, 302}, {1167, "stepover", 9118, 303},     {1168, "dbg_go", 9119, 300},
    {1169, "edit_bp", 9120, 402},  {kHelpButton, nullptr, 9121, 704},
};
constexpr std::size_t kCount = std::size(kButtons);

struct Ribbon {
    std::array<HWND, kCount> windows{};
    // The window procedures from before the subclassing; 0 where the window could not be created.
    std::array<LONG, kCount> previous{};
    std::array<HBITMAP, kCount> bitmaps{};
    // True from button down to button up, which keeps point_at from running while a button is
    // pressed.
    bool held = false;
    // The text last given to the popup; while it stays the same, the popup is neither moved nor
    // refilled.
    std::string tip;
};
Ribbon g_ribbon;

// The tip popup's own state.
struct Tip {
    HWND text = 0;
    HFONT font = 0;
    HBRUSH brush = 0;
};
Tip g_tip;

// Returns -1 for a window that is not on the bar, or once g_ribbon has been reset; callers must
// test for it before indexing.
int index_of(HWND button) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (g_ribbon.windows[i] == button) return static_cast<int>(i);
    return -1;
}

// The step is one pixel less than the button width, so neighbours in a group share an edge. Index
// 6 stands at 6 + 6 * 23 + 2 * 12 = 168.
int button_x(std::size_t i) {
    int x = kFirstX + static_cast<int>(i) * kStep;
    if (i >= 3) x += kGap;
    if (i >= 6) x += kGap;
    if (i >= 10) x += kGap;
    return x;
}

// Draws a white line along the top and a black one along the bottom, then puts the caller's pen
// back.
void edges(HDC dc, int width, int height) {
    const HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, width, 0);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, height - 1, nullptr);
    LineTo(dc, width, height - 1);
    SelectObject(dc, old);
}

void paint_edges(HWND hwnd) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    edges(dc, r.right, r.bottom);
    EndPaint(hwnd, &ps);
}

// Also stops a pending timer, or the tip would still pop up after the pointer has moved on.
void hide_tip(HWND ribbon) {
    if (g_dbg.hwndTip) ShowWindow(g_dbg.hwndTip, SW_HIDE);
    KillTimer(ribbon, kTipTimer);
}

void create_buttons(HWND ribbon) {
    for (std::size_t i = 0; i < kCount; ++i) {
        const Button& b = kButtons[i];
        g_ribbon.bitmaps[i] = b.bitmap ? LoadBitmap(g_dbg.hInstance, b.bitmap) : 0;
        const HWND w =
            CreateWindow("Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, button_x(i),
                         (kRibbonHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight, ribbon,
                         static_cast<HMENU>(b.id), g_dbg.hInstance, nullptr);
        // Stored before the subclassing, because BUTTONWNDPROC finds its saved procedure by
        // looking up this handle.
        g_ribbon.windows[i] = w;
        g_ribbon.previous[i] =
            w ? SetWindowLong(w, GWL_WNDPROC, LongFromWndProc(BUTTONWNDPROC)) : 0;
    }
    // A popup can reach below the ribbon, and being disabled it takes no mouse input. Its position
    // here is provisional; point_at moves it under a button.
    g_dbg.hwndTip = CreateWindow("HelpWindow", "", WS_POPUP | WS_DISABLED | WS_BORDER, 10, 10,
                                 kTipWidth, kTipHeight, ribbon, 0, g_dbg.hInstance, nullptr);
}

void draw_button(const DRAWITEMSTRUCT& d) {
    UINT state = bttncur::kUp;
    if (!IsWindowEnabled(d.hwndItem))
        state = bttncur::kDisabled;
    else if (d.itemState == (ODS_SELECTED | ODS_FOCUS))
        state = bttncur::kPressed;
    const int i = index_of(d.hwndItem);
    if (i < 0) return;
    const bool help = kButtons[i].id == kHelpButton;
    BTTNCURDRAWBUTTON(d.hDC, d.rcItem.left, d.rcItem.top, kButtonWidth, kButtonHeight,
                      help ? 0 : g_ribbon.bitmaps[static_cast<std::size_t>(i)], kPictureWidth,
                      kPictureHeight, help ? kHelpImage : 0, state);
}

// The button's help line in the help bar.
void show_help(int i) {
    ShowHelpLine(LoadText(kButtons[i].command).c_str());
}

// Runs on every mouse move over a button while none is held. The help line changes at once, the
// tip only after a delay.
void point_at(HWND button, int i) {
    show_help(i);
    const std::string tip = LoadText(kButtons[i].tip);
    if (!g_dbg.hwndTip) return;
    if (tip != g_ribbon.tip) {
        g_ribbon.tip = tip;
        RECT r{};
        GetWindowRect(button, &r);
        SetWindowPos(g_dbg.hwndTip, 0, r.left, r.bottom + 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessage(g_dbg.hwndTip, kTipText, 0, reinterpret_cast<LPARAM>(tip.c_str()));
    }
    // Setting a timer that is already running restarts it, so the tip appears only after the
    // pointer has rested for 500 milliseconds.
    if (!IsWindowVisible(g_dbg.hwndTip)) SetTimer(g_dbg.hwndRibbon, kTipTimer, kTipDelay, nullptr);
}

// Hands the current procedure name and line to the source window through the pending fields of
// g_dbg. SendMessage returns only after the receiver has finished, so the fields can be cleared at
// the end.
void show_current_line() {
    g_dbg.nPending = PENDING_GOTO;
    if (!g_dbg.hwndSource) SendMessage(g_dbg.hwndFrame, WM_COMMAND, 550, 0);
    std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", g_dbg.lpProcName);
    g_dbg.nTargetLine = g_dbg.nLine;
    // The handle is tested again since the command above may have changed it; the line is sent
    // only if the window answers the first message with non-zero.
    if (g_dbg.hwndSource && SendMessage(g_dbg.hwndSource, kShowPending, 0, 1))
        SendMessage(g_dbg.hwndSource, WM_VSCROLL, 100, g_dbg.nTargetLine);
    g_dbg.nPending = PENDING_NONE;
    g_dbg.lpPending[0] = 0;
}

}  // namespace

int CreateRibbon(HWND frame) {
    RECT r{};
    GetClientRect(frame, &r);
    // WM_CREATE arrives inside this call, so the buttons and the tip window already exist when it
    // returns.
    g_dbg.hwndRibbon = CreateWindow("DebugRibbon", "", WS_CHILD | WS_VISIBLE, 0, 0, r.right,
                                    kRibbonHeight, frame, 0, g_dbg.hInstance, nullptr);
    return kRibbonHeight;
}

void FreeRibbonBitmaps() {
    // Each handle is zeroed after deletion, so a second call does nothing.
    for (HBITMAP& b : g_ribbon.bitmaps) {
        if (b) DeleteObject(b);
        b = 0;
    }
}

// While fResume is set, only the help button gets through and the others just beep. Help, view and
// current line have their own handling; the rest send the command from the table, and an id not
// found there is ignored.
void RibbonCommand(WORD id) {
    if (g_dbg.fResume && id != kHelpButton) {
        MessageBeep(0);
        return;
    }
    const WORD app = AppState();
    const auto frame = [](UINT command) { SendMessage(g_dbg.hwndFrame, WM_COMMAND, command, 0); };
    switch (id) {
        case kHelpButton:
            WinHelp(g_dbg.hwndFrame, kHelpFile, HELP_CONTEXT, 5999);
            return;
        case kViewButton:
            if (g_dbg.hwndSource)
                SendMessage(g_dbg.hwndSource, WM_LBUTTONDBLCLK, MK_CONTROL, 0);
            else
                MessageBeep(0);
            return;
        case kCurrentButton:
            show_current_line();
            return;
        default:
            break;
    }
    for (const Button& b : kButtons) {
        if (b.id != id) continue;
        // These three commands are sent only when AppState returns 1; otherwise the button beeps.
        const bool needs_app = b.command == 920 || b.command == 921 || b.command == 104;
        if (needs_app && app != 1)
            MessageBeep(0);
        else
            frame(b.command);
        return;
    }
}

LRESULT DEBUGRBNWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // Set here because CreateRibbon's own assignment happens only after CreateWindow
            // returns.
            g_dbg.hwndRibbon = hwnd;
            create_buttons(hwnd);
            return 0;
        case WM_PAINT:
            paint_edges(hwnd);
            return 0;
        case WM_DRAWITEM:
            if (lParam) draw_button(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            // Comes first, so that no tip stays up while the command runs.
            hide_tip(hwnd);
            RibbonCommand(LOWORD(wParam));
            return 0;
        case WM_TIMER:
            // Shown without activation, so the active window keeps its place; killing the timer
            // afterwards makes it fire once.
            if (g_dbg.hwndTip && !IsWindowVisible(g_dbg.hwndTip))
                ShowWindow(g_dbg.hwndTip, SW_SHOWNOACTIVATE);
            KillTimer(hwnd, kTipTimer);
            return 0;
        case WM_MOUSEMOVE:
            // The pointer is over the bare bar between buttons, so the help line of the last
            // button is blanked.
            if (g_dbg.hwndStatus && g_dbg.hwndStatus2 && !IsWindowVisible(g_dbg.hwndStatus))
                ShowHelpLine("");
            hide_tip(hwnd);
            return 0;
        case WM_SETFOCUS:
            // The bar never keeps the focus, so keystrokes go on to the frame.
            SetFocus(g_dbg.hwndFrame);
            return 0;
        case WM_DESTROY:
            // The parent gets WM_DESTROY before its children are destroyed. The saved procedures
            // must go back before g_ribbon is reset, or the buttons' last messages would find no
            // entry in index_of.
            for (std::size_t i = 0; i < kCount; ++i)
                if (g_ribbon.windows[i] && g_ribbon.previous[i])
                    SetWindowLong(g_ribbon.windows[i], GWL_WNDPROC, g_ribbon.previous[i]);
            FreeRibbonBitmaps();
            g_ribbon = Ribbon{};
            // IsWindow covers a popup that has already been destroyed by other means.
            if (g_dbg.hwndTip && IsWindow(g_dbg.hwndTip)) DestroyWindow(g_dbg.hwndTip);
            g_dbg.hwndRibbon = 0;
            g_dbg.hwndTip = 0;
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Watches the mouse only while the STOPPED flag is set, and passes every message on to the saved
// procedure, so the button still clicks and paints as usual.
LRESULT BUTTONWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int i = index_of(hwnd);
    if (i < 0) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (g_dbg.wStopFlags & STOPPED) {
        switch (msg) {
            case WM_MOUSEMOVE:
                if (!g_ribbon.held) point_at(hwnd, i);
                break;
            case WM_LBUTTONDOWN:
                show_help(i);
                g_ribbon.held = true;
                break;
            case WM_LBUTTONUP:
                ShowHelpLine("");
                g_ribbon.held = false;
                break;
            default:
                break;
        }
    }
    return CallWindowProc(g_ribbon.previous[static_cast<std::size_t>(i)], hwnd, msg, wParam,
                          lParam);
}

LRESULT HELPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            LOGFONT lf{};
            // A positive height asks for a cell height, which includes the internal leading.
            lf.lfHeight = 10;
            std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "MS Sans Serif");
            g_tip.font = CreateFontIndirect(&lf);
            g_tip.brush = CreateSolidBrush(kTipColor);
            // Inset from the edges so the lines drawn by paint_edges stay visible around the text.
            g_tip.text = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 1, 1, kTipWidth - 4,
                                      kTipHeight - 5, hwnd, 0, g_dbg.hInstance, nullptr);
            if (g_tip.text) SendMessage(g_tip.text, WM_SETFONT, g_tip.font, 0);
            return 0;
        }
        case WM_PAINT:
            paint_edges(hwnd);
            return 0;
        case WM_CTLCOLOR:
            // The low word of lParam holds the control's handle here and wParam its device
            // context. The text background and the returned brush share one colour, so the whole
            // field is filled evenly.
            if (static_cast<HWND>(LOWORD(lParam)) == g_tip.text) {
                SetBkColor(static_cast<HDC>(wParam), kTipColor);
                return static_cast<LRESULT>(g_tip.brush);
            }
            break;
        case kTipText:
            // The static control keeps its own copy, so the string in point_at may go out of scope
            // afterwards.
            if (g_tip.text) SetWindowText(g_tip.text, reinterpret_cast<const char*>(lParam));
            return 0;
        case WM_DESTROY:
            // The brush is handed out at each repaint of the text and the font stays selected in
            // the control, so both live until the popup is destroyed.
            if (g_tip.brush) DeleteObject(g_tip.brush);
            if (g_tip.font) DeleteObject(g_tip.font);
            g_tip = Tip{};
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace hlv
