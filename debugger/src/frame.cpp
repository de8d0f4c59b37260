// HLVDEBUGGER: the stop, the debugger's own message loop and the MDI frame
// with its commands; the library's start and end.
#include "frame.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "app_objects.h"
#include "bitmaps.h"
#include "breakpoint_dialogs.h"
#include "breakpoints.h"
#include "controls/trv.h"
#include "debug_state.h"
#include "debugger_dialogs.h"
#include "dialog_styles.h"
#include "edit_children.h"
#include "error_text.h"
#include "hlvapi.h"
#include "inspect_windows.h"
#include "props_window.h"
#include "source_cache.h"
#include "source_view.h"
#include "source_window.h"
#include "status_bars.h"
#include "symbol_table.h"
#include "sysmodal.h"
#include "tool_bar.h"
#include "variable_dialogs.h"
#include "variable_windows.h"
#include "win/cursor.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/help.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/mdi.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/timers.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

// Runs an MDI debugger in which a stop is one blocking call. DebuggerLibMain registers the window
// classes and dialogs once; each DebuggerStop then reads the stop's state, shows or refreshes the
// windows and pumps messages until a command sets fResume or a close sets g_terminate. Commands
// arrive at FRAMEWNDPROC, go through frame_command and mostly just set the run mode and these
// flags, so the loop ends after the handler has returned. The window handles, stop flags and
// pending action are shared through g_dbg. DebuggerExit tears down the frame, after which
// DebuggerWep can unregister the classes.
tagDBGSTATEREC g_dbg;

