/*
 * Puts one window procedure in front of the engine's controls, which gives them dialog-box keys,
 * reports their events to the form and swallows input for protected ones. PM_SUBCLASS installs
 * PM_DAEMONPROC; for each message the daemon finds the object the window acts for, gives
 * protected_message the first say, does its own handling and hands what is left to the procedure
 * PM_PREVPROC finds. The handlers share state through window properties: DFLT, CNCL and IFOC on
 * the form, others such as LEN, FMNU and MTBL on controls or their ancestors.
 */
#include "control_subclass.h"

#include <cctype>

#include "control_keyboard.h"
#include "control_properties.h"
#include "controls/ctl3d.h"
#include "definition.h"
#include "events.h"
#include "form_colours.h"
#include "form_menus.h"
#include "form_scrolling.h"
#include "manager_seams.h"
#include "menu_builder.h"
#include "name_tables.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/window.h"

namespace quorvue {

namespace {

constexpr win::UINT kSelectionModeQuery = win::WM_USER + 103;
constexpr win::UINT kGridState = win::WM_USER + 2;

bool key_down(int vk) {
    // The top bit of the state means down, which makes the 16-bit result negative. It is the state
    // as of the message being handled, not of this instant.
    return win::GetKeyState(vk) < 0;
}

// The object a window acts for: a combo box's edit part acts for the combo.
win::HWND acting_object(win::HWND hwnd) {
    // Callers keep both handles: hwnd for what concerns the text, such as EM_GETSEL, and the
    // object for properties, type and events. For a combo box's edit part the two differ.
    if (object_type_of(hwnd)) return hwnd;
    const win::HWND parent = win::GetParent(hwnd);
    return object_type_of(parent) == OT_COMBOBOX ? parent : hwnd;
}

bool is_button(win::WORD type) {
    return type == OT_PUSHBUTTON || type == OT_CHECKBOX || type == OT_RADIOBUTTON ||
           type == OT_PUSHBMP || type == OT_RADIOBMP || type == OT_CHECKBMP;
}

win::LRESULT pass_on(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    const win::WNDPROC previous = PM_PREVPROC(hwnd);
    return previous ? win::CallWindowProc(previous, hwnd, msg, wParam, lParam)
                    : win::DefWindowProc(hwnd, msg, wParam, lParam);
}

win::LRESULT selection_mode(win::HWND form) {
    // Without a form the answer is 0, which matches neither of the modes tested for, 2 and 3.
    return form ? win::SendMessage(form, kSelectionModeQuery, 0, win::MAKELONG(form, 2)) : 0;
}

win::POINT in_form(win::HWND hwnd, win::HWND form, win::LPARAM lParam) {
    // The casts to SHORT keep the sign. With the mouse captured, a point 5 pixels left of the
    // control arrives as 0xFFFB and must become -5, not 65531.
    win::POINT p{static_cast<win::SHORT>(win::LOWORD(lParam)),
                 static_cast<win::SHORT>(win::HIWORD(lParam))};
    win::ClientToScreen(hwnd, &p);
    win::ScreenToClient(form, &p);
    return p;
}

bool raise(win::HWND form, win::HWND object, win::WORD event, win::WPARAM datum = 0) {
    // Object and event travel in one number, the object in the low word. Without a form nothing is
    // raised and the answer is false.
    return form &&
           PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(object, event)), datum);
}

