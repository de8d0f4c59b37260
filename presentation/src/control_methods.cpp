/*
 * Runs a method named in a callback text on a window or control and sends its answer back as text.
 * PM_CONTROLMETHOD splits the text, finds the object and passes the rest to control_method, which
 * first takes the methods open to all types and then chooses by type. List and combo boxes share
 * one routine through a table of message numbers. Positions in requests and replies count from 1,
 * while the control messages count from 0, so the conversions sit next to the messages. A method
 * that does not apply answers empty text, and the request still gets its reply.
 */
#include "control_methods.h"

#include <string>
#include <vector>

#include "control_properties.h"
#include "dde_links.h"
#include "definition.h"
#include "edit_table.h"
#include "events.h"
#include "list_items.h"
#include "mdi_windows.h"
#include "menu_items.h"
#include "name_tables.h"
#include "object_registry.h"
#include "picture_controls.h"
#include "outline_list.h"
#include "property_request.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/global_lock.h"
#include "win/mdi.h"
#include "win/paint.h"
#include "win/window.h"

namespace quorvue {

namespace {

// Stands in an event property for "qualified, but without a handler name". String atoms start at
// 0xC000, so it cannot be mistaken for one, and it must not be passed to DeleteAtom.
constexpr win::ATOM kNoName = 0x8000;
constexpr std::size_t kHandlerNameMax = 119;

// What differs between list and combo boxes for the methods below. Both tables are filled by
// position, so their order has to follow the fields.
struct ItemMessages {
    win::UINT count, length, text, insert, add, remove, find, findExact;
    win::LRESULT error;
    win::DWORD sortStyle;
};
constexpr ItemMessages kListItems{
    win::LB_GETCOUNT,  win::LB_GETTEXTLEN,   win::LB_GETTEXT,    win::LB_INSERTSTRING,
    win::LB_ADDSTRING, win::LB_DELETESTRING, win::LB_FINDSTRING, win::LB_FINDSTRINGEXACT,
    win::LB_ERR,       win::LBS_SORT};
constexpr ItemMessages kComboItems{
    win::CB_GETCOUNT,  win::CB_GETLBTEXTLEN, win::CB_GETLBTEXT,  win::CB_INSERTSTRING,
    win::CB_ADDSTRING, win::CB_DELETESTRING, win::CB_FINDSTRING, win::CB_FINDSTRINGEXACT,
    win::CB_ERR,       win::CBS_SORT};

// The PART_MARK parts of the arguments.
std::string part(const std::string& arguments, std::size_t n) {
    return std::string(qv::field(arguments, qv::PART_MARK, n));
}

long count_of(win::HWND hwnd, const ItemMessages& m) {
    return static_cast<long>(win::SendMessage(hwnd, m.count, 0, 0));
}

// The block belongs to this function once PM_GETITEMTEXT has answered, so it is freed after its
// text is copied. The index counts from 1; callers also pass 0 on unchanged.
std::string item_text(win::HWND hwnd, const ItemMessages& m, long index) {
    const win::HGLOBAL block = PM_GETITEMTEXT(hwnd, m.count, m.length, m.text, m.error, index);
    if (!block) return {};
    std::string text = win::block_text(block);
    win::GlobalFree(block);
    return text;
}

std::string list_method(win::HWND hwnd, const ItemMessages& m, const std::string& method,
                        const std::string& arguments) {
    // Both are worked out before the method is known. For POS_BY_TEXT the first argument is the
    // text to search for, and position is not used.
    const long count = count_of(hwnd, m);
    const long position = value_long(part(arguments, 1));
    if (method == "INSERT") {
        // The insert message puts an item where it is told even in a sorted box, which would break
        // the order; the add message lets the control find the place.
        const bool sorted =
            (static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE)) & m.sortStyle) != 0;
        // The limit is one more than the count, since a new item can also go behind the last: with
        // 4 items, 5 is still a place.
        return PM_INSERTITEMS(hwnd, m.count, sorted ? m.add : m.insert, part(arguments, 2),
                              PM_LISTINDEX(position, count + 1));
    }
    if (method == "DELETE") {
        // Position 0 deletes nothing and only answers a text.
        if (position == 0) return item_text(hwnd, m, 0);
        const win::WORD at = PM_LISTINDEX(position, count);
        if (!at) return {};
        // Has to be read before the deletion, after which the position belongs to the next item.
        std::string old = item_text(hwnd, m, at);
        PM_DELETEITEM(hwnd, m.count, m.remove, at);
        return old;
    }
    if (method == "UPDATE") {
        // Only a control carrying the BMAP property has item data to update.
        if (!win::GetProp(hwnd, "BMAP")) return {};
        return PM_SETITEMDATA(hwnd, position, part(arguments, 2));
    }
    if (method == "TEXT_BY_POS") {
        if (position == 0) return item_text(hwnd, m, 0);
        const win::WORD at = PM_LISTINDEX(position, count);
        return at ? item_text(hwnd, m, at) : std::string();
    }
    if (method == "POS_BY_TEXT") {
        const std::string text = part(arguments, 1);
        const long start = value_long(part(arguments, 2));
        const bool exact = value_short(part(arguments, 3)) != 0;
        // The control starts its search behind the index it is given and wraps round at the end.
        // Start 3 is sent as index 2, so the fourth item is tried first; no start, or one that
        // PM_LISTINDEX refuses, is sent as -1 and begins with the first item.
        const win::WORD from = start ? PM_LISTINDEX(start, count) : 0;
        const win::LRESULT found = win::SendMessage(hwnd, exact ? m.findExact : m.find,
                                                    static_cast<win::WPARAM>(from ? from - 1 : -1),
                                                    reinterpret_cast<win::LPARAM>(text.c_str()));
        // A hit at index 4 answers "5", and a failed search "0".
        return std::to_string(found >= 0 ? found + 1 : 0);
    }
    return {};
}

