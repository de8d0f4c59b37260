/*
 * Carries out the SYSTEM calls that the engine sends as one marked text.
 * install_callback_answerers ties each callback letter to its handler. PM_SYSTEMMETHOD splits the
 * text into a method name and arguments, compares the name with one method after another and
 * replies on the request with the text a helper returns; an unknown method gets an empty reply.
 * GET_EVENT leaves its reply to PM_WAITFOREVENT. RUN only stores a command line and starts a
 * timer, so the command itself runs after the reply.
 */
#include "system_methods.h"

#include <string>
#include <string_view>
#include <vector>

#include "control_methods.h"
#include "control_properties.h"
#include "definition.h"
#include "events.h"
#include "fonts.h"
#include "menu_builder.h"
#include "name_tables.h"
#include "next_part.h"
#include "object_registry.h"
#include "property_request.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "startup.h"
#include "system_dialogs.h"
#include "system_monitor.h"
#include "win/cursor.h"
#include "win/gdi.h"
#include "win/mdi.h"
#include "win/message_box.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/timers.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue {

namespace {

constexpr win::UINT kDrawRequest = win::WM_USER + 103;
// Has to equal kCommandTimer in system_monitor.cpp: the monitor's timer handling takes id 0 as the
// order to run its command line.
constexpr win::UINT kRunTimer = 0;
constexpr win::UINT kRunDelay = 200;

void reply_text(win::WORD request, const std::string& text) {
    reply_request(request, text.c_str(), static_cast<win::DWORD>(text.size()));
}

// DESTROY of a window or control: 1 when it is gone.
std::string destroy_object(const std::string& name, win::WORD flag) {
    if (name == "SYSTEM") {
        // The server window is closed at once unless a flag is given. The main window's close is
        // only posted, so this call can still return its count before the main window acts on it.
        if (flag == 0) win::SendMessage(server_window(), win::WM_CLOSE, 0, 0);
        win::PostMessage(hwndMain, win::WM_CLOSE, 0, 0);
        return std::to_string(topLevelWindows);
    }
    const win::HWND hwnd = find_object(name);
    if (!hwnd) return {};
    const win::WORD type = object_type_of(hwnd);
    if (type == OT_WINDOW) {
        // While this flag is set the window is not destroyed: it only gets the "DSTF" mark, and
        // "0" reports that it still exists.
        if (PSFLAGS & PSF_QUERYEND) {
            win::SetProp(hwnd, "DSTF", 1);
            return "0";
        }
        const win::HWND parent = win::GetParent(hwnd);
        // An MDI child has to be removed through its client window, which keeps its own record of
        // the children; DestroyWindow would bypass that.
        if (parent && object_type_of(parent) == OT_MDICLIENT)
            win::SendMessage(parent, win::WM_MDIDESTROY, hwnd, 0);
        else
            win::DestroyWindow(hwnd);
    } else if (type != OT_MDICLIENT) {
        // The tab chain closes over the control.
        const win::HWND next = win::GetProp(hwnd, "TBN");
        const win::HWND previous = win::GetProp(hwnd, "TBP");
        // In a chain A, B, C, taking out B makes C the next of A and A the previous of C, while B
        // is left pointing to itself. This happens before the form is told, while the handles are
        // still valid.
        if (next && previous && next != hwnd) {
            win::SetProp(previous, "TBN", next);
            win::SetProp(next, "TBP", previous);
            win::SetProp(hwnd, "TBN", hwnd);
            win::SetProp(hwnd, "TBP", hwnd);
        }
        // The form receives the control's handle with WM_CLOSE and decides what happens. The
        // handle is therefore tested afterwards instead of assuming success.
        if (const win::HWND form = form_of(hwnd)) win::SendMessage(form, win::WM_CLOSE, hwnd, 0);
    }
    return win::IsWindow(hwnd) ? "0" : "1";
}

void set_cursor(const std::string& letter) {
    win::UINT id = win::IDC_ARROW;
    // Only the first letter counts, and an empty or unknown one gives the arrow.
    switch (letter.empty() ? 'A' : letter[0]) {
        case 'I':
            id = win::IDC_IBEAM;
            break;
        case 'H':
            id = win::IDC_WAIT;
            break;
        case 'C':
            id = win::IDC_CROSS;
            break;
        case 'V':
            id = win::IDC_UPARROW;
            break;
        default:
            break;
    }
    win::SetCursor(win::LoadCursor(0, win::MAKEINTRESOURCE(static_cast<win::WORD>(id))));
}

std::string draw(const std::string& name, win::WORD flag) {
    const win::HWND hwnd = find_object(name);
    const bool window = hwnd && object_type_of(hwnd) == OT_WINDOW;
    if (window) {
        // Without WS_CLIPCHILDREN, drawing on the window is no longer cut out where its child
        // controls lie. The style is not put back here.
        const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE));
        win::SetWindowLong(hwnd, win::GWL_STYLE,
                           static_cast<win::LONG>(style & ~win::WS_CLIPCHILDREN));
    }
    // The object's handle travels in the low word and 1 in the high word. The request is sent for
    // other objects too, but only a window yields the reply "1".
    win::SendMessage(server_window(), kDrawRequest, flag, win::MAKELONG(hwnd, 1));
    return window ? "1" : std::string();
}

