/*
 * Subclasses windows by storing a record with the old procedure on each one and putting
 * control_proc or dialog_proc in its place. Both find that record again by key and hand messages
 * on to the old procedure, adding their drawing or colours around it. One Library object, shared
 * by all clients, holds the client list and the face brush, which exists only while the list has
 * entries. An application registers first; after that it subclasses controls itself or lets
 * creation_hook do it for its task.
 */
#include "controls/ctl3d.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "win/control_constants.h"
#include "win/desktop.h"
#include "win/gdi.h"
#include "win/hooks.h"
#include "win/paint.h"
#include "win/system_settings.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/user.h"
#include "win/window.h"

namespace {

using namespace win;

constexpr std::size_t kMaxClients = 32;
// The key of the record on a window; finding one there also means the window is subclassed
// already.
constexpr char kSubclassKey[] = "CTL3D";
constexpr char kDialogClass[] = "#32770";

// A solid brush of one colour, deleted with the object.
class SolidBrush {
  public:
    SolidBrush() = default;
    explicit SolidBrush(COLORREF colour) : brush_(CreateSolidBrush(colour)) {}
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    // The source gives up its handle, so the brush is deleted only once.
    SolidBrush(SolidBrush&& other) noexcept : brush_(other.brush_) { other.brush_ = 0; }
    // The old brush moves into the temporary and is deleted with it, so assigning an empty
    // SolidBrush frees the current one.
    SolidBrush& operator=(SolidBrush&& other) noexcept {
        std::swap(brush_, other.brush_);
        return *this;
    }
    ~SolidBrush() {
        if (brush_) DeleteObject(brush_);
    }
    HBRUSH get() const { return brush_; }

  private:
    HBRUSH brush_ = 0;
};

// The task is the one that called Ctl3dRegister; the hook is tied to it, and the entry is dropped
// once it has ended.
struct Client {
    HINSTANCE instance = 0;
    HTASK task = 0;
    HHOOK hook = 0;  // the creation hook of automatic subclassing
};

struct Library {
    std::vector<Client> clients;
    SolidBrush face;  // COLOR_BTNFACE
};

Library& library() {
    static Library l;
    return l;
}

enum class Kind { Edit, List, Combo, Button, Static, Dialog };

// What a subclassed window keeps: its kind and the procedure it had.
struct Subclassed : desktop::WindowObject {
    Subclassed(Kind k, LONG p) : kind(k), previous(p) {}
    Kind kind;
    LONG previous;
};

bool registered() {
    return !library().clients.empty();
}

// Clients whose task has ended are gone with it.
void forget_ended_tasks() {
    std::erase_if(library().clients, [](const Client& c) { return !IsTask(c.task); });
    if (library().clients.empty()) library().face = SolidBrush();
}

// The pointer leads into the vector, so it must not be used after a client is added or removed.
Client* client_of(HINSTANCE instance) {
    for (Client& c : library().clients)
        if (c.instance == instance) return &c;
    return nullptr;
}

// Leaves kind unchanged when the class is not one of the five. Kind::Dialog never comes from here;
// only creation_hook assigns it.
bool kind_of(HWND hwnd, Kind& kind) {
    char name[32] = {};
    GetClassName(hwnd, name, sizeof name);
    struct Named {
        const char* name;
        Kind kind;
    };
    static const Named kKinds[] = {{"Edit", Kind::Edit},
                                   {"ListBox", Kind::List},
                                   {"ComboBox", Kind::Combo},
                                   {"Button", Kind::Button},
                                   {"Static", Kind::Static}};
    for (const Named& n : kKinds)
        if (text::equal_nocase(name, n.name)) {
            kind = n.kind;
            return true;
        }
    return false;
}

DWORD style_of(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
    const SolidBrush brush(colour);
    FillRect(dc, &r, brush.get());
}

// A one-pixel frame inside r: one colour top and left, another bottom and right.
void edge(HDC dc, const RECT& r, COLORREF top_left, COLORREF bottom_right) {
    // An empty rectangle is skipped. The bottom and right strips are drawn last, so they own the
    // shared corners: in a 10 x 10 frame, pixels (9, 0) and (0, 9) get the bottom_right colour.
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
    fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, top_left);
    fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, top_left);
    fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

void outline(HDC dc, const RECT& r, COLORREF colour) {
    edge(dc, r, colour, colour);
}

