// SELECT_ENTITY: entity types and classes of the application (or of the
// attached remote repository) in an outline, the names of the chosen one in a
// list, and the collected entities in a grid. SELECT_SUB_ENTITY offers the
// entities one collected entity uses.
#include "entity_selection.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "checkout_record.h"
#include "common/divirude.h"
#include "controls/trv.h"
#include "controls/trv_functions.h"
#include "dialog_controls.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "entboxes/entboxes.h"
#include "entity_grid.h"
#include "list_moves.h"
#include "messages.h"
#include "outline_support.h"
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

// One set of control ids serves both dialogs, so the shared helpers below can address either by
// the same numbers. kUses and kGrid are addressed in SELECT_ENTITY alone, kCollected in
// SELECT_SUB_ENTITY alone.
constexpr int kHeading = 8804, kTypeClass = 8805, kOutline = 8501, kNames = 8540,
              kProperties = 8610, kAdd = 8597, kRemove = 8598, kAll = 8599, kUses = 8611,
              kGrid = 8632, kCollected = 8550;
// Outline events, which arrive in the high word of lParam with the item in the low word.
// start_outline also posts kOpened itself, packed the same way.
constexpr win::WORD kCollapsed = 6, kOpened = 7, kOpenedByKey = 17;
constexpr win::UINT kGridHook1 = 3028, kGridHook2 = 3029;
// Separates the entries of type, class and key lists. The parts inside a single key are taken
// apart by key_part instead.
constexpr char kMark = static_cast<char>(qv::FIELD_MARK);

// The entries of a FIELD_MARK list; none for the empty list.
std::vector<std::string> split_list_of(const std::string& list) {
    return list.empty() ? std::vector<std::string>{} : split_at(list, kMark);
}

// What both dialogs keep while they are open.
struct Common {
    std::string application, database, user;
    // 0 reads the application through the QVC calls; another value takes types, classes and uses
    // from the attached repository. In SELECT_ENTITY it also decides whether Properties is
    // enabled.
    win::WORD mode = 0;
    win::HWND outline = 0;
    win::HBITMAP bitmaps[2] = {0, 0};
};

// Both dialogs come here twice on the usual way out: from their OK or Cancel handling and again
// once run_dialog has returned. Setting the handle to 0 keeps the second call from destroying the
// outline again.
void end_outline(Common& c) {
    if (c.outline) TRVDESTROYOUTLINE(c.outline);
    c.outline = 0;
    CMFREELEVELBITMAPS(c.bitmaps);
}

// The type and class label is emptied together with the names, because select_add, uses_add and
// show_properties combine the label with the chosen names to form keys. Names left under another
// label would give keys of other entities.
void clear_names(win::HWND dialog) {
    win::SendDlgItemMessage(dialog, kNames, win::LB_RESETCONTENT, 0, 0);
    enable_item(dialog, kAdd, false);
    enable_item(dialog, kAll, false);
    win::SetDlgItemText(dialog, kTypeClass, "");
    enable_item(dialog, kProperties, false);
}

// Add and All are enabled without a look at how many names arrived; handlers such as uses_add test
// for an empty choice themselves. SELECT_SUB_ENTITY passes true for properties, while
// SELECT_ENTITY passes true in mode 0 and false otherwise.
void names_listed(win::HWND dialog, bool properties) {
    enable_item(dialog, kAdd, true);
    enable_item(dialog, kAll, true);
    enable_item(dialog, kProperties, properties);
}

// The first steps of both dialogs' start: the outline made and loaded with the
// types, their display names, the first type opened and selected.
bool start_outline(win::HWND dialog, Common& c, const char* name, const std::string& types) {
    // The handle and the bitmaps go straight into the shared state, so that a start that fails
    // later still releases them through end_outline or end_select.
    c.outline =
        make_type_outline(dialog, win::GetDlgItem(dialog, kOutline), name, types, c.bitmaps);
    if (!c.outline) return false;
    CMSHOWTYPEDISPLAYNAMES(c.outline, c.application, types, kMark);
    // With a single type there is no mark: find gives npos and substr takes the whole string. With
    // two types, "FORM" and "PROC" joined by the mark, it takes "FORM".
    const std::string first = types.substr(0, types.find(kMark));
    // Posted, not sent, so that the init finishes first. The dialog procedure then treats it like
    // an opening by the user and loads the classes or names of the first type.
    win::PostMessage(dialog, win::WM_COMMAND, kOutline,
                     win::MAKELPARAM(TRVFINDITEM(c.outline, first.c_str(), 0), kOpened));
    const win::HWND control = win::GetDlgItem(dialog, kOutline);
    win::SendMessage(control, win::WM_USER + 5, 0, 0);
    // This focus lasts because both dialog procedures answer WM_INITDIALOG with FALSE; TRUE would
    // let the dialog manager move it to its default control.
    win::SetFocus(control);
    return true;
}

