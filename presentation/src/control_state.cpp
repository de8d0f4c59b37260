// The state of controls: texts, checks, values, selections, echo, limits.
#include <cstring>
#include <string>

#include "control_keyboard.h"
#include "control_properties.h"
#include "definition.h"
#include "events.h"
#include "list_items.h"
#include "name_tables.h"
#include "object_registry.h"
#include "qv/marks.h"
#include "user_text.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/paint.h"
#include "win/window.h"

namespace quorvue {

namespace {

// Stands in the VAL property for an empty value or a text that got no atom. It holds no reference,
// so a stored value is tested against it before DeleteAtom is called on it.
constexpr win::ATOM kNoValue = 0x8000;
constexpr std::size_t kLongEditText = 32768;

win::DWORD style_of(win::HWND hwnd) {
    return static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE));
}

bool multiple_selection(win::HWND list) {
    return (style_of(list) & (win::LBS_MULTIPLESEL | win::LBS_EXTENDEDSEL)) != 0;
}

// The low two bits of a combo box's style hold its kind as a number, not as flags: 3 is the
// drop-down list, while 1 and 2 are the other kinds. Testing a single bit would take one of those
// for it.
bool drop_down_list(const PropertyAccess& a) {
    return a.type == OT_COMBOBOX && (style_of(a.hwnd) & 3) == win::CBS_DROPDOWNLIST;
}

std::string combo_item(win::HWND combo, win::LRESULT index) {
    // With nothing selected, CB_GETCURSEL answers a negative index, which becomes an empty text
    // here.
    if (index < 0) return {};
    const win::LRESULT length =
        win::SendMessage(combo, win::CB_GETLBTEXTLEN, static_cast<win::WPARAM>(index), 0);
    if (length < 0) return {};
    // One byte more than the length leaves room for the terminating zero: a length of 3 takes a
    // buffer of 4, and the resize below cuts it back to 3.
    std::string item(static_cast<std::size_t>(length) + 1, '\0');
    win::SendMessage(combo, win::CB_GETLBTEXT, static_cast<win::WPARAM>(index),
                     reinterpret_cast<win::LPARAM>(item.data()));
    item.resize(std::strlen(item.c_str()));
    return item;
}

std::string text_get(const PropertyAccess& a) {
    if (a.type == OT_LISTBOX) return PM_SELECTEDITEMS(a.hwnd);
    // A drop-down list has no edit part that could hold typed text, so its text is that of the
    // selected item.
    if (drop_down_list(a))
        return combo_item(a.hwnd, win::SendMessage(a.hwnd, win::CB_GETCURSEL, 0, 0));
    if (a.type == OT_EDITTABLE) return {};  // the edit table answers its cell
    // A person's text that holds a mark is not answered.
    const bool typed = a.type == OT_EDITFIELD || a.type == OT_EDITBOX || a.type == OT_COMBOBOX;
    return typed ? text_for_engine(a.hwnd, window_text(a.hwnd)).value_or("") : window_text(a.hwnd);
}