std::string text_rect(const std::string& name, const std::string& arguments) {
    const win::HWND hwnd = find_object(name);
    const std::string text = value_field(arguments, 1);
    const win::UINT flags = static_cast<win::WORD>(value_short(value_field(arguments, 2)));
    win::RECT r{0, 0, value_short(value_field(arguments, 3)), 0};
    win::HFONT made = 0;
    win::HFONT font = 0;
    // An existing object supplies both the font and the client width, so the width and font fields
    // matter only when no object is found.
    if (hwnd) {
        font = static_cast<win::HFONT>(win::SendMessage(hwnd, win::WM_GETFONT, 0, 0));
        win::GetClientRect(hwnd, &r);
    } else if (const std::string description = value_field(arguments, 4); !description.empty()) {
        made = PM_CREATEFONT(0, description, nullptr);
        font = made;
    }
    // With no object the handle is 0, and GetDC then gives the screen's device context to measure
    // on.
    const win::HDC dc = win::GetDC(hwnd);
    const win::HGDIOBJ was = font ? win::SelectObject(dc, font) : 0;
    // DT_CALCRECT draws nothing and only adjusts the rectangle. Its left and top are 0, so right
    // and bottom are the width and height of the text.
    win::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | win::DT_CALCRECT);
    // The font must be out of the device context before it is deleted, and only a font made here
    // is deleted; the object's own font still belongs to the object.
    if (font) win::SelectObject(dc, was);
    win::ReleaseDC(hwnd, dc);
    if (made) win::DeleteObject(made);
    return std::to_string(r.right) + qv::FIELD_MARK + std::to_string(r.bottom);
}

}  // namespace

// OBJECTLIST(object, type): the names of the registered objects of the type
// inside the object, then a window's menu items.
std::string object_list(const std::string& name, const std::string& typeName) {
    // Stays 0 for an empty name and for SYSTEM, which switches off the containment test below. An
    // unknown name gives an empty list.
    win::HWND within = 0;
    const bool system = name == "SYSTEM";
    if (!name.empty() && !system) {
        within = find_object(name);
        if (!within) return {};
    }
    // Type 0 stands for every type; a type name that matches none ends the call with an empty
    // list.
    win::WORD type = 0;
    if (!typeName.empty()) {
        for (win::WORD t = 1; t <= kLastObjectType && !type; ++t)
            if (object_type_name(t) == typeName) type = t;
        if (!type) return {};
    }
    std::vector<std::string> names;
    if (type != OT_MENU) {
        // The server window's properties serve as the registry, with the object's name as key and
        // its window handle as value. Other properties and handles of windows that are gone are
        // sorted out by the tests that follow.
        win::EnumProps(server_window(), [&](win::HWND, win::LPCSTR key, win::HANDLE value) {
            if (win::IS_INTATOM(key) || !key) return win::TRUE;
            const win::HWND hwnd = static_cast<win::HWND>(value);
            if (!win::IsWindow(hwnd) || !object_type_of(hwnd)) return win::TRUE;
            if (type && object_type_of(hwnd) != type) return win::TRUE;
            if (within && !win::IsChild(within, hwnd)) return win::TRUE;
            // For SYSTEM, windows with a parent and the child style, such as MDI children, do not
            // count as top-level. Windows that are merely owned by another stay in the list.
            if (system && type == OT_WINDOW && win::GetParent(hwnd) &&
                (static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE)) & win::WS_CHILD))
                return win::TRUE;
            names.emplace_back(key);
            return win::TRUE;
        });
    }
    if (within && object_type_of(within) == OT_WINDOW && (!type || type == OT_MENU)) {
        const std::string owner = object_name(within);
        // A window can have two menu tables, one in its window word and one in the "MTBL"
        // property; items of both are listed as the window's name, a dot and the item's name.
        for (const win::HGLOBAL table :
             {static_cast<win::HGLOBAL>(win::GetWindowWord(within, kWordMenuTable)),
              static_cast<win::HGLOBAL>(win::GetProp(within, "MTBL"))}) {
            if (!table) continue;
            const win::WORD count = menu_item_count(table);
            for (win::WORD n = 1; n <= count; ++n) {
                MenuEntry entry;
                if (read_menu_entry(table, n, entry) && !entry.name.empty())
                    names.push_back(owner + "." + entry.name);
            }
        }
    }
    return qv::join(names, qv::FIELD_MARK);
}

