// The "ComboBox" class: a list with an edit field (simple and drop-down) or a
// selection field (drop-down list). The edit field and the list are real
// windows: a simple combo box has both as children (the list made first, so
// the edit field is the last child); a drop-down's list is a pop-up shown below
// it while dropped, so its edit field is its only child.
#include <cstring>

#include "control_util.h"
#include "listbox_internal.h"

namespace win::controls {
namespace {

// Joins a list box and, except for the drop-down list kind, an edit field into one "ComboBox"
// control. The list holds the items and the selection: CB_ messages about them are passed on as
// LB_ messages, and the answers go back to the caller. Notifications from the two inner windows
// arrive as WM_COMMAND and leave as CBN_ codes, while flags in the shared state tell the person's
// actions from the control's own. Sending or notifying can destroy the combo box, so code that
// goes on afterwards looks the state up again.
constexpr int kEditId = 1001;
// Given to the list of a simple combo box alone; a pop-up has no child id. WM_COMMAND tells the
// inner windows apart by handle, not by these ids.
constexpr int kListId = 1000;

struct ComboState : desktop::WindowObject {
    // Stays 0 for a drop-down list. Much of the code tests this rather than the kind to learn who
    // has the focus and the text.
    HWND edit = 0;
    HWND list = 0;
    bool dropped = false;
    bool focus = false;
    bool extended_ui = false;
    bool keys_in_list = false;    // the dropped list is being moved through with keys
    bool showing_choice = false;  // the edit field's changes are the combo box's own
    // Height of the field set with CB_SETITEMHEIGHT, or 0 to derive it from the font as the text
    // height plus 6.
    int field_height = 0;
    // The scroll bar style bits taken off the combo box in WM_NCCREATE, kept until WM_CREATE makes
    // the list.
    DWORD list_scroll = 0;
    FontSlot font;
};

ComboState* state(HWND hwnd) {
    return desktop::window_object_as<ComboState>(hwnd);
}

// The three kinds are numbers in the low two style bits, so they are compared whole after masking.
DWORD kind(HWND hwnd) {
    return style_of(hwnd) & 0x3;
}

// Measures the whole combo box window, not the list window. A drop-down is created with the height
// of field and list together, and callers subtract the field to get the list's part.
int list_height(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
}

// Copies the list's selected item into the edit field, selected while the
// combo box has the focus (or repaints the selection field). The field's
// change is not told as CBN_EDITCHANGE: the person did not type it.
void show_selection(HWND hwnd, ComboState& s) {
    if (s.edit) {
        const int i = static_cast<int>(SendMessage(s.list, LB_GETCURSEL, 0, 0));
        std::string text;
        // With nothing selected the index is negative and text stays empty, which clears the edit
        // field.
        if (i >= 0) {
            const auto len = SendMessage(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            // LB_GETTEXT writes the terminating NUL too, hence one more than the length. A
            // negative length from a failed query counts as 0, and the resize below drops the NUL
            // again.
            text.assign(static_cast<std::size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
            SendMessage(s.list, LB_GETTEXT, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::strlen(text.c_str()));
        }
        // The edit field reports EN_UPDATE and EN_CHANGE while WM_SETTEXT is still running, so the
        // flag has to be up before the call and down after it.
        s.showing_choice = true;
        SendMessage(s.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The state is fetched again because handlers run during WM_SETTEXT may have destroyed the
        // combo box.
        ComboState* again = state(hwnd);
        if (!again) return;
        again->showing_choice = false;
        if (again->focus) SendMessage(again->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Places the inner windows from the client size. With a text height of 16 and no height set, the
// field is 22 high. The edit field leaves room for the drop-down button, and a simple combo box
// gives its list what remains below. A pop-up list is not placed here, since drop_down does that
// each time from the position on the screen.
void layout(HWND hwnd, ComboState& s) {
    RECT r{};
    GetClientRect(hwnd, &r);
    const int field = s.field_height ? s.field_height : metrics_of(s.font.get()).tmHeight + 6;
    const int button = kind(hwnd) == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    if (s.edit) MoveWindow(s.edit, 0, 0, r.right - button, field, FALSE);
    if (kind(hwnd) == CBS_SIMPLE && s.list)
        MoveWindow(s.list, 0, field, r.right, std::max(0, r.bottom - field), FALSE);
}

void drop_down(HWND hwnd, ComboState& s) {
    if (kind(hwnd) == CBS_SIMPLE || s.dropped) return;
    // Told before the list is measured and shown, so the parent can still fill it. The parent may
    // also destroy the combo box, hence the test that follows.
    notify(hwnd, CBN_DROPDOWN);
    if (!(IsWindow(hwnd) && state(hwnd))) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int field = s.field_height ? s.field_height : metrics_of(s.font.get()).tmHeight + 6;
    // The list gets the window's height below the field, but at least two field heights: with
    // field 22, a window 120 high gives 98, and one 22 high gives 44.
    const int height = std::max(field * 2, list_height(hwnd) - field);
    // The list is a pop-up and so takes screen coordinates. It is shown without activation, which
    // leaves the focus with the combo box or its edit field.
    SetWindowPos(s.list, 0, r.left, r.top + field, r.right - r.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(s.list, SW_SHOWNA);
    s.dropped = true;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The end of a choice: CBN_SELENDOK when it stands, CBN_SELENDCANCEL when it
// does not (a simple combo box has no list to cancel), then the dropped list
// closes with CBN_CLOSEUP. Answers false when the combo box is gone.
bool close_up(HWND hwnd, bool ok) {
    // Sent even if a drop-down's list is closed, because a key that moves the selection in a
    // closed list is a finished choice too.
    if (ok || kind(hwnd) != CBS_SIMPLE) notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    ComboState* s = IsWindow(hwnd) ? state(hwnd) : nullptr;
    if (!s) return false;
    if (kind(hwnd) == CBS_SIMPLE || !s->dropped) return true;
    ShowWindow(s->list, SW_HIDE);
    // Cleared before CBN_CLOSEUP, so a parent asking for the dropped state from that notification
    // is told the list is closed.
    s->dropped = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, CBN_CLOSEUP);
    return IsWindow(hwnd) && state(hwnd);
}

// Toggles the list for F4, Alt with an arrow, or a click. Closing it this way counts as accepting
// the choice, not cancelling it.
void flip(HWND hwnd, ComboState& s) {
    if (s.dropped)
        close_up(hwnd, true);
    else
        drop_down(hwnd, s);
}

// The combo box gets and loses the focus (its edit field's, or its own
// without one): the field's text is selected while it has it.
void got_focus(HWND hwnd, ComboState& s) {
    // The flag makes a repeated report harmless, so CBN_SETFOCUS is sent once for each time the
    // focus is gained.
    if (s.focus) return;
    s.focus = true;
    if (s.edit)
        SendMessage(s.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    else
        InvalidateRect(hwnd, nullptr, FALSE);
    if (IsWindow(hwnd)) notify(hwnd, CBN_SETFOCUS);
}

// Ends the choice as cancelled first, so a drop-down's parent gets CBN_SELENDCANCEL, then
// CBN_CLOSEUP if the list was open, and CBN_KILLFOCUS last. It stops early if a handler destroyed
// the combo box on the way.
void lost_focus(HWND hwnd) {
    ComboState* s = state(hwnd);
    if (!s || !s->focus) return;
    if (!close_up(hwnd, false) || !(s = state(hwnd))) return;
    s->focus = false;
    if (s->edit)
        SendMessage(s->edit, EM_SETSEL, 0, MAKELPARAM(0, 0));
    else
        InvalidateRect(hwnd, nullptr, FALSE);
    if (IsWindow(hwnd)) notify(hwnd, CBN_KILLFOCUS);
}

// A key or character for the list: moving through a dropped list keeps it
// open; in a closed one each move is a choice made.
void to_list(HWND hwnd, ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The list sends LBN_SELCHANGE while it handles the message, and the WM_COMMAND case reads
    // this flag then. It is cleared straight afterwards so that a later mouse click in the open
    // list closes it.
    s.keys_in_list = s.dropped;
    SendMessage(s.list, msg, wParam, lParam);
    if (ComboState* again = state(hwnd)) again->keys_in_list = false;
}

void paint(HWND hwnd, ComboState& s) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    // A simple combo box has nothing of its own to draw, as its two children cover that, but
    // BeginPaint and EndPaint must still run to validate the window.
    if (kind(hwnd) != CBS_SIMPLE) {
        const int field = s.field_height ? s.field_height : metrics_of(s.font.get()).tmHeight + 6;
        const int bw = GetSystemMetrics(SM_CXVSCROLL);
        const bool owner_drawn = style_of(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
        if (kind(hwnd) == CBS_DROPDOWNLIST && owner_drawn) {
            // The selection field of an owner-drawn list is drawn by the parent too.
            RECT f{0, 0, r.right - bw, field};
            frame_rect(dc, f, GetSysColor(COLOR_WINDOWFRAME));
            const int i = static_cast<int>(SendMessage(s.list, LB_GETCURSEL, 0, 0));
            // With no selection, i is -1: the item number becomes the largest UINT and the item
            // data 0. The rectangle lies one pixel inside the frame drawn above.
            DRAWITEMSTRUCT di{ODT_COMBOBOX,
                              static_cast<UINT>(id_of(hwnd)),
                              static_cast<UINT>(i),
                              ODA_DRAWENTIRE,
                              static_cast<UINT>(0x1000 | (s.focus ? ODS_SELECTED | ODS_FOCUS : 0)),
                              hwnd,
                              dc,
                              RECT{1, 1, f.right - 1, f.bottom - 1},
                              i >= 0 ? static_cast<DWORD>(SendMessage(s.list, LB_GETITEMDATA,
                                                                      static_cast<WPARAM>(i), 0))
                                     : 0};
            SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(id_of(hwnd)),
                        reinterpret_cast<LPARAM>(&di));
        } else if (kind(hwnd) == CBS_DROPDOWNLIST) {
            const HBRUSH bg = ctl_color(hwnd, dc, CTLCOLOR_EDIT);
            RECT f{0, 0, r.right - bw, field};
            FillRect(dc, &f, bg);
            frame_rect(dc, f, GetSysColor(COLOR_WINDOWFRAME));
            const int i = static_cast<int>(SendMessage(s.list, LB_GETCURSEL, 0, 0));
            if (i >= 0) {
                char buf[256] = {};
                // LB_GETTEXT takes no buffer size, so the length is asked first: at most 254
                // characters and their NUL go into the 256 bytes.
                if (SendMessage(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 255)
                    SendMessage(s.list, LB_GETTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(buf));
                const HGDIOBJ old = SelectObject(dc, s.font.get());
                RECT t{2, 1, f.right - 2, field - 1};
                if (s.focus) {
                    fill_rect(dc, t, GetSysColor(COLOR_HIGHLIGHT));
                    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                }
                SetBkMode(dc, TRANSPARENT);
                // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the
                // next letter.
                DrawText(dc, buf, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                SelectObject(dc, old);
            }
        }
        RECT b{r.right - bw, 0, r.right, field};
        fill_rect(dc, b, GetSysColor(COLOR_BTNFACE));
        frame_rect(dc, b, GetSysColor(COLOR_WINDOWFRAME));
        // The last argument turns the edge over while the list is down, so the button looks
        // pressed until it closes.
        draw_edge(dc, RECT{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, !s.dropped);
        // Polygon fills with the selected brush, which makes the arrow solid black. For a button
        // from 84 to 100 and a field 22 high, the centre is 92,11 and the corners are 89,10, 95,10
        // and 92,13.
        const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        const POINT head[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
        Polygon(dc, head, 3);
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
}

// Passes a message to the list and returns its answer unchanged. This works for errors as well,
// since LB_ERR and CB_ERR have the same value, as do LB_ERRSPACE and CB_ERRSPACE.
LRESULT forward(ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(s.list, msg, wParam, lParam);
}

LRESULT combo_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ComboState* s = state(hwnd);
    // From here on the cases can use s without a test, apart from WM_NCCREATE, which creates it.
    // They must fetch it again after a call that may have destroyed the window.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: {
            desktop::set_window_object(hwnd, std::make_unique<ComboState>());
            // Scroll bars asked of a combo box are its list's.
            const LONG st = GetWindowLong(hwnd, GWL_STYLE);
            state(hwnd)->list_scroll = static_cast<DWORD>(st) & (WS_VSCROLL | WS_HSCROLL);
            // If the bits stayed, the combo box window would get scroll bars around the field as
            // well.
            SetWindowLong(hwnd, GWL_STYLE, st & ~static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
            break;
        }
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            const DWORD st = style_of(hwnd);
            const HINSTANCE inst = cs ? cs->hInstance : 0;
            // The list takes the combo box's sorting and owner-drawing.
            DWORD list_style = s->list_scroll | WS_BORDER | LBS_NOTIFY;
            // The CBS_ and LBS_ flags have different values, so they are translated one by one
            // rather than copied.
            if (st & CBS_SORT) list_style |= LBS_SORT;
            if (st & CBS_HASSTRINGS) list_style |= LBS_HASSTRINGS;
            if (st & CBS_OWNERDRAWFIXED) list_style |= LBS_OWNERDRAWFIXED;
            if (st & CBS_OWNERDRAWVARIABLE) list_style |= LBS_OWNERDRAWVARIABLE;
            ListCreateParams params;
            params.notify = hwnd;
            if (kind(hwnd) == CBS_SIMPLE) {
                // Created with no size; the layout call at the end of this case gives both
                // children their place.
                s->list = CreateWindow("ListBox", nullptr, WS_CHILD | WS_VISIBLE | list_style, 0, 0,
                                       0, 0, hwnd, static_cast<HMENU>(kListId), inst, &params);
            } else {
                RECT r{};
                GetWindowRect(hwnd, &r);
                // Without WS_VISIBLE the pop-up stays hidden until it is dropped. The height of
                // 100 is provisional, as drop_down sets position and size before showing it.
                s->list = CreateWindow("ListBox", nullptr, WS_POPUP | list_style, r.left, r.bottom,
                                       r.right - r.left, 100, hwnd, 0, inst, &params);
            }
            // Returning -1 from WM_CREATE makes the creation of the combo box fail, so a finished
            // one has its list.
            if (!(s = state(hwnd)) || !s->list) return -1;
            set_list_notify_target(s->list, hwnd);
            if (kind(hwnd) != CBS_DROPDOWNLIST) {
                DWORD edit_style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_LEFT;
                if (st & CBS_AUTOHSCROLL) edit_style |= ES_AUTOHSCROLL;
                s->edit = CreateWindow("Edit", nullptr, edit_style, 0, 0, 0, 0, hwnd,
                                       static_cast<HMENU>(kEditId), inst, nullptr);
                if (!(s = state(hwnd)) || !s->edit) return -1;
            }
            layout(hwnd, *s);
            return 0;
        }
        case WM_DESTROY:
            // The pop-up list is not a child: it goes with the combo box.
            if (s->list && kind(hwnd) != CBS_SIMPLE) DestroyWindow(s->list);
            // The handle is cleared because the list is gone, or about to go with its parent,
            // while the combo box may still receive messages.
            if ((s = state(hwnd))) s->list = 0;
            break;
        case WM_SIZE:
            layout(hwnd, *s);
            break;
        case WM_SETFONT:
            s->font.font = wParam;
            if (s->edit) SendMessage(s->edit, WM_SETFONT, wParam, lParam);
            if (s->list) SendMessage(s->list, WM_SETFONT, wParam, lParam);
            // The field's height follows the font unless one was set, so the inner windows are
            // placed again.
            if ((s = state(hwnd))) layout(hwnd, *s);
            return 0;
        case WM_GETFONT:
            return s->font.font;
        case WM_GETDLGCODE:
            // Asks a dialog to leave the arrows and characters to the combo box; otherwise the
            // arrows would move the focus to another control.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETTEXT:
            if (s->edit) return SendMessage(s->edit, WM_SETTEXT, wParam, lParam);
            return CB_ERR;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            if (s->edit) return SendMessage(s->edit, msg, wParam, lParam);
            const int i = static_cast<int>(forward(*s, LB_GETCURSEL, 0, 0));
            if (i < 0) {
                // The buffer size in wParam includes the NUL, so even an empty answer needs room
                // for one character.
                if (msg == WM_GETTEXT && lParam && wParam)
                    reinterpret_cast<char*>(lParam)[0] = '\0';
                return 0;
            }
            const LRESULT len = forward(*s, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            if (msg == WM_GETTEXTLENGTH) return len;
            // The list cannot be told the caller's buffer size, so the text is first fetched whole
            // and then cut.
            std::string text(static_cast<std::size_t>(len) + 1, '\0');
            forward(*s, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            // One place is kept for the NUL: a text of 6 characters with wParam 4 gives n = 3 and
            // the answer 3. With wParam 0, n is -1 and nothing is written.
            const int n = std::min<int>(static_cast<int>(len), static_cast<int>(wParam) - 1);
            if (n < 0 || !lParam) return 0;
            std::memcpy(reinterpret_cast<char*>(lParam), text.data(), static_cast<std::size_t>(n));
            reinterpret_cast<char*>(lParam)[n] = '\0';
            return n;
        }
        case WM_SETFOCUS:
            // The edit field takes the focus when there is one, and its EN_SETFOCUS then leads to
            // got_focus.
            if (s->edit)
                SetFocus(s->edit);
            else
                got_focus(hwnd, *s);
            return 0;
        case WM_KILLFOCUS:
            // With an edit field this message also comes when the focus merely moves on into that
            // field, so the real loss is taken from EN_KILLFOCUS.
            if (!s->edit) lost_focus(hwnd);
            return 0;
        // The list's owner-draw questions go to the combo box's parent, about the combo box.
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (!mi) return 0;
            // The structure is changed in place and the same pointer passed on, so the height the
            // parent fills in reaches the list directly.
            mi->CtlType = ODT_COMBOBOX;
            mi->CtlID = static_cast<UINT>(id_of(hwnd));
            return SendMessage(GetParent(hwnd), WM_MEASUREITEM, static_cast<WPARAM>(id_of(hwnd)),
                               lParam);
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (!di) return 0;
            di->CtlType = ODT_COMBOBOX;
            di->CtlID = static_cast<UINT>(id_of(hwnd));
            return SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(id_of(hwnd)),
                               lParam);
        }
        case WM_DELETEITEM: {
            auto* di = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
            if (!di) return 0;
            di->CtlType = ODT_COMBOBOX;
            di->CtlID = static_cast<UINT>(id_of(hwnd));
            di->hwndItem = hwnd;
            return SendMessage(GetParent(hwnd), WM_DELETEITEM, static_cast<WPARAM>(id_of(hwnd)),
                               lParam);
        }
        case WM_COMPAREITEM: {
            auto* ci = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
            if (!ci) return 0;
            ci->CtlType = ODT_COMBOBOX;
            ci->CtlID = static_cast<UINT>(id_of(hwnd));
            ci->hwndItem = hwnd;
            // The parent's answer is the order of the two items, which goes back to the list for
            // its sorting.
            return SendMessage(GetParent(hwnd), WM_COMPAREITEM, static_cast<WPARAM>(id_of(hwnd)),
                               lParam);
        }
        case WM_COMMAND: {
            // The notification code is in the high word of lParam and the sender's handle in the
            // low word; wParam is not needed.
            const WORD code = HIWORD(lParam);
            const HWND from = static_cast<HWND>(LOWORD(lParam));
            if (from == s->edit) {
                // Changes made by show_selection are held back here, so CBN_EDITCHANGE and
                // CBN_EDITUPDATE are not sent for them.
                if (code == EN_CHANGE && !s->showing_choice)
                    notify(hwnd, CBN_EDITCHANGE);
                else if (code == EN_UPDATE && !s->showing_choice)
                    notify(hwnd, CBN_EDITUPDATE);
                else if (code == EN_SETFOCUS)
                    got_focus(hwnd, *s);
                else if (code == EN_KILLFOCUS)
                    lost_focus(hwnd);
            } else if (from == s->list) {
                if (code == LBN_SELCHANGE) {
                    // A choice made (by a click, or keys in the closed list)
                    // ends and closes the list before it is told; the edit
                    // field shows the new item after CBN_SELCHANGE.
                    if (!s->keys_in_list && !close_up(hwnd, true)) return 0;
                    notify(hwnd, CBN_SELCHANGE);
                    if ((s = state(hwnd))) show_selection(hwnd, *s);
                } else if (code == LBN_DBLCLK) {
                    notify(hwnd, CBN_DBLCLK);
                }
            }
            return 0;
        }
        case WM_KEYDOWN: {
            // GetKeyState sets the top bit of its SHORT while a key is down, which makes the value
            // negative.
            const bool alt = GetKeyState(VK_MENU) < 0;
            if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
                flip(hwnd, *s);
                return 0;
            }
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                // Return accepts and Escape cancels an open list. With the list closed, both keys
                // are taken without effect.
                if (s->dropped) close_up(hwnd, wParam == VK_RETURN);
                return 0;
            }
            // The arrows move the list's selection, as if in the list itself;
            // the list's LBN_SELCHANGE tells the parent.
            to_list(hwnd, *s, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        case WM_CHAR:
            // Characters are typed into the edit field, or choose in the list.
            if (s->edit)
                SendMessage(s->edit, WM_CHAR, wParam, lParam);
            else
                to_list(hwnd, *s, WM_CHAR, wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
            if (kind(hwnd) != CBS_SIMPLE) {
                // The focus moves before the list drops, so CBN_SETFOCUS comes before
                // CBN_DROPDOWN. Clicks on the edit field go to that child, so with one this case
                // mainly serves the button.
                SetFocus(s->edit ? s->edit : hwnd);
                if ((s = state(hwnd))) flip(hwnd, *s);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            paint(hwnd, *s);
            return 0;
        // The list's messages.
        case CB_ADDSTRING:
            return forward(*s, LB_ADDSTRING, wParam, lParam);
        case CB_INSERTSTRING:
            return forward(*s, LB_INSERTSTRING, wParam, lParam);
        case CB_DELETESTRING:
            return forward(*s, LB_DELETESTRING, wParam, lParam);
        case CB_RESETCONTENT:
            forward(*s, LB_RESETCONTENT, 0, 0);
            // Emptying the list leaves the edit field's text behind, so it is cleared separately;
            // without an edit field the repaint shows the empty selection.
            if ((s = state(hwnd)) && s->edit)
                SendMessage(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
            if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
            return CB_OKAY;
        case CB_GETCOUNT:
            return forward(*s, LB_GETCOUNT, 0, 0);
        case CB_GETCURSEL:
            return forward(*s, LB_GETCURSEL, 0, 0);
        case CB_SETCURSEL: {
            const LRESULT r = forward(*s, LB_SETCURSEL, wParam, 0);
            // Runs whatever the answer was, since it reads the selection back from the list and so
            // shows what is really selected.
            if ((s = state(hwnd))) show_selection(hwnd, *s);
            return r;
        }
        case CB_GETLBTEXT:
            return forward(*s, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return forward(*s, LB_GETTEXTLEN, wParam, lParam);
        case CB_FINDSTRING:
            return forward(*s, LB_FINDSTRING, wParam, lParam);
        case CB_FINDSTRINGEXACT:
            return forward(*s, LB_FINDSTRINGEXACT, wParam, lParam);
        case CB_SELECTSTRING: {
            const LRESULT r = forward(*s, LB_SELECTSTRING, wParam, lParam);
            // When no item matches, the field is left alone and keeps the text it had.
            if (r != LB_ERR && (s = state(hwnd))) show_selection(hwnd, *s);
            return r;
        }
        case CB_GETITEMDATA:
            return forward(*s, LB_GETITEMDATA, wParam, lParam);
        case CB_SETITEMDATA:
            return forward(*s, LB_SETITEMDATA, wParam, lParam);
        case CB_DIR:
            return forward(*s, LB_DIR, wParam, lParam);
        case CB_SETITEMHEIGHT:
            // An index of -1 in the low word means the field rather than a list item.
            if (static_cast<SHORT>(wParam) == -1) {
                // Zero is refused because field_height uses it to mean "take it from the font".
                if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return CB_ERR;
                s->field_height = LOWORD(lParam);
                layout(hwnd, *s);
                return 0;
            }
            return forward(*s, LB_SETITEMHEIGHT, wParam, lParam);
        case CB_GETITEMHEIGHT:
            if (static_cast<SHORT>(wParam) == -1)
                return s->field_height ? s->field_height : metrics_of(s->font.get()).tmHeight + 6;
            return forward(*s, LB_GETITEMHEIGHT, wParam, 0);
        // The edit field's messages.
        case CB_LIMITTEXT:
            if (!s->edit) return CB_ERR;
            SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
            return TRUE;
        case CB_GETEDITSEL:
            return s->edit ? SendMessage(s->edit, EM_GETSEL, 0, 0) : CB_ERR;
        case CB_SETEDITSEL:
            if (!s->edit) return CB_ERR;
            // The start is in the low word of lParam and the end in the high word, which is how
            // EM_SETSEL is used throughout here.
            SendMessage(s->edit, EM_SETSEL, 0, lParam);
            return TRUE;
        // Dropping down.
        case CB_SHOWDROPDOWN:
            if (wParam)
                drop_down(hwnd, *s);
            else if (s->dropped)
                close_up(hwnd, false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return s->dropped ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return CB_ERR;
            RECT w{};
            GetWindowRect(hwnd, &w);
            // Field and list height are worked out as in drop_down, and the two must stay in step.
            // A window at top 100, 120 high with field 22, gives a bottom of 100 + 22 + 98 = 220;
            // one 22 high gives 100 + 22 + 44 = 166.
            const int field =
                s->field_height ? s->field_height : metrics_of(s->font.get()).tmHeight + 6;
            *r = RECT{w.left, w.top, w.right,
                      w.top + field + std::max(field * 2, list_height(hwnd) - field)};
            // The list of a simple combo box lies inside the window, so the window's own rectangle
            // is the answer.
            if (kind(hwnd) == CBS_SIMPLE) *r = w;
            return CB_OKAY;
        }
        case CB_SETEXTENDEDUI:
            s->extended_ui = wParam != 0;
            return CB_OKAY;
        case CB_GETEXTENDEDUI:
            return s->extended_ui ? TRUE : FALSE;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const desktop::BuiltinClass combo_class{
    WNDCLASS{CS_DBLCLKS, combo_proc, 0, 0, 0, 0, 0, 0, nullptr, "ComboBox"}};

}  // namespace
}  // namespace win::controls