// A protected control (PSS 0x0040): keys and mouse are swallowed; in
// selection mode the mouse drags it. nullopt: not swallowed.
bool protected_message(win::HWND hwnd, win::HWND object, win::UINT msg, win::WPARAM wParam,
                       win::LPARAM lParam, win::LRESULT& answer) {
    // A double click arrives as down, up, double click, up. The flag marks that last release so
    // that it does not raise EV_DRAGOVER; it outlives the call because each step is a message of
    // its own.
    static bool afterDoubleClick = false;
    const win::HWND form = form_of(object);
    answer = 0;
    if (msg >= win::WM_KEYFIRST && msg <= win::WM_KEYLAST) return true;
    if (msg == PM_CHARMESSAGE) return true;
    if (msg >= win::WM_MOUSEFIRST && msg <= win::WM_MOUSELAST) {
        if (selection_mode(form) == 2) {
            if (msg == win::WM_LBUTTONDOWN) {
                afterDoubleClick = false;
                // The point is stored before the event is raised, so that it is already current
                // while the event is handled; the same goes for releasePoint.
                pressPoint = in_form(hwnd, form, lParam);
                raise(form, object, EV_DRAGINIT);
            } else if (msg == win::WM_LBUTTONUP) {
                if (!afterDoubleClick) {
                    releasePoint = in_form(hwnd, form, lParam);
                    raise(form, object, EV_DRAGOVER);
                }
                afterDoubleClick = false;
            } else if (msg == win::WM_LBUTTONDBLCLK) {
                afterDoubleClick = true;
                raise(form, object, EV_DETAIL);
            }
        }
        // Outside selection mode 2 the mouse messages are swallowed as well, just without an
        // event.
        return true;
    }
    switch (msg) {
        case win::WM_SETFOCUS:
            // wParam is the window that has just lost the focus; it gets it back, so the focus
            // does not rest on a protected control.
            if (wParam && win::IsWindow(static_cast<win::HWND>(wParam)))
                win::SetFocus(static_cast<win::HWND>(wParam));
            return true;
        case win::WM_KILLFOCUS:
        case win::WM_SETCURSOR:
            return true;
        case win::WM_NCHITTEST:
            if (selection_mode(form) == 3) {
                // Windows takes the control for a title bar and moves it itself while the mouse
                // drags it.
                answer = win::HTCAPTION;
                return true;
            }
            return false;
        case win::WM_SYSCOMMAND:
            // Windows uses the low four bits of the command for itself, so they are masked off
            // before comparing. The datum of the event is 2 with the right button down, otherwise
            // 1.
            if (object_type_of(object) == OT_ICON && selection_mode(form) == 2 &&
                (wParam & 0xFFF0) == win::SC_RESTORE) {
                raise(form, object, EV_DETAIL, key_down(win::VK_RBUTTON) ? 2 : 1);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// The default-button look follows the focus between push buttons.
void set_button_look(win::HWND button, bool isDefault) {
    // The handle may come from the form's DFLT, which can be absent or name a window that is gone
    // or is no push button. The last argument of BM_SETSTYLE asks for a redraw.
    if (button && win::IsWindow(button) && object_type_of(button) == OT_PUSHBUTTON)
        win::SendMessage(button, win::BM_SETSTYLE,
                         isDefault ? win::BS_DEFPUSHBUTTON : win::BS_PUSHBUTTON, 1);
}

// A full field moves the focus on and the character with it.
bool skipped_on(win::HWND hwnd, win::HWND object, win::HWND form, win::WPARAM ch,
                win::LPARAM lParam) {
    const win::WORD type = object_type_of(object);
    if (type != OT_EDITFIELD && type != OT_EDITBOX && type != OT_COMBOBOX) return false;
    // Backspace stays in the full field, which could otherwise not be corrected from the keyboard.
    if (!(pss_of(object) & 0x0020) || ch == '\b') return false;
    const win::WORD length = win::GetProp(object, "LEN");
    // No LEN means no limit to reach. With LEN 5 and "12345" in the field, a typed 6 goes on to
    // the next control.
    if (!length || win::GetWindowTextLength(hwnd) != length) return false;
    const win::DWORD sel = static_cast<win::DWORD>(win::SendMessage(hwnd, win::EM_GETSEL, 0, 0));
    // Selected text would be replaced by the character, so even a full field has room for it.
    if (win::LOWORD(sel) != win::HIWORD(sel)) return false;
    const win::HWND next = PM_NEXTINRING(object, form, win::TRUE);
    if (!next) return false;
    // In a combo box the edit part takes characters, so they go to its child window if it has one.
    const win::HWND to = object_type_of(next) == OT_COMBOBOX && win::GetWindow(next, win::GW_CHILD)
                             ? win::GetWindow(next, win::GW_CHILD)
                             : next;
    // If that window is subclassed too, the character passes through typed_character again, so a
    // field that is already full hands it on in turn.
    win::SendMessage(to, win::WM_CHAR, ch, lParam);
    return true;
}

// A typed character: true when it was consumed.
bool typed_character(win::HWND hwnd, win::HWND object, win::WPARAM ch, win::LPARAM lParam) {
    const win::WORD type = object_type_of(object);
    const win::HWND form = form_of(object);
    const bool shift = key_down(win::VK_SHIFT);
    // Shift reverses the direction. If the ring has no next control, the Tab is left to the
    // control itself.
    if (ch == '\t') return PM_NEXTINRING(object, form, !shift) != 0;
    if (ch == '\r') {
        const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE));
        // A scrolling edit box that can be written in keeps Enter as a new line; a read-only one
        // lets it act on the form.
        if (type == OT_EDITBOX && (style & win::ES_AUTOVSCROLL) && !(style & win::ES_READONLY))
            return false;
        if (type == OT_MDICLIENT) {
            const win::HWND active = static_cast<win::HWND>(
                win::LOWORD(win::SendMessage(object, win::WM_MDIGETACTIVE, 0, 0)));
            if (active) win::SendMessage(object, win::WM_MDIRESTORE, active, 0);
            return true;
        }
        // With this PSX bit Enter counts as a double click: the form gets the same notification
        // that the list box would send.
        if (type == OT_LISTBOX && (win::GetProp(object, "PSX") & 0x0100)) {
            win::SendMessage(form, win::WM_COMMAND,
                             static_cast<win::WPARAM>(win::GetDlgCtrlID(object)),
                             win::MAKELONG(object, win::LBN_DBLCLK));
            return true;
        }
        // A push button with the focus goes before the form's default button. If neither can be
        // pressed, Enter moves through the ring as Tab does.
        const win::HWND button = type == OT_PUSHBUTTON ? object
                                 : form ? static_cast<win::HWND>(win::GetProp(form, "DFLT"))
                                        : 0;
        if (button && PM_PRESSCONTROL(button, EV_CLICK)) return true;
        return PM_NEXTINRING(object, form, !shift) != 0;
    }
    // Esc is consumed even when the form has no CNCL button.
    if (ch == 0x1B) {
        if (form) PM_PRESSCONTROL(win::GetProp(form, "CNCL"), EV_CLICK);
        return true;
    }
    if (key_down(win::VK_CONTROL) && ch < 0x20 &&
        PM_ACCELERATOR(object, static_cast<win::WORD>(ch + 64)))
        return true;
    if (skipped_on(hwnd, object, form, ch, lParam)) return true;
    // These controls take no text, so a plain letter can serve as an accelerator without Alt. It
    // is looked up in upper case.
    if ((is_button(type) || type == OT_HSCROLLBAR || type == OT_VSCROLLBAR) &&
        PM_ACCELERATOR(object, static_cast<win::WORD>(std::toupper(static_cast<int>(ch & 0xFF)))))
        return true;
    if (type == OT_EDITTABLE && (win::SendMessage(object, kGridState, 0, 0) & 4)) return true;
    const win::WORD scan = (static_cast<win::DWORD>(lParam) >> 16) & 0xFF;
    // The datum carries the character in its low byte and the key's scan code above it: "A" (0x41)
    // from scan code 0x1E gives 0x1E41.
    const bool raised = raise(form, object, EV_CHAR, (ch & 0xFF) | (scan << 8));
    // The character is kept from the control only if the event was raised and the bit that ECHO
    // sets is on; otherwise it is still typed after the event.
    return raised && (pss_of(object) & 0x0010);
}

void released_key(win::HWND object, win::WPARAM key) {
    const win::WORD type = object_type_of(object);
    const win::HWND form = form_of(object);
    // Key codes up to 47 lie below the digits, which start at 48. Digits and letters are left out
    // here because typed_character and WM_SYSCHAR look them up as characters.
    if ((key <= 47 || (key >= win::VK_F1 && key <= win::VK_F12)) &&
        PM_ACCELERATOR(object, static_cast<win::WORD>(key)))
        return;
    if (is_button(type)) {
        if (key == win::VK_LEFT || key == win::VK_UP) PM_NEXTINRING(object, form, win::FALSE);
        if (key == win::VK_RIGHT || key == win::VK_DOWN) PM_NEXTINRING(object, form, win::TRUE);
    }
    // Scroll bars and edit boxes use the page keys themselves, so the form scrolls only for other
    // controls.
    if (form && (pss_of(form) & 0x2000) && type != OT_HSCROLLBAR && type != OT_VSCROLLBAR &&
        type != OT_EDITBOX && (key == win::VK_PRIOR || key == win::VK_NEXT)) {
        const win::UINT bar = key_down(win::VK_SHIFT) ? win::WM_HSCROLL : win::WM_VSCROLL;
        const bool up = key == win::VK_PRIOR;
        // Ctrl jumps to an end of the range instead of by a page: with a range of 0 to 400,
        // Ctrl+Page Down sends position 400. Shift chooses the horizontal bar.
        if (key_down(win::VK_CONTROL)) {
            int low = 0, high = 0;
            win::GetScrollRange(form, bar == win::WM_HSCROLL ? win::SB_HORZ : win::SB_VERT, &low,
                                &high);
            win::SendMessage(form, bar, win::SB_THUMBPOSITION,
                             win::MAKELONG(static_cast<win::WORD>(up ? low : high), 0));
        } else {
            win::SendMessage(form, bar, up ? win::SB_PAGEUP : win::SB_PAGEDOWN, 0);
        }
        win::SendMessage(form, bar, win::SB_ENDSCROLL, 0);
    }
}

void show_line_column(win::HWND object) {
    if (object_type_of(object) != OT_EDITBOX || !(pss_of(object) & 0x0100)) return;
    PM_SHOWLINECOL(object, win::GetProp(top_level_form(object), "STTS"));
}

// A floating menu's command: the item's check and its MENU event.
void floating_command(win::HWND object, win::WPARAM id) {
    win::HGLOBAL table = 0;
    // The climb through the parents stops at the first table found, or after the nearest OT_WINDOW
    // has been looked at; inherited_floating_menu has the same reach.
    for (win::HWND at = object; at && !table; at = win::GetParent(at)) {
        table = win::GetProp(at, "MTBL");
        if (object_type_of(at) == OT_WINDOW) break;
    }
    MenuEntry entry;
    if (!table || !read_menu_entry(table, static_cast<win::WORD>(id), entry)) return;
    // The check changes before the event is raised, so a handler already finds the new state.
    if (entry.flags & MIS_CHECKABLE)
        PM_TOGGLEMENUCHECK(entry.menu, table, static_cast<win::WORD>(id));
    if (!(entry.flags & MIS_NOEVENTS)) raise(form_of(object), object, EV_MENU, id);
}

win::HMENU inherited_floating_menu(win::HWND object) {
    for (win::HWND at = object; at; at = win::GetParent(at)) {
        if (const win::HMENU menu = win::GetProp(at, "FMNU")) return menu;
        if (object_type_of(at) == OT_WINDOW) break;
    }
    return 0;
}

}  // namespace