void text_set(const PropertyAccess& a) {
    const win::LPARAM text = reinterpret_cast<win::LPARAM>(a.value.c_str());
    switch (a.type) {
        case OT_LISTBOX: {
            // Such a list has no single current item to move, so setting its text changes nothing.
            if (multiple_selection(a.hwnd)) return;
            const win::LRESULT at = win::SendMessage(a.hwnd, win::LB_GETCURSEL, 0, 0);
            // The search is by prefix, starts after the selected item and wraps round. With "Ann"
            // selected and "Anna" below it, setting "Ann" moves on to "Anna". When nothing
            // matches, the selection stays as it was.
            const win::LRESULT found =
                win::SendMessage(a.hwnd, win::LB_FINDSTRING, static_cast<win::WPARAM>(at), text);
            if (found >= 0)
                win::SendMessage(a.hwnd, win::LB_SETCURSEL, static_cast<win::WPARAM>(found), 0);
            return;
        }
        case OT_COMBOBOX: {
            const win::WPARAM at =
                static_cast<win::WPARAM>(win::SendMessage(a.hwnd, win::CB_GETCURSEL, 0, 0));
            // An exact match goes before a prefix match, so that "Ann" selects the item "Ann" even
            // when "Annex" stands before it.
            win::LRESULT found = win::SendMessage(a.hwnd, win::CB_FINDSTRINGEXACT, at, text);
            if (found < 0) found = win::SendMessage(a.hwnd, win::CB_FINDSTRING, at, text);
            if (found >= 0)
                win::SendMessage(a.hwnd, win::CB_SETCURSEL, static_cast<win::WPARAM>(found), 0);
            // This has to follow CB_SETCURSEL, which writes the whole found item into the edit
            // part: the value "An" may select "Ann", yet the edit part shows "An".
            win::SetWindowText(a.hwnd, a.value.c_str());
            return;
        }
        case OT_EDITTABLE:
            return;
        case OT_EDITBOX:
            if (a.value.size() >= kLongEditText) {
                // The long text is put in only after the old one is gone, and the empty box is not
                // painted in between. Redrawing comes back on only if it was on before, so a
                // caller that had turned it off finds it still off.
                const bool was = set_redraw(a.hwnd, false);
                win::SetWindowText(a.hwnd, "");
                if (was) set_redraw(a.hwnd, true);
            }
            break;
        default:
            break;
    }
    win::SetWindowText(a.hwnd, a.value.c_str());
    if (a.type == OT_GROUPBOX || a.type == OT_RADIOGROUP) {
        // The caption strip: one text line of the font.
        win::RECT strip{};
        win::GetClientRect(a.hwnd, &strip);
        win::TEXTMETRIC tm{};
        const win::HDC dc = win::GetDC(a.hwnd);
        // A control that was given no font answers 0; the selection then fails and the measure is
        // that of the system font, which a fresh DC already holds. The previous font goes back in
        // before the DC is released.
        const win::HGDIOBJ was = win::SelectObject(
            dc, static_cast<win::HFONT>(win::SendMessage(a.hwnd, win::WM_GETFONT, 0, 0)));
        win::GetTextMetrics(dc, &tm);
        win::SelectObject(dc, was);
        win::ReleaseDC(a.hwnd, dc);
        // Only the top of the client area is repainted: with a font 16 pixels high, rows 0 to 15
        // over the full width, which leaves the rest of the group alone.
        strip.bottom = tm.tmHeight;
        win::InvalidateRect(a.hwnd, &strip, win::TRUE);
    }
}

std::string check_get(const PropertyAccess& a) {
    if (a.type == OT_CHECKBMP) return std::to_string(win::GetProp(a.hwnd, "CHCK"));
    // Bitmap radio buttons keep no check of their own: the parent's ARAD names the one that is
    // checked, so at most one under a parent can be.
    if (a.type == OT_RADIOBMP)
        return win::GetProp(win::GetParent(a.hwnd), "ARAD") == a.hwnd ? "1" : "0";
    return std::to_string(win::SendMessage(a.hwnd, win::BM_GETCHECK, 0, 0));
}

void check_set(const PropertyAccess& a) {
    const win::SHORT value = value_short(a.value);
    if (std::to_string(value) == check_get(a)) return;
    if (a.type == OT_CHECKBMP) {
        win::SetProp(a.hwnd, "CHCK", static_cast<win::WORD>(value));
        win::InvalidateRect(a.hwnd, nullptr, win::TRUE);
    } else if (a.type == OT_RADIOBMP) {
        const win::HWND parent = win::GetParent(a.hwnd);
        // Read before ARAD changes, because the button that loses the check has to be repainted
        // too. It may have been destroyed since, hence the IsWindow test below.
        const win::HWND was = win::GetProp(parent, "ARAD");
        // A zero gets this far only if this very button is the checked one, as an unchecked one
        // has returned above; removing ARAD therefore never unchecks a sibling.
        if (value)
            win::SetProp(parent, "ARAD", a.hwnd);
        else
            win::RemoveProp(parent, "ARAD");
        if (was && win::IsWindow(was)) win::InvalidateRect(was, nullptr, win::TRUE);
        win::InvalidateRect(a.hwnd, nullptr, win::TRUE);
    } else {
        win::SendMessage(a.hwnd, win::BM_SETCHECK, static_cast<win::WPARAM>(value), 0);
    }
}

