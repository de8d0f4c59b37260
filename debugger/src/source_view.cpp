// View under the caret and the View Record dialog.
#include "source_view.h"

#include <cstdio>
#include <string>
#include <vector>

#include "debug_state.h"
#include "debugger_dialogs.h"
#include "dialog_styles.h"
#include "hlvapi.h"
#include "inspect_windows.h"
#include "qv/marks.h"
#include "source_cache.h"
#include "symbol_table.h"
#include "win/control_constants.h"
#include "win/cursor.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/help.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;

// Must equal the value the Source window handles; the name to load travels in g_dbg.lpPending, not
// in the message.
constexpr UINT kShowPending = 1032;
constexpr int ID_TEXT = 1190, ID_SHOW = 1191;
// The longest source line an equate search reads.
constexpr std::size_t kEquateLine = 511;
// Upper case, because ViewUnderCaret converts the line before it searches.
constexpr char kInsert[] = "$INSERT";

bool word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' ||
           c == '.' || c == '_';
}

dialogs::Template view_template() {
    return {kDialogStyle,
            10,
            10,
            300,
            180,
            "View Record",
            {{"Edit", "", ID_TEXT,
              ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP, 6, 6,
              288, 148},
             {"Button", "&Show", ID_SHOW, kDefaultButtonStyle, 40, 160, 60, 14},
             {"Button", "Close", IDCANCEL, kButtonStyle, 120, 160, 60, 14},
             {"Button", "&Help", ID_HELP, kButtonStyle, 200, 160, 60, 14}}};
}

// Holds the mouse and the hourglass while a search runs.
class Busy {
  public:
    // While the mouse is captured Windows sends no WM_SETCURSOR, so the hourglass is not replaced
    // as the mouse moves.
    explicit Busy(HWND hwnd) : previous_(SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)))) {
        SetCapture(hwnd);
    }
    ~Busy() {
        ReleaseCapture();
        SetCursor(previous_);
    }
    // A copy would release the mouse and restore the cursor a second time.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    HCURSOR previous_;
};

// The dialog is modal, so passing the address of text is enough: the string outlives it. A result
// of 1 means Show.
int show_record_text(const std::string& text) {
    return DialogBoxParam(g_dbg.hInstance, "ViewRecord", g_dbg.hwndFrame, VIEWPROC,
                          reinterpret_cast<LPARAM>(&text));
}

// The window answers with the loaded text's length, so an empty record counts as not shown. The
// name is cut to fit the buffer, which is cleared once the message has been handled.
int show_pending(HWND source, std::string_view name) {
    std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%.*s", static_cast<int>(name.size()),
                  name.data());
    const auto shown = SendMessage(source, kShowPending, 0, 0);
    g_dbg.lpPending[0] = 0;
    return shown ? 1 : 0;
}

// An EQU or EQUATE declaration of the word in the shown source: the whole
// source in the View Record dialog; 1 shown, 0 none.
int find_equate(HWND source, const std::string& word) {
    // The word must come in upper case, as the lines are converted before the comparison.
    bool declared = false;
    std::string all;
    {
        // The inner block ends the capture and the hourglass before the dialog opens.
        const Busy busy(source);
        for (WORD n = 0; n < SourceLineCount(); ++n) {
            const std::string_view line(LineText(n), LineLength(n));
            const std::string upper = text::upper(line.substr(0, kEquateLine));
            // Lines are still gathered after the declaration is found, since the dialog shows the
            // whole source; the edit control needs CR LF between them.
            all += std::string(line) + "\r\n";
            const std::size_t at = upper.find(word);
            if (declared || at == std::string::npos) continue;
            // Looks at the word before the first match in the line. In "EQU MAX TO 10", MAX is at
            // 4, so end becomes 3 and begin 0, and "EQU" fits; "EQUATE" fits by its first three
            // letters.
            std::size_t end = at;
            while (end > 0 && upper[end - 1] == ' ') --end;
            std::size_t begin = end;
            while (begin > 0 && upper[begin - 1] != ' ') --begin;
            declared = upper.compare(begin, 3, "EQU") == 0 && end - begin >= 3;
        }
    }
    if (!declared) return 0;
    show_record_text(std::string(CachedSourceName()) + qv::FIELD_MARK + word + qv::FIELD_MARK +
                     all);
    return 1;
}

// An equate, or else the insert record the engine finds the word in.
int find_insert_or_equate(HWND source, const std::string& word) {
    if (find_equate(source, word)) return 1;
    const std::string name(CachedSourceName());
    const char* args[2] = {name.c_str(), word.c_str()};
    char* answer = nullptr;
    {
        const Busy busy(source);
        answer = CallDebugProc("FINDINSERTINPROGRAM", 1, 2, args);
    }
    // A null answer counts as nothing found; the text is copied so that the answer can be freed
    // before the dialog runs.
    const std::string found = answer ? answer : "";
    FreeLocked(answer);
    if (found.empty()) return 0;
    // The answer starts with the record's name, which Show loads into the Source window. Closing
    // the dialog still counts as shown.
    if (show_record_text(found) == 1) show_pending(source, qv::field(found, qv::FIELD_MARK, 1));
    return 1;
}

}  // namespace

