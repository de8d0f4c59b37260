#include "main_window.h"

#include "app_login.h"
#include "engine_api.h"
#include "manager_seams.h"
#include "ps_conversation.h"
#include "quorvue_resources.h"
#include "startup.h"
#include "win/atoms.h"
#include "win/input.h"
#include "win/user.h"

namespace quorvue {

win::WORD openMode = 0;
win::WORD minimisedMode = 0;
win::WORD currentView = 8267;
win::DWORD helpContext = 0;
win::BOOL applicationOpen = win::FALSE;

namespace {

std::string handover;
std::string captionBuffer;

bool is_settings_call(win::LPARAM lParam) {
    return static_cast<win::DWORD>(lParam) == 0xFFFFFFFFu;
}

win::LRESULT close_application(win::HWND hwnd, win::LPARAM lParam) {
    if (lParam) return 1;
    return AM_CLOSEAPPLICATION(hwnd);
}

win::LRESULT open_application(win::HWND hwnd, win::LPARAM lParam) {
    const bool settings = is_settings_call(lParam);
    win::WORD flag = 1;
    if (settings)
        flag = (appLogin.flags & ALF_APPANDUSER) ? 0 : 1;
    else if (!win::SendMessage(hwnd, win::WM_COMMAND, IDM_CLOSEAPP, 1))
        return 0;
    currentView = outline_setting_is_current_app() ? 8268 : 8267;
    const win::WORD r = AM_OPENAPPLICATION(hwnd, 0, &currentView, flag);
    if (r == 1) {
        win::ShowWindow(hwnd, minimisedMode == 2 ? win::SW_SHOWMINNOACTIVE : win::SW_RESTORE);
    } else {
        win::ShowWindow(hwnd, win::SW_SHOWNORMAL);
        if (settings) {
            if (appLogin.flags != 0 && !(appLogin.flags & ALF_DEVELOP))
                win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
            else
                AM_CLOSEAPPLICATION(hwnd);
        }
    }
    return r;
}

win::LRESULT run_application(win::HWND hwnd, win::LPARAM lParam) {
    const bool settings = is_settings_call(lParam);
    win::WORD flag = 1;
    if (settings) {
        openMode = 5;
        flag = (appLogin.flags & ALF_APPANDUSER) ? 0 : 1;
    } else {
        if (!win::SendMessage(hwnd, win::WM_COMMAND, IDM_CLOSEAPP, 1)) return 0;
        openMode = 2;
    }
    win::ShowWindow(hwnd, win::SW_SHOWMINNOACTIVE);
    currentView = outline_setting_is_current_app() ? 8268 : 8267;
    const win::WORD r = AM_OPENAPPLICATION(hwnd, openMode, &currentView, flag);
    if (r == 1) {
        win::ShowWindow(hwnd, minimisedMode == 0 ? win::SW_SHOWNORMAL : win::SW_SHOWMINNOACTIVE);
    } else if (openMode == 5) {
        if ((appLogin.flags & ALF_APPANDUSER) && !(appLogin.flags & ALF_DEVELOP)) {
            win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
        } else {
            AM_CLOSEAPPLICATION(hwnd);
            win::ShowWindow(hwnd, win::SW_RESTORE);
        }
    } else {
        win::ShowWindow(hwnd, win::SW_SHOWNORMAL);
    }
    return r;
}

// A second start's command line: read from its atom (at most 256 bytes), the
// atom deleted, then parsed without the settings file's fallbacks.
void start_from_instance(win::ATOM atom) {
    char text[257] = {};
    win::GlobalGetAtomName(atom, text, sizeof text);
    win::GlobalDeleteAtom(atom);
    handover = text;
    tagAPPLOGINREC record;
    AM_PARSECOMMANDLINE(&record, text, 1);
    AM_STARTFROMINSTANCE(record, openMode);
    free_login(record);
}

}  // namespace

const std::string& last_handover() {
    return handover;
}

void AM_SETVIEWERCAPTION(win::HWND hwnd, win::WORD view) {
    const std::string application = appLogin.application ? appLogin.application : "";
    switch (view) {
        case 8264:
            captionBuffer = application + " - Entity Checked Out Viewer";
            break;
        case 8265:
            captionBuffer = application + " - Entity With Document Viewer";
            break;
        case 8266:
            captionBuffer = application + " - Entity With Evaluate Flag Viewer";
            break;
        case 8267:
        case 8268: {
            const std::string format = load_string(IDS_PRODUCTAPP);
            const std::size_t at = format.find("%s");
            captionBuffer = at == std::string::npos
                                ? format
                                : format.substr(0, at) + application + format.substr(at + 2);
            break;
        }
        default:
            break;
    }
    win::SetWindowText(hwnd, captionBuffer.c_str());
}

void AM_RESETVIEW() {
    helpContext = 0;
    applicationOpen = win::FALSE;
    AM_ENABLEBUTTONS(win::FALSE);
    currentView = outline_setting_is_current_app() ? 8268 : 8267;
}

win::LRESULT MAINWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_CREATE:
            win::SetWindowWord(hwnd, 0, 0);
            AM_RESETVIEW();
            return 0;
        case win::WM_DESTROY:
            win::PostQuitMessage(0);
            return 0;
        case win::WM_CLOSE:
            if (!win::SendMessage(hwnd, win::WM_COMMAND, IDM_CLOSEAPP, 1)) return 0;
            if (!(win::GetKeyState(win::VK_MENU) < 0 && win::GetKeyState(win::VK_SHIFT) < 0))
                HCAPISTOPENGINE(1);
            remove_msg_filter_hook();
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        case win::WM_COMMAND:
            switch (wParam) {
                case IDM_CLOSEAPP:
                    return close_application(hwnd, lParam);
                case IDM_OPENAPP:
                    return open_application(hwnd, lParam);
                case IDM_RUNAPP:
                    return run_application(hwnd, lParam);
                case IDM_EXIT:
                    win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
                    return 0;
                default:
                    return 0;
            }
        case AM_HANDOVER:
            start_from_instance(win::LOWORD(lParam));
            return 0;
        default:
            if (msg >= win::WM_DDE_FIRST && msg <= win::WM_DDE_LAST)
                return ps_dde_message(hwnd, msg, wParam, lParam);
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace quorvue
