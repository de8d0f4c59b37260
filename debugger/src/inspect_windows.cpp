// The Inspect/Modify windows and their table of ten records.
#include "inspect_windows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app_objects.h"
#include "controls/bytepad.h"
#include "debug_state.h"
#include "debugger_dialogs.h"
#include "frame.h"
#include "inspect_value.h"
#include "symbol_table.h"
#include "text_view.h"
#include "variable_dialogs.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/mdi.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/window.h"

namespace hlv {

namespace {

using namespace win;

// Keeps ten fixed records, each tying a child window to a variable or property, its parsed value
// and its scrolling view. Opening fills a free record from the engine, has the frame create the
// child and then stores its handle, by which the window procedure finds the record again. A
// double-click folds a field or sends an edited part to the engine, after which the value is read
// back rather than patched. Suspending empties and disables the windows, and refreshing reads them
// again or marks them out of context. g_open follows the number of records with a window.
constexpr UINT kRefreshVars = 1030, kRefreshProps = 1038, kStartOver = 1056, kOpenChild = 557;
constexpr char kErrorCaption[] = "Inspect/Modify Error";
// Names and procedure names longer than this are cut to it.
constexpr std::size_t kNameField = 132;
// Parts longer than this, or holding bytes outside 32-126, go to the hex editor.
constexpr std::size_t kDialogLimit = 5000;
// The horizontal range beyond the widest field, and the largest it may be.
constexpr int kWidthMargin = 15 + 2, kMaxWidth = 32765;

// A record is free while window is 0. A variable is read again through ref, a property through its
// name.
struct Record {
    std::string name, procedure;
    HWND window = 0;
    tagVARREFREC ref{};
    InsModValue value;
    WORD kind = 0;
    DWORD flags = 0;
    TextView view;
};

std::array<Record, kMaxInsModWindows> g_slots;
int g_open = 0;

Record* record_of(HWND hwnd) {
    // Free records hold 0, so the test of r.window keeps a hwnd of 0 from matching one of them.
    for (Record& r : g_slots)
        if (r.window && r.window == hwnd) return &r;
    return nullptr;
}

bool symbols_at_stop() {
    return (g_dbg.wStopFlags & HAVE_SYMBOLS) != 0;
}

const std::uint8_t* marks() {
    return MarkCharacters();
}

void two_beeps() {
    MessageBeep(0);
    MessageBeep(0);
}

void warn(const char* text, const char* caption = kErrorCaption) {
    MessageBox(g_dbg.hwndFrame, text, caption, MB_ICONEXCLAMATION);
}

// Names are cut before they are stored and before they are compared, so two names that agree in
// their first 132 characters count as the same.
std::string cut(std::string_view s) {
    return std::string(s.substr(0, kNameField));
}

// The reference with its type as the engine holds it now and the window's
// subscripts; false when the variable is unassigned or cannot be resolved.
bool resolve(const tagVARREFREC& ref, tagVARREFREC& out) {
    out = ref;
    const std::int16_t type = GetVariableType(&out);
    if (type == -1 || type == 1) return false;
    // GetVariableType is given out itself and may write to it, so the window's subscripts are put
    // back from ref afterwards.
    out.row = ref.row;
    out.column = ref.column;
    return true;
}

// The variable's value text; none when it has no value.
std::optional<std::string> variable_value(const tagVARREFREC& ref) {
    tagVARREFREC r;
    if (!resolve(ref, r)) return std::nullopt;
    WORD n = 0;
    const HGLOBAL h = GetVariableText(&r, static_cast<std::int16_t>(g_dbg.fValueText), &n);
    if (!h) return std::nullopt;
    std::string text = block_bytes(h).substr(0, n);
    GlobalFree(h);
    return text;
}

// The value into the record's tables; false (with a warning for a single
// mark byte) when it cannot be shown.
bool set_value(InsModValue& into, std::string bytes) {
    if (bytes.size() == 1 && static_cast<std::uint8_t>(bytes[0]) > 250) {
        MessageBeep(0);
        warn(" This variable cannot be modified. ");
        return false;
    }
    return into.parse(std::move(bytes));
}

// Whatever fails here, be it a missing value or a lone mark byte, leaves the window showing
// <unassigned> instead of its old value. A successful parse rebuilds the lines, so fields that
// were open come back closed.
void read_again(Record& r) {
    const std::optional<std::string> v =
        r.kind == INSMOD_PROPERTY ? GetPropertyValue(r.name) : variable_value(r.ref);
    if (!v || !set_value(r.value, *v)) r.value.clear(kUnassigned);
}

void free_record(Record& r) {
    if (r.window) --g_open;
    r = Record{};
}

// The object of a property window: its name up to the last point.
std::string_view object_of(std::string_view name) {
    const std::size_t point = name.rfind('.');
    return point == std::string_view::npos ? std::string_view() : name.substr(0, point);
}

void repaint_all(Record& r) {
    r.view.set_rows(r.window, r.value.line_count());
    InvalidateRect(r.window, nullptr, TRUE);
}

// The new bytes of a part, from the Modify Variable dialog or the hex editor;
// none when the person changed nothing.
std::optional<std::string> edit_part(const Record& r, const std::string& part, bool shift) {
    // One reason is enough for the hex editor: a part with a tab (9) goes there, while 5000 plain
    // letters still fit the dialog.
    bool hex = shift || part.size() > kDialogLimit || (r.flags & INSMOD_RAW);
    if (!hex)
        hex = std::any_of(part.begin(), part.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 32 || b > 126;
        });
    HGLOBAL edited = 0;
    WORD length = 0;
    if (hex) {
        if (!BYTEPADEDITDATA(r.window, part.data(), static_cast<WORD>(part.size()), &edited,
                             &length, "ModifyVariable"))
            return std::nullopt;
    } else {
        const HGLOBAL current = new_text_block(part);
        if (!current) return std::nullopt;
        edited =
            static_cast<HGLOBAL>(DialogBoxParam(g_dbg.hInstance, "ModifyVariable", g_dbg.hwndFrame,
                                                MODIFYWNDPROC, static_cast<LPARAM>(current)));
        // The dialog returns a block of its own, so the one passed in is freed whether or not
        // there was an edit.
        GlobalFree(current);
        if (!edited) return std::nullopt;
        length = static_cast<WORD>(block_text(edited).size());
    }
    std::string bytes = block_bytes(edited).substr(0, length);
    GlobalFree(edited);
    return bytes;
}

// A double-click on line n: opens or closes a field, or changes a part. 1
// when the lines changed.
int line_action(Record& r, int n, bool shift) {
    if (!symbols_at_stop()) return two_beeps(), 0;
    if (!(r.flags & INSMOD_CHANGEABLE) || r.value.line_count() == kOutOfContext)
        return MessageBeep(0), 0;
    const bool unassigned = r.value.line_count() == kUnassigned;
    if (unassigned ? n != 0 : n >= r.value.line_count()) return two_beeps(), 0;
    // toggle takes closed and open field lines and refuses the rest, so what goes on from here is
    // an element, a field of one element or the unassigned line.
    if (!unassigned && r.value.toggle(n)) return 1;
    bool last = false;
    InsModPosition at;
    // Needed for an unassigned value too, because it sets at to field 1, the place the new bytes
    // are written to.
    const std::string text = r.value.line_text(n, marks(), &last, &at);
    std::string part;
    if (!unassigned) {
        // The first colon ends the line's number and later ones belong to the value: "
        // <1,2>:10:30" gives "10:30".
        const std::size_t colon = text.find(':');
        part = colon == std::string::npos ? std::string() : text.substr(colon + 1);
        // line_text writes '' for an empty part, so it is turned back into no bytes before
        // editing.
        if (part == "''") part.clear();
    }
    const std::optional<std::string> changed = edit_part(r, part, shift);
    if (!changed) return 0;
    if (r.kind == INSMOD_PROPERTY) {
        ReplaceProperty(r.name.c_str(), static_cast<std::int16_t>(at.field),
                        static_cast<std::int16_t>(at.value), static_cast<std::int16_t>(at.subvalue),
                        changed->c_str());
    } else {
        // The reference is resolved again before the write, and nothing is written if that fails.
        tagVARREFREC working;
        if (resolve(r.ref, working))
            ReplaceVariable(&working, at.field, at.value, at.subvalue,
                            reinterpret_cast<const std::uint8_t*>(changed->data()),
                            static_cast<WORD>(std::min<std::size_t>(changed->size(), 0xFFFF)));
    }
    read_again(r);
    if (r.kind == INSMOD_PROPERTY) {
        if (g_dbg.hwndFrame) SendMessage(g_dbg.hwndFrame, kRefreshProps, 1, 0);
    } else {
        const HWND list = r.ref.kind == -1 ? g_dbg.hwndLocals : g_dbg.hwndGlobals;
        if (list) SendMessage(list, kRefreshVars, 0, 0);
    }
    return 1;
}

void paint(Record* r, HWND hwnd) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    // BeginPaint and EndPaint run even when nothing is drawn; without them Windows would go on
    // sending WM_PAINT for the same area.
    if (r && IsWindowEnabled(hwnd)) {
        SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
        const bool symbols = symbols_at_stop();
        // The counts -1 and -2 are raised to 1 so that their message line is drawn.
        const int count = symbols ? std::max(1, r->value.line_count()) : 1;
        const auto [from, to] = r->view.rows_to_paint(ps.rcPaint, count);
        for (int line = from; line < to; ++line) {
            bool last = !symbols;
            InsModPosition at;
            const std::string text = symbols ? r->value.line_text(line, marks(), &last, &at)
                                             : std::string("<Variables are not accessible>");
            TextOut(dc, r->view.text_x(), r->view.row_y(line), text.data(),
                    static_cast<int>(text.size()));
            if (last) break;
        }
    }
    EndPaint(hwnd, &ps);
}