// The sunken border of an edit field, a list or a combo box, on the edge of
// its window: shadow over highlight outside, the window frame over the face
// inside.
void draw_sunken(HWND hwnd) {
    RECT w{};
    GetWindowRect(hwnd, &w);
    // A window DC counts from the window's own top left corner, so the screen rectangle is moved
    // to 0, 0.
    const RECT r{0, 0, w.right - w.left, w.bottom - w.top};
    const HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    edge(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_WINDOWFRAME),
         GetSysColor(COLOR_BTNFACE));
    ReleaseDC(hwnd, dc);
}

bool is_frame(HWND hwnd) {
    // The low five bits of a static's style are its type, a number rather than separate flags, so
    // they are compared whole.
    const DWORD kind = style_of(hwnd) & 0x1F;
    return kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME;
}

void draw_raised_frame(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    const HDC dc = GetDC(hwnd);
    if (!dc) return;
    edge(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    ReleaseDC(hwnd, dc);
}

// A group box drawn whole: the etched frame below the middle of the text
// line, the text on the brush its parent answers for it.
void paint_group_box(HWND hwnd) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    const HFONT font = static_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    const HGDIOBJ old_font = font ? SelectObject(dc, font) : 0;
    HBRUSH brush = 0;
    // Asking the parent lets a dialog choose the colours, and its answer may also set the text
    // colour in dc. Without a parent or an answer the library's face brush is used.
    if (const HWND parent = GetParent(hwnd))
        brush = static_cast<HBRUSH>(
            SendMessage(parent, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, CTLCOLOR_BTN)));
    if (!brush) brush = library().face.get();
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // With a text height of 16 the frame starts 8 pixels down, level with the middle of the text.
    const int top = r.top + tm.tmHeight / 2;
    // The same frame is drawn twice, one pixel apart, the highlight second; together they look
    // like a groove.
    outline(dc, RECT{r.left, top, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_BTNSHADOW));
    outline(dc, RECT{r.left + 1, top + 1, r.right, r.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
    const int length = GetWindowTextLength(hwnd);
    if (length > 0) {
        // GetWindowText also writes a closing zero, so there is room for one more byte, cut off
        // again below.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        GetWindowText(hwnd, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        RECT calc{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
        // This call only measures. A text 40 pixels wide gives 8 to 48, the fill then covers 8 to
        // 52 to break the frame, and the text is drawn from 10 to 50, with a 2-pixel gap on either
        // side.
        DrawText(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
        calc.right += 4;
        if (brush) FillRect(dc, &calc, brush);
        if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(dc, TRANSPARENT);
        OffsetRect(&calc, 2, 0);
        DrawText(dc, text.c_str(), -1, &calc, DT_SINGLELINE);
    }
    if (old_font) SelectObject(dc, old_font);
    EndPaint(hwnd, &ps);
}

LRESULT pass_on(const Subclassed& s, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProc(s.previous, hwnd, msg, wParam, lParam);
}

LRESULT control_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto* s = desktop::window_data_as<Subclassed>(hwnd, kSubclassKey);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    // Copied now because the old procedure may destroy the window, after which the record must not
    // be read.
    const Kind kind = s->kind;
    // A group box is painted here alone; its old procedure does not see this WM_PAINT.
    if (msg == WM_PAINT && kind == Kind::Button && (style_of(hwnd) & 0x0F) == BS_GROUPBOX) {
        paint_group_box(hwnd);
        return 0;
    }
    // The old procedure paints first, so the border drawn afterwards lies on top of its output.
    const LRESULT answer = pass_on(*s, hwnd, msg, wParam, lParam);
    if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return answer;
    const bool painted = msg == WM_PAINT || msg == WM_NCPAINT;
    if (painted && (kind == Kind::Edit || kind == Kind::List || kind == Kind::Combo))
        draw_sunken(hwnd);
    if (msg == WM_PAINT && kind == Kind::Static && is_frame(hwnd)) draw_raised_frame(hwnd);
    return answer;
}

// A dialog of a client: the colours of its controls and its own background
// come from the library unless its procedure answers them itself.
LRESULT dialog_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto* s = desktop::window_data_as<Subclassed>(hwnd, kSubclassKey);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_CTLCOLOR) {
        // A nonzero answer from the dialog's own procedure wins; the library only fills in when it
        // gives none.
        if (const LRESULT own = pass_on(*s, hwnd, msg, wParam, lParam)) return own;
        return Ctl3dCtlColorEx(msg, wParam, lParam);
    }
    if (msg == WM_ERASEBKGND && registered()) {
        const HDC dc = static_cast<HDC>(wParam);
        // Sent to the dialog itself, so the background takes the same path as the control colours:
        // its own procedure first, then the library. Without a brush the old procedure erases.
        const auto brush =
            static_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, CTLCOLOR_DLG)));
        if (brush && IsWindow(hwnd)) {
            RECT r{};
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, brush);
            // Nonzero tells the system that the background is already erased.
            return 1;
        }
    }
    return pass_on(*s, hwnd, msg, wParam, lParam);
}