// The entity properties of the first selected name, to be looked at only.
void show_properties(win::HWND dialog, const Common& c) {
    const win::HWND names = win::GetDlgItem(dialog, kNames);
    // LB_GETSELCOUNT gives the negative LB_ERR on failure, so the test is for zero or less, not
    // for zero alone.
    if (win::SendMessage(names, win::LB_GETSELCOUNT, 0, 0) <= 0) {
        win::MessageBeep(0);
        return;
    }
    if (!engine_free(dialog)) return;
    const auto keys =
        CMLISTTOENTITYIDS(c.application, win::GetDlgItem(dialog, kTypeClass), names, false);
    if (!keys) return;
    // Several names may be selected, but one record is shown: the key before the first mark, or
    // the whole string when one key came back.
    const std::string key = keys->substr(0, keys->find(kMark));
    ENTPROPDLG(dialog, c.application.c_str(), c.database.c_str(), c.user.c_str(), key.c_str(), 0, 1,
               1, nullptr, nullptr, nullptr, nullptr);
}

// Enter sends IDOK while the focus stays where it was. When it is in a window inside the outline
// control, the editing there is ended and true tells the OK handlers to leave the dialog open.
// IsChild is false for the control itself, so focus on that does not stop OK.
bool focus_in_outline(win::HWND dialog) {
    const win::HWND focus = win::GetFocus();
    const win::HWND control = win::GetDlgItem(dialog, kOutline);
    if (!focus || !win::IsChild(control, focus)) return false;
    TRVENDEDIT(control, focus);
    return true;
}

// ---- SELECT_ENTITY

struct SelectEntity : Common {
    std::string heading;
    // The caller's pointer to a block of slots, kSlotSize bytes a row. It fills the grid at the
    // start, and OK frees it and puts a new block in its place; Cancel leaves it and the count as
    // they were.
    char** slots = nullptr;
    win::WORD* count = nullptr;
    win::HWND grid = 0;
    // The grid's window procedure from before the trap was set. select_grid_trap passes messages
    // on to it, so it must stay valid for as long as the trap is in place.
    win::LONG previous = 0;
};
// Window procedures get no pointer to their state, so it lives here. select_entity_dialog resets
// it on entry, which allows one SELECT_ENTITY at a time; SELECT_SUB_ENTITY has its own g_uses
// because it runs while this dialog is still open.
SelectEntity g_select;

void fill_names(win::HWND dialog, const std::string& type, const std::string& klass) {
    SelectEntity& s = g_select;
    CMFILLENTITYLIST(1, win::GetDlgItem(dialog, kNames), win::GetDlgItem(dialog, kTypeClass),
                     s.application, type, klass, s.mode, false);
}

// The old procedure goes back before DestroyWindow, since destroying sends further messages to the
// grid and the trap depends on s.previous, which is cleared here. The zeroed handles make the
// repeated call after run_dialog pass over the grid.
void end_select(SelectEntity& s) {
    end_outline(s);
    if (s.grid) {
        if (s.previous) win::SetWindowLong(s.grid, win::GWL_WNDPROC, s.previous);
        win::DestroyWindow(s.grid);
    }
    s.grid = 0;
    s.previous = 0;
}

