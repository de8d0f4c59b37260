/*
 * Runs the System Monitor, a window with a command line and an output area, and beside it the
 * server window, whose word 0 carries the last exit code. Commands come from the Enter key, a
 * timer or other code and end in PM_EXECUTECOMMAND, which handles a few verbs itself and submits
 * the rest to the engine. The monitor's timers also drive one scheduled procedure and the exit
 * commands of started tasks; both are tried again later while the server is busy. The class must
 * be registered before PM_STARTMONITOR, and destroy_monitor releases what the windows hold.
 */
#include "system_monitor.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dde_server.h"
#include "engine_api.h"
#include "form_class.h"
#include "form_closing.h"
#include "form_procedure.h"
#include "object_registry.h"
#include "platform_seams.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "startup.h"
#include "system_dialogs.h"
#include "system_properties.h"
#include "win/atoms.h"
#include "win/control_constants.h"
#include "win/cursor.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/timers.h"
#include "win/user.h"
#include "window_builder.h"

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

// Timers of the monitor: the retry of the command line, the scheduled
// procedure; a timer named by a task retries that task's exit command.
constexpr win::UINT kCommandTimer = 0;
constexpr win::UINT kCommandRetry = 500;
constexpr win::UINT kBusyRetry = 200;
constexpr win::UINT kFirstScheduleRun = 100;
// Splits the timer ids: 0 is the command line, 1 to 32 are schedule timers, and anything larger is
// a task handle.
constexpr win::UINT kLastScheduleTimer = 32;
constexpr win::WORD kMonitorCommand = 8244;  // the main window's System Monitor item
constexpr char kStartWindowCommand[] = "RUN START_WINDOW ''";

// The command line's original window procedure, to which PM_CMDLINEPROC passes everything except
// Enter.
win::WNDPROC editProc = nullptr;

bool server_busy() {
    return hwndServer && win::SendMessage(hwndServer, PM_QUERYBUSY, 0, 0) != 0;
}

