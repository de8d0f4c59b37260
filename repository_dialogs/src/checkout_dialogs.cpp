// Check-out: choosing a new or an earlier check-out, collecting the entities
// with their texts in a grid, the remote repository they are copied to or
// from, and running the check-out in the engine.
#include "checkout_dialogs.h"

#include <algorithm>
#include <cstring>
#include <optional>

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
#include "win/timers.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

// Runs three modal dialogs: a chooser, the check-out itself and a small info box on one entity.
// The check-out keeps its state in one global, which checkout_dialog fills, the dialog procedure
// and its helpers change, and checkout_dialog empties again. Entities enter the grid through the
// selection dialog or, when copying from a remote repository, through a timer that loads a chosen
// check-out there. OK reads the grid back, makes the remote repository ready, saves one record in
// the engine and runs the check-out under the id it answers. The grid's window procedure is
// replaced meanwhile and must be put back before the state is emptied.
constexpr int kNewCheckout = 8640, kEditCheckout = 8641;
// The three copy choices must keep consecutive ids with kCopyTo first and kNoCopy last, because
// CheckRadioButton clears the whole range between them.
constexpr int kHeadingEdit = 8571, kCopyTo = 8646, kCopyFrom = 8647, kNoCopy = 8648,
              kLocationEdit = 8572, kLocationLabel = 8804, kLocationButton = 8609,
              kDescriptionButton = 8608, kSelectButton = 8607, kLock = 8518, kGrid = 8632;
constexpr win::UINT kLoadTimer = 100;

// ---- CHECKENTITY

int chooser_init(win::HWND dialog) {
    if (!engine_free(dialog)) return 0;
    Busy busy(dialog);
    win::CheckDlgButton(dialog, kNewCheckout, 1);
    // The dialog procedure answers WM_INITDIALOG with FALSE, so the focus set here stays where it
    // is.
    win::SetFocus(win::GetDlgItem(dialog, kNewCheckout));
    return 1;
}

// State of one open check-out dialog. previous holds the window procedure taken from inner, and
// both are 0 when nothing is replaced. copy_type holds the id of the chosen radio button, not an
// index. remote_id carries the chosen remote check-out from select_entities to the timer.
struct Checkout {
    std::string application, database, user, key;
    std::string description, location, format, remote_id;
    win::HWND grid = 0, inner = 0;
    win::LONG previous = 0;
    int copy_type = kCopyTo;
};
// The dialog procedure and the grid trap both reach their state here, as neither is handed a
// pointer to it.
Checkout g_checkout;

// May be called more than once: the first call zeroes both members, so a later one changes no
// window. This matters because end_checkout and checkout_dialog both call it.
void restore_grid(Checkout& s) {
    if (s.inner && s.previous && win::IsWindow(s.inner))
        win::SetWindowLong(s.inner, win::GWL_WNDPROC, s.previous);
    s.previous = 0;
    s.inner = 0;
}

void clear_grid(Checkout& s) {
    win::SendMessage(s.grid, kGridClear, 0, 0);
}

// The rows' keys and texts; rows without a key are left out.
struct Collected {
    // The rows as read, including those without a key; keys and texts leave these out, so an index
    // into them need not be a row number.
    GridRows rows;
    std::vector<std::string> keys, texts;
};
Collected collected(win::HWND grid) {
    Collected c;
    c.rows = CMREADGRIDROWS(grid);
    for (int r = 0; r < c.rows.count; ++r) {
        // Rows lie one after another at a fixed width: with a width of 300, row 2 starts at byte
        // 600. The key takes the first kSlotKeyBytes bytes of a row and the text takes the rest.
        const char* row = c.rows.bytes.data() + static_cast<std::size_t>(r) * c.rows.width;
        std::string key = field_text(row, std::min(c.rows.width, kSlotKeyBytes));
        if (key.empty()) continue;
        c.keys.push_back(std::move(key));
        // A row no wider than the key field has no text. An empty one is still added, so keys and
        // texts stay parallel.
        c.texts.push_back(c.rows.width > kSlotKeyBytes
                              ? field_text(row + kSlotKeyBytes,
                                           static_cast<std::size_t>(c.rows.width - kSlotKeyBytes))
                              : std::string());
    }
    return c;
}