win::WNDPROC PM_PREVPROC(win::HWND control) {
    // A window property holds 16 bits, so the address is kept in two: 0x12345678 as 0x5678 in WPL
    // and 0x1234 in WPH. If both are missing, the previous procedure is that of the window class.
    const win::WORD low = win::GetProp(control, "WPL"), high = win::GetProp(control, "WPH");
    if (low || high) return win::WndProcFromLong(static_cast<win::LONG>(win::MAKELONG(low, high)));
    return win::WndProcFromLong(win::GetClassLong(control, win::GCL_WNDPROC));
}

void PM_SUBCLASS(win::HWND control) {
    const win::LONG mine = win::LongFromWndProc(PM_DAEMONPROC);
    // A second subclassing would record the daemon as its own previous procedure, and each message
    // passed on would come back without end.
    if (win::GetWindowLong(control, win::GWL_WNDPROC) == mine) return;
    const win::HWND form = form_of(acting_object(control));
    // This must come before the current procedure is read below, so that CTL3D's is the one
    // recorded and called after the daemon.
    if ((PSFLAGS & PSF_CONTROL3D) && !(form && (pss_of(form) & 0x8000))) Ctl3dSubclassCtl(control);
    const win::LONG now = win::GetWindowLong(control, win::GWL_WNDPROC);
    if (now != win::GetClassLong(control, win::GCL_WNDPROC)) {
        win::SetProp(control, "WPL", win::LOWORD(now));
        win::SetProp(control, "WPH", win::HIWORD(now));
    }
    win::SetWindowLong(control, win::GWL_WNDPROC, mine);
}