std::string command_line_text() {
    if (!hwndCommandLine) return {};
    const int length = win::GetWindowTextLength(hwndCommandLine);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    win::GetWindowText(hwndCommandLine, text.data(), length + 1);
    // The reported length can exceed what is really copied, so the text is cut at its first null.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// Runs what the command line holds.
void run_command_line() {
    std::string text = command_line_text();
    // PM_EXECUTECOMMAND changes its text to upper case in place; it works on this copy, so the
    // edit keeps what was typed.
    if (!text.empty()) PM_EXECUTECOMMAND(text.data(), win::TRUE);
}

// The monitor's timers all arrive here once they are killed.
void timer_command(win::WPARAM id, win::LPARAM lParam) {
    // Also reached without a timer, through the message PM_NOTIFYCALLBACK posts with the task as
    // id and the exit code as lParam.
    if (id > kLastScheduleTimer)
        PM_TASKEXITCOMMAND(static_cast<win::WORD>(id), static_cast<win::WORD>(lParam));
    else if (id >= 1)
        PM_SCHEDULETIMER(static_cast<win::WORD>(id));
    else
        run_command_line();
}

// One number of a "h:m:s" or "m/d/y" text; a missing part reads as 0.
int part_of(std::string_view text, char mark, std::size_t n) {
    const std::string part(qv::field(text, mark, n));
    return std::atoi(part.c_str());
}

void layout_monitor(win::HWND hwnd) {
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    if (hwndCommandLine) win::MoveWindow(hwndCommandLine, 5, 5, client.right - 10, 23, win::TRUE);
    // The output starts at 33, which is the command line's 23 plus a margin of 5 above and below.
    // A client area 20 high would leave -13, so the height is held at 0.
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
            if (hwndCommandLine) {
                // The old procedure has to be saved before it is replaced; afterwards the window
                // would only report PM_CMDLINEPROC.
                editProc =
                    win::WndProcFromLong(win::GetWindowLong(hwndCommandLine, win::GWL_WNDPROC));
                win::SetWindowLong(hwndCommandLine, win::GWL_WNDPROC,
                                   win::LongFromWndProc(PM_CMDLINEPROC));
            }
            win::SetWindowWord(hwnd, 0, 0);
            // The edits were created with placeholder sizes and get their real ones here.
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
                // Kept before the edit is touched, so the text is not lost if the edit has no room
                // for it.
                outputText += text;
                if (hwndOutput) {
                    // An empty selection at the very end turns the replacement into an append.
                    const int end = win::GetWindowTextLength(hwndOutput);
                    win::SendMessage(hwndOutput, win::EM_SETSEL, 0, win::MAKELPARAM(end, end));
                    win::SendMessage(hwndOutput, win::EM_REPLACESEL, 0, lParam);
                }
            }
            return win::TRUE;
        }
        case win::WM_CLOSE:
            // The main window's item hides the monitor and keeps its check mark
            // in line; without a main window the monitor hides itself.
            if (!win::IsWindowVisible(hwnd)) return 0;
            if (hwndMain) win::SendMessage(hwndMain, win::WM_COMMAND, kMonitorCommand, 0);
            // Closing only hides the window and never destroys it, so its handle, timers and
            // properties stay usable.
            if (win::IsWindowVisible(hwnd)) win::ShowWindow(hwnd, win::SW_HIDE);
            return 0;
        case win::WM_COMMAND:
            // An edit that cannot take more: the output area starts again.
            if (win::HIWORD(lParam) == win::EN_ERRSPACE || win::HIWORD(lParam) == win::EN_MAXTEXT) {
                win::MessageBeep(0);
                // This goes to the edit and not to the monitor, so outputText keeps everything
                // shown so far.
                if (hwndOutput) win::SetWindowText(hwndOutput, "");
            }
            return 0;
        case win::WM_TIMER:
            // Windows timers repeat until killed, while these are meant to fire once. Killing
            // comes first because the command may start a timer with the same id again, which a
            // later kill would remove.
            win::KillTimer(hwnd, static_cast<win::UINT>(wParam));
            // A retried exit command keeps the exit code the task ended with.
            timer_command(wParam, wParam > kLastScheduleTimer && hwndServer
                                      ? win::GetWindowWord(hwndServer, 0)
                                      : 0);
            return 0;
        // Sent by PM_NOTIFYCALLBACK when a task with an exit command ends: wParam is the task,
        // lParam its exit code.
        case win::WM_USER + 2:
            timer_command(wParam, lParam);
            return 0;
        // Posted by PM_CMDLINEPROC for Enter; the character itself is not examined.
        case win::WM_CHAR:
            run_command_line();
            return 0;
        case win::WM_USER:
            if (hwndCommandLine) win::SetWindowText(hwndCommandLine, kStartWindowCommand);
            run_command_line();
            return 0;
        case win::WM_USER + 1:
            // Tells the sender whether an engine request is still waiting for its reply.
            return HRQST != NO_HANDLE;
        case win::WM_DESTROY:
            // Destroying a window does not free the memory blocks or the global atom its
            // properties refer to, so both are released here.
            free_exit_watches(hwnd);
            if (const win::ATOM atom = win::RemoveProp(hwnd, "IDLP")) win::GlobalDeleteAtom(atom);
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
    // Provides the two extra bytes for window word 0, which WM_CREATE clears.
    monitor.cbWndExtra = 2;
    monitor.hInstance = instance;
    monitor.hCursor = win::LoadCursor(0, win::MAKEINTRESOURCE(win::IDC_ARROW));
    monitor.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH));
    monitor.lpszClassName = kMonitorClass;
    return win::RegisterClass(&monitor) != 0;
}

