// Dialog boxes: made from template bytes, laid out in dialog units of their
// font, run modally on the desktop's modal loop, and the dialog manager's
// default handling (DefDlgProc).
#include <map>

#include "../controls/control_util.h"
#include "dialog_internal.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/hooks.h"
#include "win/kernel.h"
#include "win/resources.h"

namespace win::dialogs {

// Builds dialog windows from templates, runs the modal ones and supplies the default message
// handling. create_from_bytes makes the window, its DialogState and its controls, then calls the
// procedure with WM_INITDIALOG. run_modal adds the disabled owner and a loop that lasts until
// EndDialog marks the state or the state is gone. DefDlgProc offers messages to the dialog
// procedure first and drops the state at WM_NCDESTROY. Messages sent on the way can destroy the
// dialog, so a state pointer has to be looked up again after them.
std::map<HWND, DialogState>& states() {
    static std::map<HWND, DialogState> m;
    return m;
}

// Null for a destroyed dialog as well as for one still inside CreateWindowEx. The pointer holds
// until that entry is erased, since a std::map does not move its elements when others come or go.
DialogState* state(HWND dlg) {
    auto it = states().find(dlg);
    return it == states().end() ? nullptr : &it->second;
}

std::vector<HWND>& modal_stack() {
    static std::vector<HWND> s;
    return s;
}

// A copy, so the caller can close dialogs while walking the list.
std::vector<HWND> open_dialogs() {
    return modal_stack();
}

namespace {

LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

// The dialog manager's own class, for templates that name none.
const desktop::BuiltinClass dialog_class{WNDCLASS{CS_DBLCLKS | CS_SAVEBITS, dialog_class_proc, 0,
                                                  DLGWINDOWEXTRA, 0, 0, 0, 0, nullptr, "#32770"}};

HFONT make_font(const Parsed& p) {
    if (!(p.style & DS_SETFONT)) return 0;
    // Points at the screen's 96 pixels an inch, rounded as the platform does.
    const int height = -((96 * p.point_size + 36) / 72);
    // A negative height asks for the height of the characters without the internal leading. For 8
    // points it is (768 + 36) / 72 = 11, so -11.
    return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS,
                      p.font_face.c_str());
}

// "#12" becomes the integer resource 12, while "#" alone stays text. Other text is returned as a
// pointer into keep, which must outlive its use.
LPCSTR name_arg(const std::string& s, std::string& keep) {
    if (s.size() > 1 && s[0] == '#')
        return MAKEINTRESOURCE(static_cast<WORD>(std::atoi(s.c_str() + 1)));
    keep = s;
    return keep.c_str();
}

}  // namespace

void base_units(HFONT font, int* x, int* y) {
    if (!font) {
        const LONG b = GetDialogBaseUnits();
        *x = LOWORD(b);
        *y = HIWORD(b);
        return;
    }
    const TEXTMETRIC tm = controls::metrics_of(font);
    *x = tm.tmAveCharWidth;
    *y = tm.tmHeight;
}

