// Relate Entity, Setup Document and the Entity Relationship Browser.
#include "relation_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checkout_record.h"
#include "common/divirude.h"
#include "controls/impactui.h"
#include "controls/trv.h"
#include "controls/trv_functions.h"
#include "dialog_controls.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "entboxes/entboxes.h"
#include "list_moves.h"
#include "messages.h"
#include "outline_support.h"
#include "qv/marks.h"
#include "repository_layer.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

// Drives three modal dialogs on the relations between repository entities: one edits the relations
// of a key, one picks documents, one walks from key to key. Each keeps its state in a file-wide
// object that its public function fills before run_dialog and clears afterwards, and that its
// window procedure and helpers share. Edits stay in list boxes until OK, when they are joined into
// one marked text and sent to the engine or put in the caller's text. relate_documents wraps the
// document picker in lock, permit check, write and unlock. Handlers that need the engine ask
// engine_free first and give up if it is busy.
constexpr int kKeyLabel = 8805, kGroup = 8834, kOutline = 8501, kTypeClass = 8804, kEntities = 8540,
              kAdd = 8597, kRemove = 8598, kRelations = 8550;
constexpr int kClassCombo = 8673, kDocuments = 8670, kChosen = 8547;
constexpr int kUsedBy = 8541, kUses = 8542, kSwitch = 8591, kBack = 8592;
// Codes the outline sends in the high word of lParam. The two opening codes are handled alike, and
// relate_init posts kOpened itself.
constexpr win::WORD kCollapsed = 6, kOpened = 7, kOpenedByKey = 17;

// split_at turns an empty text into one empty part, which would show as a blank row; here an empty
// text gives no items.
std::vector<std::string> list_of(const std::string& text, char mark) {
    return text.empty() ? std::vector<std::string>{} : split_at(text, mark);
}