// AddAtom takes a reference that the caller then owns: it must end up in VAL or be given back with
// DeleteAtom.
win::ATOM new_value_atom(const std::string& text) {
    if (text.empty()) return kNoValue;
    const win::ATOM atom = win::AddAtom(text.c_str());
    return atom ? atom : kNoValue;
}

// A radio group's value: the button of that value is checked and the one of
// the old value unchecked; a value that no button has stands for none.
void set_group_value(win::HWND group, const std::string& text) {
    const win::ATOM old = win::GetProp(group, "VAL");
    win::ATOM atom = new_value_atom(text);
    // Equal texts give the same atom with its count raised, so the extra reference is dropped
    // here. Atoms ignore case: "Yes" and "YES" count as the same value.
    if (atom != kNoValue && atom == old) {
        win::DeleteAtom(atom);  // the same value: nothing changes
        return;
    }
    bool matched = false;
    for (win::HWND at = win::GetWindow(group, win::GW_CHILD); at;
         at = win::GetWindow(at, win::GW_HWNDNEXT)) {
        const win::ATOM mine = win::GetProp(at, "VAL");
        // Only the first button with the new value is checked; a later one with the same value is
        // left as it is.
        if (!matched && atom != kNoValue && mine == atom) {
            win::SendMessage(at, win::BM_SETCHECK, 1, 0);
            matched = true;
        } else if (old && old != kNoValue && mine == old) {
            win::SendMessage(at, win::BM_SETCHECK, 0, 0);
        }
    }
    if (!matched && atom != kNoValue) {
        win::DeleteAtom(atom);
        atom = kNoValue;
    }
    // Released only after the loop, which still needs the old atom to find the button to uncheck.
    if (old && old != kNoValue) win::DeleteAtom(old);
    win::SetProp(group, "VAL", atom);
}

void value_set(const PropertyAccess& a) {
    if (a.type == OT_RADIOGROUP) return set_group_value(a.hwnd, a.value.substr(0, 255));
    // An atom's text can have 255 characters at most, so a longer value is cut. The new atom is
    // added before the old one is deleted: for an unchanged text the count goes from 1 to 2 and
    // back to 1, and the atom lives on.
    const win::ATOM atom = new_value_atom(a.value.substr(0, 255));
    if (const win::ATOM old = win::GetProp(a.hwnd, "VAL"); old && old != kNoValue)
        win::DeleteAtom(old);
    win::SetProp(a.hwnd, "VAL", atom);
}

// The window that holds the edit of the object, 0 for none.
win::HWND edit_of(const PropertyAccess& a) {
    if (a.type == OT_EDITFIELD || a.type == OT_EDITBOX) return a.hwnd;
    if (a.type == OT_COMBOBOX && !drop_down_list(a)) return win::GetWindow(a.hwnd, win::GW_CHILD);
    return 0;
}

std::string selection_get(const PropertyAccess& a) {
    const bool combo = a.type == OT_COMBOBOX;
    if (!combo && a.type != OT_EDITFIELD && a.type != OT_EDITBOX) return {};
    const win::DWORD sel = static_cast<win::DWORD>(
        win::SendMessage(a.hwnd, combo ? win::CB_GETEDITSEL : win::EM_GETSEL, 0, 0));
    // The two ends come packed in one number, counted from 0, while the answer counts from 1 and
    // gives a length: ends 4 and 7 become 5 and 3, a caret at the very start 1 and 0.
    const unsigned start = win::LOWORD(sel), end = win::HIWORD(sel);
    return std::to_string(start + 1) + qv::FIELD_MARK +
           std::to_string(end >= start ? end - start : 0);
}