// Returns false when the engine is busy or the grid cannot be made; checkout_proc then closes the
// dialog with 0.
bool checkout_init(win::HWND dialog) {
    Checkout& s = g_checkout;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    win::SendDlgItemMessage(dialog, kHeadingEdit, win::EM_LIMITTEXT, 500, 0);
    set_ansi_font(dialog, kHeadingEdit);
    set_ansi_font(dialog, kLocationEdit);
    s.grid = make_grid(dialog, "SelectEntity", kGrid, 0xFC, 4, 100, 195, 60);
    if (!s.grid) return false;
    s.inner = grid_inner_window(s.grid);
    // The earlier procedure is kept because checkout_grid_trap passes messages on to it and
    // restore_grid puts it back.
    s.previous = win::SetWindowLong(s.inner, win::GWL_WNDPROC,
                                    win::LongFromWndProc(EDITTBLTRAPNEWCHKINSPROC));
    win::SendMessage(s.grid, kGridColumns, 2, 0);
    win::SendMessage(s.grid, kGridColumnOption, 0, 8);
    set_grid_columns(s.grid,
                     {{158, kSlotKeyBytes, kSlotKeyBytes}, {159, kSlotTextBytes, kSlotTextBytes}});
    // A slot of zero bytes reads as an empty key and an empty text, so collected() skips this row
    // if it is left blank.
    const std::vector<char> empty(kSlotSize, 0);
    insert_grid_row(s.grid, kGridNewRow, empty.data());

    // The entity the dialog was opened with becomes a first row only if it passes the tests below
    // in turn. A refusal gives a message or a beep and leaves the dialog open without that row. If
    // the engine does not answer GETAPPID, the application test is passed over.
    if (!s.key.empty()) {
        const auto owner = run("RUN REPOSITORY 'GETAPPID', " + quoted(s.key));
        if (owner && *owner != s.application) {
            show_message(dialog, 65, win::MB_ICONINFORMATION, {key_part(s.key, 4), s.application});
        } else if (s.key.find("*DBTABLE*") != std::string::npos &&
                   s.key.find("*DICT.") == std::string::npos) {
            show_message(dialog, 75, win::MB_ICONINFORMATION);
        } else if (s.key.size() < kSlotKeyBytes) {
            insert_grid_row(s.grid, 0, entity_slot(s.key, "").data());
        } else {
            win::MessageBeep(0);
        }
    }
    win::CheckRadioButton(dialog, kCopyTo, kNoCopy, kCopyTo);
    s.copy_type = kCopyTo;
    win::CheckDlgButton(dialog, kLock, 1);
    // The location is still empty at this point. Select is enabled once a location is typed or
    // browsed, or when No Copy is chosen.
    enable_item(dialog, kSelectButton, false);
    QVCCENTERDIALOG(dialog, 5);
    return true;
}

void copy_type_clicked(win::HWND dialog, int id) {
    Checkout& s = g_checkout;
    if (!win::IsDlgButtonChecked(dialog, id)) return;
    // The grid is cleared only when the choice crosses the border of Copy From, since those
    // entities come from the remote repository and the others from the local one. Going from Copy
    // To to No Copy keeps the rows; going from Copy To to Copy From drops them.
    if ((s.copy_type == kCopyFrom) != (id == kCopyFrom)) clear_grid(s);
    s.copy_type = id;
    const bool located = id != kNoCopy;
    // Emptying the field can send EN_CHANGE, which makes checkout_proc disable Select. The line
    // that enables Select for No Copy therefore has to stay after this one.
    if (!located) win::SetDlgItemText(dialog, kLocationEdit, "");
    for (int control : {kLocationEdit, kLocationButton, kLocationLabel})
        enable_item(dialog, control, located);
    // Without a copy the lock is forced on and its box disabled, so the user cannot take it off.
    // Going back to a copy enables the box but leaves it checked.
    if (!located) win::CheckDlgButton(dialog, kLock, 1);
    enable_item(dialog, kLock, located);
    if (!located) enable_item(dialog, kSelectButton, true);
}

