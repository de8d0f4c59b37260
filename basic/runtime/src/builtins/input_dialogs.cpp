// The built-in functions that ask for a line of text or one entry of a list:
// AskBox$ (50), AskPassword$ (101), InputBox$ (100) and SelectBox (53). Each
// builds its dialog in memory, is modal to the run's parent window and ends
// as Cancel when the run is asked to stop.
#include <algorithm>
#include <string>
#include <vector>

#include "arrays.h"
#include "desktop.h"
#include "dialog_layout.h"
#include "dialog_template.h"
#include "library.h"
#include "run.h"
#include "string_values.h"
#include "tables.h"
#include "texts.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

using namespace win;

// Control ids need to differ only within one dialog: 101 is the edit field in the text dialogs and
// the list in SelectBox, and 102 is the prompt of InputBox$ but the Help button of SelectBox.
constexpr WORD kPromptId = 100;
constexpr WORD kEditId = 101;
constexpr WORD kInputPromptId = 102;
constexpr WORD kListId = 101;
constexpr WORD kHelpId = 102;
constexpr int kTextAskCaption = 1002;
constexpr int kTextHelp = 1005;
constexpr std::size_t kAskLimit = 256;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Adds both buttons, 14 units high and equally wide. The default style on OK makes Enter press it,
// and the dialog manager turns Escape into IDCANCEL. Items are tabbed in the order they are added,
// so where a caller places this call decides the tab order.
void add_ok_cancel(DialogTemplateBuilder& t, int x, int y, int width, int cancel_x, int cancel_y) {
    t.add_item(x, y, width, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, "BUTTON",
               runtime_text(kTextOk));
    t.add_item(cancel_x, cancel_y, width, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP,
               "BUTTON", runtime_text(kTextCancel));
}

// Shows the template; raises 301 when it could not be made and 344 when the
// dialog could not be shown.
int show(tagRUNCONTEXT& ctx, const DialogTemplateBuilder& t, DLGPROC proc, void* data) {
    // The finished template is a global block owned by this function. It is freed as soon as the
    // modal call returns and before 344 can be raised, because raising is relied on not to come
    // back here.
    const HGLOBAL block = t.finish();
    if (block == 0) raise_error(ctx, 301, 1);
    // The data pointer reaches the dialog procedure as lParam of WM_INITDIALOG. It may point into
    // the caller's stack, since this call returns only when the dialog has ended. The answer is
    // the value given to EndDialog; -1 is kept for failure, so no procedure may end with it.
    const int r = DialogBoxIndirectParam(load_library(), block, run_owner(&ctx), proc,
                                         reinterpret_cast<LPARAM>(data));
    GlobalFree(block);
    if (r == -1) raise_error(ctx, 344, 1);
    return r;
}

