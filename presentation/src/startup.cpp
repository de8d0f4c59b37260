/*
 * Runs the program from its entry to its exit code. A second instance passes its command line to
 * the first through a global atom and ends; the first registers the window classes, parses the
 * command line, creates the main window, boots the engine behind a banner or progress window,
 * builds the bars and enters the message loop. Steps that fail after the classes are registered
 * leave through one cleanup routine. The window and menu handles are shared globals, and several
 * routines here read the instance and main window handles, so those must be set first.
 */
#include "startup.h"

#include <string>

#include "app_login.h"
#include "common_api.h"
#include "controls/ctl3d.h"
#include "debugger_objects.h"
#include "engine_api.h"
#include "entboxes/entboxes.h"
#include "instance_channel.h"
#include "main_window.h"
#include "manager_seams.h"
#include "mdi_windows.h"
#include "platform_seams.h"
#include "ps_flags.h"
#include "quorvue_resources.h"
#include "settings_file.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/cursor.h"
#include "win/gdi.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/user.h"

namespace quorvue {

win::HINSTANCE hInstQuorvue = 0;
win::HWND hwndMain = 0;
win::HACCEL hAccelMain = 0;
win::HMENU hMenuLevel0 = 0;
win::HMENU hMenuMain = 0;
win::HCURSOR hArrowCursor = 0;
int mainWidth = 570, mainHeight = 420;
int smallWidth = 380, smallHeight = 280;

namespace {

win::HICON hProgramIcon = 0;
// Next filter in the hook chain; the hook passes each call on to it.
win::HOOKPROC previousMsgFilter = nullptr;
// The procedure instance given to SetWindowsHook. Unhooking needs the same value, and null means
// that no hook is installed.
win::HOOKPROC msgFilterInstance = nullptr;
// Set by AM_BOOTENGINE just before AM_CREATELOGONBANNER loads it.
std::string bannerFile;
std::function<std::optional<std::string>()> handoverSource;

// Posts a command line handed over from outside as a second start would.
void take_outside_handover() {
    if (!handoverSource || !hwndMain) return;
    // Drains the source until it answers nothing, so several waiting command lines are posted in
    // one pass.
    while (const auto text = handoverSource()) {
        const win::ATOM atom = win::GlobalAddAtom(text->c_str());
        // Once posted, the atom belongs to the receiver of the message. If the post fails nobody
        // else knows of it, so it is deleted here.
        if (atom && !win::PostMessage(hwndMain, AM_HANDOVER, 0, atom)) win::GlobalDeleteAtom(atom);
    }
}

bool file_opens(const std::string& name) {
    return !name.empty() && seam::file_opens(name.c_str());
}

// Hands a non-empty command line to the first instance; an empty one only tells
// the user that a second start needs one.
int hand_over(win::LPCSTR commandLine) {
    const win::HWND first = win::FindWindow(kMainClass, nullptr);
    if (commandLine && *commandLine) {
        if (first) {
            const std::string text = handover_text(commandLine);
            const win::ATOM atom = win::GlobalAddAtom(text.c_str());
            if (atom && !win::PostMessage(first, AM_HANDOVER, 0, atom)) win::GlobalDeleteAtom(atom);
        }
        return 0;
    }
    const std::string text = load_string(IDS_NEEDSWITCH);
    win::MessageBox(first, text.c_str(), kManagerCaption, win::MB_OK);
    return 0;
}

// The end of a start that failed before the message loop: what was made so far
// goes, so that nothing outlives the program.
int fail_start() {
    // The window may already have been destroyed along the way, so the handle is checked before
    // use.
    if (hwndMain && win::IsWindow(hwndMain)) win::DestroyWindow(hwndMain);
    hwndMain = 0;
    if (msgFilterInstance) win::UnhookWindowsHook(win::WH_MSGFILTER, msgFilterInstance);
    msgFilterInstance = nullptr;
    destroy_monitor();
    release_manager();
    PM_SHUTDOWNSERVER();
    return 0;
}

bool open_session(const char* database) {
    const std::string user = boot_user();
    // The shell call answers 0 for success, which becomes true here.
    return HSHELLOPENSESSION("", database, "", user.c_str(), "") == 0;
}

}  // namespace

void set_handover_source(std::function<std::optional<std::string>()> source) {
    handoverSource = std::move(source);
}

std::string find_logon_banner(const char* application) {
    if (application && *application) {
        const std::string key = std::string("LogonBanner_") + application;
        // The caret stands for a missing key, which tells "not configured" apart from any other
        // value. For application SALES the key is LogonBanner_SALES; a value of logo.bmp is tried
        // as logo.bmp and then as BMPS\logo.bmp. If neither opens, the default picture gets its
        // turn.
        const std::string value = read_setting(key.c_str(), "^");
        if (value != "^") {
            if (file_opens(value)) return value;
            if (file_opens("BMPS\\" + value)) return "BMPS\\" + value;
        }
    }
    const std::string fallback = load_string(IDS_LOGONBITMAP);
    return file_opens(fallback) ? fallback : std::string();
}

// Registers the four window classes one by one and stops at the first failure, then starts the
// request server. The main window and the bars can't be created until this has succeeded.
win::BOOL AM_REGISTERCLASSES(win::HINSTANCE instance) {
    hProgramIcon = seam::LoadIcon(instance, win::MAKEINTRESOURCE(1));
    win::WNDCLASS main{};
    main.style = win::CS_HREDRAW | win::CS_VREDRAW;
    main.lpfnWndProc = MAINWNDPROC;
    main.cbWndExtra = 2;
    main.hInstance = instance;
    main.hIcon = hProgramIcon;
    main.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::LTGRAY_BRUSH));
    main.lpszMenuName = "appdsnr";
    main.lpszClassName = kMainClass;
    if (!win::RegisterClass(&main)) return win::FALSE;

    win::WNDCLASS ribbon{};
    ribbon.lpfnWndProc = APPRBNWNDPROC;
    ribbon.hInstance = instance;
    ribbon.hCursor = win::LoadCursor(0, win::MAKEINTRESOURCE(win::IDC_ARROW));
    // A class background given as a system colour must be the colour index plus one.
    ribbon.hbrBackground = static_cast<win::HBRUSH>(win::COLOR_BTNFACE + 1);
    ribbon.lpszClassName = "appRbn";
    if (!win::RegisterClass(&ribbon)) return win::FALSE;

    // Shares the ribbon's instance, cursor and background; only the procedure and the name differ.
    win::WNDCLASS toolbar = ribbon;
    toolbar.lpfnWndProc = APPTOOLBARWNDPROC;
    toolbar.lpszClassName = "appToolBar";
    if (!win::RegisterClass(&toolbar)) return win::FALSE;

    win::WNDCLASS banner{};
    banner.lpfnWndProc = LOGONBANNERWNDPROC;
    // Room for two 16-bit words: the bitmap handle at offset 0 and the palette handle at offset 2.
    banner.cbWndExtra = 4;
    banner.hInstance = instance;
    banner.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::LTGRAY_BRUSH));
    banner.lpszClassName = "LogonBanner";
    if (!win::RegisterClass(&banner)) return win::FALSE;

    if (!PM_INITSERVER()) return win::FALSE;
    register_control3d(instance);
    return win::TRUE;
}