void selection_set(const PropertyAccess& a) {
    const bool combo = a.type == OT_COMBOBOX;
    const long start = value_long(value_field(a.value, 1)) - 1;
    const long length = value_long(value_field(a.value, 2));
    // The reverse of selection_get: 5 and 3 become the ends 4 and 7. A start below 1 means the
    // beginning of the text, and a negative length leaves just a caret.
    const win::WORD from = static_cast<win::WORD>(start < 0 ? 0 : start);
    const win::WORD to = static_cast<win::WORD>(from + (length < 0 ? 0 : length));
    win::SendMessage(a.hwnd, combo ? win::CB_SETEDITSEL : win::EM_SETSEL, 0,
                     win::MAKELPARAM(from, to));
    // The caret has moved without a key or a click, the two occasions on which the control
    // subclass refreshes the line and column display, so it is refreshed here.
    if (a.type == OT_EDITBOX && (pss_of(a.hwnd) & 0x0100))
        PM_SHOWLINECOL(a.hwnd, win::GetProp(top_level_form(a.hwnd), "STTS"));
}

}  // namespace

std::optional<std::string> state_property(const std::string& name, const PropertyAccess& a) {
    if (name == "TEXT") {
        std::string old = text_get(a);
        if (a.set) text_set(a);
        return old;
    }
    if (name == "CHECK") {
        std::string old = check_get(a);
        if (a.set) check_set(a);
        return old;
    }
    if (name == "VALUE") {
        // The text must be copied out before value_set, which may delete the atom that holds it.
        std::string old = atom_text(win::GetProp(a.hwnd, "VAL"));
        if (a.set) value_set(a);
        return old;
    }
    if (name == "MODIFIED") {
        const win::HWND edit = edit_of(a);
        if (!edit) return std::string();
        std::string old = std::to_string(win::SendMessage(edit, win::EM_GETMODIFY, 0, 0));
        if (a.set)
            win::SendMessage(edit, win::EM_SETMODIFY,
                             static_cast<win::WPARAM>(value_short(a.value)), 0);
        return old;
    }
    if (name == "SELECTION") {
        std::string old = selection_get(a);
        // An empty answer means a type without a selection, so nothing is sent to it.
        if (a.set && !old.empty()) selection_set(a);
        return old;
    }
    if (name == "ECHO") {
        // The bit alone does not silence a control; it also needs a handler for EV_CHAR. After
        // ECHO is set to 0 on a control without one, the bit is set but the answer is still 1.
        const bool silent = (pss_of(a.hwnd) & 0x10) && PM_FINDHANDLER(a.hwnd, EV_CHAR);
        std::string old = silent ? "0" : "1";
        if (a.set) set_pss_bit(a.hwnd, 0x10, value_short(a.value) == 0);
        return old;
    }
    if (name == "DROPDOWN") {
        if (a.type != OT_COMBOBOX) return std::string();
        std::string old = std::to_string(win::SendMessage(a.hwnd, win::CB_GETDROPPEDSTATE, 0, 0));
        if (a.set)
            win::SendMessage(a.hwnd, win::CB_SHOWDROPDOWN,
                             static_cast<win::WPARAM>(value_short(a.value) != 0), 0);
        return old;
    }
    if (name == "LIMIT") {
        // The name means two things: list and combo boxes answer their number of items and ignore
        // a set, while edit controls take a text limit and answer empty.
        std::string old;
        if (a.type == OT_LISTBOX)
            old = std::to_string(win::SendMessage(a.hwnd, win::LB_GETCOUNT, 0, 0));
        if (a.type == OT_COMBOBOX)
            old = std::to_string(win::SendMessage(a.hwnd, win::CB_GETCOUNT, 0, 0));
        if (a.set && (a.type == OT_EDITFIELD || a.type == OT_EDITBOX))
            win::SendMessage(a.hwnd, win::EM_LIMITTEXT,
                             static_cast<win::WORD>(value_short(a.value)), 0);
        return old;
    }
    return std::nullopt;
}

}  // namespace quorvue