// False means the dialog cannot start; start_or_end then cleans up whatever had been made by that
// point and ends it with 0.
bool select_init(win::HWND dialog) {
    SelectEntity& s = g_select;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    enable_item(dialog, kProperties, false);
    enable_item(dialog, kAdd, false);
    enable_item(dialog, kAll, false);
    CMSETLABELTEXT(win::GetDlgItem(dialog, kHeading), s.heading.c_str());
    win::SendDlgItemMessage(dialog, kTypeClass, win::WM_SETFONT,
                            static_cast<win::WPARAM>(win::GetStockObject(win::ANSI_VAR_FONT)), 0);
    std::optional<std::string> listed;
    if (s.mode == 0) {
        const Text types(QVCGETENTITYTYPES(s.application.c_str()));
        if (types) listed = types.get();
    } else {
        listed = CMGETREPOSTYPES(s.application.c_str());
    }
    // A request that failed and an application without types end alike, with a message and no
    // dialog.
    if (!listed || listed->empty()) {
        show_message(dialog, 71, win::MB_ICONINFORMATION, {s.application});
        return false;
    }
    // Tables are offered only as their dictionary part, by the check-out.
    std::vector<std::string> kept;
    for (std::string& type : split_list_of(*listed))
        if (type != "DBTABLE" && type != "DBCOLUMN") kept.push_back(std::move(type));
    if (!start_outline(dialog, s, "SelEnt", join_with(kept, kMark))) return false;

    s.grid = make_grid(dialog, "SelEnty", kGrid, 0x2FC, 8, 127, 215, 59);
    if (!s.grid) return false;
    s.previous = win::SetWindowLong(s.grid, win::GWL_WNDPROC,
                                    win::LongFromWndProc(EDITTBLTRAPSELENTINSPROC));
    win::SendMessage(s.grid, kGridColumns, 2, 0);
    win::SendMessage(s.grid, kGridColumnOption, 0, 8);
    // The first column holds the entity key and the second its text, with sizes taken from the
    // fields of a slot, so that a grid row and a slot match.
    set_grid_columns(s.grid,
                     {{164, kSlotKeyBytes, kSlotKeyBytes}, {159, kSlotTextBytes, kSlotTextBytes}});
    // The caller's present selection is shown first, so the dialog extends or trims it. A null
    // pointer to slots or count gives an empty grid.
    fill_slot_rows(s.grid, s.slots ? *s.slots : nullptr, s.count ? *s.count : 0);
    QVCCENTERDIALOG(dialog, static_cast<win::WORD>(-10));
    return true;
}

// Level 0 items are types, deeper ones are classes. Opening a type loads its classes the first
// time and notes the outcome in the item's flags; names are listed for a class, or for a type that
// has no classes.
void select_outline(win::HWND dialog, win::WORD item, win::WORD code) {
    SelectEntity& s = g_select;
    if (!s.outline || !engine_free(dialog)) return;
    const int level = TRVGETITEMLEVEL(s.outline, item);
    if (level < 0) return;
    // Closing a type empties the names, which may belong to one of its classes. Closing a class
    // changes nothing.
    if (code == kCollapsed) {
        if (level == 0) clear_names(dialog);
        return;
    }
    if (code != kOpened && code != kOpenedByKey) return;
    Busy busy(dialog);
    const std::string name = text_of(TRVGETITEMTEXT(s.outline, item));
    if (level == 0) {
        clear_names(dialog);
        const win::WORD flags = TRVGETITEMFLAGS(s.outline, item);
        if (flags & kChildrenLoaded) {
            // A type known to have no classes gets its names fetched again at this opening. One
            // with classes stays without names until a class is opened.
            if (flags & kNoChildren) {
                fill_names(dialog, name, "");
                names_listed(dialog, s.mode == 0);
            }
        } else {
            std::string classes;
            if (s.mode == 0) {
                const Text listed(QVCGETENTITYCLASSES(s.application.c_str(), name.c_str()));
                classes = text_of(listed.get());
            } else {
                classes = CMGETREPOSCLASSES(s.application, name).value_or(std::string());
            }
            // A list whose first entry is empty counts as no classes: both an empty string and a
            // mark followed by "X" lead to the names of the type itself, under an empty class.
            if (classes.empty() || classes[0] == kMark) {
                fill_names(dialog, name, "");
                TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kNoChildren);
                names_listed(dialog, s.mode == 0);
            } else {
                TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kHasChildren);
                TRVADDCHILDREN(s.outline, item, classes.c_str(), 1, kMark, 1, nullptr);
            }
        }
        win::SetFocus(win::GetDlgItem(dialog, kOutline));
    } else {
        // A class item carries the class name alone, so the type comes from its parent.
        const std::string type = text_of(TRVGETITEMTEXT(s.outline, TRVGETPARENT(s.outline, item)));
        fill_names(dialog, type, name);
        names_listed(dialog, s.mode == 0);
        win::SendDlgItemMessage(dialog, kNames, win::LB_SETSEL, win::TRUE, 0);
    }
}

