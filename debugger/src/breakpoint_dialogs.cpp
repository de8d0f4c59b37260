// The Set Breakpoint and Edit Breakpoints dialogs.
#include "breakpoint_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "debug_state.h"
#include "dialog_styles.h"
#include "source_cache.h"
#include "win/dialogs.h"
#include "win/help.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;

// Builds two dialogs from in-memory templates and turns their controls into changes of the
// breakpoint table. SETBPPROC fills one form from a node or from the current procedure, and set_ok
// checks the fields and passes them to SetLineBreakpoint. EDITBPPROC shows the table as a list,
// opens that form for the selected rows, and deletes, enables or disables rows itself. The user
// sees lines counted from 1, while the nodes store them from 0. A request to show a procedure
// leaves through g_dbg.nPending and g_dbg.lpPending. RegisterBreakpointDialogs has to run before a
// dialog is opened by its template name.
constexpr int ID_PROC = 1104, ID_LINE = 1105, ID_LABEL = 1106, ID_BY_LABEL = 1108,
              ID_BY_LINE = 1109, ID_PASS = 1112, ID_YES = 1114, ID_NO = 1115;
constexpr int ID_LIST = 1119, ID_EDIT = 1122, ID_DELETE = 1123, ID_ENABLE = 1124, ID_DISABLE = 1125,
              ID_GOTO = 1128;

// The two buttons of each radio pair have adjacent ids (1108 and 1109, 1114 and 1115), because
// CheckRadioButton clears the whole id range it is given before it checks one. An id placed
// between them would be cleared too.
dialogs::Template set_template() {
    return {kDialogStyle,
            20,
            20,
            220,
            120,
            "Set Breakpoint",
            {{"Static", "&Procedure:", 0xFFFF, 0, 6, 8, 50, 10},
             {"Edit", "", ID_PROC, kEditStyle, 60, 6, 150, 12},
             {"Button", "&Label:", ID_BY_LABEL, kRadioStyle, 6, 26, 50, 12},
             {"Edit", "", ID_LABEL, kEditStyle, 60, 26, 150, 12},
             {"Button", "Line &number:", ID_BY_LINE, kRadioStyle, 6, 44, 54, 12},
             {"Edit", "", ID_LINE, kEditStyle, 60, 44, 50, 12},
             {"Static", "Pass &Count:", 0xFFFF, 0, 6, 64, 50, 10},
             {"Edit", "", ID_PASS, kEditStyle, 60, 62, 50, 12},
             {"Static", "Enabled:", 0xFFFF, 0, 120, 64, 34, 10},
             {"Button", "&Yes", ID_YES, kRadioStyle, 156, 62, 26, 12},
             {"Button", "N&o", ID_NO, kRadioStyle, 184, 62, 26, 12},
             {"Button", "OK", IDOK, kDefaultButtonStyle, 20, 96, 50, 14},
             {"Button", "Cancel", IDCANCEL, kButtonStyle, 85, 96, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 150, 96, 50, 14}}};
}

// LBS_EXTENDEDSEL is what makes LB_GETSELCOUNT and LB_GETSELITEMS work in selected(), and
// LBS_NOTIFY is what sends the LBN_DBLCLK that EDITBPPROC waits for. There is no LBS_SORT: the
// items must stay in table order, since an item's index is turned back into a breakpoint number.
dialogs::Template edit_template() {
    return {kDialogStyle,
            20,
            20,
            260,
            130,
            "Edit Breakpoints",
            {{"ListBox", "", ID_LIST,
              LBS_NOTIFY | LBS_EXTENDEDSEL | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 6, 6, 190, 118},
             {"Button", "&Edit...", ID_EDIT, kButtonStyle, 204, 6, 50, 14},
             {"Button", "&Delete", ID_DELETE, kButtonStyle, 204, 24, 50, 14},
             {"Button", "E&nable", ID_ENABLE, kButtonStyle, 204, 42, 50, 14},
             {"Button", "D&isable", ID_DISABLE, kButtonStyle, 204, 60, 50, 14},
             {"Button", "&Goto", ID_GOTO, kButtonStyle, 204, 78, 50, 14},
             {"Button", "Close", IDCANCEL, kButtonStyle, 204, 96, 50, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 204, 114, 50, 14}}};
}