void size_ranges(Record& r, HWND hwnd, int width, int height) {
    // A widest field of 80 bytes gives 97. From 32749 bytes on, the sum passes 32765 and the range
    // is set to 0.
    int max = r.value.widest() + kWidthMargin;
    if (max > kMaxWidth) max = 0;
    r.view.set_horizontal_max(max);
    r.view.resize(hwnd, width, height, r.value.line_count());
}

}  // namespace

// Resets the records without destroying any window, so a window still open would no longer find
// its record.
void InitInsModTable() {
    for (Record& r : g_slots) r = Record{};
    g_open = 0;
}

void FreeInsModTable() {
    InitInsModTable();
}

int InsModWindowCount() {
    return g_open;
}

std::optional<std::string> GetPropertyValue(std::string_view name) {
    // The last point separates the two: "WIN.CTL.TEXT" gives the object "WIN.CTL" and the property
    // "TEXT".
    const std::size_t point = name.rfind('.');
    if (point == std::string_view::npos) return std::nullopt;
    return GetProperty(name.substr(0, point), name.substr(point + 1));
}

int EditPropertyBytes(HWND parent, std::string_view name, bool may_change) {
    const std::string value = GetPropertyValue(name).value_or("");
    HGLOBAL edited = 0;
    WORD length = 0;
    if (!BYTEPADEDITDATA(parent, value.data(),
                         static_cast<WORD>(std::min<std::size_t>(value.size(), 0xFFFF)), &edited,
                         &length, "ModifyVariable"))
        return 0;
    const std::string bytes = block_bytes(edited).substr(0, length);
    GlobalFree(edited);
    // The editor opens for a property that may not be changed as well; its result is then dropped.
    if (!may_change) {
        MessageBeep(0);
        return 0;
    }
    ReplaceProperty(std::string(name).c_str(), -1, -1, -1, bytes.c_str());
    return 1;
}

