// The Properties window over two outline controls.
#include "props_window.h"

#include <cstring>
#include <string>
#include <vector>

#include "app_objects.h"
#include "controls/trv.h"
#include "debug_state.h"
#include "debugger_dialogs.h"
#include "frame.h"
#include "qv/marks.h"
#include "win/cursor.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/mdi.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;
using namespace trv;

// Shows windows and their controls in one outline and the properties of the chosen one in a
// second, both under one MDI child whose state is g_props. refill_controls lists the objects and
// ends by refilling the properties, while a changed selection refills the properties alone for the
// name in current. Choosing a property sends a request to the frame. When an outline loses the
// focus its selection is remembered and taken off, to be set again on return. Both outlines are
// subclassed for the debugger's keys, and close undoes what create set up.
constexpr UINT kRefillBoth = 1037, kRefillProps = 1038, kRefreshProps = 1039,
               kPropertyRequest = 1040;
constexpr int kControlsId = 100, kPropsId = 101;
// Object names are kept to this many characters.
constexpr std::size_t kNameSize = 131;
constexpr char kPicture1[] = "TRVBMP1", kPicture2[] = "TRVBMP2";

// previous is the object the property list was last filled for, which lets an unforced refill of
// the same object stop early. The two filling flags turn away a refill started while one is
// running. previous_procs holds the outlines' own window procedures, the controls' at 0 and the
// properties' at 1.
struct Props {
    HWND window = 0, controls = 0, properties = 0;
    int controls_selection = -1, props_selection = -1;
    std::string previous, current;
    HWND last_focus = 0;
    bool filling_controls = false, filling_props = false;
    bool clicked = false;  // a left button press is under way
    std::vector<LONG> previous_procs{0, 0};
};
Props g_props;

std::string item_text(HWND outline, int item) {
    char text[256] = {};
    // The buffer's size, 256, is passed in its own first two bytes, so it has to be written before
    // the message is sent.
    const WORD size = sizeof text;
    std::memcpy(text, &size, sizeof size);
    if (SendMessage(outline, TRV_GETTEXT, static_cast<WPARAM>(item),
                    reinterpret_cast<LPARAM>(text)) < 0)
        return {};
    return text;
}

int selection(HWND outline) {
    return static_cast<int>(SendMessage(outline, TRV_GETSEL, 0, 0));
}

void add(HWND outline, const std::string& parent, const std::string& items, WORD level,
         char delimiter) {
    const char mark[2] = {delimiter, 0};
    // The record points into the caller's strings, which is enough because SendMessage returns
    // after the control has handled the message.
    TRVADDREC rec{parent.c_str(), items.c_str(), level, mark, 1, {0, 0}};
    SendMessage(outline, TRV_ADDITEMS, 0, reinterpret_cast<LPARAM>(&rec));
    SendMessage(outline, TRV_ENDADD, 0, 0);
}

// Clears an outline and makes it anew with the pictures it holds.
bool make_outline(HWND outline, const char* name) {
    // Drawing stays off until redraw_on, which each caller has to run afterwards, on failure too.
    SendMessage(outline, WM_SETREDRAW, FALSE, 0);
    SendMessage(outline, TRV_CLEAR, 0, 0);
    // The pictures are kept as window properties, so a refill uses the loaded ones again. A second
    // picture means two levels, as in the controls outline.
    const HBITMAP pictures[2] = {static_cast<HBITMAP>(GetProp(outline, kPicture1)),
                                 static_cast<HBITMAP>(GetProp(outline, kPicture2))};
    const int levels = pictures[1] ? 2 : 1;
    return TRVCREATEOUTLINE(outline, name, levels, 0, pictures) != 0;
}

void redraw_on(HWND outline) {
    SendMessage(outline, WM_SETREDRAW, TRUE, 0);
    SendMessage(outline, TRV_REDRAWN, 0, 0);
    InvalidateRect(outline, nullptr, TRUE);
}