void subclass(HWND hwnd, Kind kind, WNDPROC proc) {
    // The order matters: the old procedure is read before it is replaced, and the record is stored
    // before the new one is set, since that looks it up on each message.
    const LONG previous = GetWindowLong(hwnd, GWL_WNDPROC);
    desktop::set_window_data(hwnd, kSubclassKey, std::make_unique<Subclassed>(kind, previous));
    SetWindowLong(hwnd, GWL_WNDPROC, LongFromWndProc(proc));
}

bool has_dialog_class(HWND hwnd) {
    char name[16] = {};
    GetClassName(hwnd, name, sizeof name);
    return text::equal_nocase(name, kDialogClass);
}

// Automatic subclassing: each dialog the client's task makes, and each control
// made in such a dialog, is subclassed before it gets its first message.
LRESULT creation_hook(int code, WPARAM wParam, LPARAM lParam) {
    // The running task's own hook is needed to pass the call along the chain. Without one the
    // answer is 0, which lets the window be created.
    HHOOK next = 0;
    for (const Client& c : library().clients)
        if (c.task == GetCurrentTask() && c.hook) next = c.hook;
    if (code == HCBT_CREATEWND) {
        const HWND hwnd = static_cast<HWND>(wParam);
        const auto* cbt = reinterpret_cast<const CBT_CREATEWND*>(lParam);
        const CREATESTRUCT* cs = cbt ? cbt->lpcs : nullptr;
        // A child counts only when its parent is a dialog; Ctl3dSubclassCtl then turns away
        // classes it does not know.
        if (cs && (cs->style & WS_CHILD)) {
            if (cs->hwndParent && has_dialog_class(cs->hwndParent)) Ctl3dSubclassCtl(hwnd);
        } else if (has_dialog_class(hwnd) && !desktop::window_data(hwnd, kSubclassKey)) {
            subclass(hwnd, Kind::Dialog, dialog_proc);
        }
    }
    return next ? CallNextHookEx(next, code, wParam, lParam) : 0;
}

}  // namespace

extern "C" {

BOOL Ctl3dRegister(HINSTANCE instance) {
    // Done first, so that ended tasks free their places before the limit is checked.
    forget_ended_tasks();
    Library& l = library();
    // Tested before the limit, so a registered client gets TRUE even when the list is full.
    if (client_of(instance)) return TRUE;
    if (l.clients.size() >= kMaxClients) return FALSE;
    if (l.clients.empty()) l.face = SolidBrush(GetSysColor(COLOR_BTNFACE));
    l.clients.push_back(Client{instance, GetCurrentTask(), 0});
    return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE instance) {
    Client* c = client_of(instance);
    if (!c) return FALSE;
    // A second call keeps the hook it has. When setting it fails the field stays 0, so a later
    // call tries again.
    if (!c->hook) c->hook = SetWindowsHookEx(WH_CBT, creation_hook, instance, c->task);
    return c->hook ? TRUE : FALSE;
}

BOOL Ctl3dSubclassCtl(HWND hwnd) {
    if (!registered() || !IsWindow(hwnd)) return FALSE;
    // Subclassing twice would store control_proc as its own previous procedure and make it call
    // itself without end.
    if (desktop::window_data(hwnd, kSubclassKey)) return TRUE;
    Kind kind{};
    if (!kind_of(hwnd, kind)) return FALSE;
    subclass(hwnd, kind, control_proc);
    // The look shows at the next paint.
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

HBRUSH Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CTLCOLOR || !registered()) return 0;
    const WORD kind = HIWORD(lParam);
    if (kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN) return 0;
    const HDC dc = static_cast<HDC>(wParam);
    // Text drawn with an opaque background then blends into the brush returned below, which stays
    // the library's and must not be deleted by the caller.
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    return library().face.get();
}

BOOL Ctl3dColorChange() {
    if (!registered()) return FALSE;
    // Frees the old brush and repaints nothing, so a brush handle obtained earlier must not be
    // used any more.
    library().face = SolidBrush(GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE instance) {
    Library& l = library();
    Client* c = client_of(instance);
    if (!c) return FALSE;
    // Unhooked before the entry goes, as that holds the only copy of the handle. Windows already
    // subclassed keep their new procedure, which does not need the client to pass messages on.
    if (c->hook) UnhookWindowsHookEx(c->hook);
    std::erase_if(l.clients, [instance](const Client& x) { return x.instance == instance; });
    if (l.clients.empty()) l.face = SolidBrush();
    return TRUE;
}
}
