// The properties of engine-built windows and controls that the engine reads
// ("$G") and changes ("$S"): each family of properties answers the names it
// knows, a set answering the value as it was before the change.
#pragma once

#include <optional>
#include <string>

#include "win/types.h"

namespace quorvue {

// One property call on one object.
struct PropertyAccess {
    win::HWND hwnd = 0;
    win::WORD type = 0;  // PSOBJTYPE
    const std::string& value;
    bool set = false;
};

// The families: nullopt when the name is not one of theirs (the caller then
// tries the next), else the answer (empty when the object's type has no such
// property).
std::optional<std::string> identity_property(const std::string& name, const PropertyAccess& a);
std::optional<std::string> geometry_property(const std::string& name, const PropertyAccess& a);
std::optional<std::string> appearance_property(const std::string& name, const PropertyAccess& a);
std::optional<std::string> state_property(const std::string& name, const PropertyAccess& a);
std::optional<std::string> list_property(const std::string& name, const PropertyAccess& a);

// Stores a control's tab stops (TABSTOPS, or a definition's list with
// SUBVALUE_MARK in dialog units) and hands them to an edit box or a list box
// with tab stops; kept in pixels in @PS_TBST.
void PM_SETTABSTOPS(win::HWND hwnd, win::WORD type, const std::string& list, char mark);

// Shared by the families.
// Field n (from 1) of a FIELD_MARK list.
std::string value_field(const std::string& value, std::size_t n);
// A value read as a 16-bit signed number, as a 32-bit one.
win::SHORT value_short(const std::string& value);
win::LONG value_long(const std::string& value);
// The window text.
std::string window_text(win::HWND hwnd);
// The text of an atom, empty for none or the marker 0x8000.
std::string atom_text(win::ATOM atom);
// The PSS word and its bits.
win::WORD pss_of(win::HWND hwnd);
void set_pss_bit(win::HWND hwnd, win::WORD bit, bool on);
// Turns redrawing of a control on or off; answers whether it was on.
bool set_redraw(win::HWND hwnd, bool on);
// Whether the window lies wholly inside the other's rectangle.
bool lies_inside(win::HWND inner, win::HWND outer);
// The siblings of a group box that lie wholly inside it.
template <typename F>
void for_each_in_group(win::HWND group, F f);

}  // namespace quorvue

#include "win/user.h"

namespace quorvue {

template <typename F>
void for_each_in_group(win::HWND group, F f) {
    const win::HWND parent = win::GetParent(group);
    if (!parent) return;
    for (win::HWND at = win::GetWindow(parent, win::GW_CHILD); at;
         at = win::GetWindow(at, win::GW_HWNDNEXT))
        if (at != group && lies_inside(at, group)) f(at);
}

}  // namespace quorvue