// The wait cursor, the focus away and the mouse with the frame while an
// outline is refilled; what was there before comes back after.
class Busy {
  public:
    explicit Busy(HWND outline) : outline_(outline) {
        SetProp(outline, "PREVCURSOR", SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT))));
        SetProp(outline, "PREVFOCUS", GetFocus());
        SetFocus(0);
        SetCapture(g_dbg.hwndFrame);
    }
    ~Busy() {
        ReleaseCapture();
        SetCursor(static_cast<HCURSOR>(RemoveProp(outline_, "PREVCURSOR")));
        const HWND focus = static_cast<HWND>(RemoveProp(outline_, "PREVFOCUS"));
        if (focus && IsWindow(focus)) SetFocus(focus);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    HWND outline_;
};

void refill_properties(bool force) {
    Props& p = g_props;
    if (p.filling_props || !p.properties) return;
    p.filling_props = true;
    const std::string object = IsEventContext() ? p.current : std::string();
    SetWindowText(p.window, object.empty() ? "Properties" : ("Properties - " + object).c_str());
    // Without force, the object of the last filling is left as it is. Two empty names match as
    // well, so a list that stays unavailable is not rebuilt.
    if (!force && object == p.previous) {
        p.filling_props = false;
        return;
    }
    {
        const Busy busy(p.properties);
        // The scroll position is read before the outline is emptied and set again after it is
        // filled.
        const auto top = SendMessage(p.properties, TRV_GETTOP, 0, 0);
        make_outline(p.properties, "Vars");
        if (object.empty()) {
            add(p.properties, "", "<Properties are not available>", 0, qv::RECORD_MARK);
            p.props_selection = 0;
        } else {
            int count = 0;
            const std::string names = GetPropertyNames(object, &count);
            // GetProperty is given parallel lists, so the object is repeated once for each name:
            // three names need "OBJ" three times, joined by record marks.
            std::vector<std::string> objects(static_cast<std::size_t>(count), object);
            const std::optional<std::string> values =
                GetProperty(qv::join(objects, qv::RECORD_MARK), names);
            const std::string lines =
                PropertyLines(names, values.value_or(""), values.has_value(), MarkCharacters());
            add(p.properties, "", lines, 0, qv::RECORD_MARK);
        }
        if (p.props_selection < 0) p.props_selection = 0;
        SendMessage(p.properties, TRV_SETSEL, static_cast<WPARAM>(p.props_selection), 0);
        SendMessage(p.properties, TRV_SETTOP, static_cast<WPARAM>(top), 0);
        redraw_on(p.properties);
        p.previous = object;
    }
    // Cleared after Busy has put the focus back, so a refill set off by that focus change would
    // return at once.
    p.filling_props = false;
}

void refill_controls() {
    Props& p = g_props;
    if (p.filling_controls || !p.controls) return;
    p.filling_controls = true;
    p.previous.clear();
    p.current.clear();
    bool ok = make_outline(p.controls, "Controls");
    if (ok) {
        const std::string windows = ListWindows();
        if (windows.empty()) {
            add(p.controls, "", "<Windows/Controls are not available>", 0, qv::FIELD_MARK);
        } else {
            add(p.controls, "", windows, 0, qv::FIELD_MARK);
            // Each window's name is the parent under which its controls are added at level 1, so
            // the windows have to be in the outline first.
            for (std::string_view window : qv::split(windows, qv::FIELD_MARK)) {
                const std::string controls = ListControls(window);
                if (!controls.empty())
                    add(p.controls, std::string(window), controls, 1, qv::FIELD_MARK);
            }
        }
        if (p.controls_selection < 0) p.controls_selection = 0;
        SendMessage(p.controls, TRV_SETSEL, static_cast<WPARAM>(p.controls_selection), 0);
        p.current = item_text(p.controls, selection(p.controls)).substr(0, kNameSize);
    }
    redraw_on(p.controls);
    p.filling_controls = false;
    // During create the properties outline does not exist yet, and this call returns at once.
    if (ok) refill_properties(true);
}