// Keys too long for a slot's key field are not collected: cut, they would
// name another entity.
bool fits_slot(const std::string& key) {
    // The comparison is strict: in a field of N bytes a key of N - 1 characters passes and one of
    // N is refused, which leaves a byte free. The beep tells the user, and the callers carry on
    // with the next key.
    if (key.size() < kSlotKeyBytes) return true;
    win::MessageBeep(0);
    return false;
}

void select_add(win::HWND dialog, bool all) {
    SelectEntity& s = g_select;
    const auto keys = CMLISTTOENTITYIDS(s.application, win::GetDlgItem(dialog, kTypeClass),
                                        win::GetDlgItem(dialog, kNames), all);
    if (!keys) {
        win::MessageBeep(0);
        return;
    }
    // The rows are read once and the list is then kept up by hand, which also catches repeats
    // among the new keys. With A and B in the grid, adding B, C and C inserts C once. The
    // duplicate test comes before fits_slot, so a key already present causes no beep.
    std::vector<std::string> present = slot_keys(CMREADGRIDROWS(s.grid));
    for (const std::string& key : split_list_of(*keys)) {
        if (std::find(present.begin(), present.end(), key) != present.end() || !fits_slot(key))
            continue;
        insert_grid_row(s.grid, kGridNewRow, entity_slot(key, "").data());
        present.push_back(key);
    }
    // Index -1 with FALSE takes the selection off every name in the list box.
    win::SendDlgItemMessage(dialog, kNames, win::LB_SETSEL, win::FALSE, -1);
}

void select_uses(win::HWND dialog) {
    SelectEntity& s = g_select;
    if (!engine_free(dialog)) return;
    if (win::SendMessage(s.grid, kGridSelectedCount, 0, 0) <= 0) {
        win::MessageBeep(0);
        return;
    }
    const auto current = static_cast<win::LPARAM>(win::SendMessage(s.grid, kGridCurrentRow, 0, 0));
    if (current < 0) {
        win::MessageBeep(0);
        return;
    }
    // One byte longer than the key field and zeroed, so that a key filling the whole field still
    // ends in a null.
    char cell[kSlotKeyBytes + 1] = {};
    // The read that follows names no row, so the wanted row has to be made current first.
    win::SendMessage(s.grid, kGridMakeCurrent, 0, current);
    win::SendMessage(s.grid, kGridGetCell, 0, reinterpret_cast<win::LPARAM>(cell));
    char* chosen = nullptr;
    if (!SELSUBDLG(dialog, s.application.c_str(), s.database.c_str(), s.user.c_str(), cell, &chosen,
                   s.mode)) {
        QVCFREE(chosen);
        return;
    }
    const Text list(chosen);
    std::vector<std::string> present = slot_keys(CMREADGRIDROWS(s.grid));
    // New keys go directly below the chosen row, in list order. With row 1 current of 4 rows they
    // land at 2, 3 and so on; with row 3 current, at is 4, which is no longer below the row count,
    // so the row is appended. Skipped keys do not advance at.
    win::LPARAM at = current + 1;
    for (const std::string& key : split_list_of(text_of(list.get()))) {
        if (key.empty() || std::find(present.begin(), present.end(), key) != present.end() ||
            !fits_slot(key))
            continue;
        // Asked for afresh on each pass, because every insertion makes the grid longer.
        const auto rows = static_cast<win::LPARAM>(win::SendMessage(s.grid, kGridRowCount, 0, 0));
        insert_grid_row(s.grid, at >= rows ? kGridNewRow : at, entity_slot(key, "").data());
        present.push_back(key);
        ++at;
    }
}