// Rejects a field: after the message its whole text is selected, from 0 to 0x7FFF packed in one
// long, so that typing replaces it. The pending state set by set_ok is taken back, as the dialog
// stays open.
void invalid(HWND dlg, int field, const char* text) {
    MessageBeep(0);
    MessageBox(dlg, text, "", MB_ICONEXCLAMATION);
    SendDlgItemMessage(dlg, field, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    SetFocus(GetDlgItem(dlg, field));
    g_dbg.nPending = PENDING_NONE;
}

void repaint_source() {
    if (g_dbg.hwndSource) InvalidateRect(g_dbg.hwndSource, nullptr, TRUE);
}

// An unsigned number, or false when the text is not one.
bool unsigned_of(const char* text, unsigned long& out) {
    // Empty text is not a number, so the caller decides what an empty field means.
    if (!*text) return false;
    out = 0;
    for (const char* p = text; *p; ++p) {
        // The range test runs before the multiplication, so out never grows past 655359 however
        // many digits follow. For "70000" the loop ends with 70000 and the final test refuses it;
        // "65535" passes.
        if (*p < '0' || *p > '9' || out > 0xFFFF) return false;
        out = out * 10 + static_cast<unsigned long>(*p - '0');
    }
    return out <= 0xFFFF;
}

// Reads the form and tries to set the breakpoint. The dialog ends with 1 only on success; after
// either error message it stays open for another try.
void set_ok(HWND dlg) {
    const WORD enabled = IsDlgButtonChecked(dlg, ID_YES) ? 1 : 0;
    char text[256] = {};
    GetDlgItemText(dlg, ID_PASS, text, sizeof text);
    unsigned long pass = 0;
    // A pass count that is empty, not a number or above 65535 counts as 0, without a message.
    if (!unsigned_of(text, pass)) pass = 0;
    g_dbg.nPending = PENDING_SETBP;
    char proc[256] = {};
    GetDlgItemText(dlg, ID_PROC, proc, sizeof proc);
    // An empty procedure field stands for the procedure the debugger is currently in.
    if (!proc[0]) std::snprintf(proc, sizeof proc, "%s", g_dbg.lpProcName);
    // line is counted from 0 here, and -2 marks input that could not be read, kept apart from the
    // -1 that comes from a typed 0. Typing 12 gives 11.
    long line = -1;
    int field = ID_LINE;
    if (IsDlgButtonChecked(dlg, ID_BY_LINE)) {
        GetDlgItemText(dlg, ID_LINE, text, sizeof text);
        unsigned long n = 0;
        line = unsigned_of(text, n) ? static_cast<long>(n) - 1 : -2;
    } else {
        field = ID_LABEL;
        GetDlgItemText(dlg, ID_LABEL, text, sizeof text);
        // The result is used as it comes, without subtracting 1, so it has to be counted from 0
        // already. Any negative result becomes the same -2 as a bad number, and field picks the
        // matching message.
        line = LabelToLine(proc, text);
        if (line < 0) line = -2;
    }
    if (line == -2) {
        invalid(dlg, field,
                field == ID_LINE ? "The specified line number is invalid."
                                 : "The specified label is invalid.");
        return;
    }
    // A line number 0 reads as line -1: no line of the procedure can be set.
    if (line >= 0 && SetLineBreakpoint(proc, static_cast<WORD>(std::strlen(proc)),
                                       static_cast<WORD>(line), enabled, static_cast<WORD>(pass))) {
        g_dbg.nPending = PENDING_NONE;
        // The result 1 is what lets edit_selected go on to the next selected row.
        EndDialog(dlg, 1);
        repaint_source();
        return;
    }
    MessageBeep(0);
    MessageBox(dlg, "Unable to set breakpoint.", "", MB_ICONEXCLAMATION);
}

// Rebuilds the list from the table, with breakpoint n at index n - 1. It has to run after each
// change made here, or the indexes would point at the wrong breakpoints.
void fill_list(HWND dlg) {
    SendDlgItemMessage(dlg, ID_LIST, LB_RESETCONTENT, 0, 0);
    for (WORD n = 1; n <= BreakpointCount(); ++n)
        if (const tagBPNODEREC* node = NthBreakpoint(n))
            SendDlgItemMessage(dlg, ID_LIST, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(BreakpointListText(*node).c_str()));
}

// Maps selected items to nodes by position: item 0 is breakpoint 1. The pointers belong to the
// table and hold only until their nodes are removed, so a caller that deletes must copy what it
// needs first.
std::vector<tagBPNODEREC*> selected(HWND dlg) {
    const auto count = static_cast<int>(SendDlgItemMessage(dlg, ID_LIST, LB_GETSELCOUNT, 0, 0));
    std::vector<tagBPNODEREC*> out;
    // A count of 0 or a list box error (negative) gives an empty result, and callers then do
    // nothing.
    if (count <= 0) return out;
    std::vector<int> items(static_cast<std::size_t>(count));
    SendDlgItemMessage(dlg, ID_LIST, LB_GETSELITEMS, static_cast<WPARAM>(count),
                       reinterpret_cast<LPARAM>(items.data()));
    for (int i : items)
        if (tagBPNODEREC* n = NthBreakpoint(static_cast<WORD>(i + 1))) out.push_back(n);
    return out;
}

// Opens the form once for each selected breakpoint, passing the node as lParam. Cancelling one
// form skips the remaining rows, but those already confirmed keep their changes.
void edit_selected(HWND dlg) {
    for (tagBPNODEREC* n : selected(dlg)) {
        const int r = DialogBoxParam(g_dbg.hInstance, "SetBreakpoint", dlg, SETBPPROC,
                                     reinterpret_cast<LPARAM>(n));
        g_dbg.nPending = PENDING_NONE;
        if (r != 1) break;
    }
    fill_list(dlg);
}

}  // namespace

