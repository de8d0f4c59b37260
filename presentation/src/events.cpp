/*
 * Queues the events of forms and controls, finds their handlers and sends them to the engine.
 * PM_RAISEEVENT posts an event only when a handler is found; deliver_event takes the same two
 * message values, looks the handler up again, applies the skip marks, builds the parameters and
 * submits the text. The text is a GET_EVENT record while PSF_GETEVENT is set, otherwise a
 * RUN_EVENT command. PM_WAITFOREVENT sets that flag and runs a message loop until it is cleared or
 * the wait ends otherwise.
 */
#include "events.h"

#include <cstring>
#include <optional>
#include <string>

#include "definition.h"
#include "edit_table.h"
#include "event_text.h"
#include "list_items.h"
#include "manager_seams.h"
#include "mdi_windows.h"
#include "menu_builder.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "system_monitor.h"
#include "user_text.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/global_lock.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/user.h"

namespace quorvue {

// The lParam of the event whose RUN_EVENT command is being submitted, 0 between deliveries.
win::DWORD eventInDelivery = 0;
// Screened into the mouse events' parameters as they stand; for DRAGOVER their difference shifts
// the object's position.
win::POINT pressPoint{0, 0}, releasePoint{0, 0};

namespace {

using namespace win;

// Says that a handler exists without naming it: PM_FINDHANDLER returns it for EV_MENU, whose real
// handler is read from the menu entry later, and atom_text turns it into an empty name.
constexpr ATOM kUnnamedHandler = 0x8000;

std::string atom_text(ATOM atom) {
    if (!atom || atom == kUnnamedHandler) return {};
    // An atom's name has at most 255 characters, so the name and its terminator fit.
    char text[256] = {};
    GetAtomName(atom, text, sizeof text);
    return text;
}

std::string window_text(HWND hwnd) {
    const int length = GetWindowTextLength(hwnd);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowText(hwnd, text.data(), length + 1);
    // GetWindowTextLength may report more than is copied, so the string is cut at the terminator
    // really written.
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string key_flag(int vkey) {
    // The high bit is set while the key is down, which makes the SHORT negative.
    return GetKeyState(vkey) < 0 ? "1" : "0";
}

// The event's parameters as a FIELD_MARK list; empty when it has none, nullopt
// when the event may not go (a person's text that would split its value).
std::optional<std::string> event_parameters(HWND object, WORD type, WORD event, WPARAM datum) {
    switch (event) {
        case EV_BUTTONDOWN:
        case EV_BUTTONUP:
        case EV_SELINIT:
        case EV_SELECT: {
            std::string text;
            // Press point, release point, then Ctrl, Shift and right button. A Ctrl click at 10,20
            // gives 10, 20, 10, 20, 1, 0, 0. A number's text is never empty, so testing for empty
            // text is enough to place the marks.
            for (const int n : {pressPoint.x, pressPoint.y, releasePoint.x, releasePoint.y,
                                (datum & MK_CONTROL) ? 1 : 0, (datum & MK_SHIFT) ? 1 : 0,
                                (datum & MK_RBUTTON) ? 1 : 0}) {
                if (!text.empty()) text += qv::FIELD_MARK;
                text += std::to_string(n);
            }
            return text;
        }
        case EV_CHANGED:
        case EV_DROPDOWN:
        case EV_POSCHANGED:
        case EV_INSERTROW:
        case EV_DELETEROW:
            if (type == OT_EDITTABLE)
                return grid_event_parameters(object, event, datum).value_or(std::string());
            if (event != EV_CHANGED && event != EV_DROPDOWN) return std::string();
            if (type == OT_EDITFIELD || type == OT_EDITBOX || type == OT_COMBOBOX)
                return text_for_engine(object, window_text(object));
            if (type == OT_LISTBOX) return PM_SELECTEDITEMS(object);
            return std::string();
        case EV_CREATE: {
            // The start parameter, kept as the presentation server window's text.
            return type == OT_WINDOW ? window_text(server_window()) : std::string();
        }
        case EV_SIZE: {
            RECT r{};
            GetWindowRect(object, &r);
            std::string text;
            for (const int n : {r.left, r.top, r.right - r.left, r.bottom - r.top}) {
                if (!text.empty()) text += qv::FIELD_MARK;
                text += std::to_string(n);
            }
            return type == OT_WINDOW ? text : std::string();
        }
        case EV_LOSTFOCUS: {
            // Where the focus went: 2 and a menu item of the form (the datum is
            // its number), 1 and a control of the same form, else 0.
            if (datum) {
                MenuEntry entry;
                const HWND owner = form_of(object);
                // A number that matches no entry falls through to the focus window below.
                if (read_menu_entry(menu_table_of(owner), static_cast<WORD>(datum), entry))
                    return std::string("2") + qv::FIELD_MARK +
                           (object_name(owner) + "." + entry.name).substr(0, kObjectNameMax);
            }
            const HWND focus = GetFocus();
            if (focus && focus != object && object_type_of(focus) &&
                form_of(focus) == form_of(object))
                return std::string("1") + qv::FIELD_MARK +
                       object_name(focus).substr(0, kObjectNameMax);
            return std::string("0") + qv::FIELD_MARK;
        }
        case EV_DRAGINIT:
        case EV_DRAGOVER:
        case EV_DETAIL: {
            // Where the object stands: on the screen for a form, else in its
            // parent; a dragged one where it was let go.
            RECT r{};
            GetWindowRect(object, &r);
            POINT at{r.left, r.top};
            if (type != OT_WINDOW && GetParent(object)) ScreenToClient(GetParent(object), &at);
            if (event == EV_DRAGOVER) {
                // The object is moved by the length of the drag: standing at 30,40, pressed at
                // 100,100 and released at 110,95, it is reported at 40,35.
                at.x += releasePoint.x - pressPoint.x;
                at.y += releasePoint.y - pressPoint.y;
            }
            std::string text;
            for (const int n :
                 {static_cast<int>(at.x), static_cast<int>(at.y),
                  static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top),
                  (datum & MK_CONTROL) ? 1 : 0, (datum & MK_SHIFT) ? 1 : 0, (datum & 2) ? 1 : 0}) {
                if (!text.empty()) text += qv::FIELD_MARK;
                text += std::to_string(n);
            }
            return text;
        }
        case EV_HSCROLL:
        case EV_VSCROLL:
            // The low word is read as signed, so 0xFFFF goes out as -1.
            return std::to_string(static_cast<SHORT>(LOWORD(datum)));
        case EV_CHAR: {
            // A typed character, or a released key's code with its scan code.
            std::string text(1, static_cast<char>(LOBYTE(datum)));
            // A datum of 0x1E61 gives the letter a and 30, followed by the flags for Ctrl, Shift
            // and Alt.
            text += qv::FIELD_MARK + std::to_string(HIBYTE(datum));
            for (const int key : {VK_CONTROL, VK_SHIFT, VK_MENU})
                text += qv::FIELD_MARK + key_flag(key);
            return text;
        }
        case EV_ACTIVATED:
        case EV_INACTIVATED: {
            // The window that lost or took the activation.
            const HWND other = static_cast<HWND>(datum);
            return type == OT_WINDOW && other && IsWindow(other)
                       ? object_name(other).substr(0, kObjectNameMax)
                       : std::string();
        }
        case EV_DBLCLK:
            return key_flag(VK_CONTROL) + qv::FIELD_MARK + key_flag(VK_SHIFT) + qv::FIELD_MARK +
                   (GetKeyState(VK_RBUTTON) < 0 ? "1" : "0");
        default:
            return std::string();
    }
}

}  // namespace

// Climbs the parents as long as they are objects with a type. A form is its own form; a parent
// without a type ends the climb, and the result is 0.
HWND form_of(HWND object) {
    HWND at = object;
    while (at && object_type_of(at) && object_type_of(at) != OT_WINDOW) at = GetParent(at);
    return at && object_type_of(at) == OT_WINDOW ? at : 0;
}

// The handler is an atom kept as a window property under the event's name. The search starts at
// the object and climbs to the form at most, so a parent's handler serves the controls inside it;
// 0 means none.
ATOM PM_FINDHANDLER(HWND object, WORD event) {
    if (event == EV_MENU) return kUnnamedHandler;
    const std::string key(event_name(event));
    if (key.empty()) return 0;
    for (HWND at = object; at;) {
        const WORD type = object_type_of(at);
        if (!type) return 0;
        if (const ATOM atom = GetProp(at, key.c_str())) {
            if (at != object) {
                const std::string name = atom_text(atom);
                // A name ending in a full stop holds for its own object only. Met on a parent, it
                // ends the search instead of letting it climb on.
                if (!name.empty() && name.back() == '.') return 0;
            }
            return atom;
        }
        if (type == OT_WINDOW) return 0;
        at = GetParent(at);
    }
    return 0;
}

// The low word of lParam is the object, 0 for the form itself, and the high word is the event. On
// FALSE nothing was queued, so deliver_event will not free a block given in wParam.
BOOL PM_RAISEEVENT(HWND form, DWORD lParam, WPARAM wParam) {
    if (PSFLAGS & PSF_BLOCKEVENTS) return FALSE;
    const HWND object = LOWORD(lParam) ? static_cast<HWND>(LOWORD(lParam)) : form;
    if (!PM_FINDHANDLER(object, HIWORD(lParam))) return FALSE;
    return PostMessage(form, PM_EVENTMESSAGE, wParam, static_cast<LPARAM>(lParam));
}

// Marks an object so that the next delivery of this event is dropped; repeated calls add up.
// Without a handler no mark is set and the reply is 0, since deliver_event returns before it could
// use the mark up.
WORD PM_SKIPEVENT(HWND form, HWND object, WORD event) {
    if (!form) form = form_of(object);
    if (!object) object = form;
    if (!object || !PM_FINDHANDLER(object, event)) return 0;
    const WORD skip = GetProp(object, "SKIP");
    // The property holds the event in its low byte and the count in its high byte. For event 5 a
    // first call stores 0x0105 and a second 0x0205; a mark for another event is replaced and
    // counting starts at 1.
    const WORD count = static_cast<WORD>((LOBYTE(skip) == event ? HIBYTE(skip) : 0) + 1);
    SetProp(object, "SKIP",
            static_cast<HANDLE>(MAKEWORD(static_cast<BYTE>(event), static_cast<BYTE>(count))));
    return count;
}

// The same code means different things by type: 4 is GOTFOCUS for a list box but LOSTFOCUS for a
// combo box. A result of 0 means that no event belongs to the code.
WORD PM_EVENTFORNOTIFY(WORD type, WORD code) {
    switch (type) {
        case OT_PUSHBUTTON:
        case OT_CHECKBOX:
        case OT_RADIOBUTTON:
        case OT_RADIOGROUP:
        case OT_PUSHBMP:
        case OT_RADIOBMP:
        case OT_CHECKBMP:
            // For these types the code is not looked at.
            return EV_CLICK;
        case OT_EDITFIELD:
        case OT_EDITBOX:
            return code == 0x100   ? EV_GOTFOCUS
                   : code == 0x200 ? EV_LOSTFOCUS
                   : code == 0x300 ? EV_CHANGED
                                   : 0;
        case OT_LISTBOX:
            return code == 4   ? EV_GOTFOCUS
                   : code == 5 ? EV_LOSTFOCUS
                   : code == 1 ? EV_CHANGED
                   : code == 2 ? EV_DBLCLK
                               : 0;
        case OT_COMBOBOX:
            return code == 3   ? EV_GOTFOCUS
                   : code == 4 ? EV_LOSTFOCUS
                   : code == 1 ? EV_CHANGED
                   : code == 7 ? EV_DROPDOWN
                   : code == 2 ? EV_DBLCLK
                               : 0;
        case OT_EDITTABLE:
            switch (code) {
                case 4:
                    return EV_GOTFOCUS;
                case 5:
                    return EV_LOSTFOCUS;
                case 25:
                    return EV_CHAR;
                case 12:
                    return EV_CHANGED;
                case 15:
                    return EV_POSCHANGED;
                case 18:
                    return EV_CLICK;
                case 11:
                    return EV_DBLCLK;
                case 20:
                    return EV_COLSIZE;
                case 77:
                    return EV_INSERTROW;
                case 78:
                    return EV_DELETEROW;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

// Frees its block at the end of the scope, and must not be copied because two owners would free it
// twice. In deliver_event it has to last until the parameters are built, as the row's text is read
// from the block.
struct RowBlock {
    explicit RowBlock(HGLOBAL b) : block(b) {}
    ~RowBlock() {
        if (block) GlobalFree(block);
    }
    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;
    HGLOBAL block;
};

// Delivers one event, or drops it at one of several checks. Their order matters: blocks in wParam
// are taken over before the first return, and skip marks are used up before the check for a
// running delivery, so a dropped event still counts against its mark.
void deliver_event(HWND form, WPARAM wParam, LPARAM lParam) {
    const HWND object = LOWORD(lParam) ? static_cast<HWND>(LOWORD(lParam)) : form;
    const WORD event = HIWORD(lParam);
    // Advised DDE data comes in a block that the form takes over.
    std::string advised;
    if (event == EV_DDEADVISE && wParam) {
        // The text is copied out before the block is freed, and wParam is cleared so that the dead
        // handle is not used further down.
        advised = block_text(static_cast<HGLOBAL>(wParam));
        GlobalFree(static_cast<HGLOBAL>(wParam));
        wParam = 0;
    }
    // An edit table's DELETEROW carries a block of the row, freed however the
    // delivery ends.
    const RowBlock deletedRow(event == EV_DELETEROW ? wParam : 0);
    if (!IsWindow(object)) return;
    ATOM handler = PM_FINDHANDLER(object, event);
    if (!handler) return;
    WORD type = object_type_of(object);
    std::string name = object_name(object).substr(0, kObjectNameMax);

    if (!LOWORD(lParam) && event == EV_MENU) {
        // A menu item: named by its owner, a full stop and the item's name, with
        // the handler of its table entry.
        const HGLOBAL table = menu_table_of(form);
        MenuEntry entry;
        if (!table || !read_menu_entry(table, wParam, entry)) return;
        const HWND owner = (entry.flags & 0x0040) ? form : menu_command_owner(form, table);
        // An owner that is no longer a window is replaced by the form, so the item still gets a
        // full name such as FORM.ITEM.
        name = (object_name(IsWindow(owner) ? owner : form) + "." + entry.name)
                   .substr(0, kObjectNameMax);
        // An entry with handler 0 is still delivered; its event then goes out without an asterisk
        // and name.
        handler = entry.handler;
        type = OT_MENU;
    } else if (event == EV_MENU) {
        // An item of a control's floating menu: the control is the object, the
        // item's table entry names the handler.
        MenuEntry entry;
        if (!read_menu_entry(menu_table_of(object), wParam, entry)) return;
        handler = entry.handler;
    }

    if (const WORD skip = GetProp(object, "SKIP"); skip && LOBYTE(skip) == event) {
        // Counts the mark down by one: 0x0205 becomes 0x0105, and a count of 1 removes the
        // property. A mark for another event is left alone.
        if (HIBYTE(skip) <= 1)
            RemoveProp(object, "SKIP");
        else
            SetProp(object, "SKIP", static_cast<HANDLE>(skip - 0x100));
        return;
    }
    if (event == EV_LOSTFOCUS) {
        // Not while the form is disabled or the object still has the focus: the
        // next GOTFOCUS goes with it.
        const HWND top = [&] {
            // Climbs to the outermost window, because a child window's own state can read as
            // enabled while the window around it is disabled.
            HWND at = form;
            while (GetParent(at)) at = GetParent(at);
            return at;
        }();
        // A nonzero wParam names a menu item, and then the focus counts as lost even though
        // GetFocus still returns the object.
        if (!IsWindowEnabled(form) || !IsWindowEnabled(top) || (!wParam && GetFocus() == object)) {
            PM_SKIPEVENT(form, object, EV_GOTFOCUS);
            return;
        }
    }
    if (event == EV_INACTIVATED && object == form && !IsWindowEnabled(form)) {
        // A form disabled (a modal window of its own is up): the activation
        // that comes back with the modal window's end is not told either.
        PM_SKIPEVENT(form, object, EV_ACTIVATED);
        return;
    }
    // A minimised form is not told that it got the focus, so the LOSTFOCUS that follows is skipped
    // too and the two stay paired.
    if (event == EV_GOTFOCUS && object == form && IsIconic(form)) {
        PM_SKIPEVENT(form, object, EV_LOSTFOCUS);
        return;
    }
    const bool getEvent = (PSFLAGS & PSF_GETEVENT) != 0;
    // While a RUN_EVENT command is being submitted, further events are dropped, not kept for
    // later. With GET_EVENT waiting they pass, as they answer the wait instead of starting another
    // command.
    if (eventInDelivery && !getEvent) return;

    std::optional<std::string> parameters = event == EV_DDEADVISE
                                                ? std::optional<std::string>(advised)
                                                : event_parameters(object, type, event, wParam);
    if (!parameters) return;
    const bool withParameters = !parameters->empty();
    const std::string rpst = atom_text(GetProp(form, "RPST"));
    const std::string handlerName = atom_text(handler);
    // EventNames holds only views, so the RPST text, the object's name and the handler's name are
    // kept in variables that outlive the building of the text.
    const EventNames names{rpst, name, object_type_name(type), event_name(event), handlerName};
    const std::string text =
        getEvent ? event_record(names, withParameters) : run_event_command(names, withParameters);

    if (!getEvent) eventInDelivery = static_cast<DWORD>(lParam);
    // The parameters travel apart from the text, which ends in a mark or comma when they follow;
    // empty ones are passed as null.
    const HGLOBAL result = PM_SUBMITREQUEST(HSESSION, text.c_str(),
                                            withParameters ? parameters->data() : nullptr, 9, 0);
    if (getEvent) return;
    eventInDelivery = 0;
    // A result block is freed here unread; for a command without one the user hears a beep.
    if (result)
        GlobalFree(result);
    else
        MessageBeep(0);
}

// Waits for one event on behalf of GET_EVENT. The loop ends when the flag is cleared during a
// dispatch, when the watched window is gone, on WM_QUIT, or in mode 1 as soon as the queue is
// empty. With window 0 no window is watched.
void PM_WAITFOREVENT(HWND window, WORD mode) {
    PSFLAGS |= PSF_GETEVENT;
    MSG msg{};
    while ((PSFLAGS & PSF_GETEVENT) && (!window || IsWindow(window))) {
        const bool got =
            mode == 1 ? PeekMessage(&msg, 0, 0, 0, PM_REMOVE) : GetMessage(&msg, 0, 0, 0);
        if (!got || msg.message == WM_QUIT) {
            // The quit message has been taken from the queue here, so it is posted again with its
            // exit code for the message loop outside.
            if (msg.message == WM_QUIT) PostQuitMessage(msg.wParam);
            break;
        }
        if (PM_FILTERMESSAGE(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The flag still being set means that the wait ended without an event. It is cleared before
    // the empty reply, so later events go out as RUN_EVENT commands again.
    if (PSFLAGS & PSF_GETEVENT) {
        PSFLAGS &= static_cast<WORD>(~PSF_GETEVENT);
        reply_empty(HRQST);
    }
}

}  // namespace quorvue
