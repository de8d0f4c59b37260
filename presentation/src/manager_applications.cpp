/*
 * Opens an application in the manager's main window and closes it again. AM_OPENAPPLICATION lets a
 * dialog fill appLogin and works out userLevel, then calls AM_LOADAPPLICATION, which closes what
 * was open, starts the monitor and, by mode, level and entry point, either runs the entry point or
 * builds the outline through AM_OPENOUTLINE. The functions return 1 on success and leave their
 * state in hOutline, hwndOutliner, userLevel and minimisedMode.
 */
#include "manager_applications.h"

#include <string>

#include "app_login.h"
#include "common_api.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "entboxes/entboxes.h"
#include "main_window.h"
#include "manager_actions.h"
#include "manager_bars.h"
#include "manager_menus.h"
#include "manager_messages.h"
#include "manager_outline.h"
#include "manager_resources.h"
#include "manager_state.h"
#include "quorvue_resources.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/user.h"

namespace quorvue {

namespace {

void forget(win::LPSTR& text) {
    if (text) QVCFREE(text);
    text = nullptr;
}

bool visible(win::HWND hwnd) {
    return shown(hwnd);
}

}  // namespace

win::WORD AM_OPENAPPLICATION(win::HWND main, win::WORD mode, win::WORD* view, win::WORD flag) {
    const win::HMENU menu = win::GetMenu(main);
    check_command(menu, 8236, appSettings.status_bar != 0);
    check_command(menu, 8234, appSettings.ribbon != 0);
    check_command(menu, 8235, !(appSettings.side_bar & SBF_HIDDEN));
    char* entry = nullptr;
    // Mode 5 uses the run dialog only when an application is already named. If that dialog fails,
    // the name is dropped, so the next mode 5 call gets the open dialog.
    if (mode == 5 && appLogin.application) {
        if (!RUNENTBOXES(main, appLogin.application, &appLogin.database, &appLogin.user,
                         &appLogin.password, &entry, flag)) {
            forget(appLogin.application);
            forget(appLogin.user);
            return 0;
        }
    } else if (!OPENENTBOXES(main, mode, &appLogin.application, &appLogin.database, &appLogin.user,
                             &appLogin.password, &entry, flag)) {
        return 0;
    }
    const int level = QVCGETUSERLEVEL(appLogin.application ? appLogin.application : "",
                                      appLogin.user ? appLogin.user : "");
    // A negative level counts as 0: userLevel is unsigned, so -1 would become 65535 and pass the
    // tests below that let a user see the outline.
    userLevel = static_cast<win::WORD>(level < 0 ? 0 : level);
    return AM_LOADAPPLICATION(main, mode, view, entry);
}

// entryPoint is freed on both ways out, so the caller must not use it afterwards. view must not be
// null where the mode and level lead to the outline, since AM_OPENOUTLINE reads *view and may
// change it.
win::WORD AM_LOADAPPLICATION(win::HWND main, win::WORD mode, win::WORD* view, char* entryPoint) {
    win::WORD r = 1;
    AM_CLOSEAPPLICATION(main);
    if (!PM_STARTMONITOR()) {
        if (entryPoint) QVCFREE(entryPoint);
        return 0;
    }
    minimisedMode = mode;
    const bool hasEntry = entryPoint && *entryPoint;
    // For application PAY and entry point MAIN the key is "PAY*QVWINEXE**MAIN"; the third of its
    // four fields, the class, stays empty.
    auto run_entry = [&] {
        const std::string key = std::string(appLogin.application ? appLogin.application : "") +
                                "*QVWINEXE**" + entryPoint;
        AM_EXECUTEKEY(key.c_str(), nullptr);
    };
    switch (mode) {
        case 4:
            r = AM_OPENOUTLINE(main, view);
            break;
        case 0:
            if (userLevel != 0) {
                r = AM_OPENOUTLINE(main, view);
            } else if (hasEntry) {
                minimisedMode = 2;
                run_entry();
            } else {
                r = 0;
            }
            break;
        // These modes run the entry point whatever the level, while mode 0 prefers the outline.
        // Without an entry point, a level other than 0 gets the outline and minimisedMode becomes
        // 0; level 0 gets a result of 0.
        case 2:
        case 5:
            if (hasEntry) {
                run_entry();
            } else {
                r = 0;
                if (userLevel != 0) {
                    r = AM_OPENOUTLINE(main, view);
                    minimisedMode = 0;
                } else if ((appLogin.flags & ALF_APPANDUSER) && !(appLogin.flags & ALF_DEVELOP) &&
                           minimisedMode == 5) {
                    AM_MESSAGEBOX(main, IDS_NOENTRYPOINT, kManagerCaption, win::MB_ICONEXCLAMATION,
                                  appLogin.application ? appLogin.application : "");
                }
            }
            break;
        default:
            break;
    }
    if (entryPoint) QVCFREE(entryPoint);
    if (r) {
        std::string title = load_string(IDS_PRODUCTAPP);
        const std::size_t at = title.find("%s");
        if (at != std::string::npos)
            title.replace(at, 2, appLogin.application ? appLogin.application : "");
        win::SetWindowText(main, title.c_str());
        AM_APPMENUS(main, minimisedMode, view ? *view : currentView);
        AM_SETSTATUS(2, 0, 0);
    }
    return r;
}

// Leaves appLogin alone, so AM_LOADAPPLICATION can call this after the dialogs have filled it for
// the next application. Both handles are zeroed, so a second call skips them.
win::WORD AM_CLOSEAPPLICATION(win::HWND main) {
    if (hOutline) TRVDESTROYOUTLINE(hOutline);
    if (hwndOutliner) win::DestroyWindow(hwndOutliner);
    hOutline = hwndOutliner = 0;
    if (hwndTypeCombo) {
        win::SendMessage(hwndTypeCombo, win::CB_RESETCONTENT, 0, 0);
        win::EnableWindow(hwndTypeCombo, win::FALSE);
    }
    win::SetWindowText(main, load_string(IDS_PRODUCT).c_str());
    AM_NOAPPMENUS(main);
    AM_SETSTATUS(3, 0, 0);
    return 1;
}

win::WORD AM_OPENOUTLINE(win::HWND main, win::WORD* view) {
    win::SetActiveWindow(main);
    win::RECT client{};
    win::GetClientRect(main, &client);
    // The outline gets what the visible bars leave, with a margin of 4 all round, hence the 8
    // taken off width and height. The title frame counts as soon as it exists.
    const int ribbon = visible(hwndRibbon) ? kRibbonHeight : 0;
    const int status = visible(hwndStatus) || visible(hwndStatusOne) ? statusHeight : 0;
    const int side = visible(hwndSideBar) ? sideWidth : 0;
    const int title = hwndTitleFrame ? kTitleHeight + 4 : 0;
    hwndOutliner = win::CreateWindow("trv", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER,
                                     client.left + side + 4, client.top + ribbon + title + 4,
                                     client.right - client.left - side - 8,
                                     client.bottom - client.top - ribbon - status - title - 8, main,
                                     kOutlinerId, hInstQuorvue, nullptr);
    // Each AM_BEGINBUSY from here on is matched by one AM_ENDBUSY on the ways out, the fallback's
    // second pair included.
    AM_BEGINBUSY(main);
    hOutline =
        hwndOutliner
            ? static_cast<win::HWND>(TRVCREATEOUTLINE(hwndOutliner, "AppOlnr", 5, 1, levelBitmaps))
            : 0;
    if (!hOutline) {
        AM_ENDBUSY();
        if (hwndOutliner) win::DestroyWindow(hwndOutliner);
        hwndOutliner = 0;
        AM_MESSAGEBOX(main, IDS_OUTLINEFAILED, kManagerCaption, win::MB_OK);
        return 0;
    }
    const char* application = appLogin.application ? appLogin.application : "";
    // Only the application view has a fallback. The caller's *view is changed with it, so that the
    // menus and the status bar set later match what was loaded.
    if (!AM_LOADTYPEVIEW(application, *view, 0) && *view == kViewApplication) {
        *view = kViewPreferences;
        AM_ENDBUSY();
        AM_BEGINBUSY(main);
        if (!AM_LOADTYPEVIEW(application, kViewPreferences, 0)) {
            AM_ENDBUSY();
            return 0;
        }
    }
    win::ShowWindow(hwndOutliner, win::SW_SHOW);
    win::UpdateWindow(hwndOutliner);
    win::SetFocus(win::GetDlgItem(main, kOutlinerId));
    AM_SETSTATUS(1, 0, *view);
    AM_SETSTATUS(5, 0, *view);
    AM_SETSTATUS(4, 0, 0);
    AM_REPAINTVIEWBUTTON();
    if (hwndTypeCombo) win::EnableWindow(hwndTypeCombo, win::TRUE);
    AM_ENDBUSY();
    return 1;
}

}  // namespace quorvue
