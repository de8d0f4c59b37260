/*
 * Runs the manager's main window: MAINWNDPROC receives the messages and command sends each menu id
 * to its handler. Handlers often start one another by sending WM_COMMAND to the window, and use
 * the answer to decide whether to go on; IDM_CLOSEAPP and 8237, which reloads the outline, are the
 * main ones. An lParam of 0xFFFFFFFF marks a call that applies existing settings instead of a
 * user's choice. The handlers share appLogin, which owns its strings, appSettings, and the pair
 * currentView and previousView, which lets a failed change of view be undone.
 */
#include "main_window.h"

#include <cstring>
#include <string>

#include "app_login.h"
#include "common_api.h"
#include "controls/ctl3d.h"
#include "controls/impactui.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "engine_api.h"
#include "entboxes/entboxes.h"
#include "manager_actions.h"
#include "manager_applications.h"
#include "manager_bars.h"
#include "manager_ipc.h"
#include "manager_menus.h"
#include "manager_messages.h"
#include "manager_outline.h"
#include "manager_resources.h"
#include "manager_seams.h"
#include "manager_state.h"
#include "object_registry.h"
#include "ps_conversation.h"
#include "quorvue_resources.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/help.h"
#include "win/input.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/user.h"

namespace quorvue {

// How the application is started: run_application sets 2, or 5 for a settings call, and hands it
// to AM_OPENAPPLICATION.
win::WORD openMode = 0;
// After a successful open, 2 keeps the window minimised; after a successful run, any value but 0
// does.
win::WORD minimisedMode = 0;
// Views are numbered by their menu ids: command passes 8264 to 8268 straight to change_view.
win::WORD currentView = kViewPreferences;
// The help topic for F1, set by a command before its dialog opens; 0 means that F1 shows nothing.
win::DWORD helpContext = 0;
win::BOOL applicationOpen = win::FALSE;

namespace {

constexpr char kHelpFile[] = "QUORVUE.HLP";
std::string handover;
// Kept between calls, so a view that AM_SETVIEWERCAPTION does not know leaves the last caption in
// place.
std::string captionBuffer;
// A stock brush fetched in WM_CREATE; stock objects need not be deleted.
win::HBRUSH greyBrush = 0;

// The cast compares the low 32 bits, so the mark is found whether or not it was sign-extended to a
// wider LPARAM.
bool is_settings_call(win::LPARAM lParam) {
    return static_cast<win::DWORD>(lParam) == 0xFFFFFFFFu;
}

// A looser test for the toggles: the low word alone decides, and 0xFFFFFFFF passes it too.
bool low_word_settings_call(win::LPARAM lParam) {
    return win::LOWORD(lParam) == 0xFFFF;
}

bool visible(win::HWND hwnd) {
    return shown(hwnd);
}

win::HMENU menu_of(win::HWND hwnd) {
    return win::GetMenu(hwnd);
}

// Takes over value and frees the old string, so the caller must not free value afterwards. It has
// to be a block that QVCFREE can release, and no two fields may share one.
void replace(win::LPSTR& field, win::LPSTR value) {
    if (field) QVCFREE(field);
    field = value;
}

// The engine guard of the commands: nonzero ends the command.
int engine_busy(win::HWND hwnd) {
    return QVCCHECKENGINE(hwnd, kManagerCaption);
}

// Answers nonzero when the caller may go on. An engine answer of -3 lets the close through at once
// and -2 refuses it; other answers go on to the questions. With lParam nonzero the steps stop
// before AM_CLOSEAPPLICATION, which is how WM_CLOSE and the open, run and new commands use it.
win::LRESULT close_application(win::HWND hwnd, win::LPARAM lParam) {
    const int engine = engine_busy(hwnd);
    if (engine == -3) return 1;
    if (engine == -2) return 0;
    if (!QVCQUERYCLOSE(hwnd)) return 0;
    // PM_HALT is asked only while top-level windows exist, and its refusal keeps the application
    // open.
    if (topLevelWindows > 0 && !PM_HALT(const_cast<win::LPSTR>("ALL"))) return 0;
    // The answers and the status are not looked at, so a failed command does not hold up the
    // close; the answer block still has to be freed.
    for (const char* command : {"RUN CLOSEALLNOTES ''", "RUN NOTESTERM ''"}) {
        win::WORD status = 0;
        if (char* answer = QVCRUNCOMMAND(command, nullptr, nullptr, &status)) QVCFREE(answer);
    }
    if (lParam) return 1;
    return AM_CLOSEAPPLICATION(hwnd);
}

// A user's call first closes the current application and gives up when that is refused. A settings
// call skips this and passes flag 0 when ALF_APPANDUSER is set, otherwise 1.
win::LRESULT open_application(win::HWND hwnd, win::LPARAM lParam) {
    const bool settings = is_settings_call(lParam);
    win::WORD flag = 1;
    if (settings)
        flag = (appLogin.flags & ALF_APPANDUSER) ? 0 : 1;
    else if (!win::SendMessage(hwnd, win::WM_COMMAND, IDM_CLOSEAPP, 1))
        return 0;
    helpContext = 8012;
    // Both views are set together, so a later fallback to previousView does not lead to a view of
    // the application before.
    currentView = previousView = preferred_view();
    const win::WORD r = AM_OPENAPPLICATION(hwnd, 0, &currentView, flag);
    if (r == 1) {
        win::ShowWindow(hwnd, minimisedMode == 2 ? win::SW_SHOWMINNOACTIVE : win::SW_RESTORE);
    } else {
        win::ShowWindow(hwnd, win::SW_SHOWNORMAL);
        if (settings) {
            // With start flags but without ALF_DEVELOP, a failed settings call closes the whole
            // window; otherwise the window stays and just the application is closed.
            if (appLogin.flags != 0 && !(appLogin.flags & ALF_DEVELOP))
                win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
            else
                AM_CLOSEAPPLICATION(hwnd);
        }
    }
    return r;
}

// Works like open_application but minimises the window before the start and passes openMode on.
// Mode 5 marks the settings call, so the failure branch can tell it from a user's run.
win::LRESULT run_application(win::HWND hwnd, win::LPARAM lParam) {
    const bool settings = is_settings_call(lParam);
    win::WORD flag = 1;
    if (settings) {
        helpContext = 8046;
        openMode = 5;
        flag = (appLogin.flags & ALF_APPANDUSER) ? 0 : 1;
    } else {
        if (!win::SendMessage(hwnd, win::WM_COMMAND, IDM_CLOSEAPP, 1)) return 0;
        helpContext = 8015;
        openMode = 2;
    }
    win::ShowWindow(hwnd, win::SW_SHOWMINNOACTIVE);
    currentView = previousView = preferred_view();
    const win::WORD r = AM_OPENAPPLICATION(hwnd, openMode, &currentView, flag);
    if (r == 1) {
        win::ShowWindow(hwnd, minimisedMode == 0 ? win::SW_SHOWNORMAL : win::SW_SHOWMINNOACTIVE);
    } else if (openMode == 5) {
        // ALF_APPANDUSER without ALF_DEVELOP ends the manager when the run fails; in the other
        // cases the window comes back for another try.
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

// Asks for the new application after the current one has closed, so cancelling NEWENTBOXES leaves
// none open. The strings the dialog returns pass into appLogin.
win::LRESULT new_application(win::HWND hwnd) {
    if (!win::SendMessage(hwnd, win::WM_COMMAND, IDM_CLOSEAPP, 1)) return 0;
    helpContext = 8011;
    char* id = nullptr;
    char* user = nullptr;
    char* password = nullptr;
    if (NEWENTBOXES(hwnd, &id, &user, &password)) {
        // application gets a copy and database the block itself, because replace frees each field
        // on its own and a shared block would be freed twice.
        replace(appLogin.application, id ? QVCDUPSTRING(id) : nullptr);
        replace(appLogin.database, id);
        replace(appLogin.password, password);
        replace(appLogin.user, user);
        currentView = previousView = preferred_view();
        AM_LOADAPPLICATION(hwnd, 4, &currentView, nullptr);
    }
    return 0;
}

// The login fields are cleared only after AM_DELETEAPPLICATION reports success; otherwise they go
// on naming the application.
win::LRESULT delete_application(win::HWND hwnd) {
    if (engine_busy(hwnd)) return 0;
    helpContext = 8013;
    if (AM_DELETEAPPLICATION(hwnd, hwndOutliner ? hwndOutliner : hwnd)) {
        replace(appLogin.application, nullptr);
        replace(appLogin.user, nullptr);
        replace(appLogin.database, nullptr);
        replace(appLogin.password, nullptr);
    }
    return 0;
}

// The dialog works on a copy of the database name through its address. Afterwards the copy either
// moves into appLogin or is freed, so it has one owner on each path.
win::LRESULT application_properties(win::HWND hwnd) {
    helpContext = 8016;
    char* copy = appLogin.database ? QVCDUPSTRING(appLogin.database) : nullptr;
    const int answer =
        APPPROPDLG(hwnd, appLogin.application, &copy, appLogin.user, appLogin.password, 0);
    // With a name already set, a different text counts as a change; without one, any text that is
    // not empty does. A dialog answer of 0 discards the copy.
    const bool changed =
        answer &&
        (appLogin.database ? (copy && std::strcmp(copy, appLogin.database) != 0) : (copy && *copy));
    if (changed)
        replace(appLogin.database, copy);
    else if (copy)
        QVCFREE(copy);
    return 0;
}

// The entity commands that call one dialog of ENTBOXES.
win::LRESULT entity_command(win::HWND hwnd, win::WORD id) {
    const char* application = appLogin.application;
    const char* database = appLogin.database;
    const char* user = appLogin.user;
    const char* password = appLogin.password;
    const win::WORD nca = appSettings.impact_analysis;
    // GetMenuState gives 0 for a plain enabled item, so a greyed, disabled or missing one beeps
    // and ends the command. This matters because the commands are also sent from code, past the
    // menu.
    auto menu_refuses = [&] {
        if (win::GetMenuState(menu_of(hwnd), id, win::MF_BYCOMMAND) != 0) {
            win::MessageBeep(0);
            return true;
        }
        return false;
    };
    // Help topic for each command id. One without an entry, such as 8260, keeps the topic set
    // before it.
    static const struct {
        win::WORD id;
        win::DWORD help;
    } kHelp[] = {{8215, 8027}, {8216, 8005}, {8217, 8003}, {8252, 8004}, {8220, 8002},
                 {8224, 8041}, {8225, 8042}, {8219, 8021}, {8222, 8007}, {8269, 8043},
                 {8270, 8024}, {8221, 8028}, {8223, 8010}, {8280, 8034}, {8275, 8037}};
    for (const auto& h : kHelp)
        if (h.id == id) helpContext = h.help;
    if ((id == 8222 || id == 8223 || id == 8221) && menu_refuses()) return 0;
    // Running an entity needs neither key nor dialog, so it leaves before a key is allocated.
    if (id == 8220) {
        AM_EXECUTEENTITY(currentView);
        return 0;
    }
    char* key = nullptr;
    // In the special views, properties take the key from the text of the selected outline row, and
    // only at entity level. In the other cases AM_SELECTEDKEY supplies it.
    if (id == 8221 && !is_type_view(currentView)) {
        const win::WORD item = TRVGETSELITEM(hwndOutliner);
        if (TRVGETITEMLEVEL(hOutline, item) == kLevelEntity)
            key = QVCDUPSTRING(TRVGETITEMTEXT(hOutline, item));
    } else {
        key = AM_SELECTEDKEY(currentView);
    }
    const char* type = AM_SELECTEDTYPE();
    // These commands work on an existing entity and end quietly without a key. The rest, such as
    // 8215 to create one, go on with a null key.
    const bool needsKey = id == 8224 || id == 8225 || id == 8219 || id == 8222 || id == 8260 ||
                          id == 8269 || id == 8270 || id == 8223 || id == 8221;
    if (needsKey && !key) return 0;
    switch (id) {
        case 8215: {
            char* text = nullptr;
            win::WORD choice = 0;
            if (CREATEENTITYDLG(hwnd, application, database, user, password, &text, &choice) &&
                text)
                QVCFREE(text);
            break;
        }
        case 8216:
            DUPENTITYDLG(hwnd, 0, application, application, user, type, &key);
            break;
        case 8217:
            // The delete dialog answers 0 whatever it deleted: the outline is
            // loaded again after it in any case, so no deleted entity stays.
            OPENENTITYDLG(hwnd, 3, application, type, &key, nca);
            // lParam 0 makes the reload keep the branches that are open.
            win::SendMessage(hwnd, win::WM_COMMAND, 8237, 0);
            break;
        case 8252:
            OPENENTITYDLG(hwnd, 4, application, type, &key, nca);
            break;
        case 8224:
        case 8225:
            // One dialog serves both commands: 8224 passes 1 and 8225 passes 0.
            RELENTITYDLG(hwnd, 0, id == 8224 ? 1 : 0, key, nullptr, nca, user);
            break;
        case 8219:
            RELATEDOCDLG(hwnd, key, application, user);
            break;
        case 8222:
            HISTENTITYDLG(hwnd, key);
            break;
        case 8260: {
            // Keys that contain DBTABLE or DBCOLUMN pass 1 to the analysis, others 0.
            const bool table = std::strstr(key, "DBTABLE") || std::strstr(key, "DBCOLUMN");
            const win::WORD marks[2] = {0, 0};  // a 32-bit zero
            if (IMPACTANALYZE(hwnd, key, kManagerCaption, marks, table ? 1 : 0, nullptr, 1) ==
                impactui::kNoImpact)
                AM_MESSAGEBOX(hwnd, IDS_NOIMPACT, kManagerCaption, win::MB_OK, key);
            break;
        }
        case 8269:
            ENTCHKINFODLG(hwnd, key);
            break;
        case 8270:
            ENTNOTES(hwnd, key);
            break;
        case 8221:
            ENTPROPDLG(hwnd, application, database, user, key, nca, 0, 1, nullptr, nullptr, nullptr,
                       nullptr);
            break;
        case 8223:
            BRWZENTITYDLG(hwnd, key);
            break;
        case 8280:
            NEWCHKDLG(hwnd, application, database, user, key);
            break;
        case 8275: {
            char* result = nullptr;
            CHECKINDLG(hwnd, 1, application, user, &result, result);
            if (result) QVCFREE(result);
            break;
        }
        default:
            break;
    }
    // key was given to some dialogs by its address, so this frees whatever pointer it holds now.
    if (key) QVCFREE(key);
    return 0;
}

// A tool whose window class is listed is brought forward when QVCACTIVATEWINDOW finds it, and is
// launched otherwise. Ids without a class, such as 8246, go straight to AM_LAUNCHTOOL.
win::LRESULT tool_command(win::HWND hwnd, win::WORD id) {
    static const struct {
        win::WORD id;
        const char* cls;
    } kClasses[] = {{8240, "HVT_GMX"}, {8241, "HVT_QFR"}, {8242, "HVT_PLNQ"},
                    {8243, "HVT_YXK"}, {8245, "HVT_XTU"}, {8286, "HVT_REPORTDESIGNER"}};
    for (const auto& c : kClasses)
        if (c.id == id && QVCACTIVATEWINDOW(c.cls)) return 0;
    AM_LAUNCHTOOL(hwnd, id);
    return 0;
}

// The menu check is the state: AM_TOGGLECHECK flips it, and its answer decides both the window and
// the SPY command. When the engine is not free, the check and the window still change but the
// command is not run.
win::LRESULT system_monitor(win::HWND hwnd) {
    const bool now = AM_TOGGLECHECK(hwnd, 8244) != 0;
    const char* command = now ? "RUN SetDebugger 'SPY', 1" : "RUN SetDebugger 'SPY', 0";
    if (const win::HWND monitor = monitor_window())
        win::ShowWindow(monitor, now ? win::SW_SHOW : win::SW_HIDE);
    if (QVCCHECKENGINE(0, kManagerCaption) == 0) {
        win::WORD status = 0;
        if (char* answer = QVCRUNCOMMAND(command, nullptr, nullptr, &status)) QVCFREE(answer);
    }
    return 0;
}

// Loads the outline for currentView and brings menu, caption, button and status into line with it.
// It answers 0 when there is no outline or the engine is busy, and 1 otherwise, even after falling
// back to another view; change_view relies on that difference.
win::LRESULT refresh_outline(win::HWND hwnd, win::LPARAM lParam) {
    if (!hOutline) return 0;
    if (engine_busy(hwnd)) return 0;
    // The focus is taken away while the rows are replaced and given back at the end, to the
    // outliner if there is one.
    const win::HWND focus = win::SetFocus(0);
    AM_BEGINBUSY(hwnd);
    const char* application = appLogin.application ? appLogin.application : "";
    if (!is_type_view(currentView)) {
        if (!AM_LOADSPECIALVIEW(hOutline, currentView)) {
            // Each special view has its own message for an empty result. The view number then goes
            // back to previousView, so the menu and caption set below match it.
            const win::UINT message = currentView == kViewCheckedOut ? IDS_NOCHECKEDOUT
                                      : currentView == kViewDocument ? IDS_NODOCUMENT
                                                                     : IDS_NOEVALUATION;
            AM_MESSAGEBOX(hwnd, message, kManagerCaption, win::MB_OK);
            currentView = previousView;
        }
    } else {
        // A user's refresh notes the open branches before the rows are lost, and they are opened
        // again after the load. A settings call starts with a closed outline.
        win::HGLOBAL expanded = is_settings_call(lParam) ? 0 : TRVGETEXPANDEDLIST(hOutline);
        if (!AM_LOADTYPEVIEW(application, currentView, expanded ? 1 : 0) &&
            currentView == kViewApplication) {
            // When the application view cannot be loaded, the preferences view takes its place.
            // AM_ENDBUSY and AM_BEGINBUSY stay paired around the second try.
            currentView = kViewPreferences;
            AM_ENDBUSY();
            AM_BEGINBUSY(hwnd);
            AM_LOADTYPEVIEW(application, currentView, expanded ? 1 : 0);
        }
        if (expanded) {
            // The block is copied into a string first, because AM_REEXPAND wants plain text; the
            // block itself belongs to this routine and is freed here.
            const std::string list = win::block_text(expanded);
            AM_REEXPAND(hOutline, appLogin, list.c_str());
            win::GlobalFree(expanded);
        }
    }
    AM_VIEWMENU(menu_of(hwnd), currentView);
    AM_SETVIEWERCAPTION(hwnd, currentView);
    AM_REPAINTVIEWBUTTON();
    AM_SETSTATUS(1, 0, currentView);
    AM_SETSTATUS(5, 0, currentView);
    AM_SETSTATUS(4, 0, 0);
    AM_ENDBUSY();
    win::SetFocus(hwndOutliner ? hwndOutliner : focus);
    return 1;
}

// Sets the new view before the reload, since refresh_outline reads currentView. If the reload
// answers 0, the old view returns and the view button is painted again.
win::LRESULT change_view(win::HWND hwnd, win::WORD view) {
    if (view == currentView) return 0;
    previousView = currentView;
    currentView = view;
    // The settings mark keeps the branches open in the old view from being looked up in the new
    // one.
    if (!win::SendMessage(hwnd, win::WM_COMMAND, 8237, static_cast<win::LPARAM>(0xFFFFFFFFu))) {
        currentView = previousView;
        AM_REPAINTVIEWBUTTON();
    }
    return 0;
}

// Lets the dialog change appSettings in place, then brings the window into line by sending the
// toggle commands with the settings mark. Without the mark each toggle would flip the setting just
// chosen.
win::LRESULT preferences(win::HWND hwnd) {
    helpContext = 8040;
    // The dialog writes over appSettings, so the old side bar state and tool list must be saved
    // before it opens.
    const win::WORD oldFlags = appSettings.side_bar;
    char* oldTools =
        appSettings.side_bar_tools ? QVCDUPSTRING(appSettings.side_bar_tools) : nullptr;
    if (!APPSETTINGDLG(hwnd, appLogin.application, appLogin.user, &appSettings)) {
        if (oldTools) QVCFREE(oldTools);
        return 0;
    }
    constexpr win::LPARAM kSettings = static_cast<win::LPARAM>(0xFFFFFFFFu);
    const win::HMENU menu = menu_of(hwnd);
    auto checked = [&](win::UINT id) {
        return (win::GetMenuState(menu, id, win::MF_BYCOMMAND) & win::MF_CHECKED) != 0;
    };
    // A toggle is sent only when the wanted state differs from what is shown; sent without need it
    // would turn the bar the wrong way.
    if ((appSettings.status_bar != 0) != visible(hwndStatus))
        win::SendMessage(hwnd, win::WM_COMMAND, 8236, kSettings);
    if ((appSettings.ribbon != 0) != visible(hwndRibbon))
        win::SendMessage(hwnd, win::WM_COMMAND, 8234, kSettings);
    // These two settings have no window to ask, so the check mark in the menu stands for their
    // present state.
    if ((appSettings.inherit_entities != 0) != checked(8238))
        win::SendMessage(hwnd, win::WM_COMMAND, 8238, kSettings);
    if ((appSettings.show_flags != 0) != checked(8239))
        win::SendMessage(hwnd, win::WM_COMMAND, 8239, kSettings);
    // sideWidth has to be right before AM_LAYOUT is sent below. The wide form applies when the bar
    // is not hidden and SBF_WIDE is set; in the other cases the width is narrow.
    if (appSettings.side_bar != oldFlags) {
        if (!(appSettings.side_bar & SBF_HIDDEN) && (appSettings.side_bar & SBF_WIDE))
            sideWidth = kSideWide;
        else
            sideWidth = kSideNarrow;
        win::SendMessage(hwnd, win::WM_COMMAND, 8235, kSettings);
    }
    previousView = currentView;
    currentView = preferred_view();
    win::SendMessage(hwnd, AM_LAYOUT, 0, 0);
    // One reload covers the new view and both entity settings, which is why 8238 and 8239 do not
    // reload when they are sent from here.
    win::SendMessage(hwnd, win::WM_COMMAND, 8237, kSettings);
    if (hwndOutliner) AM_SELECTIONMENU(menu, TRVGETSELITEM(hwndOutliner), currentView);
    // A changed tool list needs a new side bar. The handle is set to 0 between destroying and
    // creating, so it does not name a window that is gone.
    if (oldTools && appSettings.side_bar_tools &&
        std::strcmp(oldTools, appSettings.side_bar_tools) != 0) {
        if (hwndSideBar) win::DestroyWindow(hwndSideBar);
        hwndSideBar = 0;
        AM_CREATESIDEBAR(hwnd);
    }
    if (oldTools) QVCFREE(oldTools);
    return 0;
}

// Shows or hides a part of the window and flips its check mark. A user's call also flips the
// setting and lays out or reloads; a settings call leaves both to preferences.
win::LRESULT view_toggle(win::HWND hwnd, win::WORD id, win::LPARAM lParam) {
    const bool settings = low_word_settings_call(lParam);
    switch (id) {
        case 8234:
            if (hwndRibbon)
                win::ShowWindow(hwndRibbon, visible(hwndRibbon) ? win::SW_HIDE : win::SW_SHOW);
            AM_TOGGLECHECK(hwnd, id);
            if (!settings) {
                appSettings.ribbon = appSettings.ribbon ? 0 : 1;
                win::SendMessage(hwnd, AM_LAYOUT, 0, 0);
            }
            break;
        case 8236:
            // Two windows share the place of the status bar, so it counts as shown when either is
            // visible. hwndStatusOne is hidden in both directions, which leaves hwndStatus as the
            // one to appear.
            if (hwndStatus)
                win::ShowWindow(hwndStatus, visible(hwndStatus) || visible(hwndStatusOne)
                                                ? win::SW_HIDE
                                                : win::SW_SHOW);
            if (hwndStatusOne) win::ShowWindow(hwndStatusOne, win::SW_HIDE);
            AM_TOGGLECHECK(hwnd, id);
            if (!settings) {
                appSettings.status_bar = appSettings.status_bar ? 0 : 1;
                win::SendMessage(hwnd, AM_LAYOUT, 0, 0);
            }
            break;
        case 8235:
            if (!hwndSideBar) break;
            // Here the window and the check are set from the setting instead of being flipped, so
            // a repeated call does no harm.
            if (is_settings_call(lParam)) {
                const bool hidden = appSettings.side_bar & SBF_HIDDEN;
                win::ShowWindow(hwndSideBar, hidden ? win::SW_HIDE : win::SW_SHOW);
                check_command(menu_of(hwnd), id, !hidden);
                break;
            }
            if (visible(hwndSideBar)) {
                win::ShowWindow(hwndSideBar, win::SW_HIDE);
                appSettings.side_bar = SBF_HIDDEN;
            } else {
                win::ShowWindow(hwndSideBar, win::SW_SHOW);
                // The width in use is written into the setting again, so hiding and showing the
                // bar keeps it narrow or wide.
                appSettings.side_bar =
                    SBF_SHOWN | (sideWidth == kSideNarrow ? SBF_NARROW : SBF_WIDE);
            }
            AM_TOGGLECHECK(hwnd, id);
            win::SendMessage(hwnd, AM_LAYOUT, 0, 0);
            break;
        case 8238:
        case 8239:
            AM_TOGGLECHECK(hwnd, id);
            if (!settings) {
                win::WORD& flag =
                    id == 8238 ? appSettings.inherit_entities : appSettings.show_flags;
                flag = flag ? 0 : 1;
                win::SendMessage(hwnd, win::WM_COMMAND, 8237, 0);
            }
            break;
        default:
            break;
    }
    return 0;
}

// lParam carries a pointer to the type's name, so the name must live until the call returns. The
// row is found, opened and selected while the busy state is on.
win::LRESULT go_to_type(win::LPARAM lParam) {
    const char* name = reinterpret_cast<const char*>(lParam);
    if (!name || !hOutline) return 0;
    AM_BEGINBUSY(hwndMain);
    const win::WORD item = TRVFINDITEM(hOutline, name, 2);
    TRVEXPANDITEM(hOutline, item);
    TRVSELECTITEM(hwndOutliner, item);
    AM_ENDBUSY();
    return 0;
}

// The low word of lParam is the row and the high word the code: 0x00110003 is code 17 for row 3.
win::LRESULT outliner_notification(win::HWND hwnd, win::LPARAM lParam) {
    const win::WORD item = win::LOWORD(lParam);
    const win::WORD code = win::HIWORD(lParam);
    const int level = TRVGETITEMLEVEL(hOutline, item);
    switch (code) {
        case 5:
            // The new row decides which menu items can be used, what the type box shows and what
            // the status line says.
            AM_SELECTIONMENU(menu_of(hwnd), item, currentView);
            AM_SYNCTYPECOMBO(item);
            AM_SETSTATUS(0, item, currentView);
            break;
        case 7:
            // What this code opens depends on the view: check-out details, the document, the
            // notes, or in a type view the design of an entity. Rows at other levels do nothing
            // there.
            if (engine_busy(hwnd)) return 0;
            if (currentView == kViewCheckedOut) {
                win::SendMessage(hwnd, win::WM_COMMAND, 8269, 0);
            } else if (currentView == kViewDocument) {
                AM_OPENDOCUMENT(currentView);
            } else if (currentView == kViewEvaluation) {
                win::SendMessage(hwnd, win::WM_COMMAND, 8270, 0);
            } else {
                AM_BEGINBUSY(hwnd);
                if (level == kLevelEntity) AM_DESIGNENTITY(hwnd, currentView);
                AM_ENDBUSY();
            }
            break;
        case 9:
            if (is_type_view(currentView) && level == kLevelEntity)
                AM_EXECUTEENTITY(currentView);
            else
                win::MessageBeep(0);
            break;
        case 10:
            win::SendMessage(hwnd, win::WM_COMMAND, 8270, 0);
            break;
        case 11:
            win::SendMessage(hwnd, win::WM_COMMAND, 8269, 0);
            break;
        case 12:
            AM_OPENDOCUMENT(currentView);
            break;
        case 17:
            // Loading a branch can bring another expansion notice before it is done. The flag
            // drops such a notice, and it must be cleared again on the way out or no branch would
            // open any more.
            if (expansionBusy) break;
            expansionBusy = win::TRUE;
            AM_BEGINBUSY(hwnd);
            if (!AM_EXPANDITEM(hOutline, item, appLogin, level)) win::MessageBeep(0);
            AM_ENDBUSY();
            expansionBusy = win::FALSE;
            break;
        default:
            break;
    }
    return 0;
}

// The result matters to callers that use SendMessage: IDM_CLOSEAPP answers whether the close may
// go on, and 8237 whether the outline was loaded.
win::LRESULT command(win::HWND hwnd, win::WPARAM id, win::LPARAM lParam) {
    switch (id) {
        case 8201:
            return new_application(hwnd);
        case IDM_CLOSEAPP:
            return close_application(hwnd, lParam);
        case IDM_OPENAPP:
            return open_application(hwnd, lParam);
        case IDM_RUNAPP:
            return run_application(hwnd, lParam);
        case 8205:
            return delete_application(hwnd);
        case 8206:
            return application_properties(hwnd);
        case 8209:
            TRVPRINTOUTLINE(hInstQuorvue, hwnd, hOutline, printDevMode, printDevNames);
            return 0;
        case 8210:
            QVCPRINTSETUP(hwnd, &printDevMode, &printDevNames);
            return 0;
        case 8211:
            helpContext = 8030;
            NEWTYPEDLG(hwnd);
            return 0;
        case IDM_EXIT:
            win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
            return 0;
        case 8215:
        case 8216:
        case 8217:
        case 8252:
        case 8220:
        case 8224:
        case 8225:
        case 8219:
        case 8222:
        case 8260:
        case 8269:
        case 8270:
        case 8221:
        case 8223:
        case 8280:
        case 8275:
            return entity_command(hwnd, id);
        case 8257: {
            const win::WORD item = hwndOutliner ? TRVGETSELITEM(hwndOutliner) : 0;
            // Properties are passed on only for a row at entity level; other rows, or a window
            // without an outline, get a beep.
            if (hOutline && TRVGETITEMLEVEL(hOutline, item) == kLevelEntity)
                win::SendMessage(hwnd, win::WM_COMMAND, 8221, 0);
            else
                win::MessageBeep(0);
            return 0;
        }
        case 8240:
        case 8241:
        case 8242:
        case 8243:
        case 8245:
        case 8286:
        case 8246:
        case 8247:
        case 8248:
        case 8249:
        case 8288:
            return tool_command(hwnd, id);
        case 8287:
            AM_RUNNOTES();
            return 0;
        case 8273:
        case 8281:
        case 8282:
        case 8283:
        case 8284:
            if (engine_busy(hwnd)) return 0;
            AM_ADVANCEDCOMMAND(hwndOutliner ? hwndOutliner : hwnd, id);
            return 0;
        case 8244:
            return system_monitor(hwnd);
        case 8251:
            return preferences(hwnd);
        case 8234:
        case 8235:
        case 8236:
        case 8238:
        case 8239:
            return view_toggle(hwnd, id, lParam);
        case 8237:
            return refresh_outline(hwnd, lParam);
        case 8264:
        case 8265:
        case 8266:
        case 8267:
        case 8268:
            return change_view(hwnd, id);
        case 8231:
            return go_to_type(lParam);
        case 8255:
            AM_FINDENTITY();
            return 0;
        case 8256:
            AM_FINDNEXT();
            return 0;
        case 8900:
            win::WinHelp(hwnd, kHelpFile, win::HELP_INDEX, 0);
            return 0;
        case 8901:
            win::WinHelp(hwnd, kHelpFile, win::HELP_PARTIALKEY, std::string_view(""));
            return 0;
        case 8902:
            win::WinHelp(hwnd, kHelpFile, win::HELP_HELPONHELP, 0);
            return 0;
        case 8903:
            win::DialogBox(hInstQuorvue, "ABOUT", hwnd, ABOUTPROC);
            return 0;
        case kOutlinerId:
            return outliner_notification(hwnd, lParam);
        // These ids are answered here without any action and so do not reach DefWindowProc.
        case 8208:
        case 8230:
        case 8232:
        case 8233:
        case 8250:
            return 0;
        default:
            return win::DefWindowProc(hwnd, win::WM_COMMAND, id, lParam);
    }
}

// F1 in a dialog (wParam 0) or a menu (2): the help context, or in a dialog
// the focused control's own context.
void context_help(win::HWND hwnd, win::WPARAM wParam) {
    // No command has set a topic yet, or AM_RESETVIEW has cleared it.
    if (helpContext == 0) return;
    win::DWORD context = helpContext;
    if (wParam == 0) {
        const win::WORD id = AM_GETCONTROLID(win::GetFocus());
        // Control ids in these ranges are help topics themselves: a focused control 12001 opens
        // topic 12001. Id 100 stands for topic 8501, and any other id leaves the command's topic
        // in force.
        if ((id >= 8000 && id <= 8999) || (id >= 12001 && id <= 12998) ||
            (id >= 15001 && id <= 16000))
            context = id;
        else if (id == 100)
            context = 8501;
    }
    win::WinHelp(hwnd, kHelpFile, win::HELP_CONTEXT, context);
}

}  // namespace

// The reference stays valid, but its text changes with the next AM_HANDOVER.
const std::string& last_handover() {
    return handover;
}

void AM_SETVIEWERCAPTION(win::HWND hwnd, win::WORD view) {
    const std::string application = appLogin.application ? appLogin.application : "";
    switch (view) {
        case kViewCheckedOut:
            captionBuffer = application + " - Entity Checked Out Viewer";
            break;
        case kViewDocument:
            captionBuffer = application + " - Entity With Document Viewer";
            break;
        case kViewEvaluation:
            captionBuffer = application + " - Entity With Evaluate Flag Viewer";
            break;
        case kViewPreferences:
        case kViewApplication: {
            // The name is put in place of %s by hand, so percent signs in it have no effect. With
            // the text "A - %s" and the name DEMO, at is 4 and the caption becomes "A - DEMO". A
            // text without %s is used as it stands.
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

// Goes back to the state without an application: no help topic, buttons off and the preferred
// view. WM_CREATE calls it before copying currentView to previousView, so both start out equal.
void AM_RESETVIEW() {
    helpContext = 0;
    applicationOpen = win::FALSE;
    AM_ENABLEBUTTONS(win::FALSE);
    currentView = preferred_view();
}

// Places the child windows from the client size: ribbon on top, status bar at the bottom, side bar
// on the left, and title and outline in what remains. Hidden parts count as 0, so their space goes
// to the outline.
void AM_LAYOUTCHILDREN(win::HWND hwnd) {
    // Centring is done once per request and waits while the window is minimised. A width of 640 on
    // a screen of 1024 puts the left edge at 192.
    if (!win::IsIconic(hwnd) && recentre) {
        const int width = smallSize ? smallWidth : mainWidth;
        const int height = smallSize ? smallHeight : mainHeight;
        win::MoveWindow(hwnd, (win::GetSystemMetrics(win::SM_CXSCREEN) - width) / 2,
                        (win::GetSystemMetrics(win::SM_CYSCREEN) - height) / 2, width, height,
                        win::TRUE);
        recentre = win::FALSE;
    }
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    const bool ribbon = visible(hwndRibbon);
    const int ribbonWidth = ribbon ? client.right : 0;
    const int ribbonHeight = ribbon ? kRibbonHeight : 0;
    const int status =
        hwndStatus && hwndStatusOne && (visible(hwndStatus) || visible(hwndStatusOne))
            ? statusHeight
            : 0;
    const int side = visible(hwndSideBar) ? sideWidth : 0;
    const int statusTop = client.bottom - status;
    if (visible(hwndSideBar))
        win::MoveWindow(hwndSideBar, 0, ribbonHeight, side, client.bottom - status - ribbonHeight,
                        win::TRUE);
    // The frame keeps 4 pixels free on both sides: with a client width of 600 and a side bar of 40
    // it runs from 44 to 596. The text below sits 4 further in, from 48 to 592.
    if (visible(hwndTitleFrame))
        win::MoveWindow(hwndTitleFrame, side + 4, ribbonHeight + 4,
                        client.right - client.left - side - 8, kTitleHeight, win::TRUE);
    if (visible(hwndTitleText))
        win::MoveWindow(hwndTitleText, side + 8, ribbonHeight + 8,
                        client.right - client.left - side - 16, kTitleHeight - 6, win::TRUE);
    if (hwndRibbon) win::MoveWindow(hwndRibbon, 0, 0, ribbonWidth, ribbonHeight, win::TRUE);
    // The outline starts 8 below the title height and is shortened by 12, which leaves 4 pixels
    // above the status bar.
    if (hwndOutliner)
        win::MoveWindow(hwndOutliner, side + 4, ribbonHeight + kTitleHeight + 8,
                        client.right - side - 8,
                        client.bottom - status - ribbonHeight - kTitleHeight - 12, win::TRUE);
    // Both status windows get the same place, so either can be shown without another layout.
    if (hwndStatus && hwndStatusOne)
        for (win::HWND bar : {hwndStatus, hwndStatusOne})
            win::MoveWindow(bar, 0, statusTop, client.right, status, win::TRUE);
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
}

// Answers the messages of the main window. Closing runs in two steps: WM_CLOSE asks, stops the
// engine and clears the outline, then DefWindowProc destroys the window, and WM_DESTROY ends the
// conversation and the message loop.
win::LRESULT MAINWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // This message number is obtained at run time, so it cannot be a case label and is tested
    // first.
    if (msg == ipc_message()) return serve_ipc(wParam);
    switch (msg) {
        case win::WM_CREATE:
            win::SetWindowWord(hwnd, 0, 0);
            AM_MENUPOPUPS(hwnd);
            AM_RESETVIEW();
            expansionBusy = win::FALSE;
            greyBrush = static_cast<win::HBRUSH>(win::GetStockObject(win::LTGRAY_BRUSH));
            previousView = currentView;
            QVCINITIALIZE(1);
            return 0;
        case win::WM_DESTROY:
            end_ps_conversation(hwnd);
            QVCTERMINATE(1);
            win::PostQuitMessage(0);
            return 0;
        case win::WM_MOVE:
        case win::WM_SIZE:
            // The window of class "Ahlv" is hidden again whenever the main window moves or changes
            // size.
            if (const win::HWND engine = win::FindWindow("Ahlv", nullptr))
                win::ShowWindow(engine, win::SW_HIDE);
            return 0;
        case win::WM_SETFOCUS:
            // The main window does not keep the focus itself, so the keyboard goes to the outline.
            if (hwndOutliner) win::SetFocus(hwndOutliner);
            return 0;
        case win::WM_CLOSE:
            // An answer of 0 means that the user or the engine refused, and the window stays open
            // with nothing yet torn down.
            if (!win::SendMessage(hwnd, win::WM_COMMAND, IDM_CLOSEAPP, 1)) return 0;
            // Holding Alt and Shift while closing leaves the engine running; GetKeyState is
            // negative while a key is down.
            if (!(win::GetKeyState(win::VK_MENU) < 0 && win::GetKeyState(win::VK_SHIFT) < 0))
                HCAPISTOPENGINE(1);
            win::WinHelp(hwnd, kHelpFile, win::HELP_QUIT, 0);
            if (hOutline) TRVDESTROYOUTLINE(hOutline);
            if (hwndOutliner) win::DestroyWindow(hwndOutliner);
            // Both handles are cleared before the window goes, as messages such as WM_SETFOCUS
            // still arrive during the destruction and test them.
            hOutline = hwndOutliner = 0;
            remove_msg_filter_hook();
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        case win::WM_QUERYENDSESSION:
            return QVCQUERYCLOSE(hwnd);
        case win::WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        case win::WM_ENDSESSION:
        case win::WM_DRAWITEM:
            return 0;
        case win::WM_CTLCOLOR:
            if (win::HIWORD(lParam) == win::CTLCOLOR_STATIC) {
                // Ctl3d may supply the brush for a static text; if it gives none, the grey
                // background and greyBrush are used.
                if (const win::HBRUSH brush = Ctl3dCtlColorEx(msg, wParam, lParam)) return brush;
                win::SetBkColor(static_cast<win::HDC>(wParam), win::RGB(193, 193, 193));
                return static_cast<win::LRESULT>(greyBrush);
            }
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        case AM_LAYOUT:
            AM_LAYOUTCHILDREN(hwnd);
            return 0;
        case win::WM_SYSKEYUP:
            // Bit 29 of lParam is set while Alt is down, so this is the release of F4 in Alt+F4.
            if (wParam == win::VK_F4 && (lParam & (1 << 29)))
                return win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        case win::WM_COMMAND:
            return command(hwnd, wParam, lParam);
        case win::WM_INITMENUPOPUP:
        case win::WM_MENUSELECT:
            AM_MENUHELP(msg, wParam, lParam);
            return 0;
        case win::WM_MOUSEMOVE:
            win::SetCursor(hArrowCursor);
            return 0;
        case AM_HELPKEY:
            context_help(hwnd, wParam);
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        case AM_HANDOVER: {
            // An atom's name has at most 255 characters, so 257 bytes hold it with its final zero;
            // the zeroed buffer leaves an empty text if the lookup fails.
            char text[257] = {};
            win::GlobalGetAtomName(win::LOWORD(lParam), text, sizeof text);
            handover = text;
            AM_STARTFROMINSTANCE(appLogin, win::LOWORD(lParam), openMode);
            return 0;
        }
        default:
            if (msg >= win::WM_DDE_FIRST && msg <= win::WM_DDE_LAST)
                return ps_dde_message(hwnd, msg, wParam, lParam);
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace quorvue
