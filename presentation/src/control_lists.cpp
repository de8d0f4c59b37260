// The items, selections, caret and top positions of list and combo boxes.
#include <cstring>
#include <string>

#include "control_properties.h"
#include "definition.h"
#include "list_items.h"
#include "picture_controls.h"
#include "qv/marks.h"
#include "win/controls.h"
#include "win/paint.h"
#include "win/window.h"

namespace quorvue {

namespace {

// The message numbers in which list boxes and combo boxes differ, so that one set of functions
// serves both. The two tables below are filled by position, so a new field has to go in at the
// same place in both.
struct ListMessages {
    win::UINT count, length, text, reset, add, getCurrent, setCurrent;
};
constexpr ListMessages kListBox{win::LB_GETCOUNT,     win::LB_GETTEXTLEN, win::LB_GETTEXT,
                                win::LB_RESETCONTENT, win::LB_ADDSTRING,  win::LB_GETCURSEL,
                                win::LB_SETCURSEL};
constexpr ListMessages kComboBox{win::CB_GETCOUNT,     win::CB_GETLBTEXTLEN, win::CB_GETLBTEXT,
                                 win::CB_RESETCONTENT, win::CB_ADDSTRING,    win::CB_GETCURSEL,
                                 win::CB_SETCURSEL};

// The single-selection messages do not describe a box with either of these styles; its items have
// to be asked and set one at a time. Callers test for a combo box first, since these bits belong
// to list box styles.
bool multiple_selection(win::HWND list) {
    return (static_cast<win::DWORD>(win::GetWindowLong(list, win::GWL_STYLE)) &
            (win::LBS_MULTIPLESEL | win::LBS_EXTENDEDSEL)) != 0;
}

long count_of(win::HWND hwnd, const ListMessages& m) {
    return static_cast<long>(win::SendMessage(hwnd, m.count, 0, 0));
}

// The items, each followed by FIELD_MARK but the last.
std::string list_items(win::HWND hwnd, const ListMessages& m) {
    const long count = count_of(hwnd, m);
    std::string items;
    for (long i = 0; i < count; ++i) {
        const win::LRESULT length =
            win::SendMessage(hwnd, m.length, static_cast<win::WPARAM>(i), 0);
        // The mark goes in before the length is checked, so an item that cannot be read still
        // holds its place as an empty field and later items keep their positions.
        if (i) items += qv::FIELD_MARK;
        if (length < 0) continue;
        // The extra byte takes the terminator that the control writes; the resize below drops it
        // again.
        std::string item(static_cast<std::size_t>(length) + 1, '\0');
        win::SendMessage(hwnd, m.text, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(item.data()));
        item.resize(std::strlen(item.c_str()));
        items += item;
    }
    return items;
}

// Replaces the items; a combo box keeps the text of its edit part.
void set_list_items(win::HWND hwnd, bool combo, const ListMessages& m, const std::string& value) {
    // Read before the reset, which empties the edit part along with the items.
    const std::string text = combo ? window_text(hwnd) : std::string();
    const bool was = set_redraw(hwnd, false);
    win::SendMessage(hwnd, m.reset, 0, 0);
    if (!value.empty())
        for (std::string_view part : qv::split(value, qv::FIELD_MARK))
            PM_ADDPICTUREITEM(hwnd, m.add, 0, part);
    // Redrawing comes back only if it was on at the start, so a caller that had turned it off
    // earlier keeps its control still.
    if (was) {
        set_redraw(hwnd, true);
        win::InvalidateRect(hwnd, nullptr, win::TRUE);
    }
    // Only a combo box with an edit part has a child here. The search from -1 starts at the first
    // item and selects one that begins with the old text, which also copies the whole item into
    // the edit part: "Par" could become "Paris". Setting the text afterwards brings "Par" back.
    if (combo && win::GetWindow(hwnd, win::GW_CHILD)) {
        win::SendMessage(hwnd, win::CB_SELECTSTRING, static_cast<win::WPARAM>(-1),
                         reinterpret_cast<win::LPARAM>(text.c_str()));
        win::SetWindowText(hwnd, text.c_str());
    }
}

// Positions count from 1. A single selection answers "0" when nothing is selected, because the
// control's -1 has 1 added; a multiple selection answers empty text instead, and indexes 0 and 2
// give "1", FIELD_MARK, "3".
std::string selected_positions(win::HWND hwnd, const ListMessages& m, bool combo) {
    if (combo || !multiple_selection(hwnd))
        return std::to_string(win::SendMessage(hwnd, m.getCurrent, 0, 0) + 1);
    const long count = count_of(hwnd, m);
    std::string text;
    for (long i = 0; i < count; ++i)
        if (win::SendMessage(hwnd, win::LB_GETSEL, static_cast<win::WPARAM>(i), 0) > 0) {
            if (!text.empty()) text += qv::FIELD_MARK;
            text += std::to_string(i + 1);
        }
    return text;
}

void select_positions(win::HWND hwnd, const ListMessages& m, bool combo, const std::string& value) {
    const long count = count_of(hwnd, m);
    if (combo || !multiple_selection(hwnd)) {
        const win::WORD at = PM_LISTINDEX(value_long(value_field(value, 1)), count);
        // A position of 0 from PM_LISTINDEX turns into index -1, which clears the selection.
        win::SendMessage(hwnd, m.setCurrent, static_cast<win::WPARAM>(at ? at - 1 : -1), 0);
        return;
    }
    if (value.empty()) return;
    for (std::string_view part : qv::split(value, qv::FIELD_MARK)) {
        const win::WORD at = PM_LISTINDEX(value_long(std::string(part)), count);
        if (!at) continue;
        // In a multiple selection the value toggles: a named item that is selected is deselected
        // and the other way round, while items not named stay as they are.
        const win::LRESULT on = win::SendMessage(hwnd, win::LB_GETSEL, at - 1, 0);
        win::SendMessage(hwnd, win::LB_SETSEL, on > 0 ? 0 : 1, win::MAKELPARAM(at - 1, 0));
    }
}

}  // namespace

// Reads the old value before setting, so a set answers what was there before. Empty text means the
// name is known but does not suit the type; nullopt means the name belongs to another family.
std::optional<std::string> list_property(const std::string& name, const PropertyAccess& a) {
    const bool list = a.type == OT_LISTBOX, combo = a.type == OT_COMBOBOX;
    const ListMessages& m = combo ? kComboBox : kListBox;
    if (name == "LIST") {
        if (!list && !combo) return std::string();
        std::string old = list_items(a.hwnd, m);
        if (a.set) set_list_items(a.hwnd, combo, m, a.value);
        return old;
    }
    if (name == "SELPOS" || name == "SHOWPOS") {
        if (!list && !combo) return std::string();
        std::string old = selected_positions(a.hwnd, m, combo);
        if (a.set) select_positions(a.hwnd, m, combo, a.value);
        return old;
    }
    if (name == "CARETPOS") {
        if (!list) return std::string();
        std::string old = std::to_string(win::SendMessage(a.hwnd, win::LB_GETCARETINDEX, 0, 0) + 1);
        if (a.set) {
            const win::SHORT n = value_short(a.value);
            // The sign picks the scroll flag and the rest the item: 3 gives index 2 with flag 1,
            // -3 gives index 2 with flag 0, and 0 gives index -1.
            const int index = n > 0 ? n - 1 : n < 0 ? -n - 1 : -1;
            win::SendMessage(a.hwnd, win::LB_SETCARETINDEX, static_cast<win::WPARAM>(index),
                             win::MAKELPARAM(n > 0 ? 1 : 0, 0));
        }
        return old;
    }
    if (name == "TOPPOS") {
        if (!list) return std::string();
        std::string old = std::to_string(win::SendMessage(a.hwnd, win::LB_GETTOPINDEX, 0, 0) + 1);
        if (a.set)
            win::SendMessage(a.hwnd, win::LB_SETTOPINDEX,
                             static_cast<win::WPARAM>(value_short(a.value) - 1), 0);
        return old;
    }
    return std::nullopt;
}

}  // namespace quorvue