void select_ok(win::HWND dialog) {
    SelectEntity& s = g_select;
    if (focus_in_outline(dialog)) return;
    if (!engine_free(dialog)) return;
    Busy busy(dialog);
    // The rows must be read before end_select, which destroys the grid.
    const GridRows rows = CMREADGRIDROWS(s.grid);
    if (s.slots) {
        // The old block is released and the pointer cleared first, so an empty grid leaves the
        // caller with a null pointer and a count of 0. The new block comes from QVCALLOC because
        // blocks held here are released with QVCFREE.
        QVCFREE(*s.slots);
        *s.slots = nullptr;
        if (rows.count > 0) {
            // Rows of another width (a grid set up otherwise) are copied slot by slot.
            auto* block =
                static_cast<char*>(QVCALLOC(static_cast<win::DWORD>(rows.count) * kSlotSize));
            // Source and target advance by different steps: row r is read at r * rows.width and
            // written at r * kSlotSize. The smaller of the two widths is copied, so a wide row
            // cannot run into the next slot.
            for (int r = 0; r < rows.count; ++r)
                std::memcpy(block + static_cast<std::size_t>(r) * kSlotSize,
                            rows.bytes.data() + static_cast<std::size_t>(r) * rows.width,
                            static_cast<std::size_t>(std::min(rows.width, kSlotSize)));
            *s.slots = block;
        }
    }
    if (s.count) *s.count = static_cast<win::WORD>(rows.count);
    busy.end();
    end_select(s);
    win::EndDialog(dialog, 1);
}

// ---- SELECT_SUB_ENTITY

struct SelectUses : Common {
    std::string key;
    // The caller's string, replaced on OK by the collected keys joined with the mark. Cancel does
    // not touch it.
    char** result = nullptr;
    std::vector<std::string> uses;  // the keys the entity uses
};
SelectUses g_uses;

// The names of the uses of the dialog's application, type and class.
void list_uses(win::HWND dialog, const std::string& type, const std::string& klass) {
    // Works from the keys loaded by uses_init, with no further request. Parts 1 to 4 of a key are
    // compared or shown as application, type, class and name; uses that belong to another
    // application are left out.
    SelectUses& u = g_uses;
    const win::HWND names = win::GetDlgItem(dialog, kNames);
    win::SendMessage(names, win::LB_RESETCONTENT, 0, 0);
    for (const std::string& key : u.uses)
        if (key_part(key, 1) == u.application && key_part(key, 2) == type &&
            key_part(key, 3) == klass) {
            const std::string name = key_part(key, 4);
            win::SendMessage(names, win::LB_ADDSTRING, 0,
                             reinterpret_cast<win::LPARAM>(name.c_str()));
        }
    // uses_add splits this label again at the first slash. A type without classes is written with
    // the slash as well, so "FORM" and an empty class give "FORM/", which splits back into "FORM"
    // and "".
    win::SetDlgItemText(dialog, kTypeClass, (type + "/" + klass).c_str());
    names_listed(dialog, true);
}