void browse_location(win::HWND dialog) {
    Checkout& s = g_checkout;
    char buffer[512] = {};
    if (!QVCBROWSEDIRECTORY(dialog, "Check Out Path", buffer)) return;
    const std::string old = item_text(dialog, kLocationEdit, 511);
    // Rows chosen for another location are dropped. The comparison is exact, so a difference in
    // case alone also clears the grid. An empty old location keeps the rows.
    if (!old.empty() && old != buffer) clear_grid(s);
    win::SetDlgItemText(dialog, kLocationEdit, buffer);
    enable_item(dialog, kSelectButton, true);
}

void edit_description(win::HWND dialog) {
    Checkout& s = g_checkout;
    if (!engine_free(dialog)) return;
    const std::string heading = item_text(dialog, kHeadingEdit, 500);
    // The dialog takes the text by address and may put another in its place, so what the pointer
    // holds afterwards is copied into the state and then freed.
    char* text = new_text(s.description);
    APPABSDLG(dialog, 3, 0, s.application.c_str(), heading.c_str(), &text);
    s.description = text_of(text);
    QVCFREE(text);
}

// SELENTDLG on the grid's rows; the rows it answers replace them.
void select_into_grid(win::HWND dialog, const GridRows& rows, const std::string& heading,
                      win::WORD mode) {
    Checkout& s = g_checkout;
    char* slots = nullptr;
    win::WORD count = 0;
    // Rows are handed over only when they have the slot layout; otherwise the selection starts
    // with no slots and a count of 0.
    if (rows.count > 0 && rows.width == kSlotSize) {
        slots = static_cast<char*>(QVCALLOC(static_cast<win::DWORD>(rows.bytes.size())));
        std::memcpy(slots, rows.bytes.data(), rows.bytes.size());
        count = static_cast<win::WORD>(rows.count);
    }
    // A cancelled selection leaves the grid as it was. The slots are freed either way, after
    // fill_slot_rows has used them.
    if (SELENTDLG(dialog, s.application.c_str(), s.database.c_str(), s.user.c_str(),
                  heading.c_str(), &slots, &count, mode)) {
        Busy busy(dialog);
        fill_slot_rows(s.grid, slots, count);
    }
    QVCFREE(slots);
}

void focus_location(win::HWND dialog, bool empty_it = false) {
    if (empty_it) win::SetDlgItemText(dialog, kLocationEdit, "");
    win::SetFocus(win::GetDlgItem(dialog, kLocationEdit));
}

void select_entities(win::HWND dialog) {
    Checkout& s = g_checkout;
    Busy busy(dialog);
    if (!engine_free(dialog)) return;
    const GridRows rows = CMREADGRIDROWS(s.grid);
    const std::string heading = item_text(dialog, kHeadingEdit, 500);
    // Copy To and No Copy choose from the local repository, so neither needs a location here. Copy
    // From must first find and attach the remote one.
    if (s.copy_type != kCopyFrom) {
        busy.end();
        select_into_grid(dialog, rows, heading, 0);
        return;
    }
    const std::string location = checkout_location(item_text(dialog, kLocationEdit, 511));
    if (location.empty()) {
        busy.end();
        show_message(dialog, 42, win::MB_OK);
        return focus_location(dialog);
    }
    const std::string format = location_format(location);
    if (format.empty()) return;
    busy.end();
    // Format "0" means that no repository was found at the location. Nothing is created here,
    // unlike in prepare_location for Copy To.
    if (format == "0") {
        show_message(dialog, 40, win::MB_OK);
        return focus_location(dialog);
    }
    if (!CMATTACHTRANS(location, format)) {
        show_message(dialog, 41, win::MB_OK);
        return focus_location(dialog);
    }
    s.location = location;
    s.format = format;
    // Format "1" goes straight to choosing entities. With another format the user picks one of the
    // remote check-outs, and its entities fill the grid.
    if (format == "1") return select_into_grid(dialog, rows, heading, 1);
    char* chosen = nullptr;
    s.remote_id.clear();
    if (CHECKINDLG(dialog, 2, s.application.c_str(), s.user.c_str(), &chosen, format.c_str()) &&
        chosen) {
        s.remote_id = chosen;
        // The record is loaded from a timer message, after this function has returned and freed
        // the answer. The id is copied into the state first because load_remote_checkout reads it
        // there.
        win::SetTimer(dialog, kLoadTimer, 100, nullptr);
    }
    QVCFREE(chosen);
}

