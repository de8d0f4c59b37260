/*
 * Handles the Windows messages of the engine-built forms and of the hidden server window, and
 * turns them into engine events. PM_TRACEPROC first tells the server window and untyped windows
 * apart, then passes most messages to a helper, which reports through PM_RAISEEVENT;
 * PM_EVENTMESSAGE leads on to deliver_event. The selection window, its mode and the drag state
 * carry over from a button press to its release, and WM_DESTROY drops the handles. Closing runs
 * from PM_CLOSEWINDOWS through PM_CLOSEWINDOW to WM_CLOSE, whose answer comes back as a destroyed
 * window or a DSTF mark. PM_LAYOUTCHILDREN serves twice: as a trial before a size change and as
 * the real move after it.
 */
#include "trace_proc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "definition.h"
#include "engine_api.h"
#include "events.h"
#include "menu_builder.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue {

namespace {

// A button release that follows a double click raises nothing.
bool doubleClickSeen = false;
// The window in selection mode and the mode (1 rubber band, else moving).
win::HWND selectionWindow = 0;
// Meaningful only together with selectionWindow: WM_DESTROY clears the handle and leaves the mode
// standing.
win::WORD selectionMode = 0;
// A selection rectangle being drawn, and the object being dragged.
bool rubberBand = false;
// The object can be destroyed between press and release, so WM_DESTROY clears this handle and the
// release checks it once more.
win::HWND dragObject = 0;

// 1 while a request is outstanding, an event is in delivery or GET_EVENT is
// pending; otherwise 2 when the engine is busy, 0 when it is idle.
win::LRESULT busy() {
    // The server's own state is tested first; the engine is asked only when nothing is pending
    // here.
    if (HRQST != NO_HANDLE || eventInDelivery || (PSFLAGS & PSF_GETEVENT)) return 1;
    win::BYTE state[20] = {};
    // A failed call counts as a busy engine, so a caller waits rather than sends.
    if (HCAPIGETENGINESTATE(HSESSION, state) != 0) return 2;
    // Only the first two bytes of the state decide.
    return (state[0] | state[1]) ? 2 : 0;
}

// A control's notification becomes its event.
void control_command(win::HWND form, win::HWND control, win::WORD code) {
    const win::WORD type = object_type_of(control);
    const win::WORD event = PM_EVENTFORNOTIFY(type, code);
    // A notification without an event of its own ends here, before the group's value is touched.
    if (!event) return;
    if (type == OT_RADIOBUTTON) {
        // A click that leaves the button unchecked chooses nothing, so neither the group's value
        // nor an event follows.
        if (code == win::BN_CLICKED && !win::SendMessage(control, win::BM_GETCHECK, 0, 0)) return;
        // The group takes the button's value.
        const win::HWND group = win::GetParent(control);
        if (object_type_of(group) == OT_RADIOGROUP) {
            const win::ATOM value = win::GetProp(control, "VAL");
            // 0x8000 in VAL has no atom text behind it; it is neither looked up nor deleted. It is
            // also what the group gets when the button has no value or AddAtom fails.
            win::ATOM copy = 0x8000;
            if (value && value != 0x8000) {
                char text[256] = {};
                win::GetAtomName(value, text, sizeof text);
                // Adding the text again gives the group its own reference to the atom, so button
                // and group can each delete theirs without harming the other.
                copy = win::AddAtom(text);
            }
            // The new value is stored before the old atom is deleted, so VAL does not name a
            // deleted atom in between.
            const win::ATOM old = win::GetProp(group, "VAL");
            win::SetProp(group, "VAL", copy ? copy : 0x8000);
            if (old && old != 0x8000) win::DeleteAtom(old);
        }
    }
    // The low word carries the control and the high word the event, the form used for each event
    // raised here.
    PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(control, event)), 0);
}

// Frees what the form's controls and the form itself hold.
void clear_form(win::HWND form) {
    // The handles are gathered first and cleared afterwards, so that clearing does not disturb the
    // enumeration.
    std::vector<win::HWND> children;
    win::EnumChildWindows(
        form,
        [&](win::HWND child, win::LPARAM) {
            children.push_back(child);
            return win::TRUE;
        },
        0);
    // Forms nested in this one are skipped: each gets its own WM_DESTROY and clears itself there.
    for (const win::HWND child : children)
        if (object_type_of(child) && object_type_of(child) != OT_WINDOW) PM_CLEARPROPERTIES(child);
    // Only a form without a parent counts, and the test against 0 keeps the counter from dropping
    // below it.
    if (object_type_of(form) == OT_WINDOW && !win::GetParent(form) && topLevelWindows > 0) {
        // The manager's main window learns when the last one is gone.
        if (--topLevelWindows == 0 && hwndMain && win::IsWindow(hwndMain))
            win::PostMessage(hwndMain, win::WM_USER + 10, 0, 0);
    }
    PM_CLEARPROPERTIES(form);
}

// Every engine-built top-level window, destroyed without asking (a halt).
void destroy_every_window() {
    std::vector<win::HWND> forms;
    win::EnumWindows(
        [&](win::HWND hwnd, win::LPARAM) {
            if (object_type_of(hwnd) == OT_WINDOW) forms.push_back(hwnd);
            return win::TRUE;
        },
        0);
    // Destroying a form also destroys the windows it owns, so a gathered handle may already be
    // gone. DestroyWindow sends no WM_CLOSE, which is why neither the CLOSE property nor
    // PSF_QUERYEND can hold a form back here.
    for (const win::HWND form : forms)
        if (win::IsWindow(form)) win::DestroyWindow(form);
}