bool uses_init(win::HWND dialog) {
    SelectUses& u = g_uses;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    enable_item(dialog, kProperties, false);
    enable_item(dialog, kAdd, false);
    enable_item(dialog, kAll, false);
    CMSETLABELTEXT(win::GetDlgItem(dialog, kHeading), u.key.c_str());
    std::string list;
    if (u.mode == 0) {
        const Text listed(QVCREPOSREQUEST(2, u.key.c_str(), nullptr));
        list = text_of(listed.get());
    } else {
        // A request that gives no value becomes an empty list and ends in the same message as an
        // entity that uses nothing.
        list = run("RUN REPOSITORY 'GETSUB_TRANS', " + quoted(u.key)).value_or(std::string());
    }
    if (list.empty()) {
        show_message(dialog, 39, win::MB_OK, {u.key});
        return false;
    }
    u.uses = split_list_of(list);
    std::vector<std::string> types;
    // Types are kept once, in the order in which they first appear: uses of type FORM, PROC and
    // FORM give FORM, PROC. Keys without a type are passed over, and if that leaves none the
    // dialog does not open.
    for (const std::string& key : u.uses) {
        const std::string type = key_part(key, 2);
        if (!type.empty() && std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    if (types.empty()) {
        show_message(dialog, 39, win::MB_OK, {u.key});
        return false;
    }
    if (!start_outline(dialog, u, "SelSub", join_with(types, kMark))) return false;
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// Follows the same steps as select_outline, but finds classes and names in u.uses instead of
// asking for them.
void uses_outline(win::HWND dialog, win::WORD item, win::WORD code) {
    SelectUses& u = g_uses;
    if (!u.outline || !engine_free(dialog)) return;
    const int level = TRVGETITEMLEVEL(u.outline, item);
    if (level < 0) return;
    if (code == kCollapsed) {
        if (level == 0) clear_names(dialog);
        return;
    }
    if (code != kOpened && code != kOpenedByKey) return;
    const std::string name = text_of(TRVGETITEMTEXT(u.outline, item));
    if (level != 0) {
        const std::string type = text_of(TRVGETITEMTEXT(u.outline, TRVGETPARENT(u.outline, item)));
        list_uses(dialog, type, name);
        win::SendDlgItemMessage(dialog, kNames, win::LB_SETSEL, win::TRUE, 0);
        return;
    }
    clear_names(dialog);
    const win::WORD flags = TRVGETITEMFLAGS(u.outline, item);
    // The classes of this type already stand below it in the outline; adding them again would
    // double them.
    if ((flags & kChildrenLoaded) && !(flags & kNoChildren)) return;
    std::vector<std::string> classes;
    for (const std::string& key : u.uses)
        if (key_part(key, 1) == u.application && key_part(key, 2) == name) {
            const std::string klass = key_part(key, 3);
            if (std::find(classes.begin(), classes.end(), klass) == classes.end())
                classes.push_back(klass);
        }
    // A type whose flag is already set gets this far only when it has no classes, so its names are
    // listed again. An empty class in the first matching key also makes the type count as one
    // without classes.
    if ((flags & kChildrenLoaded) || classes.empty() || classes.front().empty()) {
        list_uses(dialog, name, "");
        TRVSETITEMFLAGS(u.outline, item, kChildrenLoaded | kNoChildren);
    } else {
        TRVSETITEMFLAGS(u.outline, item, kChildrenLoaded | kHasChildren);
        TRVADDCHILDREN(u.outline, item, join_with(classes, kMark).c_str(), 1, kMark, 1, nullptr);
    }
}

void uses_add(win::HWND dialog, bool all) {
    SelectUses& u = g_uses;
    const win::HWND names = win::GetDlgItem(dialog, kNames);
    // For All the number of names counts, otherwise the number selected. Zero or the negative
    // LB_ERR ends in a beep, so the move below gets a count of at least 1.
    const auto count = win::SendMessage(names, all ? win::LB_GETCOUNT : win::LB_GETSELCOUNT, 0, 0);
    if (count <= 0) {
        win::MessageBeep(0);
        return;
    }
    const std::string label = item_text(dialog, kTypeClass);
    const std::size_t slash = label.find('/');
    const std::string type = label.substr(0, slash);
    // Without a slash the class is empty and the type is the whole label, since substr up to npos
    // takes everything.
    const std::string klass = slash == std::string::npos ? std::string() : label.substr(slash + 1);
    CMMOVESELECTEDENTITIES(u.application, type, klass.c_str(), names,
                           win::GetDlgItem(dialog, kCollected), static_cast<int>(count), nullptr,
                           all);
}

// The shared way out for OK (1) and Cancel (0). The collected keys are read from the list box, so
// this has to happen before EndDialog; the caller's old string is released just before it is
// replaced.
void uses_end(win::HWND dialog, int result) {
    SelectUses& u = g_uses;
    Busy busy(dialog);
    end_outline(u);
    u.uses.clear();
    if (result == 1 && u.result) {
        QVCFREE(*u.result);
        *u.result = QVCJOINLISTITEMS(dialog, kCollected, kMark, nullptr);
    }
    busy.end();
    win::EndDialog(dialog, result);
}

// Runs a dialog's init and, if that fails, its cleanup followed by EndDialog with 0. Ending a
// dialog during WM_INITDIALOG closes it before it is shown.
template <typename Init, typename End>
bool start_or_end(win::HWND dialog, Init init, End end) {
    if (init(dialog)) return true;
    end();
    win::EndDialog(dialog, 0);
    return false;
}

}  // namespace

int select_entity_dialog(win::HWND owner, const char* application, const char* database,
                         const char* user, const char* heading, char** slots, win::WORD* count,
                         win::WORD mode) {
    SelectEntity& s = g_select;
    // Starts from a blank state, so no handles or pointers from an earlier run remain.
    s = SelectEntity{};
    s.application = text_of(application);
    s.database = text_of(database);
    s.user = text_of(user);
    s.heading = text_of(heading);
    s.slots = slots;
    s.count = count;
    s.mode = mode;
    TRVLOAD();
    const int result =
        run_dialog(owner, "SELECT_ENTITY", SELENTPROC, reinterpret_cast<win::LPARAM>(slots));
    // Covers a dialog that ended without its own OK or Cancel handling; after those it finds the
    // handles already zero.
    end_select(s);
    // Results other than 1, a dialog that could not be created among them, are reported to the
    // caller as not confirmed.
    return result == 1 ? 1 : 0;
}

win::BOOL select_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        start_or_end(dialog, select_init, [] { end_select(g_select); });
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // For a button the high word is the notification code, and 0 is a click; the tests on code
    // below keep other button notifications from starting an action. For the outline it holds the
    // event instead.
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kOutline:
            select_outline(dialog, win::LOWORD(lParam), code);
            return win::TRUE;
        case kAdd:
        case kAll:
            if (code == 0) select_add(dialog, wParam == kAll);
            return win::TRUE;
        case kRemove:
            if (code == 0) CMDELETEGRIDSELROWS(g_select.grid);
            return win::TRUE;
        case kUses:
            if (code == 0) select_uses(dialog);
            return win::TRUE;
        case kProperties:
            if (code == 0) show_properties(dialog, g_select);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) select_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            end_select(g_select);
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8035);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

