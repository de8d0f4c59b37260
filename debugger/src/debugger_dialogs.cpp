// Open Record, Go To Source, View Source Record History and About.
#include "debugger_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "debug_state.h"
#include "dialog_styles.h"
#include "hlvapi.h"
#include "source_cache.h"
#include "win/dialogs.h"
#include "win/help.h"
#include "win/input.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;

// Builds the debugger's dialog templates in memory, registers them under resource names and
// handles the dialogs' messages. The dialogs that pick a source leave the answer in g_dbg:
// set_pending copies the name to lpPending, and nTargetLine or nPending is set beside it, while
// the EndDialog value tells the opener whether something was picked. The find dialog stores its
// text and case flag in g_find instead; DoFind runs that dialog and then scans the cached source.
// RegisterDebuggerDialogs has to run before a dialog is opened by name.
constexpr int ID_PROCEDURE = 1104, ID_FILE = 1103;
// The three radio ids must stay consecutive and in this order, because select_radio gives 1130 to
// 1132 to CheckRadioButton as the range it clears.
constexpr int ID_CURRENT = 1130, ID_BY_LINE = 1131, ID_BY_LABEL = 1132, ID_LINE = 1133,
              ID_LABEL = 1134;
constexpr int ID_HISTORY = 1158, ID_SSP_LIST = 1155, ID_SSP_LABEL = 1156;
constexpr int ID_FIND_TEXT = 1181, ID_FIND_CASE = 1182, ID_FIND_NEXT = 1183, ID_FIND_PREV = 1184;

// The text with ID_FILE is empty here and is filled by OPENPROC. Labels that no code addresses
// share the id 0xFFFF.
dialogs::Template open_template() {
    return {kDialogStyle,
            20,
            20,
            200,
            70,
            "Open Record",
            {{"Static", "File:", 0xFFFF, 0, 6, 8, 40, 10},
             {"Static", "", ID_FILE, 0, 50, 8, 100, 10},
             {"Static", "&Procedure:", 0xFFFF, 0, 6, 26, 40, 10},
             {"Edit", "", ID_PROCEDURE, kEditStyle, 50, 24, 140, 12},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 10, 48, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 75, 48, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 140, 48, 50, 14}}};
}

// Controls are reached by Tab in the order listed, so each radio button stands directly before the
// edit field that belongs to it.
dialogs::Template goto_template() {
    return {kDialogStyle,
            20,
            20,
            200,
            90,
            "Go To Source",
            {{"Button", "&Currently executing line", ID_CURRENT, kRadioStyle, 6, 6, 120, 12},
             {"Button", "Line &number:", ID_BY_LINE, kRadioStyle, 6, 24, 60, 12},
             {"Edit", "", ID_LINE, kEditStyle, 70, 24, 60, 12},
             {"Button", "&Label:", ID_BY_LABEL, kRadioStyle, 6, 42, 60, 12},
             {"Edit", "", ID_LABEL, kEditStyle, 70, 42, 120, 12},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 10, 68, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 75, 68, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 140, 68, 50, 14}}};
}

// LBS_NOTIFY is needed for the double click that VIEWHISTORYPROC handles. There is no sort style,
// so the names stay in the order they are added.
dialogs::Template history_template() {
    return {kDialogStyle,
            20,
            20,
            180,
            110,
            "View Source Record History",
            {{"ListBox", "", ID_HISTORY, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 6, 6,
              110, 98},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 124, 6, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 124, 24, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 124, 42, 50, 14}}};
}

// Next is the default button, so Enter searches forward. The check box toggles itself, which is
// why FINDDLGPROC reads it only when a search is started.
dialogs::Template find_template() {
    return {
        kDialogStyle,
        20,
        20,
        200,
        64,
        "Find",
        {{"Static", "Fi&nd what:", 0xFFFF, 0, 6, 8, 40, 10},
         {"Edit", "", ID_FIND_TEXT, kEditStyle, 50, 6, 140, 12},
         {"Button", "&Case Sensitive", ID_FIND_CASE, BS_AUTOCHECKBOX | WS_TABSTOP, 6, 24, 80, 12},
         {"Button", "&Next", ID_FIND_NEXT, kDefaultButtonStyle, 10, 44, 50, 14},
         {"Button", "&Previous", ID_FIND_PREV, kButtonStyle, 75, 44, 50, 14},
         {"Button", "Cancel", IDCANCEL, kButtonStyle, 140, 44, 50, 14}}};
}