void focus_notification(HWND outline, WORD code, int& remembered) {
    Props& p = g_props;
    if (code == TRVN_KILLFOCUS) {
        remembered = selection(outline);
        SendMessage(outline, TRV_SETSEL, static_cast<WPARAM>(-1), 0);
        p.last_focus = outline;
        return;
    }
    // TRVN_SETFOCUS
    if (!p.clicked && remembered >= 0)
        SendMessage(outline, TRV_SETSEL, static_cast<WPARAM>(remembered), 0);
    // A click that brought the focus skips the restoring above, since the click chooses its own
    // item; the flag covers that one focus change.
    p.clicked = false;
}

void choose_property(bool raw) {
    Props& p = g_props;
    const std::string line = item_text(p.properties, selection(p.properties));
    const std::string name = line.substr(0, line.find(' '));
    if (name.empty()) return;
    if (name.back() == '.') {
        MessageBeep(0);
        return;
    }
    // Taken from current, because the controls outline gave up its selection when the focus left
    // it.
    const std::string object = p.current;
    tagPROPREQREC request;
    // The bits match INSMOD_CHANGEABLE (1) and INSMOD_RAW (2): a raw choice of a changeable
    // property gives 3.
    request.flags = (IsPropertyChangeable(name) ? 1u : 0u) | (raw ? 2u : 0u);
    request.object = object.c_str();
    request.member = name.c_str();
    SendMessage(g_dbg.hwndFrame, kPropertyRequest, 0, reinterpret_cast<LPARAM>(&request));
}

void notification(WORD id, WORD code) {
    Props& p = g_props;
    if (id == kControlsId) {
        switch (code) {
            case TRVN_SETFOCUS:
                if (!p.properties) break;
                if (p.controls_selection < 0) {
                    SendMessage(p.controls, TRV_SETSEL, 0, 0);
                    p.controls_selection = 0;
                    p.current = item_text(p.controls, 0).substr(0, kNameSize);
                    refill_properties(false);
                    p.clicked = false;
                } else {
                    focus_notification(p.controls, code, p.controls_selection);
                }
                break;
            case TRVN_KILLFOCUS:
                focus_notification(p.controls, code, p.controls_selection);
                break;
            case TRVN_SELCHANGE:
                p.current = item_text(p.controls, selection(p.controls)).substr(0, kNameSize);
                // Not forced, so a selection that ends on the same object does not rebuild the
                // list.
                refill_properties(false);
                break;
            case TRVN_NEXT:
                SetFocus(p.properties);
                break;
            default:
                break;
        }
        return;
    }
    switch (code) {
        case TRVN_SETFOCUS:
        case TRVN_KILLFOCUS:
            focus_notification(p.properties, code, p.props_selection);
            break;
        case TRVN_NEXT:
            SetFocus(p.controls);
            break;
        case TRVN_REFUSED:
        case TRVN_REFUSED_MOVE:
            MessageBeep(0);
            break;
        case TRVN_CHOOSE:
        case TRVN_CHOOSE_RAW:
            choose_property(code == TRVN_CHOOSE_RAW);
            break;
        default:
            break;
    }
}

HWND make_outline_window(HWND parent, int id, std::initializer_list<const char*> pictures) {
    const HWND o = CreateWindow("Trv", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 300, 300,
                                parent, static_cast<HMENU>(id), g_dbg.hInstance, nullptr);
    if (!o) return 0;
    const char* props[2] = {kPicture1, kPicture2};
    int n = 0;
    for (const char* name : pictures) {
        const HBITMAP b = LoadBitmap(g_dbg.hInstance, name);
        if (!b) {
            MessageBeep(0);
            return o;  // the caller sees the picture missing
        }
        SetProp(o, props[n++], b);
    }
    return o;
}

void destroy_outline(HWND& outline) {
    if (!outline) return;
    // Windows does not delete bitmaps kept as window properties, so they are removed and deleted
    // before the window goes.
    for (const char* name : {kPicture1, kPicture2})
        if (const HANDLE b = RemoveProp(outline, name)) DeleteObject(b);
    DestroyWindow(outline);
    outline = 0;
}