// A menu item was chosen: MENU is raised unless the item takes no events.
void menu_command(win::HWND form, win::WPARAM id) {
    const win::HGLOBAL table = menu_table_of(form);
    if (!table) {
        PM_MONITORPRINTF("\r\n?menu?");
        return;
    }
    MenuEntry entry;
    // Command ids are the item numbers of the menu table, counted from 1. An id of 0 or beyond the
    // count is dropped before the table is read.
    if (id == 0 || id > menu_item_count(table) || !read_menu_entry(table, id, entry)) return;
    if (entry.flags & MIS_LOSESFOCUS) {
        // The control that has the focus learns that this item took it.
        const win::HWND focus = win::GetFocus();
        if (focus && focus != form && win::IsChild(form, focus) && object_type_of(focus))
            PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(focus, EV_LOSTFOCUS)), id);
    }
    // The check mark changes before MENU is raised. An entry without a menu handle of its own is
    // looked for in the form's menu bar.
    if (entry.flags & MIS_CHECKABLE)
        PM_TOGGLEMENUCHECK(entry.menu ? entry.menu : win::GetMenu(form), table,
                           static_cast<win::WORD>(id));
    if (!(entry.flags & MIS_NOEVENTS))
        PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(0, EV_MENU)), id);
}

// The object's own BRSH or PEN, else the nearest parent's up to its form.
win::HANDLE inherited(win::HWND hwnd, const char* key) {
    // The climb ends at the first form, whose own property still counts, so a form inside another
    // does not take over the outer one's brush or pen. A window without an object type ends it
    // too.
    for (win::HWND at = hwnd; at && object_type_of(at); at = win::GetParent(at)) {
        if (const win::HANDLE h = win::GetProp(at, key)) return h;
        if (object_type_of(at) == OT_WINDOW) break;
    }
    return 0;
}

// The inherited brush fills the client area.
win::LRESULT erase_background(win::HWND hwnd, win::HDC dc) {
    // A minimised form is reported as erased without being filled; an icon object is filled in any
    // state.
    const bool icon = object_type_of(hwnd) == OT_ICON;
    if (win::IsIconic(hwnd) && !icon) return 1;
    const win::HBRUSH brush = inherited(hwnd, "BRSH");
    // Without a brush the default procedure erases with the brush of the window class.
    if (!brush) return win::DefWindowProc(hwnd, win::WM_ERASEBKGND, dc, 0);
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    win::FillRect(dc, &client, brush);
    // A nonzero answer tells Windows that the background is done.
    return 1;
}

// A control asks for its colours: its inherited brush (else the form's) and
// pen give the background and the text colour.
win::LRESULT control_colours(win::HWND form, win::HDC dc, win::HWND control) {
    const win::WORD type = object_type_of(control);
    // The message may come without a control; then only the form's own brush and pen are
    // considered.
    win::HBRUSH brush = control ? inherited(control, "BRSH") : 0;
    if (!brush) brush = win::GetProp(form, "BRSH");
    if (!brush) return win::DefWindowProc(form, win::WM_CTLCOLOR, dc, win::MAKELONG(control, 0));
    // The bitmap buttons take just the brush; the text settings below are not applied to them.
    if (type == OT_PUSHBMP || type == OT_RADIOBMP || type == OT_CHECKBMP) return brush;
    win::HPEN pen = control ? inherited(control, "PEN") : 0;
    if (!pen) pen = win::GetProp(form, "PEN");
    if (pen) {
        win::LOGPEN logPen{};
        // The pen serves only as a store for the text colour. If it cannot be read, the device
        // context keeps the colour it has.
        if (win::GetObject(pen, sizeof logPen, &logPen)) win::SetTextColor(dc, logPen.lopnColor);
    }
    win::LOGBRUSH logBrush{};
    // The text background takes the brush's colour, so the characters do not stand in boxes of
    // another colour.
    if (win::GetObject(brush, sizeof logBrush, &logBrush)) win::SetBkColor(dc, logBrush.lbColor);
    // Edit boxes, group boxes and radio groups stay opaque, so their text paints over what lies
    // beneath it.
    if (type != OT_EDITBOX && type != OT_GROUPBOX && type != OT_RADIOGROUP)
        win::SetBkMode(dc, win::TRANSPARENT);
    return brush;
}

// A scroll bar of the form, or a scroll-bar control, moved: lines by 1, pages
// by the step kept in SCCH (the vertical bar's in the high byte, the others'
// in the low byte; 0 = 10), the thumb to where it was let go; the end of the
// scrolling raises HSCROLL or VSCROLL with the position.
void scroll(win::HWND form, win::UINT msg, win::WPARAM code, win::LPARAM lParam) {
    // The high word of lParam is the scroll-bar control, or 0 for one of the form's own bars.
    const win::HWND control = win::HIWORD(lParam);
    const bool vertical = msg == win::WM_VSCROLL;
    const win::HWND target = control ? control : form;
    const int bar = control ? win::SB_CTL : vertical ? win::SB_VERT : win::SB_HORZ;
    const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLong(form, win::GWL_STYLE));
    // A form's own bar is used only when the style says it exists; otherwise range and position
    // stay 0 and no position is set.
    const bool hasBar = control || (style & (vertical ? win::WS_VSCROLL : win::WS_HSCROLL));
    int low = 0, high = 0, position = 0;
    if (hasBar) {
        win::GetScrollRange(target, bar, &low, &high);
        position = win::GetScrollPos(target, bar);
    }
    // The earlier codes have already moved the bar, so the position just read is the final one. It
    // is the only code that raises an event.
    if (code == win::SB_ENDSCROLL) {
        PM_RAISEEVENT(
            form,
            static_cast<win::DWORD>(win::MAKELONG(target, vertical ? EV_VSCROLL : EV_HSCROLL)),
            static_cast<win::WORD>(position));
        return;
    }
    // With SCCH = 0x0305 the form's vertical bar pages by 3, while its horizontal bar and
    // scroll-bar controls page by 5. Without the property GetProp answers 0 and the step is 10.
    const win::WORD steps = win::GetProp(target, "SCCH");
    int step = bar == win::SB_VERT ? win::HIBYTE(steps) : win::LOBYTE(steps);
    if (!steps) step = 10;
    int next = position;
    switch (code) {
        case win::SB_LINEUP:
            next -= 1;
            break;
        case win::SB_LINEDOWN:
            next += 1;
            break;
        case win::SB_PAGEUP:
            next -= step;
            break;
        case win::SB_PAGEDOWN:
            next += step;
            break;
        case win::SB_THUMBPOSITION:
            next = static_cast<win::SHORT>(win::LOWORD(lParam));
            break;
        // Other codes, SB_THUMBTRACK among them, change nothing: the bar follows the thumb only
        // when it is let go.
        default:
            return;
    }
    // The result stays within the range: at position 95 of 0 to 100, a page of 10 gives 105 and is
    // cut to 100.
    next = std::max(low, std::min(high, next));
    if (hasBar) win::SetScrollPos(target, bar, next, win::TRUE);
}