void PM_SYSTEMMETHOD(win::LPSTR text, win::WORD request) {
    if (!text || text[0] != qv::PART_MARK) return reply_empty(request);
    const std::string body(text + 1);
    // For the mark, OBJECTLIST, mark, MAIN, mark, WINDOW, the method is OBJECTLIST, first is MAIN
    // and second is WINDOW. Further marks stay inside second, and missing parts are empty.
    const std::size_t nameEnd = body.find(qv::PART_MARK);
    const std::string method = body.substr(0, nameEnd);
    // All arguments; the first up to the next PART_MARK; the rest after it.
    const std::string all = nameEnd == std::string::npos ? std::string() : body.substr(nameEnd + 1);
    const std::size_t firstEnd = all.find(qv::PART_MARK);
    const std::string first = all.substr(0, firstEnd);
    const std::string second =
        firstEnd == std::string::npos ? std::string() : all.substr(firstEnd + 1);
    const auto number = [](const std::string& part) {
        return static_cast<win::WORD>(part_number(part.c_str()));
    };
    // Looked up for every method, although only the dialogs and GET_EVENT use it. When the first
    // argument names no object it is 0, and a dialog then opens without an owner.
    const win::HWND owner = find_object(first);

    if (method == "BEEP") {
        win::MessageBeep(number(first));
        return reply_text(request, "1");
    }
    if (method == "CREATE") {
        // The definitions can contain PART_MARK themselves, so the whole argument text is handed
        // on and not just the first part.
        const win::HWND window = PM_CREATEFROMDEFINITIONS(all, 0);
        return reply_text(request, window ? std::to_string(topLevelWindows) : std::string());
    }
    if (method == "CURSOR") {
        set_cursor(first);
        return reply_text(request, "1");
    }
    if (method == "CHOOSECOLOR") return reply_text(request, choose_colour(owner, second));
    if (method == "CHOOSEFONT") return reply_text(request, choose_font(owner, second));
    if (method == "CHOOSEFILE") return reply_text(request, choose_file(owner, second));
    if (method == "PRINTSETUP") return reply_text(request, print_setup(owner));
    if (method == "DESTROY") return reply_text(request, destroy_object(first, number(second)));
    if (method == "DRAW") return reply_text(request, draw(first, number(second)));
    if (method == "FLUSH")
        return reply_text(request, std::to_string(PM_FLUSHINPUT(win::FALSE, number(first) != 0)));
    if (method == "GET_EVENT") {
        // GET_EVENT(window, mode): the reply goes when the next event comes.
        if (!first.empty() && !(owner && object_type_of(owner) == OT_WINDOW))
            return reply_empty(request);
        return PM_WAITFOREVENT(owner, number(second));
    }
    if (method == "OBJECTLIST") {
        const std::string list = object_list(first, second);
        return reply_text(request, list);
    }
    if (method == "RUN") {
        // The monitor runs the command after this request.
        win::SetWindowText(monitor_command_line(), all.c_str());
        // When the timer fires, the monitor kills it and runs the text then in its command line. A
        // second RUN within the 200 ms replaces the text and restarts the timer, so one command is
        // run.
        win::SetTimer(monitor_window(), kRunTimer, kRunDelay, nullptr);
        return reply_text(request, "1");
    }
    if (method == "RUNWIN") return reply_text(request, run_program(first, second));
    if (method == "RUNHELP") return reply_text(request, run_help(first, second));
    if (method == "TEXTRECT") return reply_text(request, text_rect(first, second));
    if (method == "WINCOUNT") return reply_text(request, std::to_string(topLevelWindows));
    reply_empty(request);
}

void install_callback_answerers() {
    set_callback_answerer('U', PM_SYSTEMMETHOD);
    set_callback_answerer('M', PM_CONTROLMETHOD);
    // Reading and setting a property share one handler; the captureless lambdas add the mode that
    // the letter stands for.
    set_callback_answerer(
        'G', [](win::LPSTR text, win::WORD request) { PM_PROPERTYREQUEST(text, request, PR_GET); });
    set_callback_answerer(
        'S', [](win::LPSTR text, win::WORD request) { PM_PROPERTYREQUEST(text, request, PR_SET); });
}

}  // namespace quorvue