// Keeps both search buttons grayed while the text is empty, so neither button can store an empty
// pattern in g_find.
void enable_find_buttons(HWND dlg) {
    const bool any = GetWindowTextLength(GetDlgItem(dlg, ID_FIND_TEXT)) > 0;
    EnableWindow(GetDlgItem(dlg, ID_FIND_NEXT), any);
    EnableWindow(GetDlgItem(dlg, ID_FIND_PREV), any);
}

// Lower case in the Windows-1252 code page, as AnsiLower makes it.
char ansi_lower(char c) {
    // Where char is signed, bytes from 0x80 up would be negative and would miss the 0xC0 range
    // below.
    const auto b = static_cast<unsigned char>(c);
    // Upper and lower case lie 0x20 apart in both ranges: 0xC4 becomes 0xE4. 0xD7 is the
    // multiplication sign and has no lower case.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return static_cast<char>(b + 0x20);
    return c;
}

// Tests the pattern at one offset only; FindText moves the offset.
bool match_at(std::string_view text, std::string_view pattern, std::size_t at,
              bool case_sensitive) {
    // Has to come before the loop, which indexes text directly. With 10 characters of text and a
    // pattern of 4, the last offset that passes is 6.
    if (at + pattern.size() > text.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char a = text[at + i], b = pattern[i];
        if (!case_sensitive) {
            a = ansi_lower(a);
            b = ansi_lower(b);
        }
        if (a != b) return false;
    }
    return true;
}

// Declared ahead because ssp_ok uses it before its definition.
void set_pending(const char* text);

// CBS_SIMPLE keeps the list open below the edit field, so a name can be typed or picked. The title
// and the label are set again by OPENSSPPROC to suit the command.
dialogs::Template ssp_template() {
    return {kDialogStyle,
            20,
            20,
            200,
            110,
            "Open Stored Procedure",
            {{"Static", "Procedure Name:", ID_SSP_LABEL, 0, 6, 6, 120, 10},
             {"ComboBox", "", ID_SSP_LIST, CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP, 6, 18, 130, 86},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 144, 18, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 144, 36, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 144, 54, 50, 14}}};
}

// Shows the library's string, or the fallback text when LoadString finds none, then returns the
// focus to the name so that it can be corrected.
void ssp_message(HWND dlg, UINT id, const char* fallback) {
    char text[256] = {};
    if (LoadString(g_dbg.hInstance, id, text, sizeof text) <= 0)
        std::snprintf(text, sizeof text, "%s", fallback);
    MessageBox(dlg, text, "Quorvex Debugger", MB_OK);
    SetFocus(GetDlgItem(dlg, ID_SSP_LIST));
}

// Accepts a name only when it equals an entry of the list, and otherwise leaves the dialog open
// with a message. Reached from OK and from a double click in the list.
void ssp_ok(HWND dlg) {
    char text[256] = {};
    GetDlgItemText(dlg, ID_SSP_LIST, text, sizeof text);
    if (!text[0]) {
        ssp_message(dlg, 9108, "No system stored procedure or insert record name specified.");
        return;
    }
    // The text is copied before it is checked, so a refused name also replaces lpPending; nPending
    // changes only on a match.
    set_pending(text);
    const auto count = SendDlgItemMessage(dlg, ID_SSP_LIST, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char entry[256] = {};
        SendDlgItemMessage(dlg, ID_SSP_LIST, CB_GETLBTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(entry));
        // The comparison is exact, case included: "orders" does not match an entry "ORDERS".
        if (std::strcmp(entry, text) == 0) {
            g_dbg.nPending = PENDING_RECORD;
            EndDialog(dlg, 1);
            return;
        }
    }
    ssp_message(dlg, 9109, "Invalid system stored procedure or insert record name specified.");
}

