/*
 * Reads and sets the named properties of windows and controls, and holds the small helpers for
 * values, texts and window flags that such code shares. A request enters at window_property, which
 * tries user properties, DDE, the special kinds of control and then the general families until one
 * answers. An answer is the value before the change, so the handlers read first and set
 * afterwards. Much of the state lives in window properties under short keys, where a missing entry
 * reads as 0. Objects are stored there as handles but named in requests and answers.
 */
#include "control_properties.h"

#include <cstring>
#include <string_view>

#include "dde_links.h"
#include "definition.h"
#include "edit_table.h"
#include "events.h"
#include "mdi_windows.h"
#include "name_tables.h"
#include "next_part.h"
#include "object_registry.h"
#include "outline_list.h"
#include "property_request.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "win/atoms.h"
#include "win/global_lock.h"
#include "win/mdi.h"
#include "win/window.h"

namespace quorvue {

std::string value_field(const std::string& value, std::size_t n) {
    return std::string(qv::field(value, qv::FIELD_MARK, n));
}

// Keeps the low 16 bits only, so 40000 turns into -25536 and 65536 into 0. Use value_long where
// larger numbers can occur.
win::SHORT value_short(const std::string& value) {
    return static_cast<win::SHORT>(part_number(value.c_str()));
}

win::LONG value_long(const std::string& value) {
    return part_number(value.c_str());
}

std::string window_text(win::HWND hwnd) {
    const int length = win::GetWindowTextLength(hwnd);
    // One byte more for the terminator that GetWindowText writes. The text is then cut to what was
    // really copied, since the length asked for beforehand may be larger.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = win::GetWindowText(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::string atom_text(win::ATOM atom) {
    // 0x8000 marks an entry without a name and is no string atom. The buffer below starts out
    // zeroed, so a failed lookup also gives empty text.
    if (!atom || atom == 0x8000) return {};
    char text[256] = {};
    win::GetAtomName(atom, text, sizeof text);
    return text;
}

win::WORD pss_of(win::HWND hwnd) {
    return win::GetProp(hwnd, "PSS");
}

void set_pss_bit(win::HWND hwnd, win::WORD bit, bool on) {
    const win::WORD pss = on ? pss_of(hwnd) | bit : pss_of(hwnd) & ~bit;
    // A property of 0 cannot be told from a missing one, so the entry is removed when its last bit
    // goes.
    if (pss)
        win::SetProp(hwnd, "PSS", pss);
    else
        win::RemoveProp(hwnd, "PSS");
}

// Answers whether redrawing was on before the call, so that a caller can put back the state it
// found. WM_SETREDRAW offers no way to ask, hence the NORD mark; sending the message directly
// elsewhere would leave the mark wrong.
bool set_redraw(win::HWND hwnd, bool on) {
    // NORD marks a control whose redrawing was turned off.
    const bool was = !win::GetProp(hwnd, "NORD");
    win::SendMessage(hwnd, win::WM_SETREDRAW, on ? 1 : 0, 0);
    if (on)
        win::RemoveProp(hwnd, "NORD");
    else
        win::SetProp(hwnd, "NORD", 1);
    return was;
}

// Compares screen rectangles, so the two need not share a parent. Touching edges count as inside.
bool lies_inside(win::HWND inner, win::HWND outer) {
    win::RECT a{}, b{};
    win::GetWindowRect(inner, &a);
    win::GetWindowRect(outer, &b);
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

namespace {

// The handles come partly from window properties, which can outlast the window they name, so
// IsWindow is asked before the name.
std::string name_or_empty(win::HWND hwnd) {
    return hwnd && win::IsWindow(hwnd) ? object_name(hwnd).substr(0, kObjectNameMax)
                                       : std::string();
}

// A user property ("@...", MISC, MDLG): a text block that stays with the window.
std::string user_property(const std::string& name, const PropertyAccess& a) {
    const win::HGLOBAL block = win::GetProp(a.hwnd, name.c_str());
    // Copied out before the block is freed below.
    std::string old = block ? win::block_text(block) : std::string();
    if (a.set) {
        // The property goes before its block is freed, so the window does not carry a dead handle
        // in between. An empty value ends here and leaves no property at all.
        win::RemoveProp(a.hwnd, name.c_str());
        if (block) win::GlobalFree(block);
        if (!a.value.empty())
            if (const win::HGLOBAL copy = win::new_text_block(a.value))
                if (!win::SetProp(a.hwnd, name.c_str(), copy)) win::GlobalFree(copy);
    }
    return old;
}

// DEFAULT and CANCEL: the form's button under the key.
std::string form_button(const char* key, const PropertyAccess& a) {
    const win::HWND form = form_of(a.hwnd);
    if (!form) return {};
    std::string old = name_or_empty(win::GetProp(form, key));
    if (!a.set) return old;
    // The value has two meanings. On a window it is the name of the button, and a name that is not
    // found clears the entry; on a control it is a number, and anything but 0 makes that control
    // the button.
    if (a.type == OT_WINDOW) {
        const win::HWND named = find_object(a.value);
        if (named)
            win::SetProp(form, key, named);
        else
            win::RemoveProp(form, key);
    } else if (value_short(a.value)) {
        win::SetProp(form, key, a.hwnd);
    } else {
        win::RemoveProp(form, key);
    }
    return old;
}

std::string focus_property(const PropertyAccess& a) {
    const win::HWND focus = win::GetFocus();
    std::string old;
    // While the focus is on the object or within it, that control is the answer; otherwise it is
    // the one remembered in IFOC.
    if (focus && (focus == a.hwnd || win::IsChild(a.hwnd, focus)) && object_type_of(focus))
        old = name_or_empty(focus);
    else
        old = name_or_empty(win::GetProp(a.hwnd, "IFOC"));
    if (!a.set) return old;
    // What the move raises is not the user's doing: it does not reach the engine.
    PM_FLUSHINPUT(win::FALSE, win::FALSE);
    // A window takes the name of a control, remembered in IFOC as well as focused; a name that is
    // not found moves nothing. A control takes a number, and 0 leaves no window with the focus.
    if (a.type == OT_WINDOW) {
        if (const win::HWND named = find_object(a.value)) {
            win::SetProp(a.hwnd, "IFOC", named);
            win::SetFocus(named);
        }
    } else {
        win::SetFocus(value_short(a.value) ? a.hwnd : 0);
    }
    PM_FLUSHINPUT(win::FALSE, win::FALSE);
    return old;
}

std::string mdi_active(const PropertyAccess& a) {
    const win::HWND client = frame_client_of(a.hwnd);
    if (!client) return {};
    const win::HWND active =
        static_cast<win::HWND>(win::LOWORD(win::SendMessage(client, win::WM_MDIGETACTIVE, 0, 0)));
    std::string old = name_or_empty(active);
    if (!a.set) return old;
    const win::HWND named = find_object(a.value);
    // The named window has to be a direct child of this frame's client; a form elsewhere is not
    // one it can activate.
    if (named && object_type_of(named) == OT_WINDOW && win::GetParent(named) == client) {
        const win::HWND focus = win::GetFocus();
        // Asked before the activation, which can move the focus itself. The focus is set again
        // only when it was already inside the child and the child is not an icon.
        const bool focusInside = focus && (focus == named || win::IsChild(named, focus));
        win::SendMessage(client, win::WM_MDIACTIVATE, named, 0);
        if (focusInside && !win::IsIconic(named)) win::SetFocus(named);
    } else {
        win::SendMessage(client, win::WM_MDIACTIVATE, 0, 0);
    }
    return old;
}

// NEXT and PREVIOUS: the link under key, the named object taking the other.
std::string ring_link(const char* key, const char* back, const PropertyAccess& a) {
    std::string old = name_or_empty(win::GetProp(a.hwnd, key));
    if (a.set) {
        const win::HWND named = find_object(a.value);
        if (named && object_type_of(named) != OT_WINDOW) {
            win::SetProp(a.hwnd, key, named);
            win::SetProp(named, back, a.hwnd);
        }
    }
    return old;
}

}  // namespace

// The first family asked by window_property. TYPE, HANDLE, REPOS_TYPE and MDIFRAME only answer and
// ignore a set; nullopt passes an unknown name on to the next family.
std::optional<std::string> identity_property(const std::string& name, const PropertyAccess& a) {
    if (name == "TYPE") return std::string(object_type_name(a.type));
    if (name == "HANDLE") return std::to_string(a.hwnd);
    if (name == "REPOS_TYPE") return atom_text(win::GetProp(a.hwnd, "RPST"));
    if (name == "PARENT") {
        // Read before SetParent, after which the old parent could no longer be found.
        std::string old = name_or_empty(win::GetParent(a.hwnd));
        if (a.set)
            // A window cannot go inside itself.
            if (const win::HWND named = find_object(a.value);
                named && named != a.hwnd && !win::IsChild(a.hwnd, named))
                win::SetParent(a.hwnd, named);
        return old;
    }
    if (name == "NEXT") return ring_link("TBN", "TBP", a);
    if (name == "PREVIOUS") return ring_link("TBP", "TBN", a);
    if (name == "STATUSLINE") {
        if (a.type != OT_WINDOW) return std::string();
        std::string old = name_or_empty(win::GetProp(a.hwnd, "STTS"));
        if (a.set)
            if (const win::HWND named = find_object(a.value)) win::SetProp(a.hwnd, "STTS", named);
        return old;
    }
    if (name == "DEFAULT") return form_button("DFLT", a);
    if (name == "CANCEL") return form_button("CNCL", a);
    if (name == "FOCUS") return focus_property(a);
    if (name == "MDIACTIVE") return a.type == OT_WINDOW ? mdi_active(a) : std::string();
    if (name == "MDIFRAME") {
        const win::HWND client = a.type == OT_WINDOW ? frame_client_of(a.hwnd) : 0;
        // The client window lies directly in the frame, so the client's parent is the frame.
        return client ? name_or_empty(win::GetParent(client)) : std::string();
    }
    if (name == "DESTROY_FLAG") {
        std::string old = win::GetProp(a.hwnd, "DSTF") ? "1" : "0";
        if (a.set) {
            if (value_short(a.value))
                win::SetProp(a.hwnd, "DSTF", 1);
            else
                win::RemoveProp(a.hwnd, "DSTF");
        }
        return old;
    }
    if (name == "DUMMYCAPTION") {
        const win::WORD psx = win::GetProp(a.hwnd, "PSX");
        std::string old = (psx & 2) ? "1" : "0";
        if (a.set) {
            // Only bit 2 of PSX belongs to this property; the others are carried over. With PSX at
            // 6, switching off leaves 4, and with PSX at 2 it leaves 0 and the entry is removed.
            const win::WORD next = value_short(a.value) ? psx | 2 : psx & ~2;
            if (next)
                win::SetProp(a.hwnd, "PSX", next);
            else
                win::RemoveProp(a.hwnd, "PSX");
        }
        return old;
    }
    return std::nullopt;
}

std::string window_property(win::HWND hwnd, win::WORD type, const std::string& property,
                            const std::string& value, win::WORD mode) {
    if (!hwnd || !win::IsWindow(hwnd) || property.empty()) return {};
    const PropertyAccess a{hwnd, type, value, (mode & PR_SET) != 0};
    // User properties come first, so a name starting with "@" cannot be taken by a family.
    if (property[0] == '@' || property == "MISC" || property == "MDLG")
        return user_property(property, a);
    if (property.compare(0, 3, "DDE") == 0) return PM_DDEPROPERTY(hwnd, property, value, mode);
    // The edit table and the outline are asked before the general families, so they can give a
    // common name their own meaning.
    if (type == OT_EDITTABLE)
        if (std::optional<std::string> answer = edit_table_property(property, a)) return *answer;
    if (type == OT_LISTBOX)
        if (std::optional<std::string> answer = outline_property(property, a)) return *answer;
    // The first family that answers ends the search, even with empty text; only nullopt moves on.
    // When a name is known to two families the order of this list decides. A name unknown to all
    // of them answers empty text.
    for (auto family :
         {identity_property, geometry_property, appearance_property, state_property, list_property})
        if (std::optional<std::string> answer = family(property, a)) return *answer;
    return {};
}

}  // namespace quorvue