void PM_UNSUBCLASS(win::HWND control) {
    // If another subclass has since been put on top, nothing is undone, as writing the old
    // procedure back would cut that one out.
    if (win::GetWindowLong(control, win::GWL_WNDPROC) != win::LongFromWndProc(PM_DAEMONPROC))
        return;
    // PM_PREVPROC reads WPL and WPH, so the two can be removed only after this.
    win::SetWindowLong(control, win::GWL_WNDPROC, win::LongFromWndProc(PM_PREVPROC(control)));
    win::RemoveProp(control, "WPL");
    win::RemoveProp(control, "WPH");
}

win::LRESULT PM_DAEMONPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    const win::HWND object = acting_object(hwnd);
    const win::WORD type = object_type_of(object);
    if (!type) return pass_on(hwnd, msg, wParam, lParam);
    const win::HWND form = form_of(object);
    if (pss_of(object) & 0x0040) {
        win::LRESULT answer = 0;
        if (protected_message(hwnd, object, msg, wParam, lParam, answer)) return answer;
    }
    switch (msg) {
        case win::WM_SETFOCUS:
            // The form remembers the control that last had the focus, but only one with a TBN
            // property.
            if (form && win::GetProp(object, "TBN")) win::SetProp(form, "IFOC", object);
            if (type == OT_PUSHBUTTON && form) {
                // Only the look moves to the focused button; DFLT stays unchanged, and from it
                // WM_KILLFOCUS gives the look back.
                const win::HWND dflt = win::GetProp(form, "DFLT");
                if (dflt != object) set_button_look(dflt, false);
                set_button_look(object, true);
            }
            if (is_button(type)) raise(form, object, EV_GOTFOCUS);
            if (form && (pss_of(form) & 0x2000)) PM_SCROLLTOCONTROL(form, object);
            break;
        case win::WM_KILLFOCUS:
            if (type == OT_PUSHBUTTON && form) {
                const win::HWND dflt = win::GetProp(form, "DFLT");
                if (dflt != object) set_button_look(object, false);
                set_button_look(dflt, true);
            }
            // Takes back the pressed look, which a button could otherwise keep if it loses the
            // focus while held down.
            if (type == OT_PUSHBUTTON || type == OT_PUSHBMP)
                win::SendMessage(hwnd, win::BM_SETSTATE, 0, 0);
            if (is_button(type)) raise(form, object, EV_LOSTFOCUS);
            break;
        case win::WM_ENABLE:
            // The buttons are windows with an enabled state of their own, so the group's has to be
            // handed down to each child.
            if (type == OT_RADIOGROUP)
                for (win::HWND at = win::GetWindow(hwnd, win::GW_CHILD); at;
                     at = win::GetWindow(at, win::GW_HWNDNEXT))
                    win::EnableWindow(at, static_cast<win::BOOL>(wParam));
            break;
        case win::WM_PAINT:
            if (type == OT_GROUPBOX) PM_REPAINTINGROUP(form, hwnd);
            break;
        case win::WM_ERASEBKGND: {
            // These types show the background of what they lie on, hence the inherited brush; an
            // edit table uses only its own. A combo box's edit part is left out by comparing hwnd
            // with the object. The answer 1 tells Windows that the erasing is done.
            const bool fills = type == OT_CHECKBOX || type == OT_RADIOBUTTON ||
                               type == OT_GROUPBOX || type == OT_RADIOGROUP || type == OT_COMBOBOX;
            const win::HBRUSH brush = type == OT_EDITTABLE      ? win::GetProp(object, "BRSH")
                                      : fills && hwnd == object ? inherited(object, "BRSH")
                                                                : 0;
            if (!brush) break;
            win::RECT client{};
            win::GetClientRect(hwnd, &client);
            win::FillRect(static_cast<win::HDC>(wParam), &client, brush);
            return 1;
        }
        case win::WM_KEYUP:
        case win::WM_SYSKEYUP: {
            // The control handles the key first, so that the line and column shown afterwards are
            // those the key led to.
            const win::LRESULT result = pass_on(hwnd, msg, wParam, lParam);
            released_key(object, wParam);
            show_line_column(object);
            return result;
        }
        case win::WM_LBUTTONUP: {
            const win::LRESULT result = pass_on(hwnd, msg, wParam, lParam);
            show_line_column(object);
            return result;
        }
        case win::WM_CHAR:
        case PM_CHARMESSAGE:
            if (typed_character(hwnd, object, wParam, lParam)) return 0;
            // Passed on as WM_CHAR even if it came as PM_CHARMESSAGE, a number the previous
            // procedure cannot be expected to know.
            return pass_on(hwnd, win::WM_CHAR, wParam, lParam);
        case win::WM_SYSCHAR:
            if (PM_ACCELERATOR(
                    object, static_cast<win::WORD>(std::toupper(static_cast<int>(wParam & 0xFF)))))
                return 0;
            break;
        case win::WM_COMMAND:
            // A zero lParam marks a menu command; a notification from a control carries that
            // control's handle there.
            if (lParam == 0) {
                floating_command(object, wParam);
                return 0;
            }
            // The edit part reports that its limit stopped an entry. The bit is the same one that
            // lets skipped_on move on from a full field.
            if (type == OT_COMBOBOX && win::HIWORD(lParam) == win::EN_MAXTEXT &&
                (pss_of(object) & 0x0020)) {
                PM_NEXTINRING(object, form, win::TRUE);
                return 0;
            }
            // These types can be parents of other controls, whose notifications arrive here and
            // have to be handed on to the form.
            if ((type == OT_GROUPBOX || type == OT_RADIOGROUP || type == OT_STATIC) && form)
                return win::SendMessage(form, msg, wParam, lParam);
            break;
        case win::WM_DRAWITEM:
            if ((type == OT_GROUPBOX || type == OT_RADIOGROUP || type == OT_STATIC) && form)
                return win::SendMessage(form, msg, wParam, lParam);
            break;
        case win::WM_CTLCOLOR:
            if (form) return win::SendMessage(form, msg, wParam, lParam);
            break;
        case win::WM_RBUTTONDOWN:
            if (const win::HMENU menu = inherited_floating_menu(object)) {
                win::RECT r{};
                win::GetWindowRect(object, &r);
                // The menu opens at the object's lower left corner, in screen coordinates. The
                // object is its owner, so the chosen command comes back to this procedure as
                // WM_COMMAND and goes to floating_command.
                win::TrackPopupMenu(win::GetSubMenu(menu, 0), win::TPM_LEFTBUTTON, r.left, r.bottom,
                                    0, object, nullptr);
                return 0;
            }
            break;
        default:
            break;
    }
    return pass_on(hwnd, msg, wParam, lParam);
}

}  // namespace quorvue