dialogs::Template about_template() {
    return {kDialogStyle,
            20,
            20,
            160,
            60,
            "About",
            {{"Static", "Quorvex Debugger", 0xFFFF, 0, 10, 10, 140, 10},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 55, 38, 50, 14}}};
}

// Cuts the name to 255 characters and always ends it with a zero. The text must not lie inside
// lpPending itself, because memcpy does not allow overlap.
void set_pending(const char* text) {
    const std::size_t n = std::min(std::strlen(text), sizeof g_dbg.lpPending - 1);
    std::memcpy(g_dbg.lpPending, text, n);
    g_dbg.lpPending[n] = 0;
}

void select_radio(HWND dlg, int id) {
    CheckRadioButton(dlg, ID_CURRENT, ID_BY_LABEL, id);
}

// Selects the whole field after the message, so the next key typed replaces the refused value. The
// caller must keep the dialog open.
void refuse(HWND dlg, int field, const char* text) {
    MessageBeep(0);
    MessageBox(dlg, text, "", MB_ICONEXCLAMATION);
    SendDlgItemMessage(dlg, field, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

// The target of Go To Source; false (the dialog stays) when it is invalid.
bool goto_target(HWND dlg) {
    char text[256] = {};
    // The line number and label choices refer to this cached source, while the first choice goes
    // to the procedure in g_dbg.lpProcName.
    const std::string shown(CachedSourceName());
    if (IsDlgButtonChecked(dlg, ID_CURRENT)) {
        set_pending(g_dbg.lpProcName);
        // nLine is taken over unchanged, unlike a typed number, which is lowered by one below.
        g_dbg.nTargetLine = g_dbg.nLine;
        return true;
    }
    if (IsDlgButtonChecked(dlg, ID_BY_LINE)) {
        GetDlgItemText(dlg, ID_LINE, text, sizeof text);
        unsigned long n = 0;
        bool ok = text[0] != 0;
        // Only digits pass, so a sign or a blank is refused. n is tested before each further
        // digit, which keeps it at or below 655359 and rules out an overflow.
        for (const char* p = text; *p && ok; ++p) {
            ok = *p >= '0' && *p <= '9' && n <= 0xFFFF;
            n = n * 10 + static_cast<unsigned long>(*p - '0');
        }
        // The second test catches a last digit that goes over the limit: "70000" leaves the loop
        // with ok still true and n at 70000.
        if (!ok || n > 0xFFFF) {
            refuse(dlg, ID_LINE, "The specified line number is invalid.");
            return false;
        }
        // Typed lines count from 1 and the target from 0: 12 becomes 11, and both 0 and 1 become
        // 0. The number is not compared with the length of the source here.
        g_dbg.nTargetLine = static_cast<WORD>(n ? n - 1 : 0);
        set_pending(shown.c_str());
        return true;
    }
    GetDlgItemText(dlg, ID_LABEL, text, sizeof text);
    // A negative result means that the label was not found; any other is used as the target line
    // without adjustment.
    const int line = LabelToLine(shown.c_str(), text);
    if (line < 0) {
        refuse(dlg, ID_LABEL, "The specified label is invalid.");
        return false;
    }
    g_dbg.nTargetLine = static_cast<WORD>(line);
    set_pending(shown.c_str());
    return true;
}

// Hands the selected name over as a pending record. Without a selection LB_GETCURSEL is negative,
// and the dialog closes with 0 just as Cancel does.
void history_ok(HWND dlg) {
    const auto sel = SendDlgItemMessage(dlg, ID_HISTORY, LB_GETCURSEL, 0, 0);
    if (sel < 0) {
        EndDialog(dlg, 0);
        return;
    }
    char text[256] = {};
    SendDlgItemMessage(dlg, ID_HISTORY, LB_GETTEXT, static_cast<WPARAM>(sel),
                       reinterpret_cast<LPARAM>(text));
    set_pending(text);
    g_dbg.nPending = PENDING_RECORD;
    EndDialog(dlg, 1);
}

}  // namespace

// A negative offset moves the window up: on a screen 480 high, a window 200 high with offset -50
// gets its top at 140 - 50 = 90. The size is passed back unchanged because MoveWindow sets both
// position and size.
void CenterDialog(HWND hwnd, int offset) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(hwnd, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2 + offset, w, h, FALSE);
}

