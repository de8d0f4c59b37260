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

// Feeds the frame's two status bars and turns menu messages into help lines.
// RegisterDebuggerStrings hands this table over, and MenuHelp then loads a line with the command's
// id as the string id, so an id here has to match the menu command it describes. Both bar handles
// live in g_dbg, set by CreateStatusBars, and MenuHelp does nothing until they are there.
// SetStatusText writes a field by its id, while ShowHelpLine swaps the help bar in for the normal
// one and back.
const StringEntry kStrings[] = {
    // The help lines of the commands (and the tool bar's buttons).
    {100, "Open a procedure record by its name."},
    {103, "Quit the debugger."},
    {104, "Open the event handler of a window control."},
    {250, "Show a line or a label of the source."},
    {251, "Find a text in the source."},
    {252, "Find the next place of the text."},
    {253, "Find the previous place of the text."},
    {300, "Run the procedure up to the next breakpoint."},
    {301, "Run the procedure up to the line of the caret."},
    {302, "Run the next line, into a procedure it calls."},
    {303, "Run the next line, over a procedure it calls."},
    {304, "Stop running the procedure."},
    {306, "Run on with the debugger disabled."},
    {307, "Stop running the procedure and disable the debugger."},
    {400, "Set or clear a breakpoint on the line of the caret."},
    {401, "Set a breakpoint on a line or a label."},
    {402, "Edit, enable, disable or delete breakpoints."},
    {502, "Inspect or modify a variable."},
    {504, "Inspect or modify a control property."},
    {550, "Show the Source window."},
    {551, "Show the Local Variables window."},
    {552, "Show the Global Variables window."},
    {556, "Show the Call Stack window."},
    {558, "Show the Properties window."},
    {600, "Arrange the windows overlapping."},
    {601, "Arrange the windows side by side."},
    {602, "Arrange the icons of the windows."},
    {650, "Keep the other windows from being used while the debugger is stopped."},
    {700, "Show the contents of the help."},
    {701, "Search the help for a topic."},
    {702, "How to use the help."},
    {703, "About the debugger."},
    {704, "Show the debugger's help."},
    {900, "Stop the procedure at its next line."},
    {910, "Enable the debugger."},
    {920, "Open a stored procedure of the application."},
    {921, "Open an insert record of the application."},
    {922, "View what the word under the caret names."},
    {923, "Show a source from the history of sources shown."},
    {925, "Show the line being run."},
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
    // The tool bar's button tips.
    {9111, "SSP"},
    {9112, "Event"},
    {9113, "Insert"},
    {9115, "View"},
    {9116, "History"},
    {9117, "Into"},
    {9118, "Over"},
    {9119, "Run"},
    {9120, "Edit"},
    {9121, "Help"},
    {9122, "Current"},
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
// Byte packing puts count directly before the words, 5 bytes in all, where default alignment would
// insert a padding byte. HSTATCREATE gets these records by address, so their layout must not
// shift.
struct BarRec {
    BYTE count;
    WORD reserved[2];
};
struct FontRec {
    char face[20];
    WORD points;
};
// Packed to 18 bytes: 2 for the id, 12 for the words and 4 for the colour at offset 14. Default
// alignment would move the colour to offset 16.
struct FieldRec {
    WORD id;
    WORD words[6];
    DWORD colour;
};
#pragma pack(pop)

// With either handle missing it does nothing, so a lone bar is not hidden with nothing in its
// place.
void show_help_bar(bool help) {
    if (!g_dbg.hwndStatus || !g_dbg.hwndStatus2) return;
    ShowWindow(g_dbg.hwndStatus2, help ? SW_SHOW : SW_HIDE);
    ShowWindow(g_dbg.hwndStatus, help ? SW_HIDE : SW_SHOW);
}

}  // namespace

void ShowHelpLine(const char* text) {
    if (text[0]) {
        // The text goes in before the bar is shown, so the bar does not appear with the previous
        // help line.
        HSTATSETTEXT(g_dbg.hwndStatus2, FIELD_HELP, text);
        show_help_bar(true);
    } else {
        show_help_bar(false);
    }
}

void RegisterDebuggerStrings(HINSTANCE instance) {
    resources::register_strings(instance, kStrings);
}

// The height returned is that of the normal bar alone: the bars take turns, so their heights are
// not added.
int CreateStatusBars(HWND frame) {
    const FontRec font{"Helv", 8};
    const BarRec normal{3, {0, 0}}, help{1, {0, 0}};
    // The count of 3 in the normal record has to agree with the length of this array, as
    // HSTATCREATE is given just its address.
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
    // Writing FIELD_HELP here changes the text without showing the help bar; ShowHelpLine does
    // both.
    const HWND bar = field == FIELD_HELP ? g_dbg.hwndStatus2 : g_dbg.hwndStatus;
    if (bar) HSTATSETTEXT(bar, field, text);
}

void ShowCaretLine(int line) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", line + 1);
    SetStatusText(FIELD_LINE, text);
}

// A text that is still empty at the end brings the normal bar back, while an early return leaves
// the bars as they are.
void MenuHelp(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!g_dbg.hwndStatus || !g_dbg.hwndStatus2) return;
    char text[256] = "";
    if (msg == WM_INITMENUPOPUP) {
        if (HIWORD(lParam)) return;  // the system menu
        // The low word is the popup's position in the menu bar, and the strings from 9150 follow
        // that order: position 2 gives 9152, the search menu.
        UINT id = 9150u + LOWORD(lParam);
        if (!g_dbg.wStopFlags) {
            // The running menu: File, Window, Help.
            const UINT running[3] = {9150, 9156, 9157};
            // With three popups the positions no longer match the string ids: position 1 gives
            // 9156. Another position gives 0, which keeps the text empty.
            id = LOWORD(lParam) < 3 ? running[LOWORD(lParam)] : 0;
        }
        if (id) LoadString(g_dbg.hInstance, id, text, sizeof text);
    } else {
        const UINT flags = LOWORD(lParam);
        const HMENU menu = static_cast<HMENU>(HIWORD(lParam));
        // This test has to come first: 0xFFFF has the MF_POPUP and MF_SYSMENU bits set too, so the
        // next branch would return and leave the help line up after the menu closed.
        if (flags == 0xFFFF && menu == 0) {
            text[0] = 0;  // the menu closed
        } else if (flags & (MF_POPUP | MF_SYSMENU)) {
            // A popup gets its line through WM_INITMENUPOPUP instead.
            return;
        } else if (wParam >= 950) {
            LoadString(g_dbg.hInstance, 651, text, sizeof text);
        } else if (wParam == 0) {
            // A single blank is not empty to ShowHelpLine, so the help bar stays up without words
            // when the id is 0, as for a separator.
            text[0] = ' ';
            text[1] = 0;
        } else {
            LoadString(g_dbg.hInstance, wParam, text, sizeof text);
        }
    }
    (void)frame;
    if (g_dbg.hwndTip) ShowWindow(g_dbg.hwndTip, SW_HIDE);
    ShowHelpLine(text);
}

}  // namespace hlv