// Reads at most limit characters. The buffer has one byte more for the closing zero, which
// GetWindowText writes but does not count: with limit 255 the buffer is 256 bytes, and for "abc"
// the answer 3 cuts the string to its text.
std::string edit_text(HWND dialog, WORD id, std::size_t limit) {
    const HWND edit = GetDlgItem(dialog, id);
    std::string text(limit + 1, '\0');
    text.resize(
        static_cast<std::size_t>(GetWindowText(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

// ---- AskBox$ and AskPassword$ ----

struct AskData {
    tagRUNCONTEXT* ctx = nullptr;
    std::string result;
};

// The data is looked up by window handle on each message and is null until WM_INITDIALOG has
// registered it, so the stop test and the commands check for that first. Cancel and stop leave an
// empty result, the same as OK on an empty field; the caller looks at the text and not at the end
// value.
BOOL ask_dialog_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    AskData* data = OpenDialogs<AskData>::find(dialog);
    if (data != nullptr && is_stop_request(data->ctx, msg, wParam)) {
        data->result.clear();
        EndDialog(dialog, 0);
        return TRUE;
    }
    switch (msg) {
        case WM_INITDIALOG:
            OpenDialogs<AskData>::add(dialog, reinterpret_cast<AskData*>(lParam));
            SendDlgItemMessage(dialog, kEditId, EM_LIMITTEXT, kAskLimit, 0);
            return TRUE;
        case WM_COMMAND:
            // In this message layout wParam is just the control id, so notifications from the edit
            // field come here too, match neither button and are simply taken as handled.
            if (data == nullptr) return FALSE;
            if (wParam == IDOK) {
                data->result = edit_text(dialog, kEditId, kAskLimit - 1);
                EndDialog(dialog, 1);
            } else if (wParam == IDCANCEL) {
                data->result.clear();
                EndDialog(dialog, 0);
            }
            return TRUE;
        case WM_DESTROY:
            // The entry must go with the window: the data lives on the caller's stack, and the
            // handle may later be given to another window.
            OpenDialogs<AskData>::remove(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

// Measures the prompt and the Cancel label in the dialog's font, lays the items out from those
// sizes and runs the dialog. The face and size set here must match those given to the template, or
// the measured widths would not fit the units Windows uses.
void run_ask_dialog(tagRUNCONTEXT& ctx, std::string_view prompt, std::string_view initial,
                    bool password) {
    set_dialog_unit_base("Helv", 8);
    int pw = 0, lh = 0, bw = 0;
    {
        DialogFontDc m;
        pw = pixels_to_dialog_x(m.extent(prompt));
        lh = pixels_to_dialog_y(m.metrics().tmHeight);
        bw = pixels_to_dialog_x(m.extent(runtime_text(kTextCancel)) +
                                2 * m.metrics().tmAveCharWidth);
    }
    const int top = caption_height();
    // From top down: margin 4, prompt lh, gap 1, edit field 12, gap 4, buttons 14, margin 4. With
    // lh 8 that is top + 47, and the buttons start at top + 29.
    const int height = top + 4 + 4 + 4 + 1 + lh + 12 + 14;
    const int width = std::max(pw + 16, 2 * bw + 24);
    const POINT at = centred(run_owner(&ctx), width, height);
    DialogTemplateBuilder t(built_in_dialog_style() | DS_SETFONT, at.x, at.y, width, height,
                            runtime_text(kTextAskCaption), "Helv", 8);
    t.add_item(8, top + 4, pw + 1, lh, kPromptId, kChild | SS_LEFT, "STATIC", prompt);
    // ES_AUTOHSCROLL lets the text run on past the visible width; without it typing would stop at
    // the edge of the field.
    t.add_item(8, top + 4 + lh + 1, width - 16, 12, kEditId,
               kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | (password ? ES_PASSWORD : 0),
               "EDIT", initial);
    // Centres the button pair. With pw 120 and bw 30 the dialog is 136 wide and the pair with its
    // margins needs 84, so OK starts at 8 + 26 = 34 and Cancel ends at 102, leaving 34 on the
    // right. For a short prompt the difference is negative and OK stays at the margin of 8.
    const int ok_x = 8 + std::max(0, (pw + 16 - (2 * bw + 24)) / 2);
    const int button_y = top + 4 + lh + 1 + 12 + 4;
    add_ok_cancel(t, ok_x, button_y, bw, ok_x + bw + 8, button_y);
    AskData data;
    data.ctx = &ctx;
    show(ctx, t, ask_dialog_proc, &data);
    result_text(ctx, data.result);
    // The typed text of a password is not left behind in freed memory.
    std::fill(data.result.begin(), data.result.end(), '\0');
}

void ask_box(tagRUNCONTEXT* ctx) {
    // The texts are copied because arg_ztext answers a view that owns nothing, while the dialog
    // runs a message loop before the call is done. A missing second argument means an empty field.
    const std::string prompt(arg_ztext(*ctx, 1));
    const std::string initial(arg_count(*ctx) > 1 ? arg_ztext(*ctx, 2) : std::string_view{});
    run_ask_dialog(*ctx, prompt, initial, false);
}

void ask_password(tagRUNCONTEXT* ctx) {
    run_ask_dialog(*ctx, std::string(arg_ztext(*ctx, 1)), {}, true);
}

// ---- InputBox$ ----

struct InputData {
    // A result of 0 stands for Cancel and for empty text alike, so a failed allocation, which also
    // gives 0, needs its own flag.
    tagRUNCONTEXT* ctx = nullptr;
    WORD result = 0;
    bool out_of_memory = false;
};

// Makes the result string while the edit field still exists, but only notes a full heap. The error
// is raised by input_box after the dialog has ended and its template is freed.
BOOL input_box_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    InputData* data = OpenDialogs<InputData>::find(dialog);
    if (data != nullptr && is_stop_request(data->ctx, msg, wParam)) {
        // Sends itself a Cancel, so a stop leaves by the same branch as the button. That message
        // must not itself count as a stop request, or this would recurse.
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    switch (msg) {
        case WM_INITDIALOG:
            OpenDialogs<InputData>::add(dialog, reinterpret_cast<InputData*>(lParam));
            // OK and Cancel come before the edit field in the template, so the default focus would
            // land on OK. This moves it to the field, and FALSE keeps the dialog manager from
            // setting it again.
            SendMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, kEditId), 1);
            return FALSE;
        case WM_COMMAND:
            if (data == nullptr) return FALSE;
            if (wParam == IDOK) {
                const HWND edit = GetDlgItem(dialog, kEditId);
                const std::string text =
                    edit_text(dialog, kEditId, static_cast<std::size_t>(GetWindowTextLength(edit)));
                if (!text.empty()) {
                    data->result = new_string(*data->ctx, text);
                    data->out_of_memory = data->result == 0;
                }
                EndDialog(dialog, 0);
            } else if (wParam == IDCANCEL) {
                EndDialog(dialog, 0);
            }
            return TRUE;
        case WM_DESTROY:
            OpenDialogs<InputData>::remove(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

void input_box(tagRUNCONTEXT* ctx) {
    const int given = arg_count(*ctx);
    const std::string prompt(arg_ztext(*ctx, 1));
    const std::string title(given > 1 ? arg_ztext(*ctx, 2) : std::string_view{});
    const std::string initial(given > 2 ? arg_ztext(*ctx, 3) : std::string_view{});
    constexpr int kWidth = 144, kHeight = 122;
    set_dialog_unit_base("Helv", 8);
    const HWND owner = run_owner(ctx);
    POINT at{};
    // A position needs both coordinates; with only the fourth argument given the dialog is
    // centred.
    if (given > 4) {
        POINT p = twips_to_pixels({arg_int(*ctx, 4), arg_int(*ctx, 5)});
        // The arguments are screen positions, while a template's position counts from the owner's
        // client area. A point 96 pixels from the left with the client area starting at 40 becomes
        // 56 before conversion to dialog units. Without an owner the origin stays 0,0.
        POINT origin{0, 0};
        if (owner != 0) ClientToScreen(owner, &origin);
        at = {pixels_to_dialog_x(p.x - origin.x), pixels_to_dialog_y(p.y - origin.y)};
    } else {
        // Adjusting an empty rectangle leaves just the caption and borders, whose height is added
        // so that the whole window is centred and not only its client area.
        RECT r{0, 0, 0, 0};
        AdjustWindowRect(&r, built_in_dialog_style(), FALSE);
        at = centred(owner, kWidth, kHeight + pixels_to_dialog_y(r.bottom - r.top));
    }
    DialogTemplateBuilder t(built_in_dialog_style() | DS_SETFONT, at.x, at.y, kWidth, kHeight,
                            title, "Helv", 8);
    t.add_item(6, 6, 84, 95, kInputPromptId, kChild | SS_LEFT, "STATIC", prompt);
    add_ok_cancel(t, 98, 6, 40, 98, 23);
    t.add_item(6, 104, 132, 12, kEditId, kChild | WS_BORDER | WS_TABSTOP, "EDIT", initial);
    InputData data;
    data.ctx = ctx;
    show(*ctx, t, input_box_proc, &data);
    if (data.out_of_memory) raise_error(*ctx, 301, 1);
    param_set_word(*ctx, 0, data.result);
}

// ---- SelectBox ----

struct ListData {
    tagRUNCONTEXT* ctx = nullptr;
    std::vector<std::string> items;
};

// Ends with the chosen index plus 1, which leaves 0 for Cancel and stop.
BOOL list_dialog_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListData* data = OpenDialogs<ListData>::find(dialog);
    if (data != nullptr && is_stop_request(data->ctx, msg, wParam)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    switch (msg) {
        case WM_INITDIALOG: {
            auto* d = reinterpret_cast<ListData*>(lParam);
            OpenDialogs<ListData>::add(dialog, d);
            const HWND list = GetDlgItem(dialog, kListId);
            // The list has no LBS_SORT style, so entries keep the array's order and an index in
            // the list is also an offset into the array.
            for (const std::string& item : d->items)
                SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            SendMessage(list, LB_SETCURSEL, 0, 0);
            SetFocus(list);
            return FALSE;
        }
        case WM_COMMAND: {
            if (data == nullptr) return FALSE;
            const bool double_click = wParam == kListId && HIWORD(lParam) == LBN_DBLCLK;
            if (wParam == IDOK || double_click) {
                const LRESULT sel = SendDlgItemMessage(dialog, kListId, LB_GETCURSEL, 0, 0);
                // With nothing selected, as in an empty list, LB_GETCURSEL answers -1, so OK then
                // ends with 0 just like Cancel.
                EndDialog(dialog, static_cast<int>(sel + 1));
            } else if (wParam == IDCANCEL) {
                EndDialog(dialog, 0);
            }
            return TRUE;
        }
        case WM_DESTROY:
            OpenDialogs<ListData>::remove(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

void select_box(tagRUNCONTEXT* ctx) {
    const std::string title(arg_ztext(*ctx, 1));
    const std::string prompt(arg_ztext(*ctx, 2));
    const WORD array = param_get_word(*ctx, 3);
    ListData data;
    data.ctx = ctx;
    StringArrayItems array_items = read_string_array(*ctx, array, 1);
    const std::int16_t lower = array_items.lower;
    data.items = std::move(array_items.items);
    set_dialog_unit_base("Helv", 8);
    int lw = 0, lh = 0, bw = 0, ph = 0;
    {
        DialogFontDc m;
        const int pad = 2 * m.metrics().tmAveCharWidth;
        // The list is 48 to 200 pixels wide, whatever the entries need, and 8 text lines high;
        // longer lists scroll.
        int widest = 48;
        for (const std::string& item : data.items) widest = std::max(widest, m.extent(item) + pad);
        lw = pixels_to_dialog_x(std::min(widest, 200));
        lh = pixels_to_dialog_y(8 * m.metrics().tmHeight);
        int buttons = 0;
        for (int id : {kTextOk, kTextCancel, kTextHelp})
            buttons = std::max(buttons, m.extent(runtime_text(id)));
        bw = pixels_to_dialog_x(buttons + pad);
        ph = pixels_to_dialog_y(m.metrics().tmHeight);
    }
    const int top = caption_height();
    const int height = top + ph + 3 + lh + 18;
    // Three gaps of 6 surround the list and the button column: with lw 60 and bw 30 the width is
    // 108 and the buttons span 72 to 102.
    const int width = 18 + lw + bw;
    const POINT at = centred(run_owner(ctx), width, height);
    DialogTemplateBuilder t(built_in_dialog_style() | DS_SETFONT, at.x, at.y, width, height, title,
                            "Helv", 8);
    t.add_item(6, top + 6, 6 + lw + bw, ph, kPromptId, kChild | SS_LEFT, "STATIC", prompt);
    const int list_y = top + 6 + ph + 3;
    t.add_item(6, list_y, lw, lh, kListId,
               kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, "LISTBOX", "");
    add_ok_cancel(t, 12 + lw, list_y, bw, 12 + lw, list_y + 17);
    t.add_item(12 + lw, list_y + 34, bw, 14, kHelpId, kChild | BS_PUSHBUTTON | WS_TABSTOP, "BUTTON",
               runtime_text(kTextHelp));
    const int r = show(*ctx, t, list_dialog_proc, &data);
    // Turns the end value into an array subscript. With lower bound 5, the third entry ends with 3
    // and gives 7; Cancel gives 4, one below the lowest subscript.
    result_int(*ctx, r + lower - 1);
}

constexpr Entry kEntries[] = {
    {50, ask_box},
    {101, ask_password},
    {100, input_box},
    {53, select_box},
};

}  // namespace

// The span refers to a constant with static lifetime, so callers may keep it.
std::span<const Entry> input_dialog_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