// A character typed on the form, or a key released there, becomes CHAR.
// Enter and Esc press the form's default or cancel control instead.
bool typed(win::HWND form, win::UINT msg, win::WPARAM key, win::LPARAM lParam) {
    if (msg == win::WM_KEYUP || msg == win::WM_SYSKEYUP) {
        // On release only F1 to F12 and codes below 0x30, such as the arrow keys, are reported.
        // Letters and digits already arrive as WM_CHAR.
        if (key >= 0x30 && (key < win::VK_F1 || key > win::VK_F12)) return true;
        // The scan code is in bits 16 to 23 of lParam and goes into the high byte of the datum: F1
        // (0x70, scan code 0x3B) gives 0x3B70. A typed character leaves that byte 0.
        const win::WORD scan = (static_cast<win::DWORD>(lParam) >> 16) & 0xFF;
        PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(form, EV_CHAR)),
                      static_cast<win::WORD>((key & 0xFF) | (scan << 8)));
        return true;
    }
    if (key == win::VK_RETURN || key == win::VK_ESCAPE) {
        // DFLT and CNCL hold the handles of the controls for Enter and Esc. Such a handle can
        // outlive its control, hence the IsWindow test below.
        const win::HWND button = win::GetProp(form, key == win::VK_RETURN ? "DFLT" : "CNCL");
        // The key is used up only when the click was accepted; if PM_RAISEEVENT answers 0, the key
        // goes on and becomes an ordinary CHAR. The answer false makes PM_TRACEPROC skip the
        // default handling.
        if (button && win::IsWindow(button) && win::IsWindowEnabled(button) &&
            PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(button, EV_CLICK)), 0))
            return false;
    }
    PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(form, EV_CHAR)), key & 0xFF);
    return true;
}

// While a menu is open the form's status control shows the help text of the
// item under the cursor; its own text comes back when the menu closes.
void menu_status(win::HWND form, win::WPARAM item, win::LPARAM lParam) {
    const win::HWND status = win::GetProp(form, "STTS");
    const win::HGLOBAL table = menu_table_of(form);
    if (!status || !win::IsWindow(status) || !table) return;
    // The low word holds the item's flags and the high word the menu it belongs to.
    const win::WORD flags = win::LOWORD(lParam);
    const win::HMENU menu = win::HIWORD(lParam);
    const win::WORD count = menu_item_count(table);
    std::string text;
    if (flags & (win::MF_SEPARATOR | win::MF_SYSMENU)) {
        text.clear();
    } else if (flags & win::MF_POPUP) {
        // For a popup, item is the handle of the submenu and not a command id, so the table is
        // searched for the entry whose position opens that submenu.
        for (win::WORD n = 1; n <= count; ++n) {
            MenuEntry e;
            if (read_menu_entry(table, n, e) && (e.flags & MIS_POPUP) && e.menu &&
                win::GetSubMenu(e.menu, e.position) == static_cast<win::HMENU>(item)) {
                text = e.statusText;
                break;
            }
        }
    } else if (item >= 1 && item <= count) {
        MenuEntry e;
        if (read_menu_entry(table, static_cast<win::WORD>(item), e)) text = e.statusText;
    } else if (item >= 256) {
        text = "Switches to specified window";
    }
    // From here on each path has to unlock the table again.
    auto* header = static_cast<char*>(win::GlobalLock(table));
    if (!header) return;
    char* saved = header + 6;  // 121 bytes of the table's header
    // Flags of 0xFFFF with no menu mean that the menu has closed.
    if (flags == 0xFFFF && !menu) {
        if (*saved) {
            // The text is copied out and the slot emptied while the block is locked. An empty slot
            // means that nothing is saved, so a second closing message restores nothing.
            const std::string restored(saved, strnlen(saved, 121));
            *saved = '\0';
            win::GlobalUnlock(table);
            win::SetWindowText(status, restored.c_str());
        } else {
            win::GlobalUnlock(table);
        }
        return;
    }
    // The control's text is saved only while the slot is empty; otherwise the next item would save
    // the previous item's help text over it.
    if (!*saved) win::GetWindowText(status, saved, 121);
    win::GlobalUnlock(table);
    win::SetWindowText(status, text.c_str());
}

}  // namespace