namespace {

using namespace win;

// Private messages above WM_USER (1024). kOpenDefaults, kLayout and kPropertyRequest go to the
// frame; the others go to the child windows, with kPropsChanged passed on by the frame to
// Properties. They are sent, not posted, here: kPropertyRequest carries a pointer that has to stay
// valid while it is handled.
constexpr UINT kOpenDefaults = 1025, kLayout = 1041, kRefreshVars = 1030, kCaretLine = 1031,
               kShowPending = 1032, kRefreshCalls = 1033, kRefreshProps = 1039,
               kPropsChanged = 1038, kPropertyRequest = 1040;
// The title of an Inspect/Modify window: the first characters of its name, then this.
constexpr std::size_t kTitleName = 40;
constexpr UINT kClockTimer = 100;
// The bare format is also the frame's first title in create_frame; DebuggerStop fills in the
// procedure name before it shows the frame.
constexpr char kFrameCaption[] = "Quorvex Debugger - %s";

// Set by DebuggerLibMain and cleared by DebuggerWep, so a repeated start does not register the
// classes twice.
bool g_lib_ready = false;
// Decides whether a stop builds the frame or only switches it back to the stopped state;
// DebuggerExit clears it so that a later stop builds a new one.
bool g_frame_created = false;
HMENU g_hmenu_running = 0;
// Owned here from BuildErrorText until the stop resumes, when it is freed and set to 0.
HGLOBAL g_error_text = 0;
// Set when the frame is closed during a stop; DebuggerStop then tells the engine to terminate and
// returns 1.
bool g_terminate = false;
// The user's choice, kept from stop to stop, while g_sysmodal_active is the state right now.
// Resuming clears only the active flag, so the next stop enters the mode again.
bool g_sysmodal_wanted = true;
bool g_sysmodal_active = false;
// Holds an answer only while g_dbg.fEventKnown is set; read it through event_context.
bool g_event_context = false;
bool g_clock = true;
// The frame's title while the engine runs and the title of the system modal question; at most 32
// characters and the closing zero.
char g_caption[33] = "Quorvex Debugger";
// The two bar heights are 0 until create_frame has made the bars; kLayout and the default window
// sizes depend on them.
int g_status_height = 0;
int g_ribbon_height = 0;

// One window class; DebuggerLibMain registers from these rows and DebuggerWep unregisters by the
// same names.
struct ClassRow {
    const char* name;
    WNDPROC proc;
    UINT style;
    int extra;
    int background;  // system colour index + 1, or -1 for white
};

// The names must match the ones given to create_child and CreateWindow. The extra bytes are
// per-window storage, so a window procedure that keeps more there needs a larger number in its
// row.
const ClassRow kClasses[] = {
    {"DebugFrame", FRAMEWNDPROC, CS_HREDRAW | CS_VREDRAW, 0, COLOR_APPWORKSPACE + 1},
    {"SourceChild", SOURCEWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, -1},
    {"LocalVarsChild", LOCALVARWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, -1},
    {"GlobalVarsChild", GLOBVARWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, -1},
    {"PropsChild", PROPSWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 20, -1},
    {"CommandChild", CMDWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, -1},
    {"ExecChild", EXECWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, -1},
    {"SpyChild", SPYWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, -1},
    {"CallChild", CALLWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, -1},
    {"InsertModifyChild", INSMODWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, -1},
    {"DebugRibbon", DEBUGRBNWNDPROC, 0, 0, COLOR_BTNFACE + 1},
    {"HelpWindow", HELPWNDPROC, 0, 0, COLOR_BTNFACE + 1},
};

using Item = menus::TemplateItem;
// A popup's items follow it up to the one marked MF_END, and MF_END on Help closes the top level.
// Positions matter as well as ids: create_frame takes the Window popup as number 6, and
// WM_INITMENUPOPUP knows File, View, Search and Variables as 0, 1, 2 and 5. A popup inserted
// before these shifts them.
const Item kDebuggerMenu[] = {
    {"&File", 0, MF_POPUP},
    {"Open &Record...\tCtrl+R", 100},
    {"Open &Stored Procedure...\tCtrl+O", 920},
    {"Open &Insert...\tCtrl+I", 921},
    {"Open Event &Handler...\tCtrl+H", 104},
    {nullptr, 0, MF_SEPARATOR},
    {"E&xit\tAlt+F4", 103, MF_END},
    {"&View", 0, MF_POPUP},
    {"&Source", 550},
    {"&Local Variables", 551},
    {"&Global Variables", 552},
    {"&Call Stack", 556},
    {"&Properties\tCtrl+F2", 558, MF_END},
    {"&Search", 0, MF_POPUP},
    {"&Find...", 251},
    {"Find &Next\tF3", 252},
    {"Find &Previous\tF4", 253},
    {"Go to &Source...", 250, MF_END},
    {"&Run", 0, MF_POPUP},
    {"&Go\tF5", 300},
    {"Go to &Cursor\tF7", 301},
    {"&Trace Into\tF8", 302},
    {"&Step Over\tF10", 303},
    {"&Abort", 304},
    {nullptr, 0, MF_SEPARATOR},
    {"G&o then disable", 306},
    {"A&bort then disable", 307},
    {nullptr, 0, MF_SEPARATOR},
    {"&System Modal\tShift+F11", 650, MF_END},
    {"&Breakpoints", 0, MF_POPUP},
    {"&Toggle\tF9", 400},
    {"&Set Breakpoint...", 401},
    {"&Edit Breakpoints...", 402, MF_END},
    {"&Variables", 0, MF_POPUP},
    {"&Inspect Variables...", 502},
    {"Inspect &Properties...", 504, MF_END},
    {"&Window", 0, MF_POPUP},
    {"&Cascade\tShift+F5", 600},
    {"&Tile\tShift+F4", 601},
    {"&Arrange Icons", 602, MF_END},
    {"&Help", 0, MF_POPUP | MF_END},
    {"&Contents...", 700},
    {"&Search for Help on...", 701},
    {"&How to Use Help", 702},
    {"&Debugger Help...", 704},
    {nullptr, 0, MF_SEPARATOR},
    {"&About", 703, MF_END},
};
// Shown while the engine runs. An id added here also needs a case in running_command, whose
// default swallows the command.
const Item kRunningMenu[] = {
    {"&File", 0, MF_POPUP},          {"&Break", 900},
    {"&Enable Debugger", 910},       {nullptr, 0, MF_SEPARATOR},
    {"E&xit\tAlt+F4", 103, MF_END},  {"&Window", 0, MF_POPUP},
    {"&Cascade\tShift+F5", 600},     {"&Tile\tShift+F4", 601},
    {"&Arrange Icons", 602, MF_END}, {"&Help", 0, MF_POPUP | MF_END},
    {"&Contents...", 700},           {"&Search for Help on...", 701},
    {"&How to Use Help", 702},       {"&Debugger Help...", 704},
    {nullptr, 0, MF_SEPARATOR},      {"&About", 703, MF_END},
};
// The ids are those of the menu, apart from 922 on F2, which has no menu item. Alt+F4 is missing
// because the system itself turns it into a close.
const ACCEL kAccel[] = {
    {FVIRTKEY | FCONTROL, 'R', 100},  {FVIRTKEY | FCONTROL, VK_F12, 100},
    {FVIRTKEY | FCONTROL, 'O', 920},  {FVIRTKEY | FCONTROL, 'I', 921},
    {FVIRTKEY | FCONTROL, 'H', 104},  {FVIRTKEY, VK_F3, 252},
    {FVIRTKEY, VK_F4, 253},           {FVIRTKEY, VK_F5, 300},
    {FVIRTKEY, VK_F7, 301},           {FVIRTKEY, VK_F8, 302},
    {FVIRTKEY, VK_F10, 303},          {FVIRTKEY, VK_F9, 400},
    {FVIRTKEY | FSHIFT, VK_F11, 650}, {FVIRTKEY | FSHIFT, VK_F5, 600},
    {FVIRTKEY | FSHIFT, VK_F4, 601},  {FVIRTKEY | FCONTROL, VK_F2, 558},
    {FVIRTKEY, VK_F2, 922},
};

// The template bytes need to live only through the LoadMenuIndirect call; the caller owns the menu
// that comes back.
HMENU load_menu(std::span<const Item> items) {
    const std::vector<BYTE> bytes = menus::menu_template_bytes(items);
    return LoadMenuIndirect(bytes.data());
}

// wStatus is read once per stop, so the answer holds until the next stop.
bool fatal_stop() {
    return (g_dbg.wStatus & STOP_FATAL) != 0;
}

// The engine's main window, or 0.
HWND engine_window() {
    // Looked up afresh by class and title on each call, so no stale handle is kept when the
    // engine's window goes away.
    return FindWindow("Ahlv", "Vexcore");
}

// Posted rather than sent, so the debugger does not wait for the engine to act. Without an engine
// window nothing happens.
void post_terminate() {
    if (const HWND e = engine_window()) PostMessage(e, g_dbg.msgTerminate, 0, 0);
}

// Asks the engine at most once per stop when it answers: DebuggerStop clears fEventKnown and the
// first answer sets it. A failed call gives false but is not remembered, so the next caller asks
// again. An empty answer or one starting with '0' means no.
bool event_context() {
    if (g_dbg.fEventKnown) return g_event_context;
    const char* none[1] = {nullptr};
    char* answer = CallDebugProc("ISEVENTCONTEXT", 1, 1, none);
    if (!answer) return false;
    g_event_context = answer[0] != '0' && answer[0] != 0;
    FreeLocked(answer);
    g_dbg.fEventKnown = 1;
    return g_event_context;
}

// Resolves the state on first use in a stop: 3 means not asked yet, 1 that the application id is
// non-empty, 2 that it is empty or could not be had. DebuggerStop puts it back to 3.
win::WORD app_state_now() {
    if (g_dbg.nAppState == 3) {
        win::WORD length = 0;
        char* id = GetAppId(&length);
        g_dbg.nAppState = id && id[0] ? 1 : 2;
        FreeLocked(id);
    }
    return g_dbg.nAppState;
}

// Goto refuses to start while an action is pending, so each path that sets one has to end here.
void clear_pending() {
    g_dbg.nPending = PENDING_NONE;
    g_dbg.lpPending[0] = 0;
}

// A longer name is cut to the buffer, which stays zero-terminated.
void set_pending(const char* text) {
    std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", text);
}

// The client window makes the child, so hwndClient must be set first. The new handle is the low
// word of the result, 0 on failure.
HWND create_child(const char* cls, const char* title, int x, int y, int cx, int cy) {
    MDICREATESTRUCT mcs{cls, title, g_dbg.hInstance, x, y, cx, cy, 0, 0};
    return reinterpret_cast<HWND>(static_cast<WORD>(
        SendMessage(g_dbg.hwndClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
}

// Opens a window by its View command. The five with a handle in g_dbg exist at most once and a
// second request does nothing; 553 to 555 make another window each time. Sizes are fractions of
// the screen: at 640 by 480 Source starts at y 144 and is 288 high, less the ribbon and 2.
void open_window(UINT cmd) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const int border = GetSystemMetrics(SM_CXFRAME);
    switch (cmd) {
        case 550:
            if (!g_dbg.hwndSource) {
                g_dbg.hwndSource = create_child("SourceChild", "Source", 0, h * 3 / 10,
                                                w - 2 * border, h * 6 / 10 - g_ribbon_height - 2);
                // Commands such as 922 act only when Source has the focus, so a new one gets it at
                // once.
                if (g_dbg.hwndSource) SetFocus(g_dbg.hwndSource);
            }
            break;
        case 551:
            if (!g_dbg.hwndLocals)
                g_dbg.hwndLocals =
                    create_child("LocalVarsChild", "Local Variables", 0, 0, w * 3 / 4, h * 5 / 10);
            break;
        case 552:
            if (!g_dbg.hwndGlobals)
                g_dbg.hwndGlobals = create_child("GlobalVarsChild", "Global Variables", w / 4,
                                                 h * 3 / 20, w * 3 / 4 - 2 * border, h * 5 / 10);
            break;
        case 556:
            if (!g_dbg.hwndCallStack)
                g_dbg.hwndCallStack = create_child("CallChild", "Call Stack", w * 3 / 4, 0,
                                                   w / 4 - 2 * border, h * 5 / 20);
            break;
        case 558:
            if (!g_dbg.hwndProps)
                g_dbg.hwndProps = create_child("PropsChild", "Properties", 0, h * 4 / 10,
                                               w - 2 * border, h * 10 / 20 - g_ribbon_height - 2);
            break;
        case 553:
            create_child("ExecChild", "Execute", CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
            break;
        case 554:
            create_child("SpyChild", "Zmx Spy", CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
            break;
        case 555:
            create_child("CommandChild", "Command", CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
            break;
        default:
            break;
    }
}

// Shows the record named by the pending action in the Source window.
void show_pending() {
    // The pending name must still be set here, so callers clear the pending action only
    // afterwards.
    if (g_dbg.hwndSource)
        SendMessage(g_dbg.hwndSource, kShowPending, 0, 1);
    else
        open_window(550);
}

// Runs at each stop because the status and symbol flags change. After a fatal error the commands
// that continue are greyed, while Abort and Abort then disable stay available. The handlers check
// fatal_stop again for commands that do not come from the menu.
void enable_run_commands() {
    const UINT run = fatal_stop() ? MF_GRAYED : MF_ENABLED;
    for (UINT id : {301u, 300u, 302u, 303u, 306u}) EnableMenuItem(g_dbg.hmenuDebugger, id, run);
    EnableMenuItem(g_dbg.hmenuDebugger, 502,
                   (g_dbg.wStopFlags & HAVE_SYMBOLS) ? MF_ENABLED : MF_GRAYED);
}

// Runs to the caret's line by way of a temporary breakpoint. Having no line, no source name or no
// breakpoint set ends in a beep, and the stop goes on.
void go_to_cursor() {
    const LRESULT line = g_dbg.hwndSource ? SendMessage(g_dbg.hwndSource, kCaretLine, 0, 0) : -1;
    const std::string proc(CachedSourceName());
    if (line < 0 || proc.empty()) {
        MessageBeep(0);
        return;
    }
    const auto l = static_cast<win::WORD>(line);
    const auto n = static_cast<win::WORD>(proc.size());
    // An enabled breakpoint on the line already stops there, so plain Go will do. Setting a
    // temporary one would make the next stop clear the user's own breakpoint.
    if (IsBreakpointEnabled(proc.c_str(), n, l)) {
        g_dbg.nRunMode = RUN_GO;
    } else {
        if (!SetLineBreakpoint(proc.c_str(), n, l, 1, 0)) {
            MessageBeep(0);
            return;
        }
        set_pending(proc.c_str());
        g_dbg.nTargetLine = l;
        g_dbg.nPending = PENDING_CURSOR;
        g_dbg.nRunMode = RUN_CURSOR;
    }
    g_dbg.fResume = 1;
}

// Asks the engine for a step or trace, then records the present depth and level while the stop
// still stands; fResume comes last and ends the loop.
void start_step(win::WORD mode) {
    g_dbg.nRunMode = mode;
    if (mode == RUN_STEP)
        ControlStepOver();
    else
        ControlTrace();
    RememberStepDepth();
    RememberStepLevel();
    g_dbg.fResume = 1;
}

// Turning the mode off needs a Yes, since switching windows may hang the system; turning it on is
// tried directly. A failed attempt also clears the wish, so later stops do not try again by
// themselves.
void toggle_sysmodal(HWND frame) {
    if (g_sysmodal_active) {
        char text[256] =
            "Activating other windows while the debugger is active may hang the "
            "system. Turn system modal mode off?";
        LoadString(g_dbg.hInstance, 9103, text, sizeof text);
        if (MessageBox(frame, text, g_caption, MB_ICONEXCLAMATION | MB_YESNO) != IDYES) return;
        LeaveSystemModal(frame);
        g_sysmodal_active = false;
        g_sysmodal_wanted = false;
    } else {
        g_sysmodal_active = EnterSystemModal(frame) != 0;
        if (!g_sysmodal_active) MessageBeep(static_cast<UINT>(-1));
        g_sysmodal_wanted = g_sysmodal_active;
    }
    CheckMenuItem(g_dbg.hmenuDebugger, 650, g_sysmodal_active ? MF_CHECKED : MF_UNCHECKED);
}

// Shaped like an enumeration callback, hence the constant TRUE, but called by close_children.
BOOL close_enum(HWND child, LPARAM) {
    // Owned windows, such as the icon titles of minimized MDI children, go away with their owner
    // and must not be closed by themselves.
    if (GetWindow(child, GW_OWNER)) return TRUE;
    SendMessage(g_dbg.hwndClient, WM_MDIRESTORE, child, 0);
    // The child may refuse by answering 0 and then stays open.
    if (SendMessage(child, WM_QUERYENDSESSION, 0, 0))
        SendMessage(g_dbg.hwndClient, WM_MDIDESTROY, child, 0);
    return TRUE;
}

// Collects the handles before closing any, because destroying windows during the enumeration would
// change the list being walked.
void close_children() {
    std::vector<HWND> children;
    EnumChildWindows(
        g_dbg.hwndClient,
        [&](HWND c, LPARAM) {
            // EnumChildWindows also visits the children's own controls; only direct children of
            // the client are MDI windows.
            if (GetParent(c) == g_dbg.hwndClient) children.push_back(c);
            return TRUE;
        },
        0);
    for (HWND c : children)
        if (IsWindow(c)) close_enum(c, 0);
}

void help(HWND hwnd, UINT command, DWORD data) {
    WinHelp(hwnd, kHelpFile, command, data);
}

// Inspect Properties: an Inspect/Modify window on the property the dialog names.
void inspect_property(HWND hwnd) {
    // The dialog leaves the name in lpPending; the caller clears the pending action afterwards.
    if (DialogBoxParam(g_dbg.hInstance, "OpenEvent", hwnd, OPENEVENTPROC, 2) != 1) return;
    const std::string name = g_dbg.lpPending;
    if (name.empty()) {
        MessageBeep(0);
        return;
    }
    // Only the part after the last point decides whether the value can be changed: for
    // "form1.title" that is "title". A name without a point is still opened, but not as
    // changeable.
    const std::size_t point = name.rfind('.');
    const bool changeable = point != std::string::npos &&
                            IsPropertyChangeable(std::string_view(name).substr(point + 1));
    OpenInsModWindow(INSMOD_PROPERTY, name, nullptr, name, changeable ? INSMOD_CHANGEABLE : 0);
}

// The MDI child of an Inspect/Modify window, titled after its name.
LRESULT open_inspect_child(HGLOBAL name) {
    // A 50-character name is cut to 40, which with the suffix makes a title of 56.
    const std::string title = block_text(name).substr(0, kTitleName) + ": Inspect/Modify";
    // This function takes over the name block. The title is already a copy, so the block can go
    // before the window is made.
    GlobalFree(name);
    return static_cast<LRESULT>(create_child("InsertModifyChild", title.c_str(),
                                             static_cast<int>(CW_USEDEFAULT), 0,
                                             static_cast<int>(CW_USEDEFAULT), 0));
}

// A property the Properties window asks to inspect (or, bit 1, to edit as bytes).
void property_request(HWND hwnd, const tagPROPREQREC& request) {
    // A missing object or member counts as empty, so the point is there in either case.
    const std::string name = std::string(request.object ? request.object : "") + "." +
                             (request.member ? request.member : "");
    if (request.flags & 2) {
        // Properties is refreshed only when the edit ended with 1, so a cancelled one leaves it as
        // it was.
        if (EditPropertyBytes(hwnd, name, (request.flags & 1) != 0) == 1 && g_dbg.hwndProps)
            SendMessage(g_dbg.hwndProps, kPropsChanged, 1, 0);
    } else {
        OpenInsModWindow(INSMOD_PROPERTY, name, nullptr, name, request.flags);
    }
}

// Commands taken while the engine runs.
bool running_command(HWND hwnd, UINT cmd) {
    // Returns false for commands that work the same while stopped, which frame_command then
    // carries out. 102 has to be among them because WM_DESTROY closes the children through it,
    // possibly while the engine runs.
    switch (cmd) {
        case 101:
        case 102:
        case 103:
        case 600:
        case 601:
        case 602:
        case 700:
        case 701:
        case 702:
        case 703:
        case 704:
            return false;  // handled as while stopped
        case 900:
            ControlBreak();
            return true;
        case 910:
            SetDebuggerEnabled(1);
            return true;
        default:
            (void)hwnd;
            // Swallowing the rest keeps stepping, dialogs and source commands from acting without
            // a stop.
            return true;  // ignored
    }
}

// The commands that open a modal dialog: its template, procedure and
// parameter, and whether a record it names is shown when it ends with 1.
struct DialogCommand {
    UINT command;
    const char* name;
    DLGPROC proc;
    LPARAM param;
    bool shows_record;
};
// The parameter lets commands share a procedure: 920 and 921 both use OPENSSPPROC, and
// OPENEVENTPROC gets 1 here but 2 from inspect_property.
const DialogCommand kDialogCommands[] = {
    {100, "OpenSource", OPENPROC, 0, true},
    {104, "OpenEvent", OPENEVENTPROC, 1, true},
    {401, "SetBreakpoint", SETBPPROC, 0, false},
    {402, "EditBreakpoint", EDITBPPROC, 0, true},
    {500, "AddVariable", ADDVARPROC, 0, false},
    {501, "RemoveVariable", REMOVEVARPROC, 0, false},
    {502, "InspectModify", INSPECTMODIFYPROC, 0, false},
    {920, "OPEN_SSP_INS", OPENSSPPROC, 920, true},
    {921, "OPEN_SSP_INS", OPENSSPPROC, 921, true},
    {923, "VIEW_SRC_HIST", VIEWHISTORYPROC, 0, true},
};

// A dialog command: the dialog, the record it names, and the pending action cleared.
bool dialog_command(HWND hwnd, UINT cmd) {
    for (const DialogCommand& d : kDialogCommands) {
        if (d.command != cmd) continue;
        // Showing the record comes before clear_pending, since the pending action names it.
        if (DialogBoxParam(g_dbg.hInstance, d.name, hwnd, d.proc, d.param) == 1 && d.shows_record)
            show_pending();
        clear_pending();
        // A cancelled dialog counts as handled too, so the command does not go on to the switch.
        return true;
    }
    return false;
}

// Filters in order: while the engine runs, running_command may end the command; then the dialog
// table; then the switch. Some cases call back into this function to combine commands, for example
// 306 disables the debugger and then does 300.
LRESULT frame_command(HWND hwnd, UINT cmd, WPARAM wParam, LPARAM lParam) {
    if (g_dbg.wStopFlags == 0 && running_command(hwnd, cmd)) return 0;
    if (dialog_command(hwnd, cmd)) return 0;
    switch (cmd) {
        case 101:
            if (HWND active =
                    static_cast<HWND>(SendMessage(g_dbg.hwndClient, WM_MDIGETACTIVE, 0, 0));
                active && SendMessage(active, WM_QUERYENDSESSION, 0, 0))
                SendMessage(g_dbg.hwndClient, WM_MDIDESTROY, active, 0);
            return 0;
        case 102:
            close_children();
            return 0;
        case 103:
            // Goes through WM_CLOSE so that the menu's Exit and Alt+F4 end the same way.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case 251:
        case 252:
        case 253:
        case 400:
            // Find and the breakpoint toggle work at the caret, so the Source window carries them
            // out; without one they do nothing.
            if (g_dbg.hwndSource) SendMessage(g_dbg.hwndSource, WM_COMMAND, cmd, 0);
            return 0;
        case 300:
            if (fatal_stop()) return MessageBeep(static_cast<UINT>(-1)), 0;
            g_dbg.nRunMode = RUN_GO;
            // Only marks the stop as finished; the loop in DebuggerStop leaves once this message
            // has been dispatched. The next stop restores the minimized frame.
            g_dbg.fResume = 1;
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case 301:
            if (fatal_stop()) return MessageBeep(static_cast<UINT>(-1)), 0;
            go_to_cursor();
            return 0;
        case 302:
            if (fatal_stop()) return MessageBeep(static_cast<UINT>(-1)), 0;
            start_step(RUN_TRACE);
            return 0;
        case 303:
            if (fatal_stop()) return MessageBeep(static_cast<UINT>(-1)), 0;
            start_step(RUN_STEP);
            return 0;
        case 304:
            // Allowed after a fatal error as well, and used by WM_CLOSE to end the stop.
            g_dbg.nRunMode = RUN_GO;
            g_dbg.fResume = 1;
            ControlAbort();
            frame_command(hwnd, 305, 0, 0);
            ShowWindow(hwnd, SW_SHOWMINIMIZED);
            return 0;
        case 305:
            // A flush makes sense only in an event context; elsewhere the command just beeps.
            if (event_context()) {
                const char* const args[] = {"FLUSH", "", ""};
                CallDebugProc("UTILITY", 0, static_cast<std::int16_t>(std::size(args)), args);
            } else {
                MessageBeep(0);
            }
            return 0;
        case 306:
            if (fatal_stop()) return MessageBeep(static_cast<UINT>(-1)), 0;
            SetDebuggerEnabled(0);
            return frame_command(hwnd, 300, 0, 0);
        case 307:
            SetDebuggerEnabled(0);
            return frame_command(hwnd, 304, 0, 0);
        case 200:
        case 250:
            // Goto shares lpPending, nPending and nTargetLine with the other actions and must not
            // overwrite one in progress.
            if (g_dbg.nPending != PENDING_NONE) return 0;
            g_dbg.nPending = PENDING_GOTO;
            if (DialogBox(g_dbg.hInstance, "Goto", hwnd, GOTOPROC) == 1) {
                if (!g_dbg.hwndSource) open_window(550);
                // The scroll follows only if Source reports that it could show the record. Code
                // 100 with a line in lParam is the same request DebuggerStop makes for the current
                // line.
                if (g_dbg.hwndSource && SendMessage(g_dbg.hwndSource, kShowPending, 0, 1))
                    SendMessage(g_dbg.hwndSource, WM_VSCROLL, 100, g_dbg.nTargetLine);
            }
            clear_pending();
            return 0;
        case 703:
            DialogBox(g_dbg.hInstance, "AboutDebugger", hwnd, ABOUTPROC);
            return 0;
        case 504:
            inspect_property(hwnd);
            clear_pending();
            return 0;
        case 557:
            // lParam is the global block with the window's name, which open_inspect_child frees.
            return open_inspect_child(static_cast<HGLOBAL>(lParam));
        case 550:
        case 551:
        case 552:
        case 553:
        case 554:
        case 555:
        case 556:
        case 558:
            open_window(cmd);
            return 0;
        case 600:
            SendMessage(g_dbg.hwndClient, WM_MDICASCADE, 0, 0);
            return 0;
        case 601:
            SendMessage(g_dbg.hwndClient, WM_MDITILE, 0, 0);
            return 0;
        case 602:
            SendMessage(g_dbg.hwndClient, WM_MDIICONARRANGE, 0, 0);
            return 0;
        case 650:
            toggle_sysmodal(hwnd);
            return 0;
        case 700:
            help(hwnd, HELP_INDEX, 0);
            return 0;
        case 701:
            WinHelp(hwnd, kHelpFile, HELP_PARTIALKEY, std::string_view(""));
            return 0;
        case 702:
            help(hwnd, HELP_HELPONHELP, 0);
            return 0;
        case 704:
            help(hwnd, HELP_CONTEXT, 5999);
            return 0;
        case 922:
            // Imitates a Ctrl+double-click in Source, so F2 and the mouse share one path. It needs
            // the focus in Source and a stop that is not already resuming.
            if (g_dbg.hwndSource && GetFocus() == g_dbg.hwndSource && !g_dbg.fResume)
                SendMessage(g_dbg.hwndSource, WM_LBUTTONDBLCLK, MK_CONTROL, 0);
            else
                MessageBeep(0);
            return 0;
        default: {
            // Commands unknown to the frame belong to the active child; without one they get the
            // default frame handling.
            const HWND active =
                static_cast<HWND>(SendMessage(g_dbg.hwndClient, WM_MDIGETACTIVE, 0, 0));
            if (active) return SendMessage(active, WM_COMMAND, wParam, lParam);
            return DefFrameProc(hwnd, g_dbg.hwndClient, WM_COMMAND, wParam, lParam);
        }
    }
}

// Builds the frame at the first stop. The order is fixed: WM_CREATE needs the Window popup, the
// layout needs the bar heights, and the default windows need the client.
void create_frame() {
    g_dbg.hmenuDebugger = load_menu(kDebuggerMenu);
    g_hmenu_running = load_menu(kRunningMenu);
    g_dbg.hwndActive = g_dbg.hwndActiveEdit = 0;
    g_dbg.fResume = 0;
    g_dbg.nRunMode = RUN_GO;
    g_dbg.fValueText = 1;
    std::memcpy(g_dbg.chMarks, kMarkCharacters, sizeof g_dbg.chMarks);
    g_dbg.hmenuWindow = GetSubMenu(g_dbg.hmenuDebugger, 6);
    g_dbg.haccel = menus::create_accelerators(kAccel);
    g_dbg.hwndFrame =
        CreateWindow("DebugFrame", kFrameCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0,
                     g_dbg.hmenuDebugger, g_dbg.hInstance, nullptr);
    // WM_CREATE has just made the MDI client, and it is still the only child. Once the ribbon and
    // status bars exist, the first child might be one of them.
    g_dbg.hwndClient = GetWindow(g_dbg.hwndFrame, GW_CHILD);
    g_ribbon_height = CreateRibbon(g_dbg.hwndFrame);
    g_status_height = CreateStatusBars(g_dbg.hwndFrame);
    SendMessage(g_dbg.hwndFrame, kLayout, 0, 0);
    SendMessage(g_dbg.hwndFrame, kOpenDefaults, 0, 0);
    InitInsModTable();
    // Writes the caption again after a failed load instead of relying on what the call left in the
    // buffer.
    if (LoadString(g_dbg.hInstance, 9104, g_caption, sizeof g_caption) <= 0)
        std::snprintf(g_caption, sizeof g_caption, "%s", "Quorvex Debugger");
    g_frame_created = true;
}

// The format must hold exactly one %s; text beyond 299 characters is cut.
void set_caption(HWND hwnd, const char* format, const char* name) {
    char text[300];
    std::snprintf(text, sizeof text, format, name);
    SetWindowText(hwnd, text);
}

}  // namespace

bool IsEventContext() {
    return event_context();
}

win::WORD AppState() {
    return app_state_now();
}

// Turns a 24-hour time into 12-hour text with a leading space: 0:05:09 gives " 12:05:09 AM",
// 12:00:00 gives " 12:00:00 PM" and 13:05:09 gives " 1:05:09 PM".
std::string ClockText(int hour, int minute, int second) {
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, hour < 12 ? " %d:%02d:%02d AM" : " %d:%02d:%02d PM", h12,
                  minute, second);
    return text;
}

// Read when the frame is created, so it must be called before the first stop to keep the timer
// from starting.
void SetFrameClock(bool on) {
    g_clock = on;
}
bool SysModalWanted() {
    return g_sysmodal_wanted;
}

// Registers what the frame and dialogs need before any of them is opened. A second call changes
// nothing, keeps the first instance and also returns 1.
int DebuggerLibMain(HINSTANCE instance) {
    if (g_lib_ready) return 1;
    g_dbg.hInstance = instance;
    g_dbg.lpProcName[0] = 0;
    g_dbg.lpPending[0] = 0;
    g_dbg.cbProcName = 0;
    g_dbg.nLine = 0;
    for (const ClassRow& c : kClasses) {
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.extra;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
        // A system colour index plus 1 can stand in for a brush handle; white comes from the stock
        // brush, which needs no freeing.
        wc.hbrBackground = c.background < 0 ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))
                                            : static_cast<HBRUSH>(c.background);
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
    RegisterBreakpointDialogs(instance);
    RegisterDebuggerDialogs(instance);
    RegisterVariableDialogs(instance);
    RegisterViewDialog(instance);
    RegisterDebuggerStrings(instance);
    RegisterDebuggerBitmaps(instance);
    TRVLOAD();
    // Every program that registers the same text gets the same number, which is how the engine can
    // recognise the posted message.
    g_dbg.msgTerminate = RegisterWindowMessage("WM_DEBUGGER_TERMINATE");
    g_lib_ready = true;
    return 1;
}

// UnregisterClass fails while a window of the class exists, so DebuggerExit has to destroy the
// frame first.
void DebuggerWep() {
    if (!g_lib_ready) return;
    for (const ClassRow& c : kClasses) UnregisterClass(c.name, g_dbg.hInstance);
    g_lib_ready = false;
}

// Handles one stop from start to end. Returns 0 when the stop is not wanted and 1 when the user
// closed the debugger; after WM_QUIT the result is the exit code.
std::int16_t DebuggerStop() {
    SetFocus(0);
    ReadStopState();
    // Answers cached from the previous stop are invalid now; 3 makes app_state_now ask again.
    g_terminate = false;
    g_dbg.fEventKnown = 0;
    g_dbg.nAppState = 3;
    // A mouse capture held elsewhere would keep clicks from the debugger's windows. It is given
    // back when the stop is declined or ends in termination.
    const HWND capture = GetCapture();
    if (capture) ReleaseCapture();

    win::WORD length = 0;
    const std::uint8_t* name = GetProcName(&length);
    // A 300-character name is cut to 255, leaving room for the zero at index 255. Without a name
    // the text is empty and the length 0.
    const win::WORD n = length > 255 ? 255 : length;
    if (name) std::memcpy(g_dbg.lpProcName, name, n);
    g_dbg.lpProcName[name ? n : 0] = 0;
    g_dbg.cbProcName = name ? n : 0;

    // Non-zero flags mean stopped: frame_command, WM_CLOSE and WM_INITMENUPOPUP all go by this.
    g_dbg.wStopFlags = STOPPED;
    g_dbg.fResume = 0;
    g_dbg.nLine = static_cast<win::WORD>(GetCurrentLine());
    // Saved before ResetControl, because the rest of the stop reads the bits from wStatus.
    g_dbg.wStatus = ReadControlBits();
    ResetControl();
    // Old texts, symbols and breakpoints must be renewed before ShouldStop decides and before
    // anything is loaded below.
    if (g_dbg.wStatus & STOP_CHANGED) {
        DropAllCaches();
        ResetSymbolTable();
        RecheckBreakpoints();
    }
    // Nothing has been loaded or shown yet, so declining only has to restore the capture and clear
    // the flags.
    if (!ShouldStop()) {
        if (capture) SetCapture(capture);
        g_dbg.wStopFlags = 0;
        return 0;
    }

    if (LoadSource(nullptr, 0)) g_dbg.wStopFlags |= HAVE_SOURCE;
    if (LoadLineMap(nullptr, 0)) g_dbg.wStopFlags |= HAVE_LINEMAP;
    g_dbg.wStopFlags |= HAVE_SYMBOLS;  // row texts ask the table itself
    // Without the flag, enable_run_commands greys Inspect Variables.
    if (!LoadSymbolTable()) g_dbg.wStopFlags &= static_cast<win::WORD>(~HAVE_SYMBOLS);

    // Comes after the loading, since create_frame opens the child windows at once. Later stops
    // only replace the running menu, and the bar has to be redrawn after the change.
    if (!g_frame_created) {
        create_frame();
    } else {
        SendMessage(g_dbg.hwndClient, WM_MDISETMENU, g_dbg.hmenuDebugger,
                    static_cast<LPARAM>(g_dbg.hmenuWindow));
        SetMenu(g_dbg.hwndFrame, g_dbg.hmenuDebugger);
        DrawMenuBar(g_dbg.hwndFrame);
    }
    enable_run_commands();
    // Removes the temporary breakpoint of go_to_cursor, wherever the engine actually stopped.
    if (g_dbg.nRunMode == RUN_CURSOR && g_dbg.nPending == PENDING_CURSOR) {
        ClearLineBreakpoint(g_dbg.lpPending, static_cast<win::WORD>(std::strlen(g_dbg.lpPending)),
                            g_dbg.nTargetLine);
        clear_pending();
    }
    set_caption(g_dbg.hwndFrame, kFrameCaption, g_dbg.lpProcName);
    // A Source window closed earlier is opened again at each stop; the other windows are only
    // refreshed if still open.
    if (g_dbg.hwndSource) {
        set_caption(g_dbg.hwndSource, "Source - %s", g_dbg.lpProcName);
        EnableWindow(g_dbg.hwndSource, TRUE);
        SetFocus(g_dbg.hwndSource);
        SendMessage(g_dbg.hwndSource, WM_VSCROLL, 100, g_dbg.nLine);
        InvalidateRect(g_dbg.hwndSource, nullptr, TRUE);
    } else {
        open_window(550);
    }
    // Resuming disabled the windows, so each one is enabled again before it is refreshed.
    for (HWND w : {g_dbg.hwndLocals, g_dbg.hwndGlobals})
        if (w) EnableWindow(w, TRUE), SendMessage(w, kRefreshVars, 0, 0);
    if (g_dbg.hwndProps)
        EnableWindow(g_dbg.hwndProps, TRUE), SendMessage(g_dbg.hwndProps, kRefreshProps, 0, 0);
    if (g_dbg.hwndCallStack)
        EnableWindow(g_dbg.hwndCallStack, TRUE),
            SendMessage(g_dbg.hwndCallStack, kRefreshCalls, 0, 0);
    RefreshInsModWindows();
    ShowWindow(g_dbg.hwndFrame, SW_SHOW);
    UpdateWindow(g_dbg.hwndFrame);
    // Go and Abort minimize the frame.
    if (IsIconic(g_dbg.hwndFrame)) ShowWindow(g_dbg.hwndFrame, SW_RESTORE);

    // The error comes after the windows are up to date, so the place is visible behind the box. If
    // no text can be built, there is only the beep.
    if (g_dbg.wStatus & (STOP_FATAL | STOP_ERROR)) {
        MessageBeep(0);
        win::WORD text_length = 0;
        g_error_text = BuildErrorText(&text_length);
        if (g_error_text) {
            // The lock lasts until the box closes and ends with this block, before the memory is
            // freed after the loop.
            const win::GlobalLocked<char> text(g_error_text);
            MessageBox(g_dbg.hwndFrame, text ? text.get() : "",
                       (g_dbg.wStatus & STOP_FATAL) ? "Fatal Runtime Error" : "Runtime Error",
                       MB_ICONEXCLAMATION);
        }
    }
    // Entered after the error box has closed, and skipped if the user turned the mode off at an
    // earlier stop.
    if (g_sysmodal_wanted) {
        g_sysmodal_active = EnterSystemModal(g_dbg.hwndFrame) != 0;
        CheckMenuItem(g_dbg.hmenuDebugger, 650, g_sysmodal_active ? MF_CHECKED : MF_UNCHECKED);
    }

    MSG msg{};
    bool quit = false;
    for (;;) {
        // 0 means WM_QUIT: the switch back to the running state below is then skipped.
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            break;
        }
        // MDI keys such as Ctrl+F6 come first, then the debugger's own table; a message used by
        // either must not be dispatched again.
        if (!TranslateMDISysAccel(g_dbg.hwndClient, &msg) &&
            !TranslateAccelerator(g_dbg.hwndFrame, g_dbg.haccel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Tested after the dispatch, so the command that ends the stop has finished its work.
        if (g_dbg.fResume || g_terminate) break;
    }
    if (g_sysmodal_active) {
        LeaveSystemModal(g_dbg.hwndFrame);
        g_sysmodal_active = false;
    }
    // Puts the frame into its running state. The 0 leaves the client without a Window popup for
    // its list of children.
    if (!quit) {
        SendMessage(g_dbg.hwndClient, WM_MDISETMENU, g_hmenu_running, 0);
        SetMenu(g_dbg.hwndFrame, g_hmenu_running);
        SetStatusText(FIELD_CALL, "");
        SetStatusText(FIELD_LINE, "");
        DrawMenuBar(g_dbg.hwndFrame);
        SuspendInsModWindows();
        g_dbg.cbProcName = 0;
        g_dbg.lpProcName[0] = 0;
        // From here on frame_command takes commands through running_command first.
        g_dbg.wStopFlags = 0;
        if (g_error_text) GlobalFree(g_error_text);
        g_error_text = 0;
        for (HWND w : {g_dbg.hwndSource, g_dbg.hwndLocals, g_dbg.hwndGlobals, g_dbg.hwndCallStack,
                       g_dbg.hwndProps})
            if (w) EnableWindow(w, FALSE);
        SetWindowText(g_dbg.hwndFrame, g_caption);
    }
    if (g_terminate) {
        // Posted only after system modal mode is off and the frame is in its running state.
        post_terminate();
        if (capture) SetCapture(capture);
        return 1;
    }
    return static_cast<std::int16_t>(msg.wParam);
}

// Destroying the frame comes first, because WM_DESTROY closes the children and frees caches, fonts
// and bitmaps. Resetting the handles and g_frame_created lets a later stop start afresh.
void DebuggerExit() {
    if (g_dbg.hwndFrame && IsWindow(g_dbg.hwndFrame)) DestroyWindow(g_dbg.hwndFrame);
    for (HMENU m : {g_dbg.hmenuDebugger, g_hmenu_running})
        if (m && IsMenu(m)) DestroyMenu(m);
    if (g_dbg.haccel) menus::destroy_accelerators(g_dbg.haccel);
    g_dbg.hmenuDebugger = g_hmenu_running = 0;
    g_dbg.haccel = 0;
    g_dbg.hwndFrame = g_dbg.hwndClient = 0;
    g_frame_created = false;
    FreeAllBreakpoints();
    g_dbg.nRunMode = RUN_GO;
    clear_pending();
    g_sysmodal_wanted = true;
}

LRESULT FRAMEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            // Child ids start at 950, above the frame's own commands, so the entries of the window
            // list cannot be mistaken for them.
            CLIENTCREATESTRUCT ccs{g_dbg.hmenuWindow, 950};
            CreateWindow("MDICLIENT", nullptr,
                         WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, 0,
                         0, hwnd, static_cast<HMENU>(1), g_dbg.hInstance, &ccs);
            if (g_clock) SetTimer(hwnd, kClockTimer, 1000, nullptr);
            return 0;
        }
        case WM_DESTROY:
            KillTimer(hwnd, kClockTimer);
            // Closes the children while the caches and tables they may use still exist; these are
            // freed below.
            frame_command(hwnd, 102, 0, 0);
            DeleteSourceFont();
            FreeRibbonBitmaps();
            FreeInsModTable();
            ResetSymbolTable();
            DropAllCaches();
            FreeErrorFile();
            return 0;
        case WM_SIZE:
            SendMessage(hwnd, kLayout, 0, 0);
            return 0;
        case kLayout: {
            RECT r{};
            GetClientRect(hwnd, &r);
            const int s = g_status_height, t = g_ribbon_height;
            // The client gets what the bars leave: with an area of 640 by 480, a ribbon of 30 and
            // status bars of 20 it is 430 high from y 30. Before create_frame has stored a handle,
            // that window is passed over.
            if (g_dbg.hwndClient)
                MoveWindow(g_dbg.hwndClient, 0, t, r.right, r.bottom - t - s, TRUE);
            if (g_dbg.hwndRibbon) MoveWindow(g_dbg.hwndRibbon, 0, 0, r.right, t, TRUE);
            // Both status bars take the same strip at the bottom.
            for (HWND bar : {g_dbg.hwndStatus, g_dbg.hwndStatus2})
                if (bar) MoveWindow(bar, 0, r.bottom - s, r.right, s, TRUE);
            return 0;
        }
        case WM_CLOSE:
            WinHelp(hwnd, kHelpFile, HELP_QUIT, 0);
            // During a stop the loop must end first, so this aborts and leaves the message to
            // DebuggerStop. While the engine runs, it is told directly.
            if (g_dbg.wStopFlags) {
                g_terminate = true;
                frame_command(hwnd, 304, 0, 0);
            } else {
                post_terminate();
            }
            return 0;
        case WM_TIMER:
            if (g_dbg.hwndStatus) {
                const clock::DateTime t = clock::local_time();
                SetStatusText(FIELD_TIME, ClockText(t.hour, t.minute, t.second).c_str());
            }
            return 0;
        case WM_INITMENUPOPUP:
            if (g_dbg.wStopFlags) {
                const HMENU m = static_cast<HMENU>(wParam);
                // The low word is the popup's position in the menu bar, so the cases follow the
                // order in kDebuggerMenu.
                switch (LOWORD(lParam)) {
                    case 0: {
                        const win::WORD s = app_state_now();
                        const UINT one = s == 1 ? MF_ENABLED : MF_GRAYED;
                        // Without an application id (state 2) only Open Record stays available.
                        EnableMenuItem(m, 100, s == 1 || s == 2 ? MF_ENABLED : MF_GRAYED);
                        for (UINT id : {920u, 921u, 104u, 558u}) EnableMenuItem(m, id, one);
                        break;
                    }
                    case 1:
                        // A window that is already open is greyed, matching open_window, which
                        // would ignore the command.
                        EnableMenuItem(m, 550, g_dbg.hwndSource ? MF_GRAYED : MF_ENABLED);
                        EnableMenuItem(m, 551, g_dbg.hwndLocals ? MF_GRAYED : MF_ENABLED);
                        EnableMenuItem(m, 552, g_dbg.hwndGlobals ? MF_GRAYED : MF_ENABLED);
                        EnableMenuItem(m, 556, g_dbg.hwndCallStack ? MF_GRAYED : MF_ENABLED);
                        EnableMenuItem(
                            m, 558,
                            app_state_now() == 1 && !g_dbg.hwndProps ? MF_ENABLED : MF_GRAYED);
                        break;
                    case 2: {
                        const UINT on = g_dbg.hwndSource && GetFocus() == g_dbg.hwndSource
                                            ? MF_ENABLED
                                            : MF_GRAYED;
                        for (UINT id : {250u, 251u, 252u, 253u}) EnableMenuItem(m, id, on);
                        break;
                    }
                    case 5:
                        EnableMenuItem(m, 504, event_context() ? MF_ENABLED : MF_GRAYED);
                        break;
                    default:
                        break;
                }
            } else if (LOWORD(lParam) == 0) {
                const HMENU m = static_cast<HMENU>(wParam);
                // Break needs an enabled debugger and Enable a disabled one, so just one of the
                // two can be chosen.
                EnableMenuItem(m, 900, DebuggerEnabled() ? MF_ENABLED : MF_GRAYED);
                EnableMenuItem(m, 910, DebuggerEnabled() ? MF_GRAYED : MF_ENABLED);
            }
            MenuHelp(hwnd, msg, wParam, lParam);
            return 0;
        case WM_MENUSELECT:
            MenuHelp(hwnd, msg, wParam, lParam);
            return DefFrameProc(hwnd, g_dbg.hwndClient, msg, wParam, lParam);
        case kOpenDefaults:
            // Source comes last, so it ends up in front with the focus.
            for (UINT cmd : {556u, 551u, 552u, 550u}) open_window(cmd);
            return 0;
        case kPropsChanged:
            if (g_dbg.hwndProps) SendMessage(g_dbg.hwndProps, kPropsChanged, wParam, 0);
            return 0;
        case kPropertyRequest:
            // lParam points to the sender's record and is used only during this call.
            if (lParam) property_request(hwnd, *reinterpret_cast<const tagPROPREQREC*>(lParam));
            return 0;
        case WM_COMMAND:
            return frame_command(hwnd, LOWORD(wParam), wParam, lParam);
        default:
            return DefFrameProc(hwnd, g_dbg.hwndClient, msg, wParam, lParam);
    }
}

}  // namespace hlv