int OpenInsModWindow(WORD kind, std::string_view name, const tagVARREFREC* ref,
                     std::string_view title, DWORD flags) {
    const std::string key = cut(name), procedure = cut(std::string_view(g_dbg.lpProcName));
    Record* free_slot = nullptr;
    for (Record& r : g_slots) {
        // The first free record is remembered but the search goes on, so an open window on the
        // same value is found even behind a gap or with all ten in use.
        if (!r.window) {
            if (!free_slot) free_slot = &r;
            continue;
        }
        if (r.name != key || r.procedure != procedure || r.kind != kind) continue;
        if (kind == INSMOD_PROPERTY ||
            (ref && r.ref.row == ref->row && r.ref.column == ref->column)) {
            BringWindowToTop(r.window);
            return 0;
        }
    }
    if (!free_slot) {
        two_beeps();
        warn(" The maximum number of Inspect/Modify\nwindows has been exceeded. ");
        return 0;
    }
    Record r;
    r.kind = kind;
    r.flags = flags;
    r.name = key;
    r.procedure = procedure;
    if (ref) r.ref = *ref;
    const std::optional<std::string> v = kind == INSMOD_PROPERTY ? GetPropertyValue(name)
                                         : ref                   ? variable_value(*ref)
                                                                 : std::nullopt;
    if (!v)
        r.value.clear(kUnassigned);
    else if (!set_value(r.value, *v))
        return 0;
    // Up to here the work is done in a local record, so a failure leaves the table as it was.
    const HGLOBAL caption = new_text_block(title);
    if (!caption) return 0;
    *free_slot = std::move(r);
    // The record is in its slot before the frame creates the child, but its window is still 0.
    // Messages sent to the child during creation therefore find no record and get default
    // handling.
    const HWND child = static_cast<HWND>(
        SendMessage(g_dbg.hwndFrame, WM_COMMAND, kOpenChild, static_cast<LPARAM>(caption)));
    if (!child) {
        *free_slot = Record{};
        return 0;
    }
    free_slot->window = child;
    ++g_open;
    free_slot->view.measure(child);
    // A WM_SIZE sent during creation found no record, so the ranges are set here from the client
    // area.
    RECT rc{};
    GetClientRect(child, &rc);
    size_ranges(*free_slot, child, rc.right, rc.bottom);
    SendMessage(child, kStartOver, 0, 0);
    return 1;
}