void fill_list(win::HWND dialog, int id, const std::vector<std::string>& items) {
    const win::HWND list = win::GetDlgItem(dialog, id);
    win::SendMessage(list, win::LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        win::SendMessage(list, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(item.c_str()));
}

// Can be negative, because LB_GETSELCOUNT answers LB_ERR on failure. Callers therefore compare
// with zero by order, not by equality.
int selected_count(win::HWND dialog, int id) {
    return static_cast<int>(win::SendDlgItemMessage(dialog, id, win::LB_GETSELCOUNT, 0, 0));
}

void deselect(win::HWND dialog, int id) {
    // Index -1 makes LB_SETSEL act on all rows of a multiple-selection list.
    win::SendDlgItemMessage(dialog, id, win::LB_SETSEL, win::FALSE, -1);
}

// The engine's last error as messages a or b name it (b when it holds no
// REP120); nothing when the engine gave no text.
void show_write_error(win::HWND dialog, win::UINT inherited, win::UINT failed,
                      const std::string& key) {
    const std::string error = last_error(255);
    if (error.empty()) return;
    show_message(dialog, error.find("REP120") != std::string::npos ? inherited : failed, win::MB_OK,
                 {key});
}

// ---- Relate Entity

struct Relate {
    // A mode other than 0 makes the relation list read-only. The direction chooses the engine
    // requests: 2 to read and 3 to write for 0, 0 to read and 1 to write for 1. An impact_analysis
    // of 1 skips the analysis on OK, and 3 runs it without a warning.
    win::WORD mode = 0, direction = 0, impact_analysis = 1;
    std::string key, user, application;
    // When set, the relations are read from and stored into this text of the caller, and the
    // engine is not asked to read or write them.
    char** preset = nullptr;
    win::HWND outline = 0;
    win::HBITMAP bitmaps[2] = {0, 0};
    // changed decides whether OK has anything to store. locked records that this dialog got the
    // lock and therefore has to give it back.
    bool changed = false, locked = false;
};
Relate g_relate;

// The common way out for a failed start, Cancel and OK. It can run after a partly finished
// relate_init, because the outline and the lock are released only if they were obtained.
void end_relate(win::HWND dialog, int result) {
    Relate& s = g_relate;
    // Ended first, so that the unlock's engine request finds no dialog waiting.
    win::EndDialog(dialog, result);
    if (s.outline) TRVDESTROYOUTLINE(s.outline);
    // relate_outline returns at once on a zero handle, so an outline message that arrives late
    // does not touch the destroyed outline.
    s.outline = 0;
    CMFREELEVELBITMAPS(s.bitmaps);
    // If CMLOCKENTITY refused the lock, the flag is still false and no unlock is sent for a lock
    // this dialog does not hold.
    if (s.locked) CMUNLOCKENTITY(dialog, s.key);
    s.locked = false;
}

// The type and class label goes along with the list, and relate_add later reads the type and class
// of the shown entities back from it.
void fill_entities(win::HWND dialog, const std::string& type, const std::string& klass) {
    CMFILLENTITYLIST(1, win::GetDlgItem(dialog, kEntities), win::GetDlgItem(dialog, kTypeClass), "",
                     type, klass, 0, true);
}

// The steps build on each other: lock, permit, relations, types, outline. A false result at any
// point sends relate_entity_proc to end_relate, which undoes what was done so far.
bool relate_init(win::HWND dialog) {
    Relate& s = g_relate;
    // The caption first: the lock and the rights are engine requests, during
    // which the dialog already shows.
    win::SetWindowText(dialog, load_text(s.direction == 0 ? 115 : 116).c_str());
    win::SetDlgItemText(dialog, kGroup, load_text(s.direction == 0 ? 156 : 157).c_str());
    Busy busy(dialog);
    if (!engine_free(dialog)) return false;
    if (!CMLOCKENTITY(dialog, s.key)) return false;
    // Set straight after the lock is granted, so that each failure below leads to an unlock.
    s.locked = true;
    if (!CMCHECKPERMIT(1, s.key, s.user)) {
        // The busy state ends before the message box starts waiting for the user.
        busy.end();
        show_message(dialog, 81, win::MB_OK, {s.key});
        return false;
    }
    CMSETLABELTEXT(win::GetDlgItem(dialog, kKeyLabel), s.key.c_str());
    set_ansi_font(dialog, kTypeClass);
    std::string relations;
    if (s.preset) {
        relations = text_of(*s.preset);
    } else {
        // Requests 2 and 0 are the ones show_key uses for its kUses and kUsedBy lists, so
        // direction 0 edits what the key uses and direction 1 what uses it.
        const Text listed(QVCREPOSREQUEST(s.direction == 0 ? 2 : 0, s.key.c_str(), nullptr));
        relations = text_of(listed.get());
    }
    fill_list(dialog, kRelations, list_of(relations, kFieldMark));
    // The types and entities can still be browsed. With Add and Remove disabled nothing sets
    // changed, so OK closes the dialog without a write.
    if (s.mode != 0)
        for (int id : {kRelations, kAdd, kRemove}) enable_item(dialog, id, false);
    const Text listed(QVCGETENTITYTYPES(""));
    const std::string types = text_of(listed.get());
    if (types.empty()) {
        busy.end();
        show_message(dialog, 70, win::MB_OK, {s.application});
        return false;
    }
    s.outline =
        make_type_outline(dialog, win::GetDlgItem(dialog, kOutline), "RelEnt", types, s.bitmaps);
    if (!s.outline) return false;
    CMSHOWTYPEDISPLAYNAMES(s.outline, s.application, types, kFieldMark);
    // With a single type there is no mark; find gives npos and substr then takes the whole text.
    const std::string first = types.substr(0, types.find(kFieldMark));
    // Posted, not called, so the first type opens after initialization has finished and takes the
    // same path as a click. The item is in the low word and the code in the high word, as
    // relate_entity_proc unpacks them.
    win::PostMessage(dialog, win::WM_COMMAND, kOutline,
                     win::MAKELPARAM(TRVFINDITEM(s.outline, first.c_str(), 0), kOpened));
    const win::HWND control = win::GetDlgItem(dialog, kOutline);
    win::SendMessage(control, win::WM_USER + 5, 0, 0);
    win::SetFocus(control);
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// Level 0 holds the types and the level below their classes. Opening a class lists its entities;
// opening a type loads its classes once, or lists its entities directly when it has none.
void relate_outline(win::HWND dialog, win::WORD item, win::WORD code) {
    Relate& s = g_relate;
    if (!s.outline || !engine_free(dialog)) return;
    const int level = TRVGETITEMLEVEL(s.outline, item);
    if (level < 0) return;
    const auto clear = [&] {
        win::SendDlgItemMessage(dialog, kEntities, win::LB_RESETCONTENT, 0, 0);
        win::SetDlgItemText(dialog, kTypeClass, "");
    };
    if (code == kCollapsed) {
        // Collapsing a type empties the entity list and its label; collapsing a deeper item leaves
        // them as they are.
        if (level == 0) clear();
        return;
    }
    if (code != kOpened && code != kOpenedByKey) return;
    const std::string name = text_of(TRVGETITEMTEXT(s.outline, item));
    if (level != 0) {
        // A class is listed together with its type, which is the text of its parent item.
        fill_entities(dialog, text_of(TRVGETITEMTEXT(s.outline, TRVGETPARENT(s.outline, item))),
                      name);
        return;
    }
    clear();
    // kChildrenLoaded remembers that the engine was already asked for this type's classes.
    // kNoChildren then tells a type without classes, whose entities are listed at once, from one
    // whose classes are already in the outline.
    const win::WORD flags = TRVGETITEMFLAGS(s.outline, item);
    if (flags & kChildrenLoaded) {
        if (flags & kNoChildren) fill_entities(dialog, name, "");
        return;
    }
    const Text listed(QVCGETENTITYCLASSES("", name.c_str()));
    const std::string classes = text_of(listed.get());
    // A list that starts with a mark has an empty first class and is treated like no classes at
    // all.
    if (classes.empty() || classes[0] == kFieldMark) {
        fill_entities(dialog, name, "");
        TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kNoChildren);
    } else {
        // No entities are listed here: the user sees the classes first and opens one of them to
        // fill the list.
        TRVSETITEMFLAGS(s.outline, item, kChildrenLoaded | kHasChildren);
        TRVADDCHILDREN(s.outline, item, classes.c_str(), 1, kFieldMark, 1, nullptr);
    }
}

void relate_add(win::HWND dialog) {
    Relate& s = g_relate;
    const int count = selected_count(dialog, kEntities);
    if (count <= 0) return;
    const std::string label = item_text(dialog, kTypeClass);
    // A label "DOC/REPORT" gives type "DOC" and class "REPORT". Without a slash the whole label is
    // the type and the class is empty.
    const std::size_t slash = label.find('/');
    const std::string type = label.substr(0, slash);
    const std::string klass = slash == std::string::npos ? std::string() : label.substr(slash + 1);
    // On failure the message names the key and changed is left as it was, so this attempt alone
    // does not make OK write.
    if (!CMMOVESELECTEDENTITIES(s.application, type, klass.c_str(),
                                win::GetDlgItem(dialog, kEntities),
                                win::GetDlgItem(dialog, kRelations), count, s.key.c_str(), false)) {
        show_message(dialog, 77, win::MB_ICONEXCLAMATION, {s.key});
        return;
    }
    s.changed = true;
}

// Runs for the OK button and for Enter. It either returns with the dialog still open or finishes
// through end_relate, which also gives the lock back.
void relate_ok(win::HWND dialog) {
    Relate& s = g_relate;
    const win::HWND focus = win::GetFocus();
    const win::HWND control = win::GetDlgItem(dialog, kOutline);
    // While the focus is in a child window of the outline, OK only ends the edit there; the dialog
    // closes on the next OK.
    if (focus && win::IsChild(control, focus)) {
        TRVENDEDIT(control, focus);
        return;
    }
    // Without changes the dialog ends with 0 and neither the analysis nor the engine write runs.
    if (!s.changed) return end_relate(dialog, 0);
    if (!engine_free(dialog)) return;
    if (s.impact_analysis != 1) {
        win::WORD flags = s.impact_analysis == 3 ? impactui::kWithoutWarning : 0;
        // The stars on both sides make this match a whole part of the key, so a name that merely
        // contains DBTABLE does not set the flag.
        if (s.key.find("*DBTABLE*") != std::string::npos ||
            s.key.find("*DBCOLUMN*") != std::string::npos)
            flags |= impactui::kTables;
        const win::WORD zero = 0;
        // Cancelling the analysis closes the whole dialog with 0, and the edited list is dropped.
        if (IMPACTANALYZE(dialog, s.key.c_str(), "Application Designer", &zero, flags, nullptr,
                          1) == impactui::kCancelled)
            return end_relate(dialog, 0);
    }
    // The list box is the only place the edits exist, so the complete list is joined and stored,
    // not the differences.
    const Text joined(QVCJOINLISTITEMS(dialog, kRelations, kFieldMark, nullptr));
    const std::string list = text_of(joined.get());
    if (s.preset) {
        // The write numbers pair with the reads in relate_init: 3 after 2 for direction 0, and 1
        // after 0 for direction 1.
        replace_text(s.preset, list);
    } else if (!Text(QVCREPOSREQUEST(s.direction == 0 ? 3 : 1, s.key.c_str(), list.c_str()))) {
        show_write_error(dialog, 6, 7, s.key);
    }
    end_relate(dialog, 1);
}

// ---- Setup Document

struct SetupDocument {
    // Mode 1 changes the caption, the group title and the help topic; the handling of the lists is
    // the same.
    win::WORD mode = 0;
    // The caller's text pointer. setup_ok replaces the text behind it, and only after a change.
    char** documents = nullptr;
    std::string application;
    bool changed = false;
};
SetupDocument g_setup;

// Rebuilds the document list for the class shown in the combo box, so it has to run after a class
// was selected.
void fill_documents(win::HWND dialog) {
    const std::string klass = item_text(dialog, kClassCombo, 64);
    const Text listed(QVCGETENTITIES("", "DOC", klass.c_str()));
    fill_list(dialog, kDocuments, list_of(text_of(listed.get()), kFieldMark));
}

bool setup_init(win::HWND dialog) {
    SetupDocument& s = g_setup;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    if (s.mode == 1) {
        win::SetDlgItemText(dialog, kGroup, load_text(141).c_str());
        win::SetWindowText(dialog, load_text(120).c_str());
    }
    const Text classes(QVCGETENTITYCLASSES(s.application.c_str(), "DOC"));
    const std::vector<std::string> listed = list_of(text_of(classes.get()), kFieldMark);
    // Without a usable document class there is nothing to pick from, so the dialog closes after
    // the message.
    if (listed.empty() || listed.front().empty()) {
        busy.end();
        show_message(dialog, 34, win::MB_ICONEXCLAMATION);
        return false;
    }
    for (const std::string& klass : listed)
        win::SendDlgItemMessage(dialog, kClassCombo, win::CB_ADDSTRING, 0,
                                reinterpret_cast<win::LPARAM>(klass.c_str()));
    // The first class is selected before fill_documents, which reads the class from the combo box.
    win::SendDlgItemMessage(dialog, kClassCombo, win::CB_SETCURSEL, 0, 0);
    fill_documents(dialog);
    // One tab stop separates the class from the name. A horizontal base unit of 8 gives 8 * 24 / 4
    // = 48.
    const int stop = win::LOWORD(win::GetDialogBaseUnits()) * 24 / 4;
    win::SendDlgItemMessage(dialog, kChosen, win::LB_SETTABSTOPS, 1,
                            reinterpret_cast<win::LPARAM>(&stop));
    std::vector<std::string> chosen =
        list_of(text_of(s.documents ? *s.documents : nullptr), kValueMark);
    // The caller's entries have the form class*name, and a tab shows them as two columns. Entries
    // that already contain a tab, as relate_documents passes them, go through unchanged. setup_ok
    // turns the tabs back into stars.
    for (std::string& line : chosen) std::replace(line.begin(), line.end(), '*', '\t');
    fill_list(dialog, kChosen, chosen);
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

void setup_add(win::HWND dialog) {
    SetupDocument& s = g_setup;
    const win::HWND documents = win::GetDlgItem(dialog, kDocuments);
    const std::string klass = item_text(dialog, kClassCombo, 64);
    const int n = static_cast<int>(win::SendMessage(documents, win::LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // LB_GETSEL is positive for a selected row, 0 for an unselected one and negative on error.
        if (win::SendMessage(documents, win::LB_GETSEL, static_cast<win::WPARAM>(i), 0) <= 0)
            continue;
        char name[256] = {};
        // LB_GETTEXT takes no buffer size, so the length is checked first: 255 characters and the
        // terminator just fit into name, and a longer row is skipped.
        if (win::SendMessage(documents, win::LB_GETTEXTLEN, static_cast<win::WPARAM>(i), 0) >=
            static_cast<win::LRESULT>(sizeof name))
            continue;
        win::SendMessage(documents, win::LB_GETTEXT, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(name));
        const std::string line = (klass + "\t" + name).substr(0, 255);
        int at = -1;
        // A line that is already among the chosen ones is not added again.
        if (!QVCFINDLISTITEM(dialog, kChosen, line.c_str(), 0, &at))
            win::SendDlgItemMessage(dialog, kChosen, win::LB_ADDSTRING, 0,
                                    reinterpret_cast<win::LPARAM>(line.c_str()));
    }
    deselect(dialog, kDocuments);
    s.changed = true;
}

// Without a change the caller's text stays untouched and the result is 0, the same as after
// Cancel.
void setup_ok(win::HWND dialog) {
    SetupDocument& s = g_setup;
    if (s.changed) {
        if (!engine_free(dialog)) return;
        const Text joined(QVCJOINLISTITEMS(dialog, kChosen, kValueMark, nullptr));
        std::string list = text_of(joined.get());
        // Restores the class*name form, the reverse of the replacement in setup_init.
        std::replace(list.begin(), list.end(), '\t', '*');
        replace_text(s.documents, list);
    }
    win::EndDialog(dialog, s.changed ? 1 : 0);
}

// ---- Entity Relationship Browser

struct Browse {
    // The last entry is the key on show and the first is the one the browser was opened with.
    // browse_back keeps at least one entry.
    std::vector<std::string> history;
};
Browse g_browse;

// Shows the key; false when it has no relation at all.
bool show_key(win::HWND dialog, const std::string& key) {
    CMSETLABELTEXT(win::GetDlgItem(dialog, kTypeClass), key.c_str());
    const Text used_by(QVCREPOSREQUEST(0, key.c_str(), nullptr));
    const Text uses(QVCREPOSREQUEST(2, key.c_str(), nullptr));
    const std::vector<std::string> by = list_of(text_of(used_by.get()), kFieldMark);
    const std::vector<std::string> on = list_of(text_of(uses.get()), kFieldMark);
    fill_list(dialog, kUsedBy, by);
    fill_list(dialog, kUses, on);
    // The focus goes to kUsedBy if it has rows, otherwise to kUses, so that a row is selected
    // wherever there is one.
    const int first = by.empty() ? kUses : kUsedBy;
    win::SendDlgItemMessage(dialog, first, win::LB_SETCURSEL, 0, 0);
    win::SetFocus(win::GetDlgItem(dialog, first));
    // Only the opening of the dialog uses this result. A key reached later without relations is
    // shown with two empty lists, and Back leads away from it.
    return !by.empty() || !on.empty();
}

std::string current_item(win::HWND dialog, int id) {
    const auto at = win::SendDlgItemMessage(dialog, id, win::LB_GETCURSEL, 0, 0);
    if (at < 0) return {};
    const auto n =
        win::SendDlgItemMessage(dialog, id, win::LB_GETTEXTLEN, static_cast<win::WPARAM>(at), 0);
    // One character more than the text, for the terminator LB_GETTEXT writes: an item of 5
    // characters gets 6 bytes and is cut back to 5. A negative length, an error, counts as 0.
    std::string text(static_cast<std::size_t>(std::max<win::LRESULT>(n, 0)) + 1, '\0');
    win::SendDlgItemMessage(dialog, id, win::LB_GETTEXT, static_cast<win::WPARAM>(at),
                            reinterpret_cast<win::LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<win::LRESULT>(n, 0)));
    return text;
}

void browse_switch(win::HWND dialog) {
    if (!engine_free(dialog)) return;
    // kUsedBy is asked first. This finds the row the user means because browse_focus clears the
    // selection of the other list.
    std::string next = current_item(dialog, kUsedBy);
    if (next.empty()) next = current_item(dialog, kUses);
    if (next.empty()) {
        win::MessageBeep(0);
        return;
    }
    // Pushed before it is shown, which keeps the last entry equal to the key on show.
    g_browse.history.push_back(next);
    show_key(dialog, next);
}

void browse_back(win::HWND dialog) {
    if (!engine_free(dialog)) return;
    std::vector<std::string>& h = g_browse.history;
    // A single entry is the starting key, so there is nothing to go back to.
    if (h.size() < 2) {
        win::MessageBeep(0);
        return;
    }
    // The last entry is the key on show, so it is dropped first: with A, B, C this leaves A, B and
    // shows B.
    h.pop_back();
    show_key(dialog, h.back());
}

void browse_focus(win::HWND dialog, int id) {
    const int other = id == kUsedBy ? kUses : kUsedBy;
    // An empty list that gets the focus leaves the other list's selection alone, so Switch still
    // has a row to follow.
    if (win::SendDlgItemMessage(dialog, id, win::LB_GETCOUNT, 0, 0) <= 0) return;
    win::SendDlgItemMessage(dialog, other, win::LB_SETCURSEL, static_cast<win::WPARAM>(-1), 0);
    // A row that is already selected is kept; otherwise the first one is taken.
    if (win::SendDlgItemMessage(dialog, id, win::LB_GETCURSEL, 0, 0) < 0)
        win::SendDlgItemMessage(dialog, id, win::LB_SETCURSEL, 0, 0);
}

}  // namespace

int relate_entity_dialog(win::HWND owner, win::WORD mode, win::WORD direction, const char* key,
                         char** preset, win::WORD impact_analysis, const char* user) {
    if (!key) return 0;
    Relate& s = g_relate;
    s = Relate{};
    s.mode = mode;
    // Reduced to 0 or 1, although the later tests only ask whether it is 0.
    s.direction = direction ? 1 : 0;
    s.key = key;
    s.preset = preset;
    s.impact_analysis = impact_analysis;
    s.user = text_of(user);
    // The application is the first part of the key, as in the keys relate_documents builds:
    // application*DOC*class*name.
    s.application = key_part(s.key, 1);
    TRVLOAD();
    const int result =
        run_dialog(owner, "RELENTITY", RELENTITYPROC, reinterpret_cast<win::LPARAM>(key));
    // Clears the pointer to the caller's preset along with the rest of the state.
    g_relate = Relate{};
    return result == 1 ? 1 : 0;
}

win::BOOL relate_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        // Ends through end_relate and not EndDialog alone, because the lock or the outline may
        // already exist.
        if (!relate_init(dialog)) end_relate(dialog, 0);
        // relate_init sets the focus to the outline, and FALSE keeps Windows from moving it.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kOutline:
            // For this control the low word of lParam is the outline item, matching what
            // relate_init posts.
            relate_outline(dialog, win::LOWORD(lParam), code);
            return win::TRUE;
        case kEntities:
        case kRelations:
            // Selecting in one list clears the other. LB_SETSEL raises no LBN_SELCHANGE, so this
            // does not bounce back.
            if (code == win::LBN_SELCHANGE)
                deselect(dialog, wParam == kEntities ? kRelations : kEntities);
            return win::TRUE;
        case kAdd:
            if (code == 0) relate_add(dialog);
            return win::TRUE;
        case kRemove:
            // The selection is checked first, so pressing Remove with nothing selected does not
            // count as a change.
            if (code == 0 && selected_count(dialog, kRelations) > 0) {
                QVCDELETESELITEMS(dialog, kRelations, nullptr);
                g_relate.changed = true;
            }
            return win::TRUE;
        case win::IDOK:
            if (code == 0) relate_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            if (code == 0) end_relate(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(g_relate.direction == 0 ? 8042 : 8041);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

// Lets the user edit the documents of one key and writes them back under a lock. The result is 0
// on each path; failures are reported to the user in message boxes.
int relate_documents(win::HWND owner, const char* key, const char* application, const char* user) {
    const std::string k = text_of(key), app = text_of(application);
    if (!engine_free(owner)) return 0;
    Busy busy(owner);
    if (!CMLOCKENTITY(owner, k)) return 0;
    if (!CMCHECKPERMIT(1, k, text_of(user))) {
        // Returning here skips the unlock at the end, so the lock is given back before the message
        // waits for the user.
        CMUNLOCKENTITY(owner, k);
        busy.end();
        show_message(owner, 81, win::MB_OK, {k});
        return 0;
    }
    const Text related(QVCREPOSREQUEST(8, k.c_str(), ""));
    std::vector<std::string> lines;
    // Keeps the class and the name, so "APP*DOC*REPORT*Manual" becomes "REPORT", a tab and
    // "Manual". The application and type are put back after the dialog.
    for (const std::string& doc : list_of(text_of(related.get()), kFieldMark))
        lines.push_back(key_part(doc, 3) + "\t" + key_part(doc, 4));
    // Owned here. The picker may replace the text through the pointer, so whatever list points to
    // afterwards is what gets freed.
    char* list = new_text(join_with(lines, kValueMark));
    busy.end();
    // Zero means cancelled, unchanged or not opened, and then no write is sent.
    if (SETDOCDLG(owner, 1, &list, app.c_str())) {
        std::vector<std::string> keys;
        // After a change the entries come back as class*name, so the prefix makes them full keys
        // again: "REPORT*Manual" becomes "APP*DOC*REPORT*Manual".
        for (const std::string& entry : list_of(text_of(list), kValueMark))
            keys.push_back(app + "*DOC*" + entry);
        if (!Text(QVCREPOSREQUEST(9, k.c_str(), join_with(keys, kFieldMark).c_str())))
            show_write_error(owner, 32, 33, k);
    }
    QVCFREE(list);
    // Released after the write, so the key stays locked from reading the old list to storing the
    // new one.
    CMUNLOCKENTITY(owner, k);
    return 0;
}

int setup_document_dialog(win::HWND owner, win::WORD mode, char** documents,
                          const char* application) {
    SetupDocument& s = g_setup;
    s = SetupDocument{};
    s.mode = mode;
    s.documents = documents;
    s.application = text_of(application);
    const int result =
        run_dialog(owner, "SETDOC", SETDOCPROC, reinterpret_cast<win::LPARAM>(documents));
    g_setup = SetupDocument{};
    return result == 1 ? 1 : 0;
}

win::BOOL setup_document_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        // This dialog takes no lock and builds no outline, so plain EndDialog is enough on
        // failure.
        if (!setup_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kClassCombo:
            if (code == win::CBN_SELCHANGE) fill_documents(dialog);
            return win::TRUE;
        case kDocuments:
        case kChosen:
            // A selection in one list clears the other, so the rows that Add and Remove act on are
            // not marked at the same time.
            if (code == win::LBN_SELCHANGE)
                deselect(dialog, wParam == kDocuments ? kChosen : kDocuments);
            return win::TRUE;
        case kAdd:
            if (code == 0) setup_add(dialog);
            return win::TRUE;
        case kRemove:
            if (code == 0) {
                QVCDELETESELITEMS(dialog, kChosen, nullptr);
                g_setup.changed = true;
            }
            return win::TRUE;
        case win::IDOK:
            if (code == 0) setup_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(g_setup.mode == 1 ? 8021 : 8020);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

int browse_entity_dialog(win::HWND owner, const char* key) {
    if (!key) return 0;
    g_browse = Browse{};
    g_browse.history.reserve(100);
    // The starting key has to be in the history before the dialog opens, because initialization
    // reads history.front().
    g_browse.history.push_back(key);
    const int result =
        run_dialog(owner, "BROWSEENTITY", BRWZENTITYPROC, reinterpret_cast<win::LPARAM>(key));
    g_browse = Browse{};
    return result == 1 ? 1 : 0;
}

win::BOOL browse_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        // Showing a key needs two engine requests, so a busy engine closes the browser at once.
        if (!engine_free(dialog)) {
            win::EndDialog(dialog, 0);
            return win::FALSE;
        }
        Busy busy(dialog);
        set_ansi_font(dialog, kTypeClass);
        // Only the starting key is refused for having no relations; the message names it and the
        // dialog ends with 0.
        if (!show_key(dialog, g_browse.history.front())) {
            busy.end();
            show_message(dialog, 80, win::MB_OK, {g_browse.history.front()});
            win::EndDialog(dialog, 0);
            return win::FALSE;
        }
        QVCCENTERDIALOG(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const win::WORD code = win::HIWORD(lParam);
    switch (wParam) {
        case kUsedBy:
        case kUses:
            if (code == win::LBN_DBLCLK) browse_switch(dialog);
            // Clicking or tabbing into a list moves the selection there, which browse_switch
            // relies on.
            if (code == win::LBN_SETFOCUS) browse_focus(dialog, static_cast<int>(wParam));
            return win::TRUE;
        case kSwitch:
        // Enter arrives as IDOK and follows the selected row like the Switch button; it does not
        // close the browser.
        case win::IDOK:
            if (code == 0) browse_switch(dialog);
            return win::TRUE;
        case kBack:
            if (code == 0) browse_back(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            // Closing is the normal end of browsing and gives 1, while 0 is left for a browser
            // that could not start.
            if (code == 0) win::EndDialog(dialog, 1);
            return win::TRUE;
        case kHelpButton:
            show_help(8010);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

}  // namespace entboxes