// The chosen remote check-out: its heading and description where the dialog's
// are still empty, its entities and texts as the rows.
void load_remote_checkout(win::HWND dialog) {
    Checkout& s = g_checkout;
    // A window timer repeats until it is killed, so it is stopped before the load and the
    // check-out is read once.
    win::KillTimer(dialog, kLoadTimer);
    const auto record = run("RUN REPOS_GETCHECKINFO_TRANS " + quoted(s.remote_id));
    if (!record) return;
    const CheckoutRecord remote = read_checkout_record(*record);
    if (item_text(dialog, kHeadingEdit, 500).empty())
        win::SetDlgItemText(dialog, kHeadingEdit, remote.fields[1].c_str());
    if (s.description.empty()) s.description = remote.fields[2];
    std::vector<char> slots;
    int count = 0;
    for (std::size_t i = 0; i < remote.keys.size(); ++i) {
        const std::string& key = remote.keys[i];
        // A key that would fill its field without room for the terminator is left out together
        // with its text.
        if (key.empty() || key.size() >= kSlotKeyBytes) continue;
        const std::vector<char> slot = entity_slot(key, remote.texts[i]);
        slots.insert(slots.end(), slot.begin(), slot.end());
        ++count;
    }
    // When no key is usable the grid keeps its rows, though the heading and description may
    // already have been filled in.
    if (count == 0) return;
    fill_slot_rows(s.grid, slots.data(), count);
}

// Keys of pointer or inherited entities are listed and refused.
bool pointers_refused(win::HWND dialog, const std::vector<std::string>& keys) {
    // The engine answers one flag per key in the same order, joined by the same mark. A flag other
    // than "0" puts the key on the list: with keys A, B, C and flags 0, 1, 0 only B is shown, and
    // the check-out is refused. No answer counts as no refusal.
    const auto answer = run("RUN checkPointerEntities " + quoted(join_with(keys, kFieldMark)),
                            nullptr, std::string(1, kFieldMark).c_str());
    if (!answer) return false;
    const std::vector<std::string> flags = split_at(*answer, kFieldMark);
    std::string marked;
    for (std::size_t i = 0; i < flags.size() && i < keys.size(); ++i)
        if (flags[i] != "0") marked += keys[i] + "\r\n";
    if (marked.empty()) return false;
    win::MessageBox(dialog, (load_text(4) + marked).c_str(), kCaption, win::MB_ICONINFORMATION);
    return true;
}

void end_checkout(win::HWND dialog, int result) {
    Checkout& s = g_checkout;
    // The grid gets its own procedure back while its window still exists, before EndDialog lets
    // the dialog be destroyed.
    restore_grid(s);
    win::KillTimer(dialog, kLoadTimer);
    win::EndDialog(dialog, result);
}