// Loads the picture named in bannerFile and shows it in a centred popup. An answer of 0 makes the
// caller fall back to the progress window.
win::HWND AM_CREATELOGONBANNER() {
    win::HPALETTE palette = 0;
    const win::HBITMAP bitmap = load_dib_with_palette(bannerFile.c_str(), &palette);
    if (!bitmap) return 0;
    win::BITMAP info{};
    win::GetObject(bitmap, sizeof info, &info);
    // One pixel of border on each side: a 320 x 200 picture gets a 322 x 202 window.
    const int width = info.bmWidth + 2;
    const int height = info.bmHeight + 2;
    const win::HWND banner =
        win::CreateWindow("LogonBanner", "", win::WS_POPUP | win::WS_BORDER,
                          (win::GetSystemMetrics(win::SM_CXSCREEN) - width) / 2,
                          (win::GetSystemMetrics(win::SM_CYSCREEN) - height) / 2, width, height, 0,
                          0, hInstQuorvue, nullptr);
    // Without a window there is no WM_DESTROY to release the picture, so both handles are deleted
    // here.
    if (!banner) {
        win::DeleteObject(bitmap);
        if (palette) win::DeleteObject(palette);
        return 0;
    }
    // From here on the window owns both handles. They must be stored before the window is shown,
    // because erasing its background draws from these words.
    win::SetWindowWord(banner, 0, bitmap);
    win::SetWindowWord(banner, 2, palette);
    win::ShowWindow(banner, win::SW_SHOW);
    win::UpdateWindow(banner);
    return banner;
}