bool KeyCommand(int vkey) {
    // GetKeyState is negative while a key is held down.
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0) return false;
    const UINT cmd = vkey == VK_F5 ? 300 : vkey == VK_F7 ? 301 : vkey == VK_F8 ? 302 : 0;
    if (!cmd) return false;
    // Posted, not sent, so the caller finishes with the key before the frame acts on the command.
    PostMessage(g_dbg.hwndFrame, WM_COMMAND, static_cast<WPARAM>(cmd), 0);
    return true;
}

// The zeroed buffer is what makes a missing string come back empty, since the result of LoadString
// is not looked at.
std::string LoadText(UINT id) {
    char text[256] = {};
    LoadString(g_dbg.hInstance, id, text, sizeof text);
    return text;
}

// The byte vectors are static, so each template is built once and its bytes stay valid after the
// function returns. The names must match those given to DialogBox, such as "FIND" in DoFind.
void RegisterDebuggerDialogs(HINSTANCE instance) {
    static const std::vector<BYTE> open = dialogs::dialog_template_bytes(open_template());
    static const std::vector<BYTE> go = dialogs::dialog_template_bytes(goto_template());
    static const std::vector<BYTE> history = dialogs::dialog_template_bytes(history_template());
    static const std::vector<BYTE> about = dialogs::dialog_template_bytes(about_template());
    static const std::vector<BYTE> find = dialogs::dialog_template_bytes(find_template());
    resources::register_resource(instance, RT_DIALOG, "FIND", find);
    static const std::vector<BYTE> ssp = dialogs::dialog_template_bytes(ssp_template());
    resources::register_resource(instance, RT_DIALOG, "OPEN_SSP_INS", ssp);
    resources::register_resource(instance, RT_DIALOG, "OpenSource", open);
    resources::register_resource(instance, RT_DIALOG, "Goto", go);
    resources::register_resource(instance, RT_DIALOG, "VIEW_SRC_HIST", history);
    resources::register_resource(instance, RT_DIALOG, "AboutDebugger", about);
}