// The remote repository of a Copy To or Copy From made ready: found, created
// when the user agrees, and attached. False leaves the dialog open (or, with
// *ended, closed).
bool prepare_location(win::HWND dialog, std::string& location, std::string& format, bool& ended) {
    Checkout& s = g_checkout;
    location = checkout_location(item_text(dialog, kLocationEdit, 511));
    if (location.empty()) {
        show_message(dialog, 42, win::MB_OK);
        focus_location(dialog);
        return false;
    }
    Busy busy(dialog);
    format = location_format(location);
    // An empty format means that the engine gave no usable answer. This closes the dialog, where
    // the other failures here let the user correct the location.
    if (format.empty()) {
        busy.end();
        show_message(dialog, 44, win::MB_OK);
        end_checkout(dialog, 0);
        ended = true;
        return false;
    }
    if (format == "0") {
        busy.end();
        // Copy From needs a repository that already exists, so a missing one is refused. Only Copy
        // To offers to create it.
        if (s.copy_type == kCopyFrom) {
            show_message(dialog, 69, win::MB_OK, {location});
            focus_location(dialog);
            return false;
        }
        if (show_message(dialog, 43, win::MB_YESNO, {location}) != win::IDYES) {
            focus_location(dialog);
            return false;
        }
        Busy creating(dialog);
        if (!run("RUN REPOS_CREATE_REPOSITORY " + quoted(location) + ", '2'")) {
            // The error text is fetched directly after the failed call, before anything else runs
            // that might replace it.
            const std::string error = last_error(256);
            creating.end();
            if (!error.empty()) win::MessageBox(dialog, error.c_str(), kCaption, win::MB_OK);
            focus_location(dialog, true);
            return false;
        }
        // The new repository was created with '2', so its format is set here without asking the
        // engine again. The attach below and the saved record both use it.
        format = "2";
    }
    if (!CMATTACHTRANS(location, format)) {
        const std::string error = last_error(1024);
        busy.end();
        focus_location(dialog, true);
        win::MessageBox(dialog, error.c_str(), kCaption, win::MB_ICONINFORMATION);
        return false;
    }
    return true;
}

void checkout_ok(win::HWND dialog) {
    Checkout& s = g_checkout;
    if (!engine_free(dialog)) return;
    Busy busy(dialog);
    const Collected rows = collected(s.grid);
    // The limit applies to the rows as read from the grid, before those without a key are left
    // out: 250 rows pass and 251 are refused.
    if (rows.rows.count > kMostCheckoutRows) {
        win::MessageBeep(win::MB_ICONHAND);
        busy.end();
        show_message(dialog, 83, win::MB_ICONSTOP);
        return;
    }
    busy.end();
    if (rows.keys.empty()) {
        show_message(dialog, 45, win::MB_OK);
        win::SetFocus(win::GetDlgItem(dialog, kSelectButton));
        return;
    }
    // Entities copied from a remote repository skip this test, which asks the engine about the
    // local keys.
    if (s.copy_type != kCopyFrom && pointers_refused(dialog, rows.keys)) return;
    std::string location, format;
    if (s.copy_type != kNoCopy) {
        bool ended = false;
        if (!prepare_location(dialog, location, format, ended)) return;
    }
    // Keys and texts become two parallel lists joined by VALUE_MARK. Marks typed into a text are
    // removed first, because one left inside would shift the later texts against their keys.
    std::string keys, texts;
    for (std::size_t i = 0; i < rows.keys.size(); ++i) {
        if (i) {
            keys += kValueMark;
            texts += kValueMark;
        }
        keys += rows.keys[i];
        texts += record_text(rows.texts[i]);
    }
    const char* copy = s.copy_type == kCopyFrom ? "1" : s.copy_type == kCopyTo ? "2" : "0";
    // Ten fields in the order read_checkout_record expects: "0", heading, description, keys,
    // states, texts, lock, copy code, location, format. The states are sent empty, hence the two
    // marks in a row after the keys. With No Copy the last two fields are empty as well.
    const std::string record =
        std::string("0") + kFieldMark + record_text(item_text(dialog, kHeadingEdit, 500)) +
        kFieldMark + record_text(s.description) + kFieldMark + keys + kFieldMark + kFieldMark +
        texts + kFieldMark + (win::IsDlgButtonChecked(dialog, kLock) ? "1" : "0") + kFieldMark +
        copy + kFieldMark + location + kFieldMark + format;
    Busy saving(dialog);
    // The first argument, the id, is empty, and the engine answers the id of the saved record up
    // to the first TAB. An answer without a TAB is taken whole.
    const auto answer = run("RUN REPOS_SETCHECKINFO '', " + quoted(record));
    saving.end();
    const std::string id = answer ? answer->substr(0, answer->find('\t')) : std::string();
    if (id.empty()) {
        show_message(dialog, 45, win::MB_OK);
        return end_checkout(dialog, 0);
    }
    // The dialog closes with 1 even if the check-out itself fails, since the record is saved by
    // then and run_checkout has shown the errors.
    run_checkout(dialog, id, location, format);
    end_checkout(dialog, 1);
}

}  // namespace

