/*
 * Turns definition texts into live windows and controls, and takes down again what was attached to
 * them. PM_STARTWINDOW has the engine run the start request and passes the returned list to
 * PM_CREATEFROMDEFINITIONS, which splits it and, for one definition after another, calls
 * PM_PARSEDEFINITION and then PM_CREATEOBJECT. Those two share the global currentDefinition, so a
 * create must directly follow the parse that succeeded. Lasting state sits in window properties
 * (name, type, brushes, handlers, tab ring) and in the registry of names. PM_CLEARPROPERTIES gives
 * back what those properties own, and needs the window and its children still alive.
 */
#include "window_builder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "control_properties.h"
#include "control_subclass.h"
#include "dde_links.h"
#include "edit_table.h"
#include "events.h"
#include "fonts.h"
#include "mdi_windows.h"
#include "menu_builder.h"
#include "name_tables.h"
#include "next_part.h"
#include "object_registry.h"
#include "outline_list.h"
#include "picture_controls.h"
#include "picture_files.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/user.h"

namespace quorvue {

// The one definition in work. The next parse overwrites it, so a value needed after another parse
// may have run must be copied out first.
CurrentDefinition currentDefinition;

namespace {

using namespace win;

// Stands for "present but without a name": a property value of 0 could not be told from a missing
// one. It lies below the string atoms, which start at 0xC000, so it cannot equal an atom from
// AddAtom and must not be passed to DeleteAtom.
constexpr ATOM kUnnamedHandler = 0x8000;
constexpr WORD kControlIdReset = 0;
// Raised before each use and reset when a window is created, so the first control after a window
// gets 1.
WORD nextControlId = kControlIdReset;

int as_short(WORD value) {
    return static_cast<SHORT>(value);
}

// "x" or "x:page" read as the number and its screen page.
void read_position(const std::string& text, int& value, int& page) {
    // "120:1" gives value 120 on page 1, and "120" gives page 0. The value is cut to a signed
    // 16-bit number, so 32768 comes out as -32768, which the code below treats as "position left
    // to the system" and does not shift.
    const std::size_t colon = text.find(':');
    value = static_cast<SHORT>(part_number(text.substr(0, colon).c_str()));
    page = colon == std::string::npos ? 0 : part_number(text.substr(colon + 1).c_str());
}

RECT client_rect(HWND hwnd) {
    RECT rect{};
    if (hwnd)
        GetClientRect(hwnd, &rect);
    else
        SetRect(&rect, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return rect;
}

// NULL_BRUSH is the one stock object that common_setup stores under BRSH. It belongs to the
// system, so PM_CLEARPROPERTIES asks here before it deletes a brush.
bool is_stock(HGDIOBJ object) {
    return object == GetStockObject(NULL_BRUSH);
}

// The tab ring: controls of a form linked by TBN (next) and TBP (previous).
void link_after(HWND anchor, HWND first, HWND last) {
    // Splices the chain first..last in behind the anchor; the chain must already be linked inside.
    // With the ring A, B, putting C after A reads B as next before TBN of A is overwritten, and
    // leaves A, C, B. An anchor without a ring counts as a ring of one, so it becomes its own
    // next.
    const HWND next = GetProp(anchor, "TBN") ? GetProp(anchor, "TBN") : anchor;
    SetProp(anchor, "TBN", first);
    SetProp(first, "TBP", anchor);
    SetProp(last, "TBN", next);
    SetProp(next, "TBP", last);
}

void join_tab_ring(HWND control, const CurrentDefinition& d) {
    // A control starts as a ring of one, so both links are valid even if no anchor is given or the
    // anchor is not there yet.
    SetProp(control, "TBN", control);
    SetProp(control, "TBP", control);
    const std::string& anchor = d.fields.tabAnchor;
    if (anchor.empty()) return;
    // An anchor that names the parent form itself marks the control that gets the first focus. It
    // stays a ring of one, and later controls link themselves behind it.
    if (const HWND form = registered_window(anchor);
        form && form == d.parent && object_type_of(form) == OT_WINDOW) {
        SetProp(form, "IFOC", control);
        return;
    }
    if (const HWND a = find_object(anchor)) {
        link_after(a, control, control);
        return;
    }
    // The anchor comes later: the control waits under its name.
    if (!registered_window(anchor)) register_object(anchor, control);
}

bool set_handlers(HWND hwnd, const std::string& handlers, WORD type) {
    if (handlers.empty()) return true;
    for (std::string_view entry : qv::split(handlers, qv::SUBVALUE_MARK)) {
        // An entry reads "EVENT*handler", and a name without a star or with nothing after it gets
        // the unnamed marker. Unknown event names are passed over, except on a VB control, which
        // may have events of its own.
        const std::size_t star = entry.find('*');
        const std::string event(entry.substr(0, star));
        if (event.empty()) continue;
        if (type != OT_VBCONTROL && !event_number(event)) continue;
        const std::string handler =
            star == std::string_view::npos ? std::string() : std::string(entry.substr(star + 1));
        const ATOM atom = handler.empty() ? kUnnamedHandler : AddAtom(handler.c_str());
        if (!atom) continue;
        // A known event is stored under the spelling event_name returns, not the one in the
        // definition, because PM_CLEARPROPERTIES looks the atoms up by that spelling.
        SetProp(hwnd,
                event_number(event) ? std::string(event_name(event_number(event))).c_str()
                                    : event.c_str(),
                atom);
    }
    return true;
}

// Set-up that every object gets.
bool common_setup(HWND hwnd, const CurrentDefinition& d) {
    const WORD type = d.type.type;
    const ATOM name = AddAtom(d.fields.name.c_str());
    if (!name || !SetProp(hwnd, "NAME", name) || !SetProp(hwnd, "TYPE", type)) {
        if (name) DeleteAtom(name);
        return false;
    }
    // 0xFFFFFFFF asks for a hollow background and has to be tested before the general case, which
    // would make a solid brush of it. A background of 0 means none was given: a window then takes
    // the system's window colour, and a control gets no BRSH at all.
    if (d.fields.background == 0xFFFFFFFFu) {
        SetProp(hwnd, "BRSH", GetStockObject(NULL_BRUSH));
    } else if (d.fields.background) {
        SetProp(hwnd, "BRSH", CreateSolidBrush(PM_MAPCOLOR(d.fields.background)));
    } else if (type == OT_WINDOW) {
        SetProp(hwnd, "BRSH", CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    }
    if (d.fields.foreground)
        SetProp(hwnd, "PEN", CreatePen(PS_SOLID, 1, PM_MAPCOLOR(d.fields.foreground)));
    else if (type == OT_WINDOW)
        SetProp(hwnd, "PEN", CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT)));
    if (!d.fields.misc.empty())
        if (const HANDLE block = new_text_block(d.fields.misc)) SetProp(hwnd, "MISC", block);
    set_handlers(hwnd, d.fields.handlers, type);
    if (!d.fields.font.empty()) {
        PM_CREATEFONT(hwnd, d.fields.font, nullptr);
    } else if (type != OT_WINDOW) {
        // The font of the object's nearest parent that has one.
        for (HWND at = d.parent; at; at = GetParent(at))
            if (const HFONT inherited = GetProp(at, "FONT")) {
                // The font is only lent: no FONT property is set here for the control, so the
                // handle stays with the parent that carries it.
                SendMessage(hwnd, WM_SETFONT, inherited, 0);
                break;
            }
    }
    if (type != OT_WINDOW && LOWORD(d.flags) >= 0x1000 && d.parent) {
        // Anchored controls keep their distances to the parent's right and
        // bottom client edges.
        RECT client{};
        GetClientRect(d.parent, &client);
        // In a client area 400 wide, a control at x 300 with width 80 gets DLTX 20. A distance of
        // 0 is not stored, so a missing property has to be read as 0. Negative distances are
        // stored as 16-bit words and must be read back with their sign.
        const int right = client.right - (d.x + d.width);
        const int bottom = client.bottom - (d.y + d.height);
        if (right) SetProp(hwnd, "DLTX", static_cast<WORD>(right));
        if (bottom) SetProp(hwnd, "DLTY", static_cast<WORD>(bottom));
    }
    // The low four bits serve only while the object is created and are masked out: flags of 0x1003
    // are kept as 0x1000.
    if (LOWORD(d.flags) >= 0x0010) SetProp(hwnd, "PSS", LOWORD(d.flags) & 0xFFF0);
    if (HIWORD(d.flags)) SetProp(hwnd, "PSX", HIWORD(d.flags));
    PM_SETUPDDELINK(hwnd, d.fields.ddeService, d.fields.ddeTopic, d.fields.ddeItem,
                    d.fields.ddeLink);
    return true;
}

// An atom of a radio value; 0x8000 for the empty value.
ATOM value_atom(const std::string& value) {
    if (value.empty()) return kUnnamedHandler;
    const ATOM atom = AddAtom(value.c_str());
    // A failed AddAtom gives the same marker as an empty value, so VAL is nonzero in either case,
    // and radio_setup does not select a button by it.
    return atom ? atom : kUnnamedHandler;
}

// The n-th SUBVALUE_MARK part of a scroll field, read as a number.
DWORD scroll_part(const std::string& field, std::size_t n) {
    // Parts count from 1. The first belongs to a scroll bar control or a window's vertical bar,
    // the second to a window's horizontal bar.
    return static_cast<DWORD>(
        part_number(std::string(qv::field(field, qv::SUBVALUE_MARK, n)).c_str()));
}

// A radio button in a radio group carries its value and is set when it is the
// group's; elsewhere it is set as a check box is.
void radio_setup(HWND hwnd, const CurrentDefinition& d) {
    if (object_type_of(d.parent) != OT_RADIOGROUP) {
        SendMessage(hwnd, BM_SETCHECK,
                    static_cast<WPARAM>(part_number(d.fields.checkState.c_str())), 0);
        return;
    }
    const ATOM value = value_atom(d.fields.checkState);
    SetProp(hwnd, "VAL", value);
    // Equal texts share one atom, whatever their case, so comparing atoms compares the values. The
    // group's VAL was set when the group was created, which came first because a parent must exist
    // before its children are parsed.
    const ATOM groupValue = GetProp(d.parent, "VAL");
    if (value == groupValue && value != kUnnamedHandler) SendMessage(hwnd, BM_SETCHECK, 1, 0);
    // A child of a disabled window still looks enabled, so the button is disabled itself to be
    // drawn grey.
    if (!IsWindowEnabled(d.parent)) EnableWindow(hwnd, FALSE);
}

// Set-up that depends on the control's type.
void type_setup(HWND hwnd, const CurrentDefinition& d) {
    if (d.type.type == OT_RADIOBUTTON) radio_setup(hwnd, d);
    setup_pictures(hwnd, d.type.type, d.fields, d.style, d.parent);
    switch (d.type.type) {
        case OT_EDITFIELD:
        case OT_EDITBOX:
            if (d.type.type == OT_EDITBOX && !d.fields.tabStops.empty())
                PM_SETTABSTOPS(hwnd, OT_EDITBOX, d.fields.tabStops, qv::SUBVALUE_MARK);
            SendMessage(hwnd, EM_LIMITTEXT, d.textLimit, 0);
            // LEN is stored only for a nonzero limit, since a property of 0 would read the same as
            // no property.
            if ((d.flags & 0x0020) && d.textLimit) SetProp(hwnd, "LEN", d.textLimit);
            break;
        case OT_CHECKBOX:
            SendMessage(hwnd, BM_SETCHECK,
                        static_cast<WPARAM>(part_number(d.fields.checkState.c_str())), 0);
            break;
        case OT_LISTBOX:
        case OT_COMBOBOX: {
            // Field 30: a multi-column list's column width, else tab stops.
            if (d.type.type == OT_LISTBOX && !d.fields.tabStops.empty()) {
                if (d.style & LBS_MULTICOLUMN)
                    SendMessage(hwnd, LB_SETCOLUMNWIDTH,
                                static_cast<WPARAM>(part_number(d.fields.tabStops.c_str())), 0);
                else
                    PM_SETTABSTOPS(hwnd, OT_LISTBOX, d.fields.tabStops, qv::SUBVALUE_MARK);
            }
            // An outline's items go in through PM_SETOUTLINE, and the break keeps them from being
            // added a second time as plain strings below.
            if (d.type.type == OT_LISTBOX && (d.flags & 0x0100)) {
                PM_SETOUTLINE(hwnd, d.fields.listItems, qv::SUBVALUE_MARK);
                PM_SHOWOUTLINE(hwnd, 0, (HIWORD(d.flags) & 0x0400) ? 0 : 255);
                break;
            }
            if (d.fields.listItems.empty()) break;
            const UINT add = d.type.type == OT_LISTBOX ? LB_ADDSTRING : CB_ADDSTRING;
            for (std::string_view item : qv::split(d.fields.listItems, qv::SUBVALUE_MARK))
                PM_ADDPICTUREITEM(hwnd, add, 0, item);
            if (d.type.type == OT_COMBOBOX && !d.fields.text.empty()) {
                // The item equal to the text is selected: an exact match first,
                // then the first that begins with it; the text stays.
                LRESULT index = SendMessage(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(d.fields.text.c_str()));
                if (index < 0)
                    index = SendMessage(hwnd, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(d.fields.text.c_str()));
                if (index >= 0) SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                // Selecting an item replaces the edit text with the item's, so the text is set
                // after it. With the text "App" and an item "Apple", the item is selected and the
                // edit still shows "App".
                SetWindowText(hwnd, d.fields.text.c_str());
            }
            break;
        }
        case OT_RADIOBUTTON:
            break;
        case OT_RADIOGROUP:
            SetProp(hwnd, "VAL", value_atom(d.fields.checkState));
            // Sent to the bottom of the Z order so that the group lies behind its sibling controls
            // and does not cover them; position, size and activation stay as they are.
            SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            break;
        case OT_GROUPBOX:
            SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            break;
        case OT_EDITTABLE:
            PM_SETUPEDITTABLE(hwnd, d.fields);
            break;
        case OT_HSCROLLBAR:
        case OT_VSCROLLBAR:
            PM_SETSCROLLRANGE(hwnd, scroll_part(d.fields.scrollRanges, 1),
                              static_cast<WORD>(scroll_part(d.fields.scrollSteps, 1)), SB_CTL);
            break;
        case OT_STATUS: {
            HWND form = d.parent;
            // Climbs as long as the next parent is an object of the engine, so STTS lands on the
            // outermost such window, not on the nearest form.
            while (form && GetParent(form) && object_type_of(GetParent(form)))
                form = GetParent(form);
            if (form) SetProp(form, "STTS", hwnd);
            break;
        }
        default:
            break;
    }
}

// Drops the registry entry of a window that no longer carries its name.
void forget_stale(const std::string& name) {
    // Registry entries are properties of the server window and so can outlive the window they
    // point to. Only a dead handle is dropped: a live window under this name may be a control
    // waiting for its tab anchor, and PM_CREATEOBJECT still needs that entry.
    const HWND hwnd = registered_window(name);
    if (hwnd && !IsWindow(hwnd))
        RemoveProp(server_window(), name.substr(0, kObjectNameMax).c_str());
}

}  // namespace

void PM_SETSCROLLRANGE(HWND hwnd, DWORD range, WORD step, WORD bar) {
    // The low word of the range is the minimum and the high word the maximum. A range of 0 becomes
    // 1 to 100, and a step of 0 becomes 10.
    if (!range) range = MAKELONG(1, 100);
    if (!step) step = 10;
    SetScrollRange(hwnd, bar, static_cast<SHORT>(LOWORD(range)), static_cast<SHORT>(HIWORD(range)),
                   TRUE);
    // One word holds the steps of both bars, the vertical in the high byte and any other in the
    // low byte: vertical 10 and horizontal 5 give 0x0A05. The old word is read first so that
    // setting one bar keeps the other's step, and a step keeps only its low 8 bits.
    WORD steps = GetProp(hwnd, "SCCH");
    if (bar == SB_VERT)
        steps = static_cast<WORD>((steps & 0x00FF) | (LOBYTE(step) << 8));
    else
        steps = static_cast<WORD>((steps & 0xFF00) | LOBYTE(step));
    if (steps) SetProp(hwnd, "SCCH", steps);
}

COLORREF PM_MAPCOLOR(DWORD value) {
    // Only a value with a nonzero high byte and nothing below it names a system colour; others
    // pass through unchanged. For example, 0x85000000 has the signed high byte -123, and adding
    // 128 gives index 5, the window background. If the system answers 0, kBlackSystemColour is
    // returned in its place.
    if (value < 0x01000000u || (value & 0x00FFFFFFu)) return value;
    // The high byte as a signed byte, plus 128: 0x80 is system colour 0.
    const int index = static_cast<signed char>(value >> 24) + 128;
    const COLORREF colour = GetSysColor(index);
    return colour ? colour : kBlackSystemColour;
}

// False means there is nothing to create, which is not always a failure: a menu has been built by
// then, while an unreadable definition, an unknown type or a missing parent is passed over. The
// caller goes on with the next definition in all these cases.
bool PM_PARSEDEFINITION(const std::string& definition) {
    CurrentDefinition& d = currentDefinition;
    d = CurrentDefinition{};
    if (!read_definition(definition, d.fields)) return false;
    d.type = object_type(d.fields.typeName, d.fields.classText);
    if (d.type.type == OT_NONE) return false;
    // Without a class of its own the type falls back to classText in PM_CREATEOBJECT.
    if (d.type.type == OT_RADIOGROUP && !d.fields.classText.empty())
        d.type.windowClass = nullptr;  // the class named in the definition
    if (d.type.type == OT_MENU) {      // built here, not created as an object
        PM_BUILDMENU(definition);
        return false;
    }

    const WORD type = d.type.type;
    d.flags = d.fields.flags;
    d.style = d.type.defaultStyle;
    if (d.fields.style) {
        // A given style replaces the default entirely, so the bits a control type cannot do
        // without are put back below. The mask takes out WS_VISIBLE, WS_MINIMIZE and WS_MAXIMIZE;
        // visibility has its own field and is applied after creation.
        d.style = d.fields.style & 0xCEFFFFFFu;
        switch (type) {
            case OT_WINDOW:
                break;
            case OT_LISTBOX:
                d.style |= WS_CHILD | LBS_NOTIFY | LBS_HASSTRINGS | LBS_USETABSTOPS;
                // Sorting would tear lines away from the place the outline gives them.
                if (d.flags & 0x0100) d.style &= ~static_cast<DWORD>(LBS_SORT);
                if (d.flags & 0x0400) d.style |= LBS_OWNERDRAWFIXED;
                break;
            case OT_ICON:
                d.style |= WS_CHILD | WS_MINIMIZE;
                break;
            case OT_MDICLIENT:
                d.style |= WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
                break;
            default:
                d.style |= WS_CHILD;
                break;
        }
    }
    if (type == OT_PUSHBUTTON && (d.flags & 0x0001)) d.style |= BS_DEFPUSHBUTTON;
    // With three-dimensional controls a window is grey, unless it asks not to be.
    if (type == OT_WINDOW && (PSFLAGS & PSF_CONTROL3D) && !(d.flags & 0x8000))
        d.fields.background = kButtonFaceColour;
    if (type == OT_MDICLIENT && d.flags == 0) d.flags = 0xC000;

    const std::string& parent = d.fields.parent;
    if (type == OT_WINDOW && (parent.empty() || parent == "SYSTEM")) {
        d.parent = 0;
    } else {
        // The parent must already exist, so a list has to name a form before its controls and a
        // group before its buttons.
        d.parent = find_object(parent);
        if (!d.parent) return false;
    }

    int xpage = 0, ypage = 0;
    read_position(d.fields.x, d.x, xpage);
    read_position(d.fields.y, d.y, ypage);
    const RECT parentClient = client_rect(d.parent);
    if (type == OT_WINDOW) {
        // A window that is not a child is placed in screen coordinates, so a position relative to
        // its parent is shifted by the parent's corner: x 20 with the parent at 100 becomes 120.
        // The marker -32768 must stay as it is for the system to choose the place.
        if (d.parent && !(d.style & WS_CHILD) && d.x != -32768) {
            RECT r{};
            GetWindowRect(d.parent, &r);
            d.x += r.left;
            d.y += r.top;
        }
    } else {
        // With its flag set, a negative position counts from the far edge: x -50 in a client area
        // 400 wide becomes 350. This has to come before the sizes, which are worked out from the
        // final position.
        if ((d.flags & 0x1000) && d.x < 0) d.x += parentClient.right;
        if ((d.flags & 0x2000) && d.y < 0) d.y += parentClient.bottom;
    }
    if (d.x != -32768) d.x += xpage * GetSystemMetrics(SM_CXFULLSCREEN);
    if (d.y != -32768) d.y += ypage * GetSystemMetrics(SM_CYFULLSCREEN);

    d.width = as_short(d.fields.width);
    d.height = as_short(d.fields.height);
    if (type == OT_WINDOW) {
        // A negative window size leaves out the sizing frame and the scroll bar, which are added
        // here: width -300 with a frame of 4 and no scroll bar becomes 2 * 4 + 300 = 308. For the
        // height, flag 0x0100 also adds the menu row.
        if (d.width < 0 && d.width != -32768)
            d.width = 2 * GetSystemMetrics(SM_CXFRAME) - d.width +
                      ((d.style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        if (d.height < 0 && d.height != -32768)
            d.height = 2 * GetSystemMetrics(SM_CYFRAME) - d.height +
                       ((d.style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0) +
                       ((d.flags & 0x0100) ? GetSystemMetrics(SM_CYMENU) : 0);
    } else {
        // A size of 0 or less stretches the control towards the parent's far edge and leaves that
        // many pixels free: at x 10 in a width of 400, -20 gives 370 and 0 gives 390. The marker
        // -32768 reaches the edge too, less one pixel if there is a border.
        const auto reach = [&](int size, int position, int edge) {
            if (size > 0) return size;
            const int less = size == -32768 ? ((d.style & WS_BORDER) ? 1 : 0) : -size;
            return edge - position - less;
        };
        d.width = reach(d.width, d.x, parentClient.right);
        d.height = reach(d.height, d.y, parentClient.bottom);
    }

    if (!d.fields.enabled) {
        // A disabled edit field is not given WS_DISABLED but flag 0x0040, which common_setup then
        // keeps in PSS.
        if (type == OT_EDITFIELD)
            d.flags |= 0x0040;
        else
            d.style |= WS_DISABLED;
    }
    if (d.fields.tabAnchor.empty() && registered_window(d.fields.name))
        d.fields.tabAnchor = d.fields.name;
    d.textLimit = static_cast<WORD>(part_number(d.fields.textLimit.c_str()));
    return true;
}

HWND PM_CREATEOBJECT() {
    const CurrentDefinition& d = currentDefinition;
    const WORD type = d.type.type;
    const char* windowClass = d.type.windowClass ? d.type.windowClass : d.fields.classText.c_str();
    HWND hwnd = 0;
    if (type == OT_WINDOW) {
        nextControlId = kControlIdReset;
        // A child-style window whose parent has an MDI client becomes an MDI child. For other
        // windows the low word of the style is passed as the extended style and only the high word
        // as the style proper: 0x00CF0008 gives 0x00CF0000 with extended style 0x0008.
        if ((d.style & WS_CHILD) && mdi_client_of(d.parent))
            hwnd = create_mdi_child(d.parent, windowClass, d.fields.text, d.x, d.y, d.width,
                                    d.height, d.style);
        else
            hwnd = CreateWindowEx(LOWORD(d.style), windowClass, d.fields.text.c_str(),
                                  d.style & 0xFFFF0000u, d.x, d.y, d.width, d.height, d.parent, 0,
                                  hInstQuorvue, nullptr);
    } else if (type == OT_MDICLIENT) {
        // Its Window menu is the frame's "&Window" popup; children count from 256.
        ++nextControlId;
        // The popup handle is read from the frame once, here, so the frame's word must be set
        // before its MDI client is created.
        CLIENTCREATESTRUCT ccs{static_cast<HMENU>(GetWindowWord(d.parent, kWordWindowPopup)),
                               kFirstMdiChildId};
        hwnd = CreateWindow(windowClass, d.fields.text.c_str(), d.style & ~WS_VISIBLE, d.x, d.y,
                            d.width, d.height, d.parent, nextControlId, hInstQuorvue, &ccs);
        if (hwnd) SetWindowWord(d.parent, kWordMdiClient, hwnd);
    } else {
        ++nextControlId;
        // Controls are created hidden, so that none is seen before its font, colours and contents
        // are set; PM_CREATEFROMDEFINITIONS shows them afterwards.
        hwnd = CreateWindow(windowClass, d.fields.text.c_str(), d.style & ~WS_VISIBLE, d.x, d.y,
                            d.width, d.height, d.parent, nextControlId, hInstQuorvue, nullptr);
    }
    if (!hwnd) return 0;
    if (!common_setup(hwnd, d)) {
        // The properties must go before the window does, because they can no longer be read from a
        // destroyed window and what they own would be lost.
        PM_CLEARPROPERTIES(hwnd);
        destroy_engine_window(hwnd);
        return 0;
    }
    if (type == OT_WINDOW) {
        if (!d.parent) ++topLevelWindows;
        if (d.style & WS_VSCROLL)
            PM_SETSCROLLRANGE(hwnd, scroll_part(d.fields.scrollRanges, 1),
                              static_cast<WORD>(scroll_part(d.fields.scrollSteps, 1)), SB_VERT);
        if (d.style & WS_HSCROLL)
            PM_SETSCROLLRANGE(hwnd, scroll_part(d.fields.scrollRanges, 2),
                              static_cast<WORD>(scroll_part(d.fields.scrollSteps, 2)), SB_HORZ);
        if (!d.fields.rpst.empty())
            if (const ATOM rpst = AddAtom(d.fields.rpst.c_str())) SetProp(hwnd, "RPST", rpst);
        // MDI creation adds both boxes; the window keeps those it was given.
        constexpr DWORD boxes = WS_MAXIMIZEBOX | WS_MINIMIZEBOX;
        SetWindowLong(
            hwnd, GWL_STYLE,
            static_cast<LONG>((static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & ~boxes) |
                              (d.style & boxes)));
        setup_pictures(hwnd, type, d.fields, d.style, d.parent);
    } else {
        type_setup(hwnd, d);
        // A minimised child may be placed by the system; an ICON control
        // stands where its definition puts it.
        if (type == OT_ICON) MoveWindow(hwnd, d.x, d.y, d.width, d.height, FALSE);
        join_tab_ring(hwnd, d);
        // Controls get the keyboard of a dialog box; a combo box's edit part
        // acts for the combo box.
        PM_SUBCLASS(hwnd);
        if (type == OT_COMBOBOX)
            if (const HWND edit = GetWindow(hwnd, GW_CHILD)) PM_SUBCLASS(edit);
        // The parent may be a group and not the form, so the search climbs to the nearest
        // OT_WINDOW. If several controls carry the same flag, the last one created wins.
        HWND form = d.parent;
        while (form && object_type_of(form) != OT_WINDOW) form = GetParent(form);
        if (form) {
            if (d.flags & 0x0001) SetProp(form, "DFLT", hwnd);
            if (d.flags & 0x0002) SetProp(form, "CNCL", hwnd);
            if (d.flags & 0x0004) SetProp(form, "IFOC", hwnd);
        }
    }

    // A ring of controls that waited under this name follows it.
    const HWND waiting = registered_window(d.fields.name);
    // If B names A as its anchor before A exists, B is registered under "A". When A is created,
    // the window found there calls itself "B", so its ring is linked in behind A; the ring's last
    // member is the TBP of its first. This must precede register_object, which claims the entry
    // for A.
    if (waiting && waiting != hwnd && IsWindow(waiting) && object_name(waiting) != d.fields.name)
        link_after(hwnd, waiting, GetProp(waiting, "TBP") ? GetProp(waiting, "TBP") : waiting);
    if (!register_object(d.fields.name, hwnd)) {
        PM_CLEARPROPERTIES(hwnd);
        destroy_engine_window(hwnd);
        return 0;
    }
    return hwnd;
}

void PM_CLEARPROPERTIES(HWND hwnd) {
    PM_DELETEDDELINK(hwnd);
    // The name has to be read before NAME is removed further down, or the registry entry could not
    // be found.
    const std::string name = object_name(hwnd);
    if (!name.empty()) unregister_object(name, hwnd);
    free_pictures(hwnd, object_type_of(hwnd) == OT_WINDOW || object_type_of(hwnd) == OT_ICON);
    if (object_type_of(hwnd) == OT_WINDOW) {
        // A menu bar shared with a twin child stays with it. An MDI child's own
        // menu bar is not attached to it: the frame gets its own back, with
        // the states of the items they share, and the menu goes.
        // A frame showing a child's menu bar holds its own apart.
        if (frame_client_of(hwnd))
            if (const HMENU own = GetWindowWord(hwnd, kWordMenu); own && GetMenu(hwnd) != own)
                DestroyMenu(own);
        if (!menu_shared_with_twin(hwnd)) {
            // Windows destroys a menu attached to a window along with that window. The menu of an
            // MDI child is not attached to it, so it is destroyed here, after its item states have
            // been handed on and the frame has let go of it.
            if (is_mdi_child(hwnd)) {
                PM_SHAREMENUSTATE(GetParent(GetParent(hwnd)), hwnd);
                release_mdi_menu(hwnd);
                if (const HMENU menu = GetWindowWord(hwnd, kWordMenu)) DestroyMenu(menu);
            }
            PM_FREEMENUTABLE(GetWindowWord(hwnd, kWordMenuTable));
        }
        // The words are cleared even where the menu stays with a twin, so that later messages to
        // this window find no handle to use.
        SetWindowWord(hwnd, kWordMenuTable, 0);
        SetWindowWord(hwnd, kWordMenu, 0);
        SetWindowWord(hwnd, kWordWindowPopup, 0);
    }
    if (const HMENU floating = RemoveProp(hwnd, "FMNU")) DestroyMenu(floating);
    PM_FREEMENUTABLE(RemoveProp(hwnd, "MTBL"));
    if (const ATOM value = RemoveProp(hwnd, "VAL"); value && value != kUnnamedHandler)
        DeleteAtom(value);
    // Fonts cached under "?" names, user blocks under "@" names and DDE texts.
    std::vector<std::string> owned;
    // Keys are only collected here and removed in the loop below, so the property list does not
    // change while it is being walked. Atom keys are not pointers to text and must be sorted out
    // before the first character is looked at.
    EnumProps(hwnd, [&](HWND, LPCSTR key, HANDLE) {
        if (!IS_INTATOM(key) && key &&
            (key[0] == '?' || key[0] == '@' ||
             // DDEADVISE and the other DDE event names hold handler atoms.
             (std::strncmp(key, "DDE", 3) == 0 && !event_number(key))))
            owned.emplace_back(key);
        return TRUE;
    });
    for (const std::string& key : owned) {
        const HANDLE value = RemoveProp(hwnd, key.c_str());
        if (!value) continue;
        // A "?" value is a GDI handle and the others are global memory blocks, so the first
        // character of the key decides which call releases it.
        if (key[0] == '?') {
            if (IsGDIObject(value)) DeleteObject(value);
        } else if (GlobalSize(value)) {
            GlobalFree(value);
        }
    }
    // FONT is removed without deleting its font: the cached fonts went with the "?" keys above.
    RemoveProp(hwnd, "FONT");
    for (const char* key : {"NAME", "RPST"})
        if (const ATOM atom = RemoveProp(hwnd, key)) DeleteAtom(atom);
    for (WORD event = 1; event <= kLastEvent; ++event) {
        const std::string_view e = event_name(event);
        if (e.empty()) continue;
        const ATOM atom = RemoveProp(hwnd, std::string(e).c_str());
        if (atom && atom != kUnnamedHandler) DeleteAtom(atom);
    }
    // A combo box keeps the colours set on it on its edit part.
    const HWND edit = object_type_of(hwnd) == OT_COMBOBOX ? GetWindow(hwnd, GW_CHILD) : 0;
    for (const HWND holder : {hwnd, edit})
        for (const char* key : {"BRSH", "PEN"})
            if (const HGDIOBJ object = holder ? RemoveProp(holder, key) : 0;
                object && !is_stock(object))
                DeleteObject(object);
    for (const char* key : {"MISC", "MDLG"})
        if (const HGLOBAL block = RemoveProp(hwnd, key)) GlobalFree(block);
    // The tab ring closes over the gap.
    const HWND next = RemoveProp(hwnd, "TBN");
    const HWND previous = RemoveProp(hwnd, "TBP");
    // A ring of one has nothing to mend. Taking B out of A, B, C leaves A, C; in a ring of two,
    // next and previous are the same control, which ends up linked to itself.
    if (next && previous && next != hwnd && IsWindow(next) && IsWindow(previous)) {
        SetProp(previous, "TBN", next);
        SetProp(next, "TBP", previous);
    }
    // These hold plain values or borrowed handles, so nothing is freed. TYPE must go this late
    // because object_type_of is still asked above, for the menus and the combo box.
    for (const char* key : {"TYPE", "DFLT", "CNCL", "IFOC", "PSS", "PSX", "LEN", "STTS", "SCCH",
                            "NORD", "NIMG", "CHCK", "DSTF", "ARAD"})
        RemoveProp(hwnd, key);
}

HWND PM_CREATEFROMDEFINITIONS(const std::string& definitionList, BOOL recreate) {
    HWND started = 0;
    bool startedVisible = false;
    DWORD startedStyle = 0;
    for (std::string_view definition : qv::split(definitionList, qv::FIELD_MARK)) {
        if (!PM_PARSEDEFINITION(std::string(definition))) continue;
        const CurrentDefinition& d = currentDefinition;
        forget_stale(d.fields.name);
        // A control that already exists is skipped. A window that exists is either shown as it is,
        // which ends the whole list since its controls are there too, or asked to close; if it
        // refuses, nothing is built. After such a break with no window started, the result is 0.
        if (const HWND existing = find_object(d.fields.name)) {
            if (d.type.type != OT_WINDOW) continue;
            if (!recreate) {
                ShowWindow(existing, SW_SHOWNORMAL);
                break;
            }
            SendMessage(existing, WM_CLOSE, 0, 0);
            if (IsWindow(existing)) break;
        }
        // Copied before the create because d refers to the global definition, not to a copy of its
        // own.
        const bool visible = d.fields.visible != 0;
        const WORD type = d.type.type;
        const DWORD style = d.style;
        const HWND hwnd = PM_CREATEOBJECT();
        if (!hwnd) {
            // The frame is looked up through the MDI client before the started window is
            // destroyed, since its parents cannot be reached afterwards. Painting of the frame is
            // switched on again here because finish_mdi_start is not reached on this path.
            const HWND frame = started && is_mdi_child(started) ? GetParent(GetParent(started)) : 0;
            if (started && IsWindow(started)) destroy_engine_window(started);
            MessageBox(0, "Not enough memory to continue.\r\nClose some application and try again",
                       "Out of memory", MB_TASKMODAL | MB_ICONHAND | MB_OK);
            if (frame) SendMessage(frame, WM_SETREDRAW, TRUE, 0);
            return 0;
        }
        // The first window stays hidden until the list is done, so it appears together with its
        // controls. Later windows and all controls are shown or hidden at once, without being
        // activated.
        if (type == OT_WINDOW && !started) {
            started = hwnd;
            startedVisible = visible;
            startedStyle = style;
        } else {
            ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
        }
    }
    if (!started) return 0;
    // Minimised comes before maximised, and both before the visible field, so a window with either
    // style is shown even if its definition says hidden.
    if (startedStyle & WS_MINIMIZE)
        ShowWindow(started, SW_SHOWMINNOACTIVE);
    else if (startedStyle & WS_MAXIMIZE)
        ShowWindow(started, SW_SHOWMAXIMIZED);
    else if (startedVisible)
        ShowWindow(started, SW_SHOWNA);
    if (is_mdi_child(started)) finish_mdi_start(started);
    return started;
}

HWND PM_STARTWINDOW(LPCSTR startText, BOOL recreate) {
    if (!startText) return 0;
    // Starting a window needs a request to the engine, so it is given up while the presentation
    // server reports that it is busy.
    if (SendMessage(server_window(), WM_USER + 102, 0, 0)) {
        PM_MONITORPRINTF("\r\nVX is busy. Cannot start %s", startText);
        return 0;
    }
    std::string name(startText);
    // "ORDERS&Customer list" sets the server window's caption to "Customer list" and sends only
    // "ORDERS" to the engine. The cut is at the first ampersand, so later ones stay in the
    // caption.
    const std::size_t amp = name.find('&');
    if (amp != std::string::npos) {
        SetWindowText(server_window(), name.substr(amp + 1).c_str());
        name.resize(amp);
    }
    const HGLOBAL result = PM_SUBMITREQUEST(HSESSION, "RUN START_QVWIN", name.data(), 1, 0);
    if (!result) return 0;
    // The text is copied out so that the block can be freed before the windows are built.
    const std::string list = block_text(result);
    GlobalFree(result);
    const HWND window = PM_CREATEFROMDEFINITIONS(list, recreate);
    if (window) {
        if (IsWindowVisible(window)) BringWindowToTop(window);
        // Raised only after the whole list has been worked through, so the handler finds the
        // form's controls in place. The window goes in the low word and the event number in the
        // high word.
        PM_RAISEEVENT(window, static_cast<DWORD>(MAKELONG(window, EV_CREATE)), 0);
    }
    return window;
}

}  // namespace quorvue
