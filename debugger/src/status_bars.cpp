// Status bars and menu help of the debugger's frame.
#include "status_bars.h"

#include <cstdio>

#include "controls/hlvstat.h"
#include "debug_state.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;

const StringEntry kStrings[] = {
    {651, "Switch to the selected window."},
    {9102, "The specified text was not found."},
    {9103,
     "Activating other windows of the system while the debugger is active may hang the "
     "system. Turn off system modal mode?"},
    {9104, "Quorvex Debugger"},
    {9105, "No window name or property name are specified."},
    {9106, "Invalid window control name."},
    {9107, "Invalid control property name."},
    {9108, "No system stored procedure or insert record name specified."},
    {9109, "Invalid system stored procedure or insert record name specified."},
    {9110, "The symbol table is missing. Variable cannot be inspected/modified."},
    {9150, "Access debugger"},
    {9151, "View various debugger windows."},
    {9152, "Search text in the debug source code."},
    {9153, "Running the debugger."},
    {9154, "Toggle, edit and update break points in the source code."},
    {9155, "View varibles/properties in the source/window."},
    {9156, "Arranging debugger windows."},
    {9157, "Using Debugger help."},
};

#pragma pack(push, 1)
struct BarRec {
    BYTE count;
    WORD reserved[2];
};
struct FontRec {
    char face[20];
    WORD points;
};
struct FieldRec {
    WORD id;
    WORD words[6];
    DWORD colour;
};
#pragma pack(pop)

void show_help_bar(bool help) {
    if (!g_dbg.hwndStatus || !g_dbg.hwndStatus2) return;
    ShowWindow(g_dbg.hwndStatus2, help ? SW_SHOW : SW_HIDE);
    ShowWindow(g_dbg.hwndStatus, help ? SW_HIDE : SW_SHOW);
}

void help_text(const char* text) {
    if (text[0]) {
        HSTATSETTEXT(g_dbg.hwndStatus2, FIELD_HELP, text);
        show_help_bar(true);
    } else {
        show_help_bar(false);
    }
}

}  // namespace

void RegisterDebuggerStrings(HINSTANCE instance) {
    resources::register_strings(instance, kStrings);
}

int CreateStatusBars(HWND frame) {
    const FontRec font{"Helv", 8};
    const BarRec normal{3, {0, 0}}, help{1, {0, 0}};
    const FieldRec fields[3] = {{FIELD_TIME, {4, 0, 15, 6, 0, 0}, 0xC0C0C0},
                                {FIELD_LINE, {6, 0, 5, 6, 0, 0}, 0xC0C0C0},
                                {FIELD_CALL, {4, 0, 0, 6, 0, 0}, 0xC0C0C0}};
    const FieldRec help_field{FIELD_HELP, {0, 0, 80, 6, 0, 0}, 0xC0C0C0};
    g_dbg.hwndStatus = HSTATCREATE(frame, &normal, &font, fields);
    g_dbg.hwndStatus2 = HSTATCREATE(frame, &help, &font, &help_field);
    const int height = HSTATGETHEIGHT(g_dbg.hwndStatus);
    show_help_bar(false);
    return height;
}

void SetStatusText(WORD field, const char* text) {
    const HWND bar = field == FIELD_HELP ? g_dbg.hwndStatus2 : g_dbg.hwndStatus;
    if (bar) HSTATSETTEXT(bar, field, text);
}

void ShowCaretLine(int line) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", line + 1);
    SetStatusText(FIELD_LINE, text);
}

void MenuHelp(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!g_dbg.hwndStatus || !g_dbg.hwndStatus2) return;
    char text[256] = "";
    if (msg == WM_INITMENUPOPUP) {
        if (HIWORD(lParam)) return;  // the system menu
        UINT id = 9150u + LOWORD(lParam);
        if (!g_dbg.wStopFlags) {
            // The running menu: File, Window, Help.
            const UINT running[3] = {9150, 9156, 9157};
            id = LOWORD(lParam) < 3 ? running[LOWORD(lParam)] : 0;
        }
        if (id) LoadString(g_dbg.hInstance, id, text, sizeof text);
    } else {
        const UINT flags = LOWORD(lParam);
        const HMENU menu = static_cast<HMENU>(HIWORD(lParam));
        if (flags == 0xFFFF && menu == 0) {
            text[0] = 0;  // the menu closed
        } else if (flags & (MF_POPUP | MF_SYSMENU)) {
            return;
        } else if (wParam >= 950) {
            LoadString(g_dbg.hInstance, 651, text, sizeof text);
        } else if (wParam == 0) {
            text[0] = ' ';
            text[1] = 0;
        } else {
            LoadString(g_dbg.hInstance, wParam, text, sizeof text);
        }
    }
    (void)frame;
    help_text(text);
}

}  // namespace hlv