// Takes the text apart without asking the engine: "B(2,1)" gives B with row 2 and column 1, and
// "A(3)" gives A with row 3 and no column. A number without digits reads as 0.
NameCheck ParseInspectName(std::string_view text, InspectName& out) {
    out = InspectName{};
    out.name.assign(text);
    if (!out.name.empty() && out.name[0] == '@') out.name.replace(0, 1, "SC_AT");
    const std::size_t paren = out.name.find('(');
    if (paren == std::string::npos) return NameCheck::Ok;
    if (paren == 0) return NameCheck::NoName;
    auto number = [&](std::size_t at) {
        while (at < out.name.size() && out.name[at] == ' ') ++at;
        long v = 0;
        // Reading stops once v passes 65535, which keeps it within long: "99999999" ends as 99999,
        // and InspectByName then refuses it.
        while (at < out.name.size() && out.name[at] >= '0' && out.name[at] <= '9' && v <= 0xFFFF)
            v = v * 10 + (out.name[at++] - '0');
        return v;
    };
    out.row = number(paren + 1);
    const std::size_t comma = out.name.find(',', paren);
    if (comma != std::string::npos) {
        out.has_column = true;
        out.column = number(comma + 1);
        if (out.column == 0) return NameCheck::OutOfRange;
    }
    std::size_t end = paren;
    while (end > 0 && out.name[end - 1] == ' ') --end;
    // The name is cut down last because number reads from the same string. Spaces before the
    // bracket go too, so "X (1)" gives "X".
    out.name.resize(end);
    return NameCheck::Ok;
}