win::LRESULT LOGONBANNERWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam) {
    switch (msg) {
        // The picture is drawn as the window's background, so WM_PAINT needs no handling of its
        // own.
        case win::WM_ERASEBKGND: {
            win::RECT client{};
            win::GetClientRect(hwnd, &client);
            draw_dib_with_palette(static_cast<win::HDC>(wParam), win::GetWindowWord(hwnd, 0),
                                  win::GetWindowWord(hwnd, 2), client);
            return 0;
        }
        case win::WM_DESTROY:
            if (const win::HBITMAP bitmap = win::GetWindowWord(hwnd, 0)) win::DeleteObject(bitmap);
            if (const win::HPALETTE palette = win::GetWindowWord(hwnd, 2))
                win::DeleteObject(palette);
            // Cleared after the deletion so that no later message finds a stale handle.
            win::SetWindowWord(hwnd, 0, 0);
            win::SetWindowWord(hwnd, 2, 0);
            return 0;
        default:
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Shows a banner or, failing that, a progress window while a session is opened, and takes it down
// again whatever the outcome. Answers FALSE after telling the user that no session could be
// opened.
win::BOOL AM_BOOTENGINE(win::HWND main) {
    // Capture sends mouse input to the main window during the boot; it and the wait cursor are
    // undone below on both outcomes.
    win::SetCapture(main);
    const win::HCURSOR previous =
        win::SetCursor(win::LoadCursor(0, win::MAKEINTRESOURCE(win::IDC_WAIT)));

    bannerFile = find_logon_banner(appLogin.application);
    win::HWND banner = bannerFile.empty() ? 0 : AM_CREATELOGONBANNER();
    win::HWND progress = 0;
    if (!banner) {
        const std::string text = load_string(IDS_INITIALIZING);
        progress = QVCCREATEPROGRESS(0, kManagerCaption, text.c_str());
        if (progress) {
            win::ShowWindow(progress, win::SW_SHOW);
            win::UpdateWindow(progress);
        }
    }

    bool open = false;
    // The application's own database is tried first, and only when the command line gave both
    // application and user. If that is skipped or fails, SYSPROG is tried.
    if ((appLogin.flags & ALF_APPANDUSER) && appLogin.application)
        open = open_session(appLogin.application);
    if (!open) open = open_session("SYSPROG");
    // The debugger, when the engine stops in it, asks this server about the
    // application's windows.
    if (open) install_debugger_objects();

    win::ReleaseCapture();
    win::SetCursor(previous);
    // Taken down before the failure box appears, so that neither window can cover it.
    if (banner) win::DestroyWindow(banner);
    if (progress) QVCDESTROYPROGRESS(progress);

    if (!open) {
        const std::string text = load_string(IDS_BOOTFAILED);
        const std::string caption = load_string(IDS_PRODUCT);
        win::MessageBox(0, text.c_str(), caption.c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
        return win::FALSE;
    }
    return win::TRUE;
}

// Has the engine swap databases, then closes the current session and, unless noReopen is set,
// opens a new one on SYSPROG. If the command gives no answer the session is left open and FALSE is
// returned.
win::BOOL AM_SWAPTOSYSPROG(win::BOOL noReopen) {
    win::WORD status = 0;
    win::LPSTR answer = QVCRUNCOMMAND("RUN SWAP_DATABASE 'SYSPROG'", nullptr, nullptr, &status);
    if (!answer) return win::FALSE;
    // The answer's text isn't used, but the block is the caller's to free.
    QVCFREE(answer);
    HSHELLCLOSESESSION();
    if (noReopen) return win::TRUE;
    return open_session("SYSPROG");
}

// Dialogs and menus run message loops of their own, so F1 pressed there never reaches the main
// loop. This hook sees it and posts AM_HELPKEY to the main window. Returning 0 lets the dialog or
// menu go on to process the key as well.
win::LRESULT AM_MSGFILTERHOOK(int code, win::WPARAM wParam, win::LPARAM lParam) {
    if (code == win::MSGF_DIALOGBOX || code == win::MSGF_MENU) {
        const auto* msg = reinterpret_cast<const win::MSG*>(lParam);
        if (msg && msg->message == win::WM_KEYDOWN && msg->wParam == win::VK_F1)
            win::PostMessage(hwndMain, AM_HELPKEY, static_cast<win::WPARAM>(code), 0);
    }
    win::DefHookProc(code, wParam, lParam, &previousMsgFilter);
    return 0;
}

void remove_msg_filter_hook() {
    if (msgFilterInstance) win::UnhookWindowsHook(win::WH_MSGFILTER, msgFilterInstance);
    // Null makes a repeated call do nothing.
    msgFilterInstance = nullptr;
}

// Places a white frame and, inside it, the centred title. Both positions depend on whether the
// ribbon and side bar are shown, so those must exist first. With a wide side bar and a client
// width of 560, the frame runs from 120 to 556 and the title from 124 to 548.
void AM_CREATETITLESTRIP(win::HWND main) {
    int x = 4;
    if (side_bar_shown()) x = side_bar_wide() ? 120 : 48;
    const int y = ribbon_shown() ? ribbon_height() + 4 : 4;
    win::RECT client{};
    win::GetClientRect(main, &client);
    const win::HWND frame = hwndTitleFrame =
        win::CreateWindow("Static", "", win::WS_CHILD | win::WS_VISIBLE | win::SS_WHITEFRAME, x, y,
                          client.right - x - 4, 24, main, 0, hInstQuorvue, nullptr);
    // Gives the frame its three-dimensional look.
    if (frame) Ctl3dSubclassCtl(frame);
    const win::HWND title = hwndTitleText = win::CreateWindow(
        "Static", kManagerCaption, win::WS_CHILD | win::WS_VISIBLE | win::SS_CENTER, x + 4, y + 4,
        client.right - x - 16, 18, main, 0, hInstQuorvue, nullptr);
    if (title && manager_title_font())
        win::SendMessage(title, win::WM_SETFONT, manager_title_font(), 0);
}

// The edit field inside a combo box has the combo box as its parent, so the combo box's identifier
// is answered instead of the field's own. A window without a parent gives 0.
win::WORD AM_GETCONTROLID(win::HWND hwnd) {
    const win::HWND parent = win::GetParent(hwnd);
    if (!parent) return 0;
    char name[32] = {};
    win::GetClassName(parent, name, sizeof name);
    if (win::text::equal_nocase(name, "COMBOBOX"))
        return static_cast<win::WORD>(win::GetDlgCtrlID(parent));
    return static_cast<win::WORD>(win::GetDlgCtrlID(hwnd));
}

int quorvue_main(win::HINSTANCE instance, win::HINSTANCE previous, win::LPSTR commandLine,
                 int show) {
    // A second instance only hands its command line over; the globals stay the
    // first instance's.
    if (previous) return hand_over(commandLine);
    hInstQuorvue = instance;
    // No session and no request exist yet; the engine routines start from these empty handles.
    HSESSION = HRQST = NO_HANDLE;
    PSFLAGS = 0;
    openMode = minimisedMode = 0;

    if (!AM_REGISTERCLASSES(instance)) return 0;

    AM_INITMESSAGES(instance, kManagerCaption);
    hAccelMain = win::LoadAccelerators(instance, "appdsnr");

    AM_PARSECOMMANDLINE(&appLogin, commandLine, 0);

    AM_INITMANAGER();
    const std::string caption = load_string(IDS_PRODUCT);

    hwndMain = win::CreateWindow(kMainClass, caption.c_str(), win::WS_OVERLAPPEDWINDOW,
                                 (win::GetSystemMetrics(win::SM_CXSCREEN) - mainWidth) / 2,
                                 (win::GetSystemMetrics(win::SM_CYSCREEN) - mainHeight) / 2,
                                 mainWidth, mainHeight, 0, 0, instance, nullptr);
    if (!hwndMain) return fail_start();

    SETAPPDSNRHANDLE(hwndMain);

    hMenuLevel0 = win::LoadMenu(instance, "appdsnr_level0");
    hMenuMain = win::GetMenu(hwndMain);

    // Installed after the main window is created, because the hook posts to hwndMain.
    msgFilterInstance = win::MakeProcInstance(AM_MSGFILTERHOOK, instance);
    previousMsgFilter = win::SetWindowsHook(win::WH_MSGFILTER, msgFilterInstance);

    win::ShowWindow(hwndMain, win::SW_HIDE);
    hArrowCursor = win::LoadCursor(0, win::MAKEINTRESOURCE(win::IDC_ARROW));

    if (!AM_BOOTENGINE(hwndMain)) return fail_start();
    if (!PM_STARTMONITOR()) return fail_start();

    // Posted rather than sent, so the command waits in the queue while the bars below are still
    // being built.
    win::PostMessage(hwndMain, win::WM_COMMAND,
                     (appLogin.flags & ALF_DEVELOP) ? IDM_OPENAPP : IDM_RUNAPP,
                     win::MAKELPARAM(0xFFFF, 0xFFFF));

    if (!AM_CREATESTATUSBAR(hwndMain, &statusHeight)) return fail_start();
    AM_LOADBUTTONBITMAPS();
    if (!AM_CREATERIBBON(hwndMain) || !AM_CREATESIDEBAR(hwndMain)) return fail_start();
    AM_CREATETITLESTRIP(hwndMain);

    win::MSG msg{};
    // GetMessage blocks until a message arrives, so command lines already waiting are fetched once
    // before the loop.
    take_outside_handover();
    while (win::GetMessage(&msg, 0, 0, 0)) {
        // Messages for the main window and its children are tried as accelerators; those for other
        // windows go to PM_FILTERMESSAGE. A true answer from either means the message has been
        // dealt with and must not be dispatched again.
        const bool ours = msg.hwnd == hwndMain || win::IsChild(hwndMain, msg.hwnd);
        if (ours ? win::TranslateAccelerator(hwndMain, hAccelMain, &msg) : PM_FILTERMESSAGE(&msg))
            continue;
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
        take_outside_handover();
    }

    // Taken down from the top: the manager first, then the request server, then the session, and
    // the engine interface last.
    AM_EXITMANAGER();
    PM_SHUTDOWNSERVER();
    HSHELLCLOSESESSION();
    HCAPIEXIT();
    // The loop ended on WM_QUIT, whose wParam carries the exit code.
    return msg.wParam;
}

}  // namespace quorvue