std::string BreakpointListText(const tagBPNODEREC& node) {
    const tagBPSLOTREC& slot = BreakpointSlot(node.slot);
    char text[400];
    std::snprintf(text, sizeof text, "%s, Line = %u.   {%s, Pass = %u}.",
                  slot.name ? slot.name : "", node.line + 1u, node.enabled ? "Enabled" : "Disabled",
                  node.pass);
    return text;
}

void RegisterBreakpointDialogs(HINSTANCE instance) {
    // The resource table keeps the bytes where they are: they live as long as the library.
    static const std::vector<BYTE> set = dialogs::dialog_template_bytes(set_template());
    static const std::vector<BYTE> edit = dialogs::dialog_template_bytes(edit_template());
    resources::register_resource(instance, RT_DIALOG, "SetBreakpoint", set);
    resources::register_resource(instance, RT_DIALOG, "EditBreakpoint", edit);
}

BOOL SETBPPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            // A null lParam means a new breakpoint; otherwise the node is only read here, and
            // changes go back through set_ok.
            const auto* node = reinterpret_cast<const tagBPNODEREC*>(lParam);
            if (node) {
                SetDlgItemText(dlg, ID_PROC, BreakpointSlot(node->slot).name);
                SetDlgItemInt(dlg, ID_PASS, node->pass, FALSE);
                CheckRadioButton(dlg, ID_BY_LABEL, ID_BY_LINE, ID_BY_LINE);
                SetDlgItemInt(dlg, ID_LINE, node->line + 1u, FALSE);
                CheckRadioButton(dlg, ID_YES, ID_NO, node->enabled ? ID_YES : ID_NO);
                // For an existing breakpoint the pass count is the starting field, and FALSE is
                // returned below so that the dialog manager leaves this focus alone.
                SetFocus(GetDlgItem(dlg, ID_PASS));
            } else {
                SetDlgItemText(dlg, ID_PROC, g_dbg.lpProcName);
                SetDlgItemInt(dlg, ID_PASS, 0, FALSE);
                // A new breakpoint starts in label mode, so OK looks up the label field unless the
                // user turns to the line number.
                CheckRadioButton(dlg, ID_BY_LABEL, ID_BY_LINE, ID_BY_LABEL);
                CheckRadioButton(dlg, ID_YES, ID_NO, ID_YES);
                SetFocus(GetDlgItem(dlg, ID_LABEL));
            }
            return FALSE;
        }
        case WM_COMMAND:
            // wParam holds the bare control id, with the notification code in the high word of
            // lParam. The edit cases do not look at that code, so any notification from the field
            // selects its radio button.
            switch (wParam) {
                case ID_LINE:
                    if (!IsDlgButtonChecked(dlg, ID_BY_LINE))
                        CheckRadioButton(dlg, ID_BY_LABEL, ID_BY_LINE, ID_BY_LINE);
                    return TRUE;
                case ID_LABEL:
                    if (!IsDlgButtonChecked(dlg, ID_BY_LABEL))
                        CheckRadioButton(dlg, ID_BY_LABEL, ID_BY_LINE, ID_BY_LABEL);
                    return TRUE;
                case ID_BY_LABEL:
                    // The other field is cleared before the radio button is set: changing its text
                    // can send a notification that comes back through the ID_LINE case and selects
                    // that button. The call after it then restores the right choice.
                    SetDlgItemText(dlg, ID_LINE, "");
                    CheckRadioButton(dlg, ID_BY_LABEL, ID_BY_LINE, ID_BY_LABEL);
                    SetFocus(GetDlgItem(dlg, ID_LABEL));
                    return TRUE;
                case ID_BY_LINE:
                    SetDlgItemText(dlg, ID_LABEL, "");
                    CheckRadioButton(dlg, ID_BY_LABEL, ID_BY_LINE, ID_BY_LINE);
                    SetFocus(GetDlgItem(dlg, ID_LINE));
                    return TRUE;
                case IDOK:
                    set_ok(dlg);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
                case ID_HELP:
                    WinHelp(dlg, kHelpFile, HELP_CONTEXT, 1200);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

BOOL EDITBPPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            fill_list(dlg);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case ID_LIST:
                    // Only a double click acts; other notifications from the list, such as a
                    // changed selection, are taken and ignored.
                    if (HIWORD(lParam) == LBN_DBLCLK) edit_selected(dlg);
                    return TRUE;
                case ID_EDIT:
                    edit_selected(dlg);
                    return TRUE;
                case ID_DELETE: {
                    // Names and lines are copied first, because ClearLineBreakpoint frees the node
                    // and, with a procedure's last breakpoint, the slot that holds the name.
                    struct Doomed {
                        std::string name;
                        WORD line;
                    };
                    std::vector<Doomed> doomed;
                    for (const tagBPNODEREC* n : selected(dlg))
                        doomed.push_back({BreakpointSlot(n->slot).name, n->line});
                    for (const Doomed& d : doomed)
                        ClearLineBreakpoint(d.name.c_str(), static_cast<WORD>(d.name.size()),
                                            d.line);
                    fill_list(dlg);
                    return TRUE;
                }
                case ID_ENABLE:
                case ID_DISABLE:
                    // Only the flag in the node changes. The patched opcode stays in the code, and
                    // BreakpointDecision reads the flag when it is hit.
                    for (tagBPNODEREC* n : selected(dlg)) n->enabled = wParam == ID_ENABLE ? 1 : 0;
                    fill_list(dlg);
                    return TRUE;
                case ID_GOTO: {
                    const auto count = SendDlgItemMessage(dlg, ID_LIST, LB_GETCOUNT, 0, 0);
                    // Goto follows the caret item, not the selection, since several rows may be
                    // selected at once.
                    const auto current = SendDlgItemMessage(dlg, ID_LIST, LB_GETCARETINDEX, 0, 0);
                    if (count <= 0 || current < 0) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    char text[400] = {};
                    SendDlgItemMessage(dlg, ID_LIST, LB_GETTEXT, static_cast<WPARAM>(current),
                                       reinterpret_cast<LPARAM>(text));
                    // Leaves just the procedure name from the text made by BreakpointListText.
                    if (char* comma = std::strchr(text, ',')) *comma = 0;
                    // Cuts the name so that its terminating zero still fits in lpPending.
                    const std::size_t n = std::min(std::strlen(text), sizeof g_dbg.lpPending - 1);
                    std::memcpy(g_dbg.lpPending, text, n);
                    g_dbg.lpPending[n] = 0;
                    // The request is set before the dialog ends with 1, so whoever opened it finds
                    // the name and the state together. Closing the dialog ends it with 0 instead.
                    g_dbg.nPending = PENDING_RECORD;
                    EndDialog(dlg, 1);
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    // Repaints the source once on closing, when deletions and changed flags are
                    // already in the table.
                    repaint_source();
                    return TRUE;
                case ID_HELP:
                    WinHelp(dlg, kHelpFile, HELP_CONTEXT, 1202);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace hlv
