#include "system_monitor.h"

#include "dde_server.h"
#include "engine_api.h"
#include "form_class.h"
#include "platform_seams.h"
#include "ps_flags.h"
#include "request_layer.h"
#include "system_dialogs.h"
#include "system_properties.h"
#include "win/cursor.h"
#include "win/gdi.h"
#include "win/resources.h"
#include "win/user.h"

namespace quorvue {

namespace {

win::HWND hwndMonitor = 0;
win::HWND hwndServer = 0;
win::HWND hwndOutput = 0;
win::HWND hwndCommandLine = 0;
win::HINSTANCE monitorInstance = 0;
// What the monitor showed, kept beside the output area so that nothing is lost
// when the area is emptied or cannot take more.
std::string outputText;

constexpr int kCommandLineId = 1;
constexpr int kOutputId = 2;

void layout_monitor(win::HWND hwnd) {
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    if (hwndCommandLine) win::MoveWindow(hwndCommandLine, 5, 5, client.right - 10, 23, win::TRUE);
    if (hwndOutput)
        win::MoveWindow(hwndOutput, 0, 33, client.right,
                        client.bottom - 33 > 0 ? client.bottom - 33 : 0, win::TRUE);
}

win::LRESULT monitor_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_CREATE: {
            hwndCommandLine = win::CreateWindow(
                "Edit", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER | win::ES_AUTOHSCROLL,
                5, 5, 10, 23, hwnd, kCommandLineId, monitorInstance, nullptr);
            hwndOutput = win::CreateWindow(
                "Edit", "",
                win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER | win::WS_VSCROLL |
                    win::WS_HSCROLL | win::ES_MULTILINE | win::ES_AUTOVSCROLL,
                0, 33, 10, 10, hwnd, kOutputId, monitorInstance, nullptr);
            const win::HGDIOBJ font = win::GetStockObject(win::SYSTEM_FIXED_FONT);
            if (hwndCommandLine) win::SendMessage(hwndCommandLine, win::WM_SETFONT, font, 0);
            if (hwndOutput) win::SendMessage(hwndOutput, win::WM_SETFONT, font, 0);
            win::SetWindowWord(hwnd, 0, 0);
            layout_monitor(hwnd);
            return 0;
        }
        case win::WM_SIZE:
            layout_monitor(hwnd);
            return 0;
        case win::WM_SETFOCUS:
            if (hwndCommandLine) win::SetFocus(hwndCommandLine);
            return 0;
        case win::WM_SETTEXT: {
            // The caption never changes: a text set here is appended to the output.
            const char* text = reinterpret_cast<const char*>(lParam);
            if (text && *text) {
                outputText += text;
                if (hwndOutput) {
                    const int end = win::GetWindowTextLength(hwndOutput);
                    win::SendMessage(hwndOutput, win::EM_SETSEL, 0, win::MAKELPARAM(end, end));
                    win::SendMessage(hwndOutput, win::EM_REPLACESEL, 0, lParam);
                }
            }
            return win::TRUE;
        }
        case win::WM_CLOSE:
            if (win::IsWindowVisible(hwnd)) win::ShowWindow(hwnd, win::SW_HIDE);
            return 0;
        case win::WM_USER + 1:
            return HRQST != NO_HANDLE;
        case win::WM_TIMER:
            // Timers named by a task run that task's exit command.
            if (wParam > 1) run_exit_command(static_cast<win::HTASK>(wParam));
            return 0;
        case win::WM_DESTROY:
            free_exit_watches(hwnd);
            return 0;
        default:
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

bool register_monitor_class(win::HINSTANCE instance) {
    monitorInstance = instance;
    win::WNDCLASS monitor{};
    monitor.style = win::CS_VREDRAW;
    monitor.lpfnWndProc = monitor_proc;
    monitor.cbWndExtra = 2;
    monitor.hInstance = instance;
    monitor.hCursor = win::LoadCursor(0, win::MAKEINTRESOURCE(win::IDC_ARROW));
    monitor.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH));
    monitor.lpszClassName = kMonitorClass;
    return win::RegisterClass(&monitor) != 0;
}

win::BOOL PM_STARTMONITOR() {
    win::WORD session = 0;
    if (HSHELLGETSESSION(&session) != 0) return win::FALSE;
    HSESSION = session;
    if (hwndMonitor) {
        if (win::IsWindowVisible(hwndMonitor)) win::ShowWindow(hwndMonitor, win::SW_HIDE);
        return win::TRUE;
    }
    const int width = win::GetSystemMetrics(win::SM_CXFULLSCREEN);
    const int height = win::GetSystemMetrics(win::SM_CYFULLSCREEN);
    hwndMonitor = win::CreateWindow(
        kMonitorClass, "System Monitor",
        win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME | win::WS_MAXIMIZEBOX, width * 3 / 5,
        height - 180, width * 2 / 5, 180, 0, 0, monitorInstance, nullptr);
    if (!hwndMonitor) return win::FALSE;
    hwndServer =
        win::CreateWindow(kFormClass, "", 0, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                          win::CW_USEDEFAULT, win::CW_USEDEFAULT, 0, 0, monitorInstance, nullptr);
    if (!hwndServer) return win::FALSE;
    PM_CREATEDDESERVER();
    win::ShowWindow(hwndMonitor, win::SW_HIDE);
    return win::TRUE;
}

void destroy_monitor() {
    PM_DELETEDDESERVER();
    if (hwndServer) win::DestroyWindow(hwndServer);
    if (hwndMonitor) win::DestroyWindow(hwndMonitor);
    hwndServer = hwndMonitor = hwndOutput = hwndCommandLine = 0;
    outputText.clear();
}

win::HWND monitor_window() {
    return hwndMonitor;
}
win::HWND server_window() {
    return hwndServer;
}

void monitor_append(std::string_view text) {
    if (text.empty()) return;
    const std::string copy(text);
    if (hwndMonitor)
        win::SetWindowText(hwndMonitor, copy.c_str());
    else
        outputText += copy;
}

win::HWND monitor_command_line() {
    return hwndCommandLine;
}

win::HWND monitor_output_area() {
    return hwndOutput;
}

std::string monitor_output() {
    return outputText;
}

win::DWORD PM_HALT(win::LPSTR name) {
    if (HRQST != NO_HANDLE) {
        reply_empty(HRQST);
        HCAPIRELEASEREQUEST(HRQST);
        PSFLAGS &= static_cast<win::WORD>(~PSF_GETEVENT);
        HRQST = NO_HANDLE;
        PM_MONITORPRINTF("\r\nPending request halted");
    }
    if (hwndMonitor) win::KillTimer(hwndMonitor, 1);
    PSFLAGS &= static_cast<win::WORD>(~PSF_QUERYEND);
    // A halted request can no longer end its modal state: the windows it
    // disabled are enabled again.
    if (PSFLAGS & (PSF_MODAL1 | PSF_MODAL2)) PM_SETMODAL(0, 0);
    if (hwndServer) win::SendMessage(hwndServer, win::WM_CLOSE, 0, 0);
    return 1;
}

}  // namespace quorvue