std::string edit_method(win::HWND hwnd, const std::string& method, const std::string& arguments) {
    if (method == "INSERT") {
        // The selection is read before the text replaces it, because the answer is where the
        // insertion began: a selection from 4 to 7 answers "5". The first argument, a position for
        // lists, is not looked at here.
        const win::DWORD sel =
            static_cast<win::DWORD>(win::SendMessage(hwnd, win::EM_GETSEL, 0, 0));
        const std::string text = part(arguments, 2);
        win::SendMessage(hwnd, win::EM_REPLACESEL, 0, reinterpret_cast<win::LPARAM>(text.c_str()));
        return std::to_string(win::LOWORD(sel) + 1);
    }
    if (method == "UNDO") return std::to_string(win::SendMessage(hwnd, win::EM_UNDO, 0, 0));
    return {};
}

// Answers how an event is qualified and, when a second argument is present, changes it. The reply
// is the state, FIELD_MARK and the handler name: 1 when the object has its own entry, 2 when
// PM_FINDHANDLER finds one without that, 0 when there is none.
std::string qualify_event(win::HWND hwnd, const std::string& arguments) {
    const std::string name = part(arguments, 1);
    const win::WORD event = event_number(name);
    // The name must also match the table's own spelling, because that spelling is the property key
    // used below.
    if (!event || name != event_name(event)) return {};
    const std::string key(event_name(event));
    const win::ATOM own = win::GetProp(hwnd, key.c_str());
    const win::ATOM found = PM_FINDHANDLER(hwnd, event);
    const int state = own ? 1 : found ? 2 : 0;
    std::string reply = std::to_string(state) + qv::FIELD_MARK;
    // The name is copied before the change below, which may delete the very atom it comes from.
    if (found && found != kNoName) reply += atom_text(found).substr(0, kHandlerNameMax);
    const std::string change = part(arguments, 2);
    // Counting the parts tells a missing second argument, a mere question, from an empty one,
    // which removes the object's own handler.
    if (qv::count_parts(arguments, qv::PART_MARK) < 2) return reply;
    // The window property holds one reference to the atom, given back here once the property is
    // gone.
    if (own && own != kNoName) {
        win::RemoveProp(hwnd, key.c_str());
        win::DeleteAtom(own);
    }
    if (value_short(value_field(change, 1)) == 1) {
        const std::string handler = value_field(change, 2);
        if (const win::ATOM was = win::GetProp(hwnd, key.c_str()); was == kNoName)
            win::RemoveProp(hwnd, key.c_str());
        const win::ATOM atom = handler.empty() ? kNoName : win::AddAtom(handler.c_str());
        // If the property cannot be stored nothing would hold the new atom, so its reference is
        // given back at once.
        if (atom && !win::SetProp(hwnd, key.c_str(), atom) && atom != kNoName)
            win::DeleteAtom(atom);
    }
    return reply;
}

}  // namespace