std::string record_text(std::string text) {
    // Marks are removed, not replaced, so "a", a mark and "b" become "ab".
    std::erase_if(text, [](char c) {
        return c == qv::FIELD_MARK || c == qv::VALUE_MARK || c == qv::SUBVALUE_MARK ||
               c == qv::RECORD_MARK;
    });
    return text;
}

std::string checkout_location(std::string location) {
    QVCUPPERCASE(location.data());
    // "c:" becomes "C:\", while "c:\work" only becomes "C:\WORK".
    if (!location.empty() && location.back() == ':') location += '\\';
    return location;
}

std::string location_format(const std::string& location) {
    const auto answer = run("RUN REPOS_CHECKFORMAT " + quoted(location) + ", '', ''");
    if (!answer) return {};
    const std::size_t tab = answer->find('\t');
    if (tab == std::string::npos) return {};
    // From "x", TAB, "2", TAB, "y" this keeps "2y" with its TAB, and the next line cuts it to "2".
    // Without a second TAB the rest is the format.
    std::string format = answer->substr(tab + 1);
    format = format.substr(0, format.find('\t'));
    return format;
}

void run_checkout(win::HWND dialog, const std::string& id, const std::string& location,
                  const std::string& format) {
    Busy busy(dialog);
    // An answer, whatever it says, counts as success and ends here.
    if (run("RUN REPOS_CHECKOUT " + quoted(id) + ", ''")) return;
    const std::string error = last_error(1024);
    busy.end();
    if (CHECKERRDLG(dialog, 1, error.c_str(), id.c_str()) != 1) return;
    Busy again(dialog);
    // The second run needs the remote repository attached again. If that fails, it is not tried.
    if (!location.empty() && !CMATTACHTRANS(location, format)) return;
    run("RUN REPOS_CHECKOUT " + quoted(id) + ", 1");
}

int new_checkout_chooser(win::HWND owner, const char* application, const char* database,
                         const char* user, const char* key) {
    // 1 stands for a new check-out and 2 for an earlier one. Cancel or a failed start gives 0, and
    // nothing more is opened.
    const int choice = run_dialog(owner, "CHECKENTITY", NEWCHKPROC, 0);
    if (choice == 1) {
        CHKENTDLG(owner, application, database, user, key);
    } else if (choice == 2) {
        char* chosen = nullptr;
        CHECKINDLG(owner, 0, application, user, &chosen, nullptr);
        QVCFREE(chosen);
    }
    return 0;
}

win::BOOL new_checkout_chooser_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!chooser_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    switch (wParam) {
        case win::IDOK:
            if (win::HIWORD(lParam) == 0)
                win::EndDialog(dialog, win::IsDlgButtonChecked(dialog, kNewCheckout) ? 1 : 2);
            return win::TRUE;
        case win::IDCANCEL:
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8008);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

