// Check-in: listing the check-outs of the application and user, checking one
// in, showing and editing one check-out (and retrying it), and the list of
// per-entity states after a failure.
#include "checkin_dialogs.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "checkout_dialogs.h"
#include "checkout_record.h"
#include "common/divirude.h"
#include "dialog_controls.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "entboxes/entboxes.h"
#include "entity_grid.h"
#include "list_moves.h"
#include "messages.h"
#include "qv/marks.h"
#include "repository_layer.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

// Runs three dialogs, each with its own global state that the entry function fills before the
// dialog opens and the procedure reads. The list picks a check-out: mode 1 checks it in at once,
// mode 2 hands the id to the caller, and mode 0 passes it to the detail dialog, whose OK stores
// the edited record and tries the check-out again. When a command fails, the error dialog shows
// the states of the entities, and its OK leads to a second attempt. Grid rows are matched to the
// stored vectors by position, so their order must not change while a dialog is open.
constexpr int kListGrid = 8633, kErrorGrid = 8631, kDetailButton = 8612;
constexpr int kHeadingEdit = 8571, kDescriptionEdit = 8573, kLocationEdit = 8572, kBy = 8804,
              kStatus = 8805, kDate = 8806, kCopyFrom = 8647, kCopyTo = 8646, kNoCopy = 8648,
              kTypeBox = 8834, kLock = 8518, kLocationButton = 8609, kRemoveButton = 8613;
// The same number as kBy. They belong to different dialogs, so they do not clash.
constexpr int kSynopsis = 8804;
// Row layouts: the list (heading, time, state), the detail (key, state, text)
// and the error list (key, state).
constexpr int kListHeading = 190, kListTime = 40, kListState = 20;
// Cell widths in characters with the closing zero included: a key cell of 120 holds 119
// characters. detail_ok also uses these widths as offsets into a row's buffer.
constexpr int kDetailKey = 120, kDetailState = 20, kDetailText = 110;
constexpr int kErrorKey = 190, kErrorState = 40;

// Takes one id or several joined by field marks. A failed command gives an empty string, which the
// callers treat as no answer.
std::string head_states(win::WORD mode, const std::string& ids) {
    const char* name = mode == 2 ? "RUN REPOS_GET_HEAD_STATE_TRANS " : "RUN REPOS_GET_HEAD_STATE ";
    return run(name + quoted(ids)).value_or(std::string());
}

long current_row(win::HWND grid) {
    return static_cast<long>(win::SendMessage(grid, kGridCurrentIndex, 0, 0));
}

// ---- CHECKIN

struct CheckIn {
    // 0 picks a check-out to try again, 1 checks one in, and 2 picks one through the commands
    // ending in _TRANS.
    win::WORD mode = 1;
    // format is sent in mode 2 alone.
    std::string application, user, format;
    // Where list_ok puts the chosen id in modes 0 and 2; mode 1 acts on the id itself and leaves
    // it alone.
    char** result = nullptr;
    // The ids row for row with the grid; chosen_id uses the row number as an index.
    std::vector<std::string> ids;
    win::HWND grid = 0;
};
CheckIn g_list;