// PM_TRACEPROC calls this when an object window moves or changes size and when a menu item is
// selected, so that no list stays open beside a window that has gone elsewhere.
void PM_CLOSEDROPDOWN() {
    const win::HWND focus = win::GetFocus();
    if (!focus) return;
    // The focus of a combo box with an edit part is that edit.
    for (const win::HWND at : {focus, win::GetParent(focus)})
        if (at && object_type_of(at) == OT_COMBOBOX &&
            win::SendMessage(at, win::CB_GETDROPPEDSTATE, 0, 0)) {
            win::SendMessage(at, win::CB_SHOWDROPDOWN, win::FALSE, 0);
            return;
        }
}

// With move FALSE this is a trial: dx and dy are the coming change of size, nothing moves, and
// FALSE means that some control would lose its size or its centre would leave the client area.
// With move TRUE and both changes 0, it places the controls for the size the form already has.
win::BOOL PM_LAYOUTCHILDREN(win::HWND form, win::BOOL move, int dx, int dy) {
    win::RECT client{};
    win::GetClientRect(form, &client);
    const int width = client.right + dx, height = client.bottom + dy;
    const int screenX = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int screenY = win::GetSystemMetrics(win::SM_CYSCREEN);
    struct Placed {
        win::HWND hwnd;
        win::RECT at;
    };
    // The moves are collected first and carried out only after the whole loop, so a refusal leaves
    // each control where it was.
    std::vector<Placed> changed;
    for (win::HWND child = win::GetWindow(form, win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        const win::WORD type = object_type_of(child);
        if (!type || type == OT_WINDOW) continue;
        const win::WORD pss = win::GetProp(child, "PSS");
        const win::WORD psx = win::GetProp(child, "PSX");
        const bool keepOnPage = psx & 0x0001;
        // Below 0x1000 none of the four anchor bits is set; such a control matters only if it is
        // kept on the page.
        if (pss < 0x1000 && !keepOnPage) continue;
        win::RECT r{};
        win::GetWindowRect(child, &r);
        win::POINT origin{r.left, r.top};
        // GetWindowRect answers screen coordinates, while the anchors and MoveWindow work in the
        // form's client area.
        win::ScreenToClient(form, &origin);
        r = {origin.x, origin.y, origin.x + (r.right - r.left), origin.y + (r.bottom - r.top)};
        if (type == OT_COMBOBOX || type == OT_COMBOEDIT) {
            // A drop-down combo box counts with its dropped-down height.
            win::RECT dropped{};
            win::SendMessage(child, win::CB_GETDROPPEDCONTROLRECT, 0,
                             reinterpret_cast<win::LPARAM>(&dropped));
            if (dropped.bottom - dropped.top > r.bottom - r.top)
                r.bottom = r.top + (dropped.bottom - dropped.top);
        }
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // An anchored control whose centre lies outside the first screen-sized area is left alone,
        // and it cannot cause a refusal either.
        if (!keepOnPage && (cx < 0 || cy < 0 || cx >= screenX || cy >= screenY)) continue;
        win::RECT next = r;
        if (keepOnPage) {
            const int w = r.right - r.left, h = r.bottom - r.top;
            // The position is folded into the first screen area. The second step is needed because
            // % keeps the sign: with a screen 640 wide, -200 becomes 440 and 700 becomes 60.
            next.left = ((r.left % screenX) + screenX) % screenX;
            next.top = ((r.top % screenY) + screenY) % screenY;
            next.right = next.left + w;
            next.bottom = next.top + h;
        }
        // The distances to the right and bottom edges are signed, so a control may reach beyond
        // the edge.
        const int dltx = static_cast<win::SHORT>(win::GetProp(child, "DLTX"));
        const int dlty = static_cast<win::SHORT>(win::GetProp(child, "DLTY"));
        // 0x1000 shifts the control with the right edge and 0x4000 stretches it. In a client area
        // 400 wide with DLTX 10, a control from 300 to 380 goes to 310 to 390 when shifted and to
        // 300 to 390 when stretched. If both bits are set, shifting wins.
        if (pss & 0x1000) {
            const int w = next.right - next.left;
            next.right = width - dltx;
            next.left = next.right - w;
        } else if (pss & 0x4000) {
            next.right = width - dltx;
        }
        // The same for the bottom edge: 0x2000 shifts and 0x8000 stretches, each leaving DLTY
        // below the control.
        if (pss & 0x2000) {
            const int h = next.bottom - next.top;
            next.bottom = height - dlty;
            next.top = next.bottom - h;
        } else if (pss & 0x8000) {
            next.bottom = height - dlty;
        }
        const int ncx = (next.left + next.right) / 2, ncy = (next.top + next.bottom) / 2;
        // Width and height here are those of the coming client area, so the trial measures against
        // the new size.
        if (next.right - next.left <= 0 || next.bottom - next.top <= 0 || ncx < 0 || ncy < 0 ||
            ncx >= width || ncy >= height)
            return win::FALSE;
        if (next.left != r.left || next.top != r.top || next.right != r.right ||
            next.bottom != r.bottom)
            changed.push_back({child, next});
    }
    if (!move || changed.empty()) return win::TRUE;
    // Drawing is switched off during the moves, so the controls do not repaint one by one.
    win::SendMessage(form, win::WM_SETREDRAW, win::FALSE, 0);
    for (const Placed& p : changed) {
        win::RECT now{};
        win::GetWindowRect(p.hwnd, &now);
        // A combo box keeps its own height (its list is not part of the window).
        const bool combo =
            object_type_of(p.hwnd) == OT_COMBOBOX || object_type_of(p.hwnd) == OT_COMBOEDIT;
        const int h = combo ? now.bottom - now.top : p.at.bottom - p.at.top;
        win::MoveWindow(p.hwnd, p.at.left, p.at.top, p.at.right - p.at.left, h, win::FALSE);
    }
    win::SendMessage(form, win::WM_SETREDRAW, win::TRUE, 0);
    // The form and every control are drawn again.
    win::InvalidateRect(form, nullptr, win::TRUE);
    for (const Placed& p : changed) win::InvalidateRect(p.hwnd, nullptr, win::TRUE);
    return win::TRUE;
}

void PM_TOGGLEMENUCHECK(win::HMENU menu, win::HGLOBAL table, win::WORD item) {
    MenuEntry chosen;
    // An item that cannot be read leaves all check marks as they are.
    if (!read_menu_entry(table, item, chosen)) return;
    const win::WORD count = menu_item_count(table);
    // The check group: back to an item that starts one, on to one that ends
    // it, both within the item's popup; otherwise the item alone.
    win::WORD first = 0, last = 0;
    // The search back ends at an entry of another popup, so a group cannot reach across menus.
    for (win::WORD n = item; n >= 1; --n) {
        MenuEntry e;
        if (!read_menu_entry(table, n, e) || e.popup != chosen.popup) break;
        if (e.flags & MIS_GROUPSTART) {
            first = n;
            break;
        }
    }
    for (win::WORD n = item; n <= count; ++n) {
        MenuEntry e;
        if (!read_menu_entry(table, n, e) || e.popup != chosen.popup) break;
        if (e.flags & MIS_GROUPEND) {
            last = n;
            break;
        }
    }
    // A group needs both its start and its end; with one of them missing, the item stands alone.
    if (!first || !last) first = last = item;
    if (first == last) {
        // A single item flips its mark. The table's item numbers double as command ids, hence
        // MF_BYCOMMAND.
        const bool checked = win::GetMenuState(menu, item, win::MF_BYCOMMAND) & win::MF_CHECKED;
        win::CheckMenuItem(menu, item,
                           win::MF_BYCOMMAND | (checked ? win::MF_UNCHECKED : win::MF_CHECKED));
        return;
    }
    // In a group the marks act like radio buttons: choosing 6 in a group of 4 to 7 checks 6 and
    // unchecks 4, 5 and 7. Choosing the checked item again leaves it checked.
    for (win::WORD n = first; n <= last; ++n)
        win::CheckMenuItem(menu, n,
                           win::MF_BYCOMMAND | (n == item ? win::MF_CHECKED : win::MF_UNCHECKED));
}

// Asks a window to close and answers TRUE when it is gone or has agreed. An agreeing form may
// still exist, because under PSF_QUERYEND the WM_CLOSE branch only marks it with DSTF. FALSE means
// that it neither went nor agreed.
win::BOOL PM_CLOSEWINDOW(win::HWND hwnd) {
    if (hwnd == server_window()) return win::TRUE;
    const win::WORD saved = PSFLAGS;
    PSFLAGS |= PSF_QUERYEND;
    win::HWND top = hwnd;
    while (win::GetParent(top)) top = win::GetParent(top);
    win::BringWindowToTop(top);
    win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
    // Only the QUERYEND bit goes back to its earlier state; changes made to other flags during the
    // close are kept.
    PSFLAGS = static_cast<win::WORD>((PSFLAGS & ~PSF_QUERYEND) | (saved & PSF_QUERYEND));
    if (!win::IsWindow(hwnd)) return win::TRUE;
    win::MSG msg;
    // One WM_USER + 104 message waiting for the window is dispatched at once, so its effect counts
    // in the answer. The window may be gone afterwards, hence the second IsWindow test.
    if (win::PeekMessage(&msg, hwnd, win::WM_USER + 104, win::WM_USER + 104, win::PM_REMOVE))
        win::DispatchMessage(&msg);
    if (!win::IsWindow(hwnd)) return win::TRUE;
    // Taking the mark away as it is read keeps this agreement from answering a later question.
    return win::RemoveProp(hwnd, "DSTF") ? win::TRUE : win::FALSE;
}

// Goes down through the visible children under the point, at most 64 levels. The point is in
// client coordinates of hwnd, and hwnd itself is the answer when no visible child is there.
win::HWND PM_CHILDFROMPOINT(win::HWND hwnd, win::POINT point) {
    win::HWND at = hwnd;
    for (int depth = 0; depth < 64; ++depth) {
        const win::HWND child = win::ChildWindowFromPoint(at, point);
        if (!child || child == at || !win::IsWindowVisible(child)) break;
        // The next level expects the point in its own client coordinates, reached by way of the
        // screen. The old window has to be used before it is replaced by the child.
        win::ClientToScreen(at, &point);
        win::ScreenToClient(child, &point);
        at = child;
    }
    return at;
}

// Asks the forms one after another and stops at the first refusal; those closed before it stay
// closed. With a scope, only the forms inside it are asked, not the scope itself.
bool PM_CLOSEWINDOWS(win::HWND scope) {
    std::vector<win::HWND> forms;
    const bool everywhere = !scope || scope == server_window();
    auto take = [&](win::HWND hwnd, win::LPARAM) {
        if (object_type_of(hwnd) == OT_WINDOW) forms.push_back(hwnd);
        return win::TRUE;
    };
    if (everywhere)
        win::EnumWindows(take, 0);
    else
        win::EnumChildWindows(scope, take, 0);
    // Closing one form can take others with it, so each handle is checked before it is asked.
    for (const win::HWND form : forms)
        if (win::IsWindow(form) && !PM_CLOSEWINDOW(form)) return false;
    return true;
}

// A return inside a case ends the message here; a break passes it on to DefWindowProc. The server
// window shares this procedure, so cases meant for forms test for it first, and many also require
// an object type.
win::LRESULT PM_TRACEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case PM_QUERYBUSY:
            return busy();
        // Atoms of the program's local table, for code that runs as another task.
        case win::WM_USER + 116:
            // The buffer behind lParam has to have room for 60 bytes.
            return static_cast<win::LRESULT>(
                win::GetAtomName(wParam, reinterpret_cast<win::LPSTR>(lParam), 60));
        case win::WM_USER + 117:
            return win::DeleteAtom(wParam);
        case win::WM_USER + 118:
            return win::AddAtom(reinterpret_cast<win::LPCSTR>(lParam));
        case win::WM_USER + 103:
            // The selection-mode window and its mode: set (1 in the high
            // word) or asked (2).
            if (win::HIWORD(lParam) == 1) {
                selectionWindow = win::LOWORD(lParam);
                selectionMode = static_cast<win::WORD>(wParam);
                return 0;
            }
            if (win::HIWORD(lParam) == 2)
                return selectionWindow && selectionWindow == win::LOWORD(lParam) ? selectionMode
                                                                                 : 0;
            return 0;
        case win::WM_USER + 104: {
            // Pending paints are done now, and the window clips its children.
            if (wParam != 1) return lParam;
            // Peeking with window 0 takes the paints of all windows of this task. A paint message
            // stays pending until its window is validated, so the loop relies on each handler
            // doing that, as the BeginPaint in the WM_PAINT case does.
            win::MSG paint;
            while (win::PeekMessage(&paint, 0, win::WM_PAINT, win::WM_PAINT, win::PM_REMOVE))
                win::DispatchMessage(&paint);
            win::SetWindowLong(hwnd, win::GWL_STYLE,
                               static_cast<win::LONG>(static_cast<win::DWORD>(win::GetWindowLong(
                                                          hwnd, win::GWL_STYLE)) |
                                                      win::WS_CLIPCHILDREN));
            return 0;
        }
        case PM_EVENTMESSAGE:
            // The server window takes no events itself; a message sent to it is dropped.
            if (hwnd != server_window()) deliver_event(hwnd, wParam, lParam);
            return 0;
        case win::WM_MOVE:
        case win::WM_SIZE:
            // A form moved (datum 1) or resized (datum 0).
            if (hwnd != server_window() && object_type_of(hwnd)) PM_CLOSEDROPDOWN();
            if (hwnd != server_window() && object_type_of(hwnd) == OT_WINDOW)
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_SIZE)),
                              msg == win::WM_MOVE ? 1 : 0);
            if (msg == win::WM_SIZE && object_type_of(hwnd) == OT_WINDOW) {
                // The client area already has its new size, so no further change is added. A
                // minimised form is skipped, as its tiny area would give the anchors nothing to
                // work with.
                if (wParam != win::SIZE_MINIMIZED) PM_LAYOUTCHILDREN(hwnd, win::TRUE, 0, 0);
                return 0;
            }
            break;
        case win::WM_WINDOWPOSCHANGING: {
            // A size the anchored controls cannot follow is refused.
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            auto* pos = reinterpret_cast<win::WINDOWPOS*>(lParam);
            if (!pos || (pos->flags & win::SWP_NOSIZE) || win::IsIconic(hwnd)) break;
            // Exactly the size of an icon is taken as minimising, which the anchors must not
            // refuse.
            if (pos->cx == win::GetSystemMetrics(win::SM_CXICON) &&
                pos->cy == win::GetSystemMetrics(win::SM_CYICON))
                break;
            win::RECT now{};
            win::GetWindowRect(hwnd, &now);
            // The frame keeps its thickness, so the change of the window equals that of the client
            // area: from 400 to 350 wide gives dx = -50.
            if (!PM_LAYOUTCHILDREN(hwnd, win::FALSE, pos->cx - (now.right - now.left),
                                   pos->cy - (now.bottom - now.top))) {
                // The move is refused along with the size: dragging the left or top border changes
                // both, and refusing the size alone would push the whole window along.
                pos->flags |= win::SWP_NOSIZE | win::SWP_NOMOVE;
                return 0;
            }
            break;
        }
        case win::WM_CREATE:
            // Clears the six window words at offsets 0 to 10; the one at 10 later holds the icon
            // that WM_PAINT draws.
            for (int word = 0; word < 12; word += 2) win::SetWindowWord(hwnd, word, 0);
            if (static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_EXSTYLE)) &
                win::WS_EX_DLGMODALFRAME) {
                // A dialog-like frame: the system menu keeps Move and Close.
                const win::HMENU system = win::GetSystemMenu(hwnd, win::FALSE);
                for (const win::UINT command : {win::SC_SIZE, win::SC_MINIMIZE, win::SC_MAXIMIZE,
                                                win::SC_RESTORE, win::SC_TASKLIST})
                    win::DeleteMenu(system, command, win::MF_BYCOMMAND);
                // Positions 3 and 1 are what is left besides Move and Close. The higher one goes
                // first, since removing 1 would shift those after it.
                win::DeleteMenu(system, 3, win::MF_BYPOSITION);
                win::DeleteMenu(system, 1, win::MF_BYPOSITION);
            }
            return 0;
        case win::WM_NCACTIVATE:
            // A form losing the activation remembers the control that had the
            // focus, which gets it back when the form does.
            if (!wParam && hwnd != server_window() && object_type_of(hwnd) == OT_WINDOW) {
                const win::HWND focus = win::GetFocus();
                // Only a control inside the form that has the TBN property is remembered;
                // otherwise an earlier IFOC stays.
                if (focus && win::IsChild(hwnd, focus) && win::GetProp(focus, "TBN"))
                    win::SetProp(hwnd, "IFOC", focus);
            }
            break;
        // A disabled window gets no button messages, but Windows still sends WM_SETCURSOR with the
        // button message in the high word of lParam, so the click can be seen here.
        case win::WM_SETCURSOR:
            // A click on a disabled window brings up the popup that keeps it
            // disabled.
            if (hwnd != server_window() && !win::IsWindowEnabled(hwnd) &&
                (win::HIWORD(lParam) == win::WM_LBUTTONDOWN ||
                 win::HIWORD(lParam) == win::WM_RBUTTONDOWN)) {
                win::HWND top = hwnd;
                while (win::GetParent(top)) top = win::GetParent(top);
                const win::HWND popup = win::GetLastActivePopup(top);
                if (popup && popup != top && win::IsWindowEnabled(popup) &&
                    popup != win::GetActiveWindow()) {
                    win::BringWindowToTop(popup);
                    return 1;
                }
            }
            break;
        case win::WM_ACTIVATE: {
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            const win::HWND other = win::LOWORD(lParam);
            PM_RAISEEVENT(hwnd,
                          static_cast<win::DWORD>(win::MAKELONG(
                              hwnd, wParam != win::WA_INACTIVE ? EV_ACTIVATED : EV_INACTIVATED)),
                          other);
            // When the focus is already inside the form, or the form is minimised, the default
            // handling is skipped, as it would set the focus to the form itself.
            const win::HWND focus = win::GetFocus();
            if (wParam != win::WA_INACTIVE &&
                ((focus && (focus == hwnd || win::IsChild(hwnd, focus))) || win::IsIconic(hwnd)))
                return 0;
            break;
        }
        case win::WM_PAINT: {
            // Painting validates the window and erases it with its brush.
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            win::PAINTSTRUCT ps{};
            // BeginPaint sends WM_ERASEBKGND when the background needs it, and that leads to
            // erase_background.
            const win::HDC dc = win::BeginPaint(hwnd, &ps);
            // Minimised, the window shows its icon (window word 10).
            if (const win::HICON icon = win::GetWindowWord(hwnd, 10); icon && win::IsIconic(hwnd)) {
                win::SendMessage(hwnd, win::WM_ICONERASEBKGND, dc, 0);
                win::DrawIcon(dc, 0, 0, icon);
            }
            win::EndPaint(hwnd, &ps);
            return 0;
        }
        case win::WM_QUERYDRAGICON:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            return win::GetWindowWord(hwnd, 10);
        case win::WM_ERASEBKGND:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            return erase_background(hwnd, wParam);
        case win::WM_CTLCOLOR:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            return control_colours(hwnd, wParam, win::LOWORD(lParam));
        case win::WM_HSCROLL:
        case win::WM_VSCROLL:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            scroll(hwnd, msg, wParam, lParam);
            return 0;
        case win::WM_KEYUP:
        case win::WM_SYSKEYUP:
        case win::WM_CHAR:
        case win::WM_SYSCHAR:
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            if (!typed(hwnd, msg, wParam, lParam)) return 0;
            break;
        case win::WM_SETFOCUS:
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            // The focus goes on to the remembered control if it is enabled and lacks bit 0x0040 in
            // PSS. In either case no GOTFOCUS is raised for the form. A message with the form
            // itself as wParam, as set_focus of the system properties sends, goes past this to the
            // event.
            if (const win::HWND first = win::GetProp(hwnd, "IFOC");
                first && win::IsWindow(first) && static_cast<win::HWND>(wParam) != hwnd) {
                if (win::IsWindowEnabled(first) && !(win::GetProp(first, "PSS") & 0x0040))
                    win::SetFocus(first);
                return 0;
            }
            PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_GOTFOCUS)), 0);
            return 0;
        case win::WM_KILLFOCUS:
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            // Focus that moves to a control of the same form is not a loss for the form.
            if (!wParam || (static_cast<win::HWND>(wParam) != hwnd &&
                            !win::IsChild(hwnd, static_cast<win::HWND>(wParam))))
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_LOSTFOCUS)), 0);
            return 0;
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN: {
            if (hwnd == server_window()) break;
            // The coordinates are signed, since a point left of or above the client area is
            // negative.
            pressPoint = {static_cast<win::SHORT>(win::LOWORD(lParam)),
                          static_cast<win::SHORT>(win::HIWORD(lParam))};
            const win::WPARAM datum = wParam | (msg == win::WM_LBUTTONDOWN ? 1 : 2);
            if (hwnd == selectionWindow && selectionMode == 1) {
                // A selection rectangle starts.
                rubberBand = true;
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_SELINIT)),
                              datum);
            } else if (hwnd == selectionWindow) {
                // The object under the pointer may be dragged.
                dragObject = PM_CHILDFROMPOINT(hwnd, pressPoint);
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(dragObject, EV_DRAGINIT)),
                              datum);
            } else {
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_BUTTONDOWN)),
                              datum);
            }
            return 0;
        }
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONUP: {
            if (hwnd == server_window()) break;
            // A double click arrives as down, up, double click, up; the last release belongs to it
            // and is swallowed.
            if (doubleClickSeen) {
                doubleClickSeen = false;
                return 0;
            }
            releasePoint = {static_cast<win::SHORT>(win::LOWORD(lParam)),
                            static_cast<win::SHORT>(win::HIWORD(lParam))};
            // wParam lists the buttons still down, so the one just released is added again: 1 for
            // left, 2 for right.
            const win::WPARAM datum = wParam | (msg == win::WM_LBUTTONUP ? 1 : 2);
            if (rubberBand) {
                rubberBand = false;
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_SELECT)), datum);
            } else if (dragObject) {
                const win::HWND dragged = dragObject;
                // The drag is over before its event is raised, so whatever the event sets off
                // finds no drag under way.
                dragObject = 0;
                if (win::IsWindow(dragged))
                    PM_RAISEEVENT(
                        hwnd, static_cast<win::DWORD>(win::MAKELONG(dragged, EV_DRAGOVER)), datum);
            } else {
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_BUTTONUP)),
                              datum);
            }
            return 0;
        }
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDBLCLK: {
            if (hwnd == server_window()) break;
            doubleClickSeen = true;
            const win::WPARAM datum = wParam | (msg == win::WM_LBUTTONDBLCLK ? 1 : 2);
            if (hwnd == selectionWindow) {
                // In the rubber-band mode a double click raises nothing; in the other mode it asks
                // for the details of the object under the pointer.
                if (selectionMode != 1) {
                    const win::POINT at{static_cast<win::SHORT>(win::LOWORD(lParam)),
                                        static_cast<win::SHORT>(win::HIWORD(lParam))};
                    PM_RAISEEVENT(hwnd,
                                  static_cast<win::DWORD>(
                                      win::MAKELONG(PM_CHILDFROMPOINT(hwnd, at), EV_DETAIL)),
                                  datum);
                }
                return 0;
            }
            PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_DBLCLK)), datum);
            return 0;
        }
        case win::WM_COMMAND:
            if (hwnd == server_window()) return 0;
            // The low word of lParam is the control's handle, or 0 when the command comes from a
            // menu.
            if (win::LOWORD(lParam))
                control_command(hwnd, win::LOWORD(lParam), win::HIWORD(lParam));
            else
                menu_command(hwnd, wParam);
            return 0;

        case win::WM_CLOSE:
            // The presentation server window lives until shutdown; closing it
            // closes the windows the engine built.
            if (hwnd == server_window()) {
                destroy_every_window();
                // The event in delivery may concern a form that was just destroyed, and left set
                // it would make busy() answer 1.
                eventInDelivery = 0;
                return 0;
            }
            // An ordinary WM_CLOSE has a wParam of 0; any other value is the handle of a control
            // to remove, and the form itself stays.
            if (wParam) {
                // A control of this form goes, with what it holds.
                const win::HWND control = static_cast<win::HWND>(wParam);
                if (win::IsWindow(control) && win::IsChild(hwnd, control)) {
                    std::vector<win::HWND> inner;
                    win::EnumChildWindows(
                        control,
                        [&](win::HWND child, win::LPARAM) {
                            inner.push_back(child);
                            return win::TRUE;
                        },
                        0);
                    // What the inner objects hold is released while their windows still exist;
                    // DestroyWindow takes them all down with the control.
                    for (const win::HWND child : inner)
                        if (object_type_of(child)) PM_CLEARPROPERTIES(child);
                    PM_CLEARPROPERTIES(control);
                    win::DestroyWindow(control);
                }
                return 0;
            }
            // A form with the CLOSE property is not closed here: it gets EV_CLOSE and stays. The
            // test comes before PSF_QUERYEND, so such a form gets the event during PM_CLOSEWINDOW
            // as well.
            if (win::GetProp(hwnd, "CLOSE")) {
                win::SendMessage(hwnd, PM_EVENTMESSAGE, 0, win::MAKELONG(hwnd, EV_CLOSE));
                return 0;
            }
            if (PSFLAGS & PSF_QUERYEND) {
                // Asked whether it may close: it agrees and stays.
                win::SetProp(hwnd, "DSTF", static_cast<win::HANDLE>(1));
                return 0;
            }
            // The owner is enabled before the window goes; otherwise Windows could not activate it
            // and would turn to some other window.
            if (const win::HWND owner = win::GetWindow(hwnd, win::GW_OWNER)) {
                win::EnableWindow(owner, win::TRUE);
                win::BringWindowToTop(owner);
            }
            break;
        case win::WM_MENUSELECT:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            PM_CLOSEDROPDOWN();
            menu_status(hwnd, wParam, lParam);
            return 0;
        case win::WM_QUERYENDSESSION:
            // The session may end when the window is gone or has agreed; the server window always
            // agrees.
            return PM_CLOSEWINDOW(hwnd);
        case win::WM_NCHITTEST: {
            // A control marked to drag its window acts as the caption.
            const win::LRESULT hit = win::DefWindowProc(hwnd, msg, wParam, lParam);
            if (hit != win::HTCLIENT || hwnd == server_window() || !object_type_of(hwnd))
                return hit;
            win::POINT p{static_cast<win::SHORT>(win::LOWORD(lParam)),
                         static_cast<win::SHORT>(win::HIWORD(lParam))};
            win::ScreenToClient(hwnd, &p);
            const win::HWND child = win::ChildWindowFromPoint(hwnd, p);
            // Only a visible direct child with bit 0x0002 in PSX counts. Answering HTCAPTION makes
            // Windows move the form when the pointer is dragged there.
            if (child && child != hwnd && win::IsWindowVisible(child) &&
                (win::GetProp(child, "PSX") & 0x0002))
                return win::HTCAPTION;
            return hit;
        }
        case win::WM_DESTROY:
            if (hwnd == server_window()) return 0;
            // The selection may belong to this form or to a window inside it. A handle left behind
            // could later match a new window that is given the same value.
            if (selectionWindow &&
                (selectionWindow == hwnd || win::IsChild(hwnd, selectionWindow))) {
                selectionWindow = 0;
                rubberBand = false;
            }
            if (dragObject && (dragObject == hwnd || win::IsChild(hwnd, dragObject)))
                dragObject = 0;
            // The children still exist when their parent gets WM_DESTROY, so clear_form can still
            // find them and release what they hold.
            clear_form(hwnd);
            return 0;
        default:
            break;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace quorvue