int InspectByName(std::string_view text, bool show) {
    auto fail = [&](const char* message) {
        MessageBeep(0);
        if (show && message) warn(message);
        return 0;
    };
    if (!symbols_at_stop() || !IsSymbolTableLoaded()) {
        MessageBeep(0);
        warn(LoadText(9110).c_str(), "Quorvex Debugger");
        return 0;
    }
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    InspectName parsed;
    const NameCheck check = ParseInspectName(text, parsed);
    if (check == NameCheck::NoName) return fail(nullptr);
    if (check == NameCheck::OutOfRange) return fail(" The variable subscript is out of range. ");
    const std::string& name = parsed.name;
    tagVARREFREC ref;
    if (!FindVariable(name, &ref)) return fail(" The specified variable does not exist. ");
    // "A(0,2)" is refused here, while "A" and "A(0)" both pass as 0, 0, the whole variable.
    if ((parsed.row == 0 && parsed.has_column) || parsed.row > 0xFFFF || parsed.column > 0xFFFF)
        return fail(" The variable subscript is out of range. ");
    ref.row = static_cast<WORD>(parsed.row);
    ref.column = static_cast<WORD>(parsed.column);
    OpenInsModWindow(INSMOD_VARIABLE, name, &ref, text, INSMOD_CHANGEABLE);
    return 1;
}

void RefreshInsModWindows() {
    const std::string procedure = cut(std::string_view(g_dbg.lpProcName));
    for (Record& r : g_slots) {
        if (!r.window) continue;
        if (r.kind == INSMOD_VARIABLE) {
            // A variable is read if the stop is in the procedure its window was opened in; one of
            // kind 0 is read in every procedure.
            if (r.procedure == procedure || r.ref.kind == 0)
                read_again(r);
            else
                r.value.clear(kOutOfContext);
        } else if (IsEventContext() &&
                   !GetProperty(object_of(r.name), "HANDLE").value_or("").empty()) {
            // Reached in an event context while the object has a HANDLE value that is not empty.
            read_again(r);
        } else {
            r.value.clear(kOutOfContext);
        }
        EnableWindow(r.window, TRUE);
        SendMessage(r.window, kStartOver, 0, 0);
    }
}

// paint draws no text in a disabled window, so the emptied value does not show as <unassigned>
// while the windows are suspended.
void SuspendInsModWindows() {
    for (Record& r : g_slots) {
        if (!r.window) continue;
        r.value.clear(kUnassigned);
        EnableWindow(r.window, FALSE);
    }
}

LRESULT INSMODWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Record* r = record_of(hwnd);
    // Handled before the test of the stop flags, so that a window destroyed while the program runs
    // still gives its record back.
    if (msg == WM_DESTROY) {
        if (r) free_record(*r);
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
    }
    if (!(g_dbg.wStopFlags & STOPPED) || !r) return DefMDIChildProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_SIZE:
            size_ranges(*r, hwnd, LOWORD(lParam), HIWORD(lParam));
            // The break leads on to DefMDIChildProc, which has to see WM_SIZE for maximizing and
            // restoring to work.
            break;
        case WM_PAINT:
            paint(r, hwnd);
            return 0;
        case WM_CLOSE:
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            r->view.focus(hwnd, msg == WM_SETFOCUS);
            break;
        case WM_KEYDOWN:
            if (r->view.key_down(hwnd, wParam)) return 0;
            break;
        case WM_KEYUP:
            if (KeyCommand(static_cast<int>(wParam))) return 0;
            break;
        case WM_HSCROLL:
            r->view.hscroll(hwnd, wParam, LOWORD(lParam));
            return 0;
        case WM_VSCROLL:
            r->view.vscroll(hwnd, wParam, LOWORD(lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (g_dbg.hwndTip && IsWindowVisible(g_dbg.hwndTip)) ShowWindow(g_dbg.hwndTip, SW_HIDE);
            break;
        case WM_LBUTTONDOWN:
            r->view.click(hwnd, static_cast<std::int16_t>(LOWORD(lParam)),
                          static_cast<std::int16_t>(HIWORD(lParam)));
            return 0;
        case WM_LBUTTONDBLCLK: {
            const int line = r->view.row_at(static_cast<std::int16_t>(HIWORD(lParam)));
            if (line_action(*r, line, (wParam & MK_SHIFT) != 0)) repaint_all(*r);
            return 0;
        }
        case WM_MDIACTIVATE:
            g_dbg.hwndActive = wParam ? hwnd : 0;
            break;
        case kRefreshVars:
            // Redraws from the stored value; nothing is read from the engine here.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case kStartOver:
            r->view.start_over(hwnd, r->value.line_count());
            return 0;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace hlv