// The order matters: event, menu and DDE methods are taken before the type is looked at, so they
// reach objects of types the switch does not know. PM_MENUMETHOD gets the name without its
// "MENU_", PM_DDEMETHOD the whole name.
std::string control_method(win::HWND hwnd, win::WORD type, const std::string& method,
                           const std::string& arguments) {
    if (method == "QUALIFY_EVENT") return qualify_event(hwnd, arguments);
    if (method.compare(0, 5, "MENU_") == 0) return PM_MENUMETHOD(method.substr(5), hwnd, arguments);
    if (method.compare(0, 3, "DDE") == 0) return PM_DDEMETHOD(hwnd, method, arguments);
    switch (type) {
        case OT_LISTBOX:
            // The outline gets the first chance at a list box; nullopt from it lets the plain list
            // methods run.
            if (std::optional<std::string> answer = outline_method(hwnd, method, arguments))
                return *answer;
            return list_method(hwnd, kListItems, method, arguments);
        case OT_COMBOBOX:
            return list_method(hwnd, kComboItems, method, arguments);
        case OT_EDITFIELD:
        case OT_EDITBOX:
            return edit_method(hwnd, method, arguments);
        case OT_EDITTABLE:
            return edit_table_method(hwnd, method, arguments).value_or("");
        case OT_WINDOW: {
            if (method == "SCROLL") {
                win::ScrollWindow(hwnd, value_short(part(arguments, 1)),
                                  value_short(part(arguments, 2)), nullptr, nullptr);
                // Paints the strip uncovered by the scrolling now instead of when the message
                // queue runs dry.
                win::UpdateWindow(hwnd);
                return "1";
            }
            const win::HWND client = frame_client_of(hwnd);
            if (!client) return {};
            // Going through WORD keeps a negative number from spreading its sign into the upper
            // bits of a wider WPARAM.
            const win::WPARAM flags = static_cast<win::WORD>(value_short(part(arguments, 1)));
            if (method == "MDICASCADE")
                win::SendMessage(client, win::WM_MDICASCADE, flags, 0);
            else if (method == "MDITILE")
                win::SendMessage(client, win::WM_MDITILE, flags, 0);
            else if (method == "MDIICONARRANGE")
                win::SendMessage(client, win::WM_MDIICONARRANGE, 0, 0);
            else
                return {};
            return "1";
        }
        default:
            return {};
    }
}

void PM_CONTROLMETHOD(win::LPSTR text, win::WORD request) {
    const std::string body =
        text && text[0] == qv::PART_MARK ? std::string(text + 1) : std::string();
    const std::size_t objectEnd = body.find(qv::PART_MARK);
    std::string reply;
    // An object and at least one character behind its mark are required; anything less, a null
    // text included, falls through to the empty reply.
    if (objectEnd != std::string::npos && objectEnd + 1 < body.size()) {
        const std::string object = body.substr(0, objectEnd);
        const std::string rest = body.substr(objectEnd + 1);
        const std::size_t methodEnd = rest.find(qv::PART_MARK);
        const std::string method = rest.substr(0, methodEnd);
        // Keeps its inner marks, which part() later uses to split the arguments.
        const std::string arguments =
            methodEnd == std::string::npos ? std::string() : rest.substr(methodEnd + 1);
        const win::DWORD found = PM_FINDOBJECT(object);
        const win::WORD type = win::HIWORD(found);
        const win::HWND hwnd = win::LOWORD(found);
        // The high word only rules out results from 0xFE00 up; the type that picks the method is
        // asked from the window itself.
        if (found && type < 0xFE00 && hwnd && win::IsWindow(hwnd))
            reply = control_method(hwnd, object_type_of(hwnd), method, arguments);
    }
    reply_request(request, reply.c_str(), static_cast<win::DWORD>(reply.size()));
}

}  // namespace quorvue