// Sets up the grid and fills it from the repository. False makes the procedure close the dialog
// with 0.
bool list_init(win::HWND dialog) {
    CheckIn& s = g_list;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    if (s.mode == 0) win::SetWindowText(dialog, load_text(124).c_str());
    if (s.mode == 2) win::SetWindowText(dialog, load_text(125).c_str());
    // In mode 0 the detail dialog follows by itself after OK, so its button is off here.
    enable_item(dialog, kDetailButton, s.mode != 0);
    s.grid = make_grid(dialog, "CheckIn", kListGrid, 0x41F8, 4, 12, 245, 78);
    if (!s.grid) return false;
    win::SendMessage(s.grid, kGridColumns, 3, 0);
    set_grid_columns(s.grid,
                     {{146, kListHeading, 80}, {147, kListTime, 65}, {148, kListState, 64}});
    // Checking in asks for another set of states than the two picking modes. The codes travel as
    // one argument, joined by field marks.
    const std::string states =
        s.mode == 1 ? fm_join({"1", "-3", "-4"}) : fm_join({"1", "-1", "-2"});
    const std::string args = quoted(s.application) + ", " + quoted(s.user) + ", " + quoted(states);
    const auto answer = s.mode == 2
                            ? run("RUN REPOS_GET_CHECKOUTS_TRANS " + args + ", " + quoted(s.format))
                            : run("RUN REPOS_GET_CHECKOUTS " + args);
    // A failed command and an empty list are handled alike: a message naming the user, and the
    // dialog does not stay open.
    if (!answer || answer->empty()) {
        busy.end();
        show_message(dialog, 5, win::MB_OK, {s.user});
        return false;
    }
    s.ids = split_at(*answer, kFieldMark);
    // The answer is passed on whole, so one command fetches the headings and states of the whole
    // list.
    const GridRows rows = checkout_list_rows(s.ids, head_states(s.mode, *answer), kListHeading,
                                             kListTime, kListState);
    CMFILLGRIDROWS(s.grid, rows);
    win::SendMessage(s.grid, kGridSelectRows, 1, 0);
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// Gives no id when no row is current or the row lies beyond the list, as in an empty row of the
// grid. The callers beep and keep the dialog open.
std::optional<std::string> chosen_id() {
    const long row = current_row(g_list.grid);
    if (row < 0 || row >= static_cast<long>(g_list.ids.size())) return std::nullopt;
    return g_list.ids[static_cast<std::size_t>(row)];
}

// Hands the chosen id over in modes 0 and 2, or checks it in for mode 1.
void list_ok(win::HWND dialog) {
    CheckIn& s = g_list;
    if (!engine_free(dialog)) return;
    const auto id = chosen_id();
    if (!id) {
        win::MessageBeep(0);
        return;
    }
    if (s.mode != 1) {
        replace_text(s.result, *id);
    } else {
        Busy busy(dialog);
        // The first attempt has an empty last argument; the second, after the user's OK in the
        // error dialog, has 1.
        if (!run("RUN REPOS_CHECKIN " + quoted(*id) + ", ''")) {
            // Read right after the failure, because the error dialog runs a command of its own.
            const std::string error = last_error(1024);
            busy.end();
            if (CHECKERRDLG(dialog, 0, error.c_str(), id->c_str()) == 1) {
                Busy again(dialog);
                run("RUN REPOS_CHECKIN " + quoted(*id) + ", 1");
            }
        }
    }
    // Reached in mode 1 whatever the check-in gave; 1 tells that an entry was chosen and handled.
    win::EndDialog(dialog, 1);
}

void list_detail(win::HWND dialog) {
    CheckIn& s = g_list;
    if (!engine_free(dialog)) return;
    const auto id = chosen_id();
    if (!id) {
        win::MessageBeep(0);
        return;
    }
    // Remembered before the detail dialog opens, so the new heading goes to the row the user
    // started from.
    const long row = current_row(s.grid);
    if (CHECKINDETAILDLG(dialog, s.mode, id->c_str()) != 1) return;
    // Fetches the heading anew, as the detail dialog may have stored another one. An empty answer
    // leaves the old cell in place.
    const std::string head = head_states(s.mode, *id);
    if (head.empty()) return;
    // Keeps the part up to the first value mark, cut to 189 characters so that it fits the
    // 190-character cell with its closing zero.
    const std::string heading = head.substr(0, head.find(kValueMark)).substr(0, kListHeading - 1);
    // Column 0 of the row is made current first, since the text is put into the current cell.
    win::SendMessage(s.grid, kGridMakeCurrent, 0, row);
    win::SendMessage(s.grid, kGridPutCell, 0, reinterpret_cast<win::LPARAM>(heading.c_str()));
}

// ---- CHECKIN_DETAIL

struct Detail {
    win::WORD mode = 1;
    std::string id;
    // fields is the record as read, and detail_ok starts from a copy of it. states keeps the codes
    // for rows whose state text cannot be turned back into one.
    std::vector<std::string> fields, states;
    // The record's keys and texts, row for row: a key or text cut to fit its
    // cell goes back whole.
    std::vector<std::string> keys, texts;
    // inner is the window inside the grid that takes the keys. Its own procedure is kept in
    // previous while the key trap stands in for it.
    win::HWND grid = 0, inner = 0;
    win::LONG previous = 0;
};
Detail g_detail;

// The way out of this dialog for OK, Cancel and a failed start. The inner window gets its
// procedure back before the grid is destroyed, and the cleared handles keep a second call from
// touching them.
void end_detail(win::HWND dialog, int result) {
    Detail& s = g_detail;
    if (s.inner && s.previous && win::IsWindow(s.inner))
        win::SetWindowLong(s.inner, win::GWL_WNDPROC, s.previous);
    s.inner = 0;
    s.previous = 0;
    if (s.grid) win::DestroyWindow(s.grid);
    s.grid = 0;
    win::EndDialog(dialog, result);
}

// Fills the controls and the grid from the stored record. It may return false at several points,
// some of them after the grid exists, so the procedure cleans up with end_detail.
bool detail_init(win::HWND dialog) {
    Detail& s = g_detail;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    for (int id : {kHeadingEdit, kDescriptionEdit, kLocationEdit, kBy, kStatus, kDate})
        set_ansi_font(dialog, id);
    // The same limit as the one detail_ok reads the heading with.
    win::SendDlgItemMessage(dialog, kHeadingEdit, win::EM_LIMITTEXT, 500, 0);
    // The lock and copy settings are shown but cannot be changed here; detail_ok reads them back
    // from the controls as they were set.
    for (int id : {kCopyFrom, kCopyTo, kNoCopy, kTypeBox, kLock}) enable_item(dialog, id, false);
    win::ShowWindow(win::GetDlgItem(dialog, kLocationButton), win::SW_HIDE);
    // Marking entities for removal belongs to mode 0; checkin_detail_proc tests the mode as well.
    if (s.mode != 0) win::ShowWindow(win::GetDlgItem(dialog, kRemoveButton), win::SW_HIDE);
    if (s.mode == 0) win::SetWindowText(dialog, load_text(124).c_str());
    if (s.mode == 2) win::SetWindowText(dialog, load_text(170).c_str());
    // The user and the time are parts of the id itself, so they can be shown before the record is
    // read.
    CMSETLABELTEXT(win::GetDlgItem(dialog, kBy), key_part(s.id, 2).c_str());
    CMSETLABELTEXT(win::GetDlgItem(dialog, kDate), CMFORMATDATETIME(key_part(s.id, 3)).c_str());
    const auto record = run(
        (s.mode == 2 ? "RUN REPOS_GETCHECKINFO_TRANS " : "RUN REPOS_GETCHECKINFO ") + quoted(s.id));
    if (!record) return false;
    const CheckoutRecord read = read_checkout_record(*record);
    s.fields = read.fields;
    CMSETLABELTEXT(win::GetDlgItem(dialog, kStatus),
                   CMCHECKOUTSTATETEXT(s.fields[0]).value_or(std::string()).c_str());
    win::SetDlgItemText(dialog, kHeadingEdit, s.fields[1].c_str());
    win::SetDlgItemText(dialog, kDescriptionEdit, s.fields[2].c_str());
    win::CheckDlgButton(dialog, kLock, s.fields[6] != "0");
    // "0" selects no copy and "2" copy to; any other value, an empty one included, selects copy
    // from.
    const int copy = s.fields[7] == "0" ? kNoCopy : s.fields[7] == "2" ? kCopyTo : kCopyFrom;
    win::CheckDlgButton(dialog, copy, 1);
    win::SetDlgItemText(dialog, kLocationEdit, s.fields[8].c_str());

    s.grid =
        make_grid(dialog, "CheckInDetail", kListGrid, s.mode == 0 ? 0x2FC : 0xFC, 4, 108, 207, 73);
    if (!s.grid) return false;
    s.inner = grid_inner_window(s.grid);
    // Puts checkin_detail_grid_trap in front of the inner window. The old procedure has to be
    // kept, both for passing messages on and for end_detail.
    s.previous = win::SetWindowLong(s.inner, win::GWL_WNDPROC,
                                    win::LongFromWndProc(EDITTBLTRAPCHKDETLINSDELPROC));
    win::SendMessage(s.grid, kGridColumns, 3, 0);
    set_grid_columns(s.grid,
                     {{164, kDetailKey, 110}, {148, kDetailState, 40}, {159, kDetailText, 110}});
    win::SendMessage(s.grid, kGridColumnOption, 0, 8);
    win::SendMessage(s.grid, kGridColumnOption, 1, 8);
    s.keys = read.keys;
    s.states = read.states;
    s.texts = read.texts;
    // A check-out without entities has nothing to show, so the user gets a message and the dialog
    // closes.
    if (s.keys.empty()) {
        busy.end();
        show_message(dialog, 14, win::MB_OK);
        return false;
    }
    const GridRows rows = entity_state_rows(read, kDetailKey, kDetailState, kDetailText);
    CMFILLGRIDROWS(s.grid, rows);
    win::SendMessage(s.grid, kGridSelectRows, 1, 0);
    win::SetFocus(win::GetDlgItem(dialog, win::IDOK));
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// Writes "Remove" into the state cells of the selected rows. The rows stay in the grid; detail_ok
// turns the text into a state code and sends it to the repository.
void detail_remove(win::HWND dialog) {
    Detail& s = g_detail;
    const auto n = win::SendMessage(s.grid, kGridSelectedCount, 0, 0);
    if (n <= 0) {
        win::MessageBeep(0);
        return;
    }
    if (show_message(dialog, 15, win::MB_OKCANCEL) != win::IDOK) return;
    // The buffer is sized from the count just fetched, and the next message fills it with the row
    // numbers.
    std::vector<win::LONG> rows(static_cast<std::size_t>(n));
    win::SendMessage(s.grid, kGridSelectedCount + 1, 0, reinterpret_cast<win::LPARAM>(rows.data()));
    for (const win::LONG row : rows) {
        // Column 1 holds the state.
        win::SendMessage(s.grid, kGridMakeCurrent, 1, row);
        win::SendMessage(s.grid, kGridPutCell, 0, reinterpret_cast<win::LPARAM>("Remove"));
    }
}

// A cell's text, or the record's whole value when the cell holds it cut.
std::string whole(const std::string& cell, const std::vector<std::string>& originals,
                  std::size_t row, std::size_t width) {
    // With a width of 120, a key of 150 characters shows its first 119. If the cell still holds
    // those 119, the full 150 are returned; an edited cell no longer matches and is taken as it
    // is.
    if (row < originals.size() && originals[row].size() >= width - 1 &&
        originals[row].compare(0, cell.size(), cell) == 0 && cell.size() == width - 1)
        return originals[row];
    return cell;
}

// Rebuilds the record from the controls and the grid and stores it; in mode 0 it then tries the
// check-out again.
void detail_ok(win::HWND dialog) {
    Detail& s = g_detail;
    Busy busy(dialog);
    if (!engine_free(dialog)) return;
    // Starts from the fields as read, so that those without a control, such as 0 and 9, go back
    // unchanged.
    std::vector<std::string> f = s.fields;
    f[1] = record_text(item_text(dialog, kHeadingEdit, 500));
    f[2] = record_text(item_text(dialog, kDescriptionEdit, 1023));
    f[6] = win::IsDlgButtonChecked(dialog, kLock) ? "1" : "0";
    f[7] = win::IsDlgButtonChecked(dialog, kCopyFrom) ? "1"
           : win::IsDlgButtonChecked(dialog, kCopyTo) ? "2"
                                                      : "0";
    f[8] = record_text(item_text(dialog, kLocationEdit, 511));
    std::vector<std::string> keys, states, texts;
    const long count = static_cast<long>(win::SendMessage(s.grid, kGridRowCount, 0, 0));
    const std::vector<std::string>& old_states = s.states;
    for (long r = 0; r < count; ++r) {
        // A row comes as one block of 120 + 20 + 110 = 250 characters: the key at 0, the state at
        // 120 and the text at 140.
        std::vector<char> row(kDetailKey + kDetailState + kDetailText, 0);
        win::SendMessage(s.grid, kGridMakeCurrent, 0, r);
        win::SendMessage(s.grid, kGridGetRow, 0, reinterpret_cast<win::LPARAM>(row.data()));
        const auto i = static_cast<std::size_t>(r);
        const std::string key = whole(field_text(row.data(), kDetailKey), s.keys, i, kDetailKey);
        // A row without a key is left out of the three lists together, so that entry n of each
        // still belongs to the same entity.
        if (key.empty()) continue;
        keys.push_back(key);
        const std::string state_text = field_text(row.data() + kDetailKey, kDetailState);
        // A text that is no known state keeps the row's code from the record; a row beyond the
        // record gets an empty one.
        states.push_back(CMLOCKSTATECODE(state_text)
                             .value_or(i < old_states.size() ? old_states[i] : std::string()));
        texts.push_back(
            record_text(whole(field_text(row.data() + kDetailKey + kDetailState, kDetailText),
                              s.texts, i, kDetailText)));
    }
    // Value marks separate the entries within a field and field marks the fields, so the lists can
    // sit inside the record.
    f[3] = join_with(keys, kValueMark);
    f[4] = join_with(states, kValueMark);
    f[5] = join_with(texts, kValueMark);
    // The check-out is tried again in mode 0 and only once the record is stored, since the command
    // gets just the id.
    if (run("RUN REPOS_SETCHECKINFO " + quoted(s.id) + ", " + quoted(join_with(f, kFieldMark))) &&
        s.mode == 0) {
        const bool located = f[7] != "0";
        // With a copy location, it has to be attached before the check-out. If that fails, the
        // dialog stays open for a correction, though the record is already stored.
        if (located && !CMATTACHTRANS(f[8], f[9])) {
            busy.end();
            show_message(dialog, 16, win::MB_OK);
            return;
        }
        if (!run("RUN REPOS_CHECKOUT " + quoted(s.id) + ", ''")) {
            const std::string error = last_error(1024);
            busy.end();
            if (CHECKERRDLG(dialog, 1, error.c_str(), s.id.c_str()) == 1) {
                Busy again(dialog);
                // The location is attached anew for the second attempt, which passes 1 as its last
                // argument.
                if (located && !CMATTACHTRANS(f[8], f[9])) {
                    again.end();
                    show_message(dialog, 16, win::MB_OK);
                    return;
                }
                run("RUN REPOS_CHECKOUT " + quoted(s.id) + ", 1");
            }
        }
    }
    // After a failed check-out the busy state was already ended above, so end has to bear being
    // called twice.
    busy.end();
    end_detail(dialog, 1);
}

// ---- CHK_ERR

struct CheckError {
    // 0 for a failed check-in and 1 for a failed check-out; it selects the window title.
    win::WORD mode = 0;
    std::string error, id;
    win::HWND grid = 0;
};
CheckError g_error;

bool error_init(win::HWND dialog) {
    CheckError& s = g_error;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    win::SetWindowText(dialog, load_text(s.mode == 0 ? 133 : 134).c_str());
    set_ansi_font(dialog, kSynopsis);
    win::SetDlgItemText(dialog, kSynopsis, s.error.c_str());
    s.grid = make_grid(dialog, "CheckErr", kErrorGrid, 0xF8, 4, 35, 194, 82);
    if (!s.grid) return false;
    win::SendMessage(s.grid, kGridColumns, 2, 0);
    set_grid_columns(s.grid, {{164, kErrorKey, 133}, {148, kErrorState, 60}});
    GridRows rows;
    // If the record cannot be read, the grid stays empty and the dialog still opens with the error
    // text. The width of 0 goes with a grid that has no text column.
    if (const auto record = run("RUN REPOS_GETCHECKINFO " + quoted(s.id)))
        rows = entity_state_rows(read_checkout_record(*record), kErrorKey, kErrorState, 0);
    CMFILLGRIDROWS(s.grid, rows);
    win::SetFocus(win::GetDlgItem(dialog, win::IDOK));
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

}  // namespace

std::string fm_join(std::initializer_list<const char*> items) {
    std::string out;
    for (const char* item : items) {
        // The mark goes in front of every item but the first: "1", "-3" and "-4" become one text
        // with two marks. An empty first item would get no mark after it.
        if (!out.empty()) out += kFieldMark;
        out += item;
    }
    return out;
}

// Opens the list and returns 1 for a handled choice. In mode 0 the return value is that of the
// detail dialog that follows.
int checkin_dialog(win::HWND owner, win::WORD mode, const char* application, const char* user,
                   char** result, const char* format_code) {
    if (mode > 2) return 0;
    CheckIn& s = g_list;
    s = CheckIn{};
    s.mode = mode;
    s.application = text_of(application);
    s.user = text_of(user);
    s.format = text_of(format_code);
    char* chosen = nullptr;
    // Mode 0 collects the id in a local slot, because it is needed for the next dialog and not by
    // the caller; result is left alone then.
    s.result = mode == 0 ? &chosen : result;
    const int answer =
        run_dialog(owner, "CHECKIN", CHECKINPROC, reinterpret_cast<win::LPARAM>(s.result));
    g_list = CheckIn{};
    if (mode != 0) return answer == 1 ? 1 : 0;
    if (answer != 1 || !chosen) {
        QVCFREE(chosen);
        return 0;
    }
    // Opened with the caller's window as owner, because the list is closed by now. The id is freed
    // after the detail dialog has ended.
    const int detail = CHECKINDETAILDLG(owner, 0, chosen);
    QVCFREE(chosen);
    return detail;
}

win::BOOL checkin_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!list_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    // A nonzero high word is a notification other than a button click and is not handled here.
    if (msg != win::WM_COMMAND || win::HIWORD(lParam) != 0) return win::FALSE;
    switch (wParam) {
        case win::IDOK:
            list_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kDetailButton:
            list_detail(dialog);
            return win::TRUE;
        case kHelpButton:
            show_help(g_list.mode == 0 ? 8038 : g_list.mode == 1 ? 8037 : 8044);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

int checkin_detail_dialog(win::HWND owner, win::WORD mode, const char* checkout_id) {
    if (mode > 2 || !checkout_id) return 0;
    // The state is put aside and brought back afterwards, so a detail dialog opened while another
    // is up does not destroy the outer one's state.
    Detail saved = std::move(g_detail);
    g_detail = Detail{};
    g_detail.mode = mode;
    g_detail.id = checkout_id;
    const int answer = run_dialog(owner, "CHECKIN_DETAIL", CHECKINDETAILPROC,
                                  reinterpret_cast<win::LPARAM>(checkout_id));
    g_detail = std::move(saved);
    return answer == 1 ? 1 : 0;
}

win::BOOL checkin_detail_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        // init may fail with the grid made and the key trap in place, so the cleanup goes through
        // end_detail.
        if (!detail_init(dialog)) end_detail(dialog, 0);
        // FALSE keeps the focus that detail_init put on OK; with TRUE Windows would move it to the
        // first control.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND || win::HIWORD(lParam) != 0) return win::FALSE;
    switch (wParam) {
        case win::IDOK:
            detail_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            end_detail(dialog, 0);
            return win::TRUE;
        case kRemoveButton:
            if (g_detail.mode == 0) detail_remove(dialog);
            return win::TRUE;
        case kHelpButton:
            show_help(g_detail.mode == 0 ? 8038 : g_detail.mode == 1 ? 8039 : 8045);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

// Swallows Insert and Delete, both on press and on release. A row added or removed by key would
// shift the rows against the stored keys, states and texts, which detail_ok matches by row number.
win::LRESULT checkin_detail_grid_trap(win::HWND window, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam) {
    if ((msg == win::WM_KEYDOWN || msg == win::WM_KEYUP) &&
        (wParam == win::VK_INSERT || wParam == win::VK_DELETE))
        return 0;
    // Anything else goes to the grid's own procedure, which detail_init stored.
    return win::CallWindowProc(g_detail.previous, window, msg, wParam, lParam);
}

int check_error_dialog(win::HWND owner, win::WORD mode, const char* error_text,
                       const char* checkout_id) {
    CheckError& s = g_error;
    s = CheckError{};
    s.mode = mode;
    s.error = text_of(error_text);
    s.id = text_of(checkout_id);
    const int answer =
        run_dialog(owner, "CHK_ERR", CHECKERRPROC, reinterpret_cast<win::LPARAM>(checkout_id));
    g_error = CheckError{};
    // 1 stands for OK, on which the callers run their command a second time; Cancel and a failed
    // start give 0.
    return answer == 1 ? 1 : 0;
}

win::BOOL check_error_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                           win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!error_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND || win::HIWORD(lParam) != 0) return win::FALSE;
    switch (wParam) {
        case win::IDOK:
        case win::IDCANCEL:
            // OK and Cancel share the cleanup, so the grid is destroyed before the dialog ends
            // either way.
            if (g_error.grid) win::DestroyWindow(g_error.grid);
            g_error.grid = 0;
            win::EndDialog(dialog, wParam == win::IDOK ? 1 : 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8009);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

}  // namespace entboxes