win::LRESULT select_grid_trap(win::HWND grid, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam) {
    // Rows come only from Add, All and Uses..., never from the Insert key.
    if ((msg == win::WM_KEYDOWN || msg == win::WM_KEYUP) && wParam == win::VK_INSERT) return 0;
    // Both messages are answered with 0 here and never reach the grid's own procedure.
    if (msg == kGridHook1 || msg == kGridHook2) return 0;
    // The grid paints itself, so that its rows show.
    return win::CallWindowProc(g_select.previous, grid, msg, wParam, lParam);
}

int select_uses_dialog(win::HWND owner, const char* application, const char* database,
                       const char* user, const char* key, char** result, win::WORD mode) {
    SelectUses& u = g_uses;
    u = SelectUses{};
    u.application = text_of(application);
    u.database = text_of(database);
    u.user = text_of(user);
    u.key = text_of(key);
    u.result = result;
    u.mode = mode;
    TRVLOAD();
    const int answer =
        run_dialog(owner, "SELECT_SUB_ENTITY", SELSUBPROC, reinterpret_cast<win::LPARAM>(result));
    // As in select_entity_dialog, this releases the outline if the dialog ended without passing
    // through uses_end.
    end_outline(u);
    return answer == 1 ? 1 : 0;
}

win::BOOL select_uses_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                           win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        start_or_end(dialog, uses_init, [] { end_outline(g_uses); });
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kOutline:
            uses_outline(dialog, win::LOWORD(lParam), code);
            return win::TRUE;
        case kAdd:
        case kAll:
            if (code == 0) uses_add(dialog, wParam == kAll);
            return win::TRUE;
        case kRemove:
            if (code != 0) return win::TRUE;
            if (win::SendDlgItemMessage(dialog, kCollected, win::LB_GETSELCOUNT, 0, 0) <= 0)
                win::MessageBeep(0);
            else
                QVCDELETESELITEMS(dialog, kCollected, nullptr);
            return win::TRUE;
        case kProperties:
            if (code == 0) show_properties(dialog, g_uses);
            return win::TRUE;
        case win::IDOK:
            // The tests run from left to right, so focus_in_outline, which may end an edit, is
            // reached just for a real click or Enter. If one of them stops OK, the dialog stays
            // open with its collected keys.
            if (code != 0 || focus_in_outline(dialog) || !engine_free(dialog)) return win::TRUE;
            uses_end(dialog, 1);
            return win::TRUE;
        case win::IDCANCEL:
            uses_end(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8036);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

}  // namespace entboxes