bool subclass(HWND outline, std::size_t i) {
    // SetWindowLong returns the former procedure, or 0 on failure, which the next line reports as
    // false.
    g_props.previous_procs[i] = SetWindowLong(outline, GWL_WNDPROC, LongFromWndProc(TRVSUBWNDPROC));
    return g_props.previous_procs[i] != 0;
}

bool create(HWND hwnd) {
    Props& p = g_props;
    p = Props{};
    p.window = hwnd;
    g_dbg.hwndProps = hwnd;
    p.controls = make_outline_window(hwnd, kControlsId, {"winbmp", "ctlbmp"});
    // The pictures are loaded in order and loading stops at the first failure, so finding the last
    // one proves both.
    if (!p.controls || !GetProp(p.controls, kPicture2)) return false;
    refill_controls();
    p.properties = make_outline_window(hwnd, kPropsId, {"propbmp"});
    if (!p.properties || !GetProp(p.properties, kPicture1)) return false;
    // The call inside refill_controls came too early for this outline, so its first filling is
    // done here.
    refill_properties(true);
    return subclass(p.controls, 0) && subclass(p.properties, 1);
}

void close() {
    Props& p = g_props;
    destroy_outline(p.controls);
    destroy_outline(p.properties);
    if (g_dbg.hwndProps == p.window) g_dbg.hwndProps = 0;
    // Reset last, because messages sent while the outlines are destroyed still pass through
    // TRVSUBWNDPROC and need previous_procs.
    p = Props{};
}

}  // namespace

LRESULT TRVSUBWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::size_t i = hwnd == g_props.properties ? 1 : 0;
    if (msg == WM_KEYUP && KeyCommand(static_cast<int>(wParam))) return 0;
    const LONG previous = g_props.previous_procs[i];
    // The entry is 0 until SetWindowLong has returned and its result is stored; default handling
    // stands in until then.
    if (!previous) return DefWindowProc(hwnd, msg, wParam, lParam);
    return CallWindowProc(previous, hwnd, msg, wParam, lParam);
}

LRESULT PROPSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        // After WM_CLOSE or a failed create the state is already reset and window is 0, so close
        // does not run twice.
        if (g_props.window == hwnd) close();
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
    }
    if (!(g_dbg.wStopFlags & STOPPED)) return DefMDIChildProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE:
            if (!create(hwnd)) {
                close();
                // An answer of -1 to WM_CREATE makes Windows drop the new window.
                return -1;
            }
            break;
        case kRefillBoth:
        case kRefreshProps:
            refill_controls();
            return 0;
        case kRefillProps:
            refill_properties(wParam == 1);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kControlsId || LOWORD(wParam) == kPropsId) {
                notification(LOWORD(wParam), HIWORD(lParam));
                return 0;
            }
            break;
        case WM_SIZE: {
            // The controls get the left third and the properties the rest, remainder included: a
            // width of 901 gives 300 and 601.
            const int third = LOWORD(lParam) / 3, height = HIWORD(lParam);
            if (g_props.controls) MoveWindow(g_props.controls, 0, 0, third, height, TRUE);
            if (g_props.properties)
                MoveWindow(g_props.properties, third, 0, LOWORD(lParam) - third, height, TRUE);
            break;
        }
        case WM_SETFOCUS:
            SetFocus(g_props.last_focus ? g_props.last_focus : g_props.controls);
            return 0;
        case WM_PARENTNOTIFY:
            // Sets the mark by which focus_notification tells a click from other ways of getting
            // the focus.
            if (wParam == WM_LBUTTONDOWN) g_props.clicked = true;
            break;
        case WM_MOUSEMOVE:
            if (g_dbg.hwndTip && IsWindowVisible(g_dbg.hwndTip)) ShowWindow(g_dbg.hwndTip, SW_HIDE);
            break;
        case WM_MDIACTIVATE:
            g_dbg.hwndActive = wParam ? hwnd : 0;
            break;
        case WM_CLOSE:
            close();
            break;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace hlv
