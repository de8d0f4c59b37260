#include "manager_seams.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/divirude.h"
#include "form_class.h"
#include "main_window.h"
#include "picture_drawing.h"
#include "picture_files.h"
#include "platform_seams.h"
#include "qv/marks.h"
#include "settings_file.h"
#include "startup.h"
#include "system_methods.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue {

namespace {

win::HINSTANCE messageInstance = 0;
char defaultCaption[128] = {};
win::HFONT managerFont = 0;
win::HGLOBAL controlSegment = 0;
bool control3d = false;

}  // namespace

void AM_INITMESSAGES(win::HINSTANCE instance, win::LPCSTR caption) {
    messageInstance = instance;
    if (caption) {
        std::strncpy(defaultCaption, caption, sizeof defaultCaption - 1);
        defaultCaption[sizeof defaultCaption - 1] = '\0';
    }
}

void AM_INITMANAGER() {
    win::LOGFONT font{};
    font.lfHeight = 13;
    std::strcpy(font.lfFaceName, "MS Sans Serif");
    managerFont = win::CreateFontIndirect(&font);
}

void release_manager() {
    if (managerFont) win::DeleteObject(managerFont);
    managerFont = 0;
    // The menu bar that is not attached to the main window goes here; the
    // attached one goes with the window.
    if (hMenuLevel0 && hMenuLevel0 != hMenuMain) win::DestroyMenu(hMenuLevel0);
    hMenuLevel0 = 0;
    free_login(appLogin);
}

void AM_EXITMANAGER() {
    if (appLogin.application) write_setting("Application", appLogin.application);
    if (appLogin.user) write_setting("Login User", appLogin.user);
    release_manager();
}

bool outline_setting_is_current_app() {
    return read_setting("OutLiner", "*") == "@";
}

win::HFONT manager_title_font() {
    return managerFont;
}

namespace {

// A command argument in single quotes, embedded quotes doubled.
std::string quoted(const char* text) {
    std::string out = "'";
    for (const char* c = text; *c; ++c) {
        out += *c;
        if (*c == '\'') out += '\'';
    }
    return out + "'";
}

// The answer of one engine command, its marks kept ("" when none came).
std::string engine_answer(const std::string& command) {
    win::WORD status = 0;
    char* answer = QVCRUNCOMMAND(command.c_str(), qv::kFieldMarkText, qv::kFieldMarkText, &status);
    if (!answer) return {};
    std::string text = status == 3 ? answer : "";
    QVCFREE(answer);
    return text;
}

// Runs an application named with its user on the command line (or by the
// settings file) without a dialog: the user's login is checked on the
// application's database, the application becomes the session's, and its
// entry-point window is started. Answers 1 when the window is shown.
win::WORD run_named_application(win::HWND main) {
    const char* application = appLogin.application;
    const char* user = appLogin.user;
    const std::string record = engine_answer("RUN READ_ROW 'SYSAPPS'," + quoted(application));
    if (record.empty()) return 0;
    const std::string database(qv::field(record, qv::FIELD_MARK, 2));
    const std::string entryPoint(qv::field(record, qv::FIELD_MARK, 13));
    // The command carries a login token, never the password itself.
    char* token = QVCPREPAREPASSWORD(user, appLogin.password ? appLogin.password : "");
    if (!token) return 0;
    const std::string login = engine_answer("RUN BCHECKLEGALUSER " + quoted(database.c_str()) +
                                            "," + quoted(user) + "," + quoted(token));
    QVCFREE(token);
    if (login != "1") return 0;
    if (entryPoint.empty()) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "No application entry point defined. Application %s can not be started.",
                      application);
        win::MessageBox(main, text, "Application Manager", win::MB_OK | win::MB_ICONEXCLAMATION);
        return 0;
    }
    if (engine_answer("RUN SETAPPID " + quoted(application)).empty()) return 0;
    return PM_STARTWINDOW(entryPoint.c_str(), win::FALSE) ? 1 : 0;
}

}  // namespace

win::WORD AM_OPENAPPLICATION(win::HWND main, win::WORD mode, win::WORD*, win::WORD flag) {
    // Only the quiet run of an application named with its user is here yet;
    // the open and run dialogs come with the repository dialogs.
    const bool named =
        appLogin.application && *appLogin.application && appLogin.user && *appLogin.user;
    if ((mode == 2 || mode == 5) && flag == 0 && named && run_named_application(main)) {
        // A running application keeps the manager minimised behind its windows.
        minimisedMode = mode;
        return 1;
    }
    return 0;
}

win::WORD AM_CLOSEAPPLICATION(win::HWND) {
    return 1;
}

void AM_STARTFROMINSTANCE(const tagAPPLOGINREC&, win::WORD) {}

win::BOOL AM_CREATESTATUSBAR(win::HWND) {
    return win::TRUE;
}
void AM_LOADBUTTONBITMAPS() {}
win::BOOL AM_CREATERIBBON(win::HWND) {
    return win::TRUE;
}
win::BOOL AM_CREATESIDEBAR(win::HWND) {
    return win::TRUE;
}

win::LRESULT APPRBNWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

win::LRESULT APPTOOLBARWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam) {
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

void AM_ENABLEBUTTONS(win::BOOL) {}
bool side_bar_shown() {
    return false;
}
bool side_bar_wide() {
    return false;
}
bool ribbon_shown() {
    return false;
}
int ribbon_height() {
    return 27;
}

win::HBITMAP load_dib_with_palette(win::LPCSTR file, win::HPALETTE* palette) {
    return read_dib_file(file, palette);
}

void draw_dib_with_palette(win::HDC dc, win::HBITMAP bitmap, win::HPALETTE palette,
                           const win::RECT& rect) {
    PM_DRAWPICTURES(dc, rect, bitmap, palette, win::SRCCOPY, 1, kOnePicture, kStretch);
}

win::BOOL PM_INITSERVER() {
    win::SetMessageQueue(30);
    win::InitAtomTable(601);
    if (!register_monitor_class(hInstQuorvue) || !register_form_class(hInstQuorvue))
        return win::FALSE;
    install_callback_answerers();
    load_default_pictures();
    controlSegment = win::GlobalAlloc(win::GHND, 32768);
    return controlSegment != 0;
}

void PM_SHUTDOWNSERVER() {
    destroy_monitor();
    free_default_pictures();
    if (control3d) Ctl3dUnregister(hInstQuorvue);
    if (controlSegment) win::GlobalFree(controlSegment);
    controlSegment = 0;
}

win::BOOL Ctl3dRegister(win::HINSTANCE) {
    return win::FALSE;
}
win::BOOL Ctl3dAutoSubclass(win::HINSTANCE) {
    return win::FALSE;
}
win::BOOL Ctl3dSubclassCtl(win::HWND) {
    return win::FALSE;
}
win::BOOL Ctl3dUnregister(win::HINSTANCE) {
    return win::FALSE;
}

}  // namespace quorvue