std::string_view WordAt(std::string_view line, int column) {
    if (column < 0 || static_cast<std::size_t>(column) > line.size()) return {};
    std::size_t at = static_cast<std::size_t>(column);
    // A caret just past the last character takes the word ending there: in "X = TOTAL", column 9
    // gives "TOTAL", as columns 4 to 8 do.
    if (at == line.size()) {
        if (at == 0 || !word_char(line[at - 1])) return {};
        --at;
    } else if (!word_char(line[at])) {
        return {};
    }
    std::size_t begin = at, end = at;
    while (begin > 0 && word_char(line[begin - 1])) --begin;
    while (end < line.size() && word_char(line[end])) ++end;
    return line.substr(begin, end - begin);
}

// Must run before the first View Record dialog, which is opened by this resource name.
void RegisterViewDialog(HINSTANCE instance) {
    static const std::vector<BYTE> view = dialogs::dialog_template_bytes(view_template());
    resources::register_resource(instance, RT_DIALOG, "ViewRecord", view);
}

// An $INSERT line is settled first, wherever the caret is. Otherwise the word is tried as a
// record, then as a variable, then as an equate or in an inserted record; the first that succeeds
// ends the search.
int ViewUnderCaret(HWND source, std::string_view raw, int column) {
    if (raw.empty()) return 0;
    std::string line;
    // The column is applied to this converted line, in which a tab takes four places.
    for (char c : raw) line += c == '\t' ? std::string(4, ' ') : std::string(1, text::upper(c));
    int shown = 0;
    if (const std::size_t insert = line.find(kInsert); insert != std::string::npos) {
        const std::size_t comma = line.find(',');
        std::string_view target(line);
        // With a comma the name follows it, otherwise it follows $INSERT: "$INSERT BP,COMMON" and
        // "$INSERT COMMON" both give "COMMON".
        target.remove_prefix(comma != std::string::npos ? comma + 1 : insert + sizeof kInsert - 1);
        target = text::trim(target);
        return show_pending(source, target);
    }
    const std::string word(WordAt(line, column));
    if (!word.empty()) {
        // A word ending in "$" skips the record and variable lookups.
        if (word.back() == '$') {
            shown = find_insert_or_equate(source, word);
        } else {
            WORD length = 0;
            // The load is just a test that the record exists; show_pending makes the window load
            // it again.
            if (const HGLOBAL record = LoadRecord(word.c_str(), &length)) {
                GlobalFree(record);
                shown = show_pending(source, word);
            } else if (InspectByName(word, false)) {
                shown = 1;
            } else {
                shown = find_insert_or_equate(source, word);
            }
        }
    }
    if (shown) return shown;
    // Nothing was found. In the stopped procedure the frame gets command 502 if symbols are
    // loaded; in another source there is a beep.
    if (CachedSourceName() == std::string_view(g_dbg.lpProcName, g_dbg.cbProcName)) {
        if (IsSymbolTableLoaded()) PostMessage(g_dbg.hwndFrame, WM_COMMAND, 502, 0);
    } else {
        MessageBeep(0);
    }
    return 0;
}

BOOL VIEWPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            CenterDialog(dlg, 0);
            const std::string& all = *reinterpret_cast<const std::string*>(lParam);
            const std::string caption(qv::field(all, qv::FIELD_MARK, 1));
            const std::string word(qv::field(all, qv::FIELD_MARK, 2));
            // Just the first two marks separate fields, so marks within the text stay in the body.
            // Without a mark the inner search gives npos, npos + 1 wraps to 0, and the body is
            // empty.
            const std::size_t second = all.find(qv::FIELD_MARK, all.find(qv::FIELD_MARK) + 1);
            const std::string body = second == std::string::npos ? "" : all.substr(second + 1);
            SetWindowText(dlg, caption.c_str());
            const HWND edit = GetDlgItem(dlg, ID_TEXT);
            SendMessage(edit, WM_SETFONT, GetStockObject(ANSI_FIXED_FONT), 0);
            SetWindowText(edit, body.c_str());
            // Upper-casing keeps the length, so the position found also holds in the text shown;
            // the first occurrence gets selected.
            const std::size_t at = word.empty() ? std::string::npos : text::upper(body).find(word);
            if (at != std::string::npos)
                SendMessage(edit, EM_SETSEL, 0,
                            MAKELONG(static_cast<WORD>(at), static_cast<WORD>(at + word.size())));
            return TRUE;
        }
        case WM_COMMAND:
            // Esc arrives as IDCANCEL too, so it ends the dialog like Close.
            if (wParam == IDCANCEL || wParam == ID_SHOW) {
                EndDialog(dlg, wParam == ID_SHOW ? 1 : 0);
                return TRUE;
            }
            if (wParam == ID_HELP) {
                WinHelp(dlg, kHelpFile, HELP_CONTEXT, 1207);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace hlv