// The typed name is taken as it stands, an empty one included; nothing here looks it up. Cancel
// leaves g_dbg untouched.
BOOL OPENPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            CenterDialog(dlg, -50);
            SetDlgItemText(dlg, ID_FILE, "SYSPROCS");
            // TRUE lets the dialog manager place the focus, which goes to the first control with a
            // tab stop, the procedure field.
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                char text[256] = {};
                GetDlgItemText(dlg, ID_PROCEDURE, text, sizeof text);
                set_pending(text);
                g_dbg.nPending = PENDING_RECORD;
                EndDialog(dlg, 1);
            } else if (wParam == IDCANCEL) {
                EndDialog(dlg, 0);
            } else if (wParam == ID_HELP) {
                WinHelp(dlg, kHelpFile, HELP_CONTEXT, 1201);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// Keeps the radio buttons and the two edit fields in step, so that goto_target reads the field the
// user last worked with. As in the other dialogs here, wParam holds the control's id and the high
// word of lParam its notification.
BOOL GOTOPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            CenterDialog(dlg, -50);
            select_radio(dlg, ID_BY_LINE);
            SetFocus(GetDlgItem(dlg, ID_CURRENT));
            // FALSE reports that the focus has been set here, so the dialog manager leaves it
            // alone.
            return FALSE;
        case WM_COMMAND:
            switch (wParam) {
                case ID_CURRENT:
                    select_radio(dlg, ID_CURRENT);
                    return TRUE;
                case ID_BY_LINE:
                case ID_BY_LABEL:
                    select_radio(dlg, static_cast<int>(wParam));
                    // Choosing a radio button moves on to its field, ready for typing.
                    SetFocus(GetDlgItem(dlg, wParam == ID_BY_LINE ? ID_LINE : ID_LABEL));
                    return TRUE;
                case ID_LINE:
                case ID_LABEL:
                    // Typing in a field checks its radio button; other notifications of the field
                    // change nothing.
                    if (HIWORD(lParam) == EN_CHANGE)
                        select_radio(dlg, wParam == ID_LINE ? ID_BY_LINE : ID_BY_LABEL);
                    return TRUE;
                case IDOK:
                    // An invalid line or label has already been reported by goto_target, and the
                    // dialog stays open.
                    if (goto_target(dlg)) EndDialog(dlg, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
                case ID_HELP:
                    WinHelp(dlg, kHelpFile, HELP_CONTEXT, 1203);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// Lists the names from GetHistory and passes the chosen one on through history_ok.
BOOL VIEWHISTORYPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            CenterDialog(dlg, 0);
            // The block is copied to a string first, so it can be released before the names are
            // split. Without a history the list stays empty.
            if (char* history = GetHistory()) {
                std::string all(history);
                FreeLocked(history);
                std::size_t at = 0;
                for (;;) {
                    // Names are separated by the byte 0xFE, and the last one has none after it.
                    // "A", 0xFE, "B" adds A from offset 0 and B from offset 2; a text without the
                    // byte gives exactly one entry.
                    const std::size_t mark = all.find('\xFE', at);
                    const std::string name =
                        all.substr(at, mark == std::string::npos ? mark : mark - at);
                    SendDlgItemMessage(dlg, ID_HISTORY, LB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(name.c_str()));
                    if (mark == std::string::npos) break;
                    at = mark + 1;
                }
            }
            return TRUE;
        }
        case WM_COMMAND:
            switch (wParam) {
                case ID_HISTORY:
                    if (HIWORD(lParam) == LBN_DBLCLK) history_ok(dlg);
                    return TRUE;
                case IDOK:
                    history_ok(dlg);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
                case ID_HELP:
                    WinHelp(dlg, kHelpFile, HELP_CONTEXT, 1210);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// Kept between searches: the dialog opens with the last text, and DoFind with direction 1 or -1
// reuses it without asking. Until a text has been entered, such a search finds nothing.
tagFINDREC g_find = {};

long FindText(std::string_view text, std::string_view pattern, long from, int step,
              bool case_sensitive) {
    // An empty pattern would otherwise match at every offset.
    if (pattern.empty()) return -1;
    // The offset is signed so that a downward search can end at -1. Searching "abcabc" for "abc"
    // down from 5, match_at refuses 5 and 4 because the pattern would run past the end, and 3 is
    // returned.
    for (long at = from; at >= 0 && at < static_cast<long>(text.size()); at += step)
        if (match_at(text, pattern, static_cast<std::size_t>(at), case_sensitive)) return at;
    return -1;
}

// The search does not wrap round at either end of the source. caret_line counts from 0, and
// found_line is written only when the result is 2.
int DoFind(HWND hwnd, int caret_line, int* found_line, int direction) {
    const win::WORD lines = SourceLineCount();
    // Without a cached source the answer is given before any dialog is shown.
    if (!lines) return 1;
    // The dialog ends with 1 for Next, -1 for Previous and 0 for Cancel, so its result serves
    // directly as the direction.
    if (direction == 0) direction = DialogBox(g_dbg.hInstance, "FIND", hwnd, FINDDLGPROC);
    if (direction == 0) return 0;
    const std::string_view text(LineText(0), SourceTextLength());
    const auto start = [&](int line) {
        return static_cast<long>(LineText(static_cast<win::WORD>(line)) - LineText(0));
    };
    long from = 0;
    // Forward starts on the line after the caret, so that a match on the caret's line is not found
    // again; on the last line it starts at that line itself. Backward starts at the character just
    // before the caret's line, or at offset 0 when the caret is on the first line.
    if (direction > 0)
        from = caret_line + 1 < lines ? start(caret_line + 1) : start(caret_line);
    else
        from = start(caret_line) - (caret_line != 0 ? 1 : 0);
    const long hit =
        FindText(text, g_find.text, from, direction > 0 ? 1 : -1, g_find.case_sensitive != 0);
    if (hit < 0) return 1;
    *found_line = LineOfOffset(static_cast<win::WORD>(hit));
    return 2;
}

// Edits g_find and returns the search direction. The stored text and case flag change only on Next
// or Previous, so Cancel keeps the last search.
BOOL FINDDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            SetDlgItemText(dlg, ID_FIND_TEXT, g_find.text);
            CheckDlgButton(dlg, ID_FIND_CASE, g_find.case_sensitive);
            // Grays the buttons at once when there is no earlier text.
            enable_find_buttons(dlg);
            // The old text is selected, so typing replaces it while Enter repeats it.
            SendDlgItemMessage(dlg, ID_FIND_TEXT, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
            SetFocus(GetDlgItem(dlg, ID_FIND_TEXT));
            return FALSE;
        case WM_COMMAND:
            switch (wParam) {
                case ID_FIND_TEXT:
                    if (HIWORD(lParam) == EN_CHANGE) enable_find_buttons(dlg);
                    return TRUE;
                case ID_FIND_NEXT:
                case ID_FIND_PREV:
                    g_find.case_sensitive = IsDlgButtonChecked(dlg, ID_FIND_CASE) ? 1 : 0;
                    GetDlgItemText(dlg, ID_FIND_TEXT, g_find.text, sizeof g_find.text);
                    EndDialog(dlg, wParam == ID_FIND_NEXT ? 1 : -1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// Fills its list from the repository, either with stored procedures or with insert records, and
// leaves the choice to ssp_ok.
BOOL OPENSSPPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            CenterDialog(dlg, 0);
            const bool insert = lParam == 921;
            SetWindowText(dlg, insert ? "Open Insert" : "Open Stored Procedure");
            SetDlgItemText(dlg, ID_SSP_LABEL, insert ? "Insert Record Name:" : "Procedure Name:");
            // The middle argument selects which kind of entity is asked for.
            const char* args[3] = {"", insert ? "STPROCINS" : "STPROC", ""};
            char* answer = CallDebugProc("GET_REPOS_ENTITIES", 1, 3, args);
            if (!answer) {
                // Without an answer there is nothing to choose from, so the dialog closes as if
                // cancelled.
                EndDialog(dlg, 0);
                return TRUE;
            }
            const std::string ids(answer);
            FreeLocked(answer);
            std::size_t at = 0;
            // Ids are separated by the byte 0xFE. An empty answer skips the loop, so no blank
            // entry is added.
            while (at <= ids.size() && !ids.empty()) {
                const std::size_t mark = ids.find('\xFE', at);
                const std::string id = ids.substr(at, mark == std::string::npos ? mark : mark - at);
                // Only the part after the last star is listed: "A*B*CUST" gives "CUST". An id
                // without a star is listed whole.
                const std::size_t star = id.rfind('*');
                const std::string name = star == std::string::npos ? id : id.substr(star + 1);
                SendDlgItemMessage(dlg, ID_SSP_LIST, CB_ADDSTRING, 0,
                                   reinterpret_cast<LPARAM>(name.c_str()));
                if (mark == std::string::npos) break;
                at = mark + 1;
            }
            return TRUE;
        }
        case WM_COMMAND:
            switch (wParam) {
                case ID_SSP_LIST:
                    if (HIWORD(lParam) == CBN_DBLCLK) ssp_ok(dlg);
                    return TRUE;
                case IDOK:
                    ssp_ok(dlg);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
                case ID_HELP:
                    WinHelp(dlg, kHelpFile, HELP_CONTEXT, 1209);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

BOOL ABOUTPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        CenterDialog(dlg, -50);
        return TRUE;
    }
    // IDCANCEL also arrives from Esc and from the system menu, although the box has no Cancel
    // button.
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dlg, 1);
        return TRUE;
    }
    return FALSE;
}

}  // namespace hlv