win::BOOL PM_STARTMONITOR() {
    win::WORD session = 0;
    // Without an engine session nothing is created. A repeated call renews the session and only
    // hides the monitor that already exists.
    if (HSHELLGETSESSION(&session) != 0) return win::FALSE;
    HSESSION = session;
    if (hwndMonitor) {
        if (win::IsWindowVisible(hwndMonitor)) win::ShowWindow(hwndMonitor, win::SW_HIDE);
        return win::TRUE;
    }
    // Places the monitor in the lower right: a screen area of 640 by 460 gives left 384, top 280,
    // width 256 and height 180.
    const int width = win::GetSystemMetrics(win::SM_CXFULLSCREEN);
    const int height = win::GetSystemMetrics(win::SM_CYFULLSCREEN);
    hwndMonitor = win::CreateWindow(
        kMonitorClass, "System Monitor",
        win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME | win::WS_MAXIMIZEBOX, width * 3 / 5,
        height - 180, width * 2 / 5, 180, 0, 0, monitorInstance, nullptr);
    if (!hwndMonitor) return win::FALSE;
    // Created with style 0 and not shown here; it serves as a target for messages and a place for
    // shared state.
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
    // Cleared only after the windows are gone, because WM_DESTROY is still handled during
    // DestroyWindow. The two edits go with the monitor as its children.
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
    // The monitor's WM_SETTEXT handler adds the text to outputText itself, so it must not be added
    // here as well. Without a monitor the text is only kept.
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

win::LRESULT PM_CMDLINEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Enter runs the line; the edit never sees it.
    if (msg == win::WM_CHAR && wParam == '\r') {
        // Posted, so the edit's own message is finished before the command runs.
        if (hwndMonitor) win::PostMessage(hwndMonitor, win::WM_CHAR, wParam, lParam);
        return 0;
    }
    return editProc ? win::CallWindowProc(editProc, hwnd, msg, wParam, lParam)
                    : win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// Returns the window handle of the object a command yields, 1 for another engine result, and 0
// when there is none or the command still waits. The text must be writable, since all of it,
// arguments included, is changed to upper case after being echoed as typed.
win::HWND PM_EXECUTECOMMAND(win::LPSTR text, win::BOOL fromMonitor) {
    if (!text) return 0;
    PM_MONITORPRINTF("\r\n%s", text);
    const win::HCURSOR previous =
        win::SetCursor(win::LoadCursor(0, win::MAKEINTRESOURCE(win::IDC_WAIT)));
    for (char* p = text; *p; ++p) *p = win::text::upper(*p);

    const std::string_view all(text);
    const std::size_t blank = all.find(' ');
    const std::string verb(all.substr(0, blank));
    std::string rest(blank == std::string_view::npos ? std::string_view() : all.substr(blank + 1));

    win::HWND answer = 0;
    if (verb == "EXEC") {
        answer = PM_STARTWINDOW(rest.c_str(), win::TRUE);
    } else if (verb == "APPEND" || verb == "ACTIVATE") {
        answer = PM_STARTWINDOW(rest.c_str(), win::FALSE);
    } else if (verb == "STOP") {
        // A bare STOP halts the pending work, while STOP with a window's name only closes that
        // window.
        PM_HALT(rest.empty() ? nullptr : rest.data());
    } else if (verb == "QUIT") {
        if (hwndMonitor) win::PostMessage(hwndMonitor, win::WM_CLOSE, 0, 0);
    } else if (server_busy()) {
        // The engine command waits: from the monitor it is tried again.
        if (fromMonitor && hwndMonitor)
            win::SetTimer(hwndMonitor, kCommandTimer, kCommandRetry, nullptr);
    } else if (const win::HGLOBAL result = PM_SUBMITREQUEST(HSESSION, text, nullptr, 9, 1)) {
        // The result block belongs to this function: its text is copied out before the block is
        // freed.
        const std::string name = win::block_text(result);
        win::GlobalFree(result);
        const win::HWND object = find_object(name);
        answer = object ? object : 1;
    }
    win::SetCursor(previous);
    return answer;
}

win::DWORD PM_HALT(win::LPSTR name) {
    if (name && *name) {
        const std::string window(name);
        // A single window is closed and nothing else is halted; 1 means it is really gone. For ALL
        // and SYSTEM the windows are closed first, and if that fails the halt stops here with 0.
        if (window != "ALL" && window != "SYSTEM") {
            const win::HWND hwnd = find_object(window);
            if (!hwnd || object_type_of(hwnd) != OT_WINDOW) return 0;
            win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
            return win::IsWindow(hwnd) ? 0 : 1;
        }
        if (!hwndServer || !PM_CLOSEWINDOWS(hwndServer)) return 0;
    }
    // The waiting request is answered before it is released, and HRQST is reset last so that the
    // released handle is not used again.
    if (HRQST != NO_HANDLE) {
        reply_empty(HRQST);
        HCAPIRELEASEREQUEST(HRQST);
        PSFLAGS &= static_cast<win::WORD>(~PSF_GETEVENT);
        HRQST = NO_HANDLE;
        PM_MONITORPRINTF("\r\nPending request halted");
    }
    if (hwndMonitor) win::KillTimer(hwndMonitor, kScheduleTimer);
    // Ends the task notifications that run_program registered, so later task exits no longer reach
    // PM_NOTIFYCALLBACK.
    win::NotifyUnRegister(0);
    PSFLAGS &= static_cast<win::WORD>(~PSF_QUERYEND);
    // A halted request can no longer end its modal state: the windows it
    // disabled are enabled again.
    if (PSFLAGS & (PSF_MODAL1 | PSF_MODAL2)) PM_SETMODAL(0, 0);
    if (hwndServer) win::SendMessage(hwndServer, win::WM_CLOSE, 0, 0);
    return 1;
}

std::string schedule_text() {
    // The schedule is kept as a global atom in the "IDLP" property. Its text has four fields:
    // procedure, arguments, time and date. An empty result means nothing is scheduled.
    const win::ATOM atom = hwndMonitor ? win::GetProp(hwndMonitor, "IDLP") : 0;
    if (!atom) return {};
    char text[256] = {};
    win::GlobalGetAtomName(atom, text, sizeof text);
    return text;
}

win::BOOL PM_STARTSCHEDULE() {
    const std::string text = schedule_text();
    if (text.empty()) return win::FALSE;
    const std::string time(qv::field(text, qv::FIELD_MARK, 3));
    const std::string date(qv::field(text, qv::FIELD_MARK, 4));
    const win::WORD delay = PM_DELAYUNTIL(time.c_str(), date.c_str());
    // A delay of 0 means already due; the procedure then still starts through the timer, after 100
    // ms, and not from within this call.
    return win::SetTimer(hwndMonitor, kScheduleTimer, delay ? delay : kFirstScheduleRun, nullptr) !=
           0;
}

win::BOOL PM_SCHEDULETIMER(win::WORD id) {
    const std::string text = schedule_text();
    if (text.empty()) return win::FALSE;
    std::string procedure(qv::field(text, qv::FIELD_MARK, 1));
    std::string arguments(qv::field(text, qv::FIELD_MARK, 2));
    const std::string time(qv::field(text, qv::FIELD_MARK, 3));
    const std::string date(qv::field(text, qv::FIELD_MARK, 4));
    // A single timer may cover only part of the wait, so the remaining time is worked out each
    // time and the same id is started again until nothing is left.
    if (const win::WORD delay = PM_DELAYUNTIL(time.c_str(), date.c_str())) {
        win::SetTimer(hwndMonitor, id, delay, nullptr);
        return win::FALSE;
    }
    // The schedule is still stored at this point, so the next attempt in 200 ms finds it
    // unchanged.
    if (server_busy()) {
        win::SetTimer(hwndMonitor, id, kBusyRetry, nullptr);
        return win::FALSE;
    }
    // Due: the procedure runs once.
    if (const win::ATOM atom = win::RemoveProp(hwndMonitor, "IDLP")) win::GlobalDeleteAtom(atom);
    // A leading "!" marks a program to start instead of an engine procedure; its arguments field
    // is then the show value.
    if (!procedure.empty() && procedure[0] == '!') {
        const win::UINT show =
            arguments.empty() ? win::SW_SHOW : static_cast<win::UINT>(std::atoi(arguments.c_str()));
        return win::WinExec(procedure.c_str() + 1, show) >= 32;
    }
    const std::string command = "RUN " + procedure;
    if (const win::HGLOBAL result = PM_SUBMITREQUEST(
            HSESSION, command.c_str(), arguments.empty() ? nullptr : arguments.data(), 1, 0))
        win::GlobalFree(result);
    return win::TRUE;
}

// Gives the milliseconds until the moment, capped at kLongestDelay, or 0 when it has come or no
// time is given. Without a date the time is taken as today's.
win::WORD PM_DELAYUNTIL(win::LPCSTR time, win::LPCSTR date) {
    if (!time || !*time) return 0;
    const win::clock::DateTime now = win::clock::local_time();
    if (date && *date) {
        int year = part_of(date, '/', 3);
        // Years are compared as counted from 1900, so 1995 and 95 mean the same.
        if (year > 1900) year -= 1900;
        // Only the sign matters, so every month counts as 31 days; days of a month differ by at
        // most 30 and cannot outweigh a month. From 2/28 to 3/1 gives 31 - 27 = 4, which is later.
        const long days = (static_cast<long>(year - (now.year - 1900)) * 12 +
                           (part_of(date, '/', 1) - now.month)) *
                              31 +
                          (part_of(date, '/', 2) - now.day);
        if (days < 0) return 0;
        if (days > 0) return kLongestDelay;
    }
    const long seconds = static_cast<long>(part_of(time, ':', 1)) * 3600 +
                         part_of(time, ':', 2) * 60 + part_of(time, ':', 3) -
                         (static_cast<long>(now.hour) * 3600 + now.minute * 60 + now.second);
    if (seconds <= 0) return 0;
    // The result has to fit 16 bits: 65 seconds give 65000, while 66 seconds would be 66000 and
    // are replaced by the longest delay.
    return seconds * 1000 >= 65536 ? kLongestDelay : static_cast<win::WORD>(seconds * 1000);
}

std::string exit_watch_name(win::HTASK task) {
    char name[8];
    // Upper case without padding, so task 0x1F7 gives "1F7". free_exit_watches recognises watches
    // by this form, so the two must change together.
    std::snprintf(name, sizeof name, "%X", static_cast<unsigned>(task));
    return name;
}

win::HGLOBAL PM_TASKEXITCOMMAND(win::WORD task, win::WORD exitCode) {
    // Stored before the command is submitted, so the code is already in place when it runs, and on
    // a retry too.
    if (hwndServer) win::SetWindowWord(hwndServer, 0, exitCode);
    if (!hwndMonitor) return 0;
    const std::string name = exit_watch_name(task);
    const win::HANDLE watch = win::GetProp(hwndMonitor, name.c_str());
    // The waiting marker is not a memory block, so its property is removed without freeing
    // anything.
    if (!watch || watch == kExitCodeWatch) {
        win::RemoveProp(hwndMonitor, name.c_str());
        return 0;
    }
    const std::string text = win::block_text(watch);
    const std::size_t mark = text.find(qv::FIELD_MARK);
    const std::string command = text.substr(0, mark);
    std::string arguments = mark == std::string::npos ? std::string() : text.substr(mark + 1);
    if (command == "RUN RUN_EVENT" && (PSFLAGS & PSF_GETEVENT)) {
        // The engine waits for the next event: the event record is its reply.
        PSFLAGS &= static_cast<win::WORD>(~PSF_GETEVENT);
        reply_request(HRQST, arguments.c_str(), static_cast<win::DWORD>(arguments.size()));
    } else if (server_busy()) {
        // The watch stays on the monitor and the task itself is the timer id, which brings the
        // retry back here through WM_TIMER.
        win::SetTimer(hwndMonitor, task, kBusyRetry, nullptr);
        return 0;
    } else if (const win::HGLOBAL result =
                   PM_SUBMITREQUEST(HSESSION, command.c_str(),
                                    arguments.empty() ? nullptr : arguments.data(), 1, 0)) {
        win::GlobalFree(result);
    }
    // The property goes before its block, so no lookup can find a handle that has been freed.
    win::RemoveProp(hwndMonitor, name.c_str());
    win::GlobalFree(watch);
    return 0;
}

}  // namespace quorvue