// Returns 0 when the template does not parse, when the window cannot be made or when the dialog is
// destroyed while it is being built.
HWND create_from_bytes(HINSTANCE instance, std::span<const BYTE> bytes, HWND owner, DLGPROC proc,
                       LPARAM param, bool modal) {
    Parsed p;
    std::string error;
    if (!parse_template(bytes, &p, &error)) return 0;
    const HFONT font = make_font(p);
    int bx = 0, by = 0;
    base_units(font, &bx, &by);
    // The base width stands for 4 units and the base height for 8. With a base of 8 by 16, 50
    // units across give 50 * 8 / 4 = 100 pixels and 10 units down give 10 * 16 / 8 = 20.
    // Multiplying first keeps the fraction until the division.
    auto px = [&](int v) { return v * bx / 4; };
    auto py = [&](int v) { return v * by / 8; };
    // Made hidden, so that the controls and the changes of WM_INITDIALOG do not show one by one;
    // ShowWindow at the end uses the template's own style.
    DWORD style = p.style & ~static_cast<DWORD>(WS_VISIBLE);
    // Without WS_CHILD the window given is an owner and not a parent, so the owner's offset below
    // applies too.
    if (modal) style &= ~static_cast<DWORD>(WS_CHILD);
    RECT r{0, 0, px(p.cx), py(p.cy)};
    // The template gives the size of the client area. For a framed window r.left and r.top turn
    // negative, so adding them to x and y puts the client area, not the frame, at the template's
    // position.
    AdjustWindowRect(&r, style, !p.menu.empty());
    int x = px(p.x), y = py(p.y);
    if (owner && !(style & WS_CHILD) && !(p.style & DS_ABSALIGN)) {
        // Coordinates count from the owner's client area.
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        x += o.x;
        y += o.y;
    }
    HMENU menu = 0;
    const HWND dlg = CreateWindowEx(0, p.cls.empty() ? "#32770" : p.cls.c_str(), p.caption.c_str(),
                                    style, x + r.left, y + r.top, r.right - r.left,
                                    r.bottom - r.top, owner, menu, instance, nullptr);
    // No state holds the font yet, so it has to be deleted here; from the next step on
    // WM_NCDESTROY does it.
    if (!dlg) {
        if (font) DeleteObject(font);
        return 0;
    }
    // Entered after CreateWindowEx returns, so messages sent during creation find no state in
    // DefDlgProc and do not reach the dialog procedure.
    DialogState& s = states()[dlg];
    s.proc = proc;
    s.font = font;
    s.modal = modal;
    for (const ParsedItem& it : p.items) {
        std::string keep;
        const LPCSTR text = name_arg(it.text, keep);
        void* extra = it.extra.empty() ? nullptr : const_cast<BYTE*>(it.extra.data());
        const HWND c =
            CreateWindowEx(0, it.cls.c_str(), text, it.style | WS_CHILD, px(it.x), py(it.y),
                           px(it.cx), py(it.cy), dlg, static_cast<HMENU>(it.id), instance, extra);
        // Making a control can run the dialog's procedure, which may destroy the dialog and the
        // controls made so far.
        if (!IsWindow(dlg)) return 0;
        if (!c) continue;  // an item of an unknown class is left out, as the platform does
        if (font) SendMessage(c, WM_SETFONT, font, FALSE);
        if (!state(dlg)) return 0;
        // The low four style bits hold the button type, but other classes use them for other
        // things, hence the class test. Once def_id is set, later default buttons do not replace
        // it.
        if ((it.style & 0x0F) == BS_DEFPUSHBUTTON && controls::is_class(c, "Button") &&
            !state(dlg)->def_id)
            state(dlg)->def_id = it.id;
    }
    // With no control given the search starts at the first child, and 0 means that there is no tab
    // stop.
    const HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    DialogState* st = state(dlg);
    if (!st) return 0;
    // Called directly, so the procedure's own answer is at hand. FALSE says that it has placed the
    // focus itself; with no procedure the focus goes to the first tab stop.
    const BOOL set_focus = proc ? proc(dlg, WM_INITDIALOG, first, param) : TRUE;
    if (!IsWindow(dlg)) return 0;
    if (set_focus && first) set_dialog_focus(dlg, first);
    if ((p.style & WS_VISIBLE) || modal) ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

void set_dialog_focus(HWND dlg, HWND control) {
    DialogState* s = state(dlg);
    if (!s || !control) return;
    const LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    // The default push button follows the focus among push buttons.
    const HWND def = s->def_id ? GetDlgItem(dlg, s->def_id) : 0;
    // A push button takes the default mark itself. The others lose it first, so that two buttons
    // do not show it together.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (c != control && (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (code & DLGC_UNDEFPUSHBUTTON) SendMessage(control, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    } else if (def) {
        // The focus goes to something other than a push button, such as an edit field, so the mark
        // returns to the button of def_id, which Enter will then press.
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (c != def && (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (SendMessage(def, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
            SendMessage(def, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
    SetFocus(control);
    if (code & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    // Looked up anew, because SetFocus and the messages above run other procedures that may have
    // ended the dialog.
    if ((s = state(dlg))) s->focus = control;
}

std::span<const BYTE> resource_bytes(HINSTANCE instance, LPCSTR name) {
    return resources::find(instance, RT_DIALOG, name);
}

}  // namespace win::dialogs

namespace win {
using namespace dialogs;

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* s = state(dlg);
    if (s && s->proc) {
        // Cleared first, so that a procedure which returns TRUE without setting a result answers 0
        // and not the value left by an earlier message.
        SetWindowLong(dlg, DWL_MSGRESULT, 0);
        const BOOL r = s->proc(dlg, msg, wParam, lParam);
        if (r) {
            // These answer the procedure's own value; the rest its message result.
            switch (msg) {
                case WM_CTLCOLOR:
                case WM_COMPAREITEM:
                case WM_VKEYTOITEM:
                case WM_CHARTOITEM:
                case WM_QUERYDRAGICON:
                case WM_INITDIALOG:
                    return r;
                default:
                    return IsWindow(dlg) ? GetWindowLong(dlg, DWL_MSGRESULT) : 0;
            }
        }
        // The procedure said no, but may have destroyed the dialog on the way; then there is
        // nothing left for the default handling.
        if (!IsWindow(dlg)) return 0;
        s = state(dlg);
    }
    switch (msg) {
        case WM_ERASEBKGND: {
            RECT r{};
            GetClientRect(dlg, &r);
            const HDC dc = wParam;
            const HBRUSH b = controls::ctl_color(dlg, dc, CTLCOLOR_DLG);
            (void)b;
            controls::fill_rect(dc, r, GetSysColor(COLOR_WINDOW));
            return 1;
        }
        case WM_CTLCOLOR:
            return 0;
        case WM_CLOSE: {
            const HWND cancel = GetDlgItem(dlg, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return 0;
            }
            // Closing counts as a press of Cancel, so the dialog's procedure decides what happens
            // and nothing is destroyed here. Without a Cancel button the command still goes out,
            // with a control handle of 0.
            SendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
            return 0;
        }
        case DM_GETDEFID:
            if (!s || !s->def_id) return 0;
            // The high word lets the caller tell a real id from the plain 0 given when there is no
            // default button.
            return MAKELONG(s->def_id, DC_HASDEFID);
        case DM_SETDEFID: {
            if (!s) return FALSE;
            const HWND old = s->def_id ? GetDlgItem(dlg, s->def_id) : 0;
            // The old button loses the mark before def_id changes. The state is then fetched
            // again, since the button's procedure has run.
            if (old && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            if (!(s = state(dlg))) return FALSE;
            s->def_id = wParam;
            const HWND now = GetDlgItem(dlg, wParam);
            if (now && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
                SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            return TRUE;
        }
        case WM_NEXTDLGCTL: {
            HWND to = 0;
            // With a nonzero low word wParam is the control itself; otherwise it is the direction,
            // nonzero for backwards.
            if (LOWORD(lParam))
                to = wParam;
            else
                to = GetNextDlgTabItem(dlg, GetFocus(), wParam != 0);
            if (to) set_dialog_focus(dlg, to);
            return 0;
        }
        case WM_ACTIVATE:
            // The focus goes back to the control that had it, not to the dialog.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND f = GetFocus();
                // Focus outside the dialog's children leaves the remembered control as it was.
                if (s && f && IsChild(dlg, f)) s->focus = f;
                return 0;
            }
            // The remembered control may have been destroyed since, so it must still exist and
            // belong to this dialog; if not, the first tab stop gets the focus.
            if (s && s->focus && IsWindow(s->focus) && IsChild(dlg, s->focus))
                set_dialog_focus(dlg, s->focus);
            else if (const HWND first = GetNextDlgTabItem(dlg, 0, FALSE))
                set_dialog_focus(dlg, first);
            return 0;
        case WM_SETFOCUS:
            if (s && s->focus && IsWindow(s->focus) && IsChild(dlg, s->focus))
                set_dialog_focus(dlg, s->focus);
            else if (const HWND first = GetNextDlgTabItem(dlg, 0, FALSE))
                set_dialog_focus(dlg, first);
            return 0;
        case WM_GETFONT:
            return s ? s->font : 0;
        case WM_NCDESTROY: {
            // The child windows are gone by this message, so no control still uses the font. The
            // erase ends the life of s, which must not be touched after it.
            if (s && s->font) DeleteObject(s->font);
            states().erase(dlg);
            break;
        }
        default:
            break;
    }
    return DefWindowProc(dlg, msg, wParam, lParam);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialog_template, HWND owner,
                               DLGPROC proc, LPARAM param) {
    if (!dialog_template) return 0;
    // A template in memory may be no longer than a segment.
    return create_from_bytes(
        instance, std::span<const BYTE>(static_cast<const BYTE*>(dialog_template), 0xFFFF), owner,
        proc, param, false);
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* t, HWND owner, DLGPROC proc) {
    return CreateDialogIndirectParam(instance, t, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const auto bytes = resource_bytes(instance, name);
    if (bytes.empty()) return 0;
    return create_from_bytes(instance, bytes, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, name, owner, proc, 0);
}

namespace {

// Returns the value given to EndDialog, or -1 when the dialog could not be made or went away
// without that call.
int run_modal(HINSTANCE instance, std::span<const BYTE> bytes, HWND owner, DLGPROC proc,
              LPARAM param) {
    // The owner is the top-level window of the window given.
    while (owner && (GetWindowLong(owner, GWL_STYLE) & static_cast<LONG>(WS_CHILD)) &&
           GetParent(owner))
        owner = GetParent(owner);
    // Remembered so that an owner already disabled, say by an outer dialog, is not enabled at the
    // end.
    const bool owner_enabled = owner && IsWindowEnabled(owner);
    // The focus window cancels its modes (the mouse capture ...) first.
    if (const HWND f = GetFocus()) SendMessage(f, WM_CANCELMODE, 0, 0);
    const HWND dlg = create_from_bytes(instance, bytes, owner, proc, param, true);
    if (!dlg) return -1;
    // Done after the dialog exists, so a failed creation leaves the owner usable.
    if (owner_enabled) EnableWindow(owner, FALSE);
    modal_stack().push_back(dlg);
    // A missing state ends the loop too: after a plain DestroyWindow no EndDialog could mark it
    // any more.
    auto ended = [dlg] {
        const DialogState* s = state(dlg);
        return !s || s->ended;
    };
    desktop::run_modal_loop(dlg, MSGF_DIALOGBOX, ended,
                            [dlg](MSG& m) { return IsDialogMessage(dlg, &m) != 0; });
    modal_stack().erase(std::remove(modal_stack().begin(), modal_stack().end(), dlg),
                        modal_stack().end());
    // Read before DestroyWindow, which erases the state.
    const DialogState* s = state(dlg);
    const int result = s && s->ended ? s->result : -1;
    // The owner is enabled before the dialog goes. A disabled window cannot take the activation,
    // which would then pass to some other window.
    if (owner_enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (owner_enabled && IsWindow(owner)) SetActiveWindow(owner);
    return result;
}

}  // namespace

int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL t, HWND owner, DLGPROC proc, LPARAM param) {
    // A copy: the procedure may free or change the template while the dialog runs.
    const std::vector<BYTE> copy = [t] {
        GlobalLocked<BYTE> p(t);
        return p ? std::vector<BYTE>(p.bytes().begin(), p.bytes().end()) : std::vector<BYTE>{};
    }();
    if (copy.empty()) return -1;
    return run_modal(instance, copy, owner, proc, param);
}

int DialogBoxIndirect(HINSTANCE instance, HGLOBAL t, HWND owner, DLGPROC proc) {
    return DialogBoxIndirectParam(instance, t, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const auto bytes = resource_bytes(instance, name);
    if (bytes.empty()) return -1;
    return run_modal(instance, bytes, owner, proc, param);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

// Marks and hides the dialog but leaves the window alive, so the calling procedure can still use
// its handle. For a modal dialog run_modal destroys it after the loop.
void EndDialog(HWND dlg, int result) {
    DialogState* s = state(dlg);
    if (!s) return;
    s->ended = true;
    s->result = result;
    ShowWindow(dlg, SW_HIDE);
}

// Scales as create_from_bytes does, so the result fits the dialog's controls. With a base of 8 by
// 16, a right edge of 40 becomes 80 and a bottom edge of 14 becomes 28.
void MapDialogRect(HWND dlg, RECT* r) {
    if (!r) return;
    const DialogState* s = state(dlg);
    int bx = 0, by = 0;
    base_units(s ? s->font : 0, &bx, &by);
    r->left = r->left * bx / 4;
    r->right = r->right * bx / 4;
    r->top = r->top * by / 8;
    r->bottom = r->bottom * by / 8;
}

}  // namespace win