int checkout_dialog(win::HWND owner, const char* application, const char* database,
                    const char* user, const char* key) {
    Checkout& s = g_checkout;
    // Starts from a fresh state, so that no description, location or remote id is left from an
    // earlier dialog.
    s = Checkout{};
    s.application = text_of(application);
    s.database = text_of(database);
    s.user = text_of(user);
    s.key = text_of(key);
    const int result =
        run_dialog(owner, "NEW_CHECKOUT", CHKPROC, reinterpret_cast<win::LPARAM>(key));
    // Has to come before the state is emptied, which would lose the saved window procedure.
    restore_grid(s);
    s = Checkout{};
    return result == 1 ? 1 : 0;
}

win::BOOL checkout_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!checkout_init(dialog)) end_checkout(dialog, 0);
        return win::FALSE;
    }
    if (msg == win::WM_TIMER) {
        if (wParam == kLoadTimer) load_remote_checkout(dialog);
        return win::TRUE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // The control id arrives in wParam and the notification code in the high word of lParam. Code
    // 0 is a button click, so other notifications of the buttons are ignored.
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kCopyTo:
        case kCopyFrom:
        case kNoCopy:
            if (code == 0) copy_type_clicked(dialog, static_cast<int>(wParam));
            return win::TRUE;
        case kLocationEdit:
            // One character is enough to tell whether the field is empty, and Select follows that
            // as the user types.
            if (code == win::EN_CHANGE)
                enable_item(dialog, kSelectButton, !item_text(dialog, kLocationEdit, 1).empty());
            return win::TRUE;
        case kLocationButton:
            if (code == 0) browse_location(dialog);
            return win::TRUE;
        case kDescriptionButton:
            if (code == 0) edit_description(dialog);
            return win::TRUE;
        case kSelectButton:
            if (code == 0) select_entities(dialog);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) checkout_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            end_checkout(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8034);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

win::LRESULT checkout_grid_trap(win::HWND window, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam) {
    // Both halves of the Insert key are swallowed, so the grid sees neither. Other messages go on
    // to the saved procedure.
    if ((msg == win::WM_KEYDOWN || msg == win::WM_KEYUP) && wParam == win::VK_INSERT) return 0;
    return win::CallWindowProc(g_checkout.previous, window, msg, wParam, lParam);
}

// ---- ENT_CHKOUT_INFO

namespace {
// Set by entity_checkout_info before the dialog runs, because info_init reads it while the dialog
// is starting.
std::string g_info_key;

bool info_init(win::HWND dialog) {
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    const Text record(QVCREPOSREQUEST(23, g_info_key.c_str(), nullptr));
    if (!record) return false;
    std::vector<std::string> values = split_at(record.get(), kFieldMark);
    // Grown to at least 26 values so that indexes 24 and 25 exist. A shorter answer then shows
    // empty labels.
    values.resize(std::max<std::size_t>(values.size(), 26));
    CMSETLABELTEXT(win::GetDlgItem(dialog, 8804), g_info_key.c_str());
    CMSETLABELTEXT(win::GetDlgItem(dialog, 8806), values[25].c_str());
    const std::string& when = values[24];
    CMSETLABELTEXT(win::GetDlgItem(dialog, 8805),
                   when.empty() ? "" : CMFORMATDATETIME(when).c_str());
    QVCCENTERDIALOG(dialog, 0);
    return true;
}
}  // namespace

void entity_checkout_info(win::HWND owner, const char* key) {
    g_info_key = text_of(key);
    run_dialog(owner, "ENT_CHKOUT_INFO", ENTCHKPROC, reinterpret_cast<win::LPARAM>(key));
}

win::BOOL entity_checkout_info_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!info_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // OK and Cancel both just close the box.
    if ((wParam == win::IDOK || wParam == win::IDCANCEL) && win::HIWORD(lParam) == 0) {
        win::EndDialog(dialog, 1);
        return win::TRUE;
    }
    if (wParam == kHelpButton) {
        show_help(8043);
        return win::TRUE;
    }
    return win::FALSE;
}

}  // namespace entboxes
