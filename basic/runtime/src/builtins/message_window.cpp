// The message window: a small modeless window with a text, optionally a
// progress bar ("NBXTHERMOMETER") and a Cancel button, shown while the program
// runs on (MsgOpen 81, MsgClose 82, MsgSetText 253, MsgSetThermometer 254).
#include "message_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialog_layout.h"
#include "dialog_template.h"
#include "library.h"
#include "run.h"
#include "run_resources.h"
#include "tables.h"
#include "texts.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/timers.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

using namespace win;

constexpr const char* kThermometerClass = "NBXTHERMOMETER";
constexpr WORD kTextId = 101;
constexpr WORD kBarId = 112;
constexpr UINT kSetText = WM_USER + 1;
// Both window procedures handle this number: the dialog passes it on to the bar with its
// parameters unchanged.
constexpr UINT kSetPercent = WM_USER + 2;
constexpr UINT kTimerId = 1;
constexpr UINT kSecondMs = 1000;

struct MessageWindowData {
    tagRUNCONTEXT* ctx = nullptr;
    std::vector<BYTE> dialog_template;  // kept until the window is destroyed
    int seconds_left = 0;               // the time-out still to run, 0 = none
    HWND hwnd = 0;
};

using Open = OpenDialogs<MessageWindowData>;

// The windows' data, owned here from MsgOpen until WM_DESTROY.
std::vector<std::unique_ptr<MessageWindowData>>& all_data() {
    // The unique_ptr keeps an object at a fixed address when the vector grows, which the raw
    // pointers held by the dialog and its timer depend on.
    static std::vector<std::unique_ptr<MessageWindowData>> data;
    return data;
}

// Compares addresses alone, so a null pointer or one no longer in the list erases nothing.
void free_data(MessageWindowData* data) {
    std::erase_if(all_data(), [&](const auto& d) { return d.get() == data; });
}

// ---- the progress bar ----

struct Thermometer {
    int percent = 0;
    HFONT font = 0;
};

std::vector<std::pair<HWND, Thermometer>>& thermometers() {
    static std::vector<std::pair<HWND, Thermometer>> bars;
    return bars;
}

// The pointer goes into the vector, so it holds until the next bar is created or destroyed.
Thermometer* thermometer(HWND hwnd) {
    for (auto& [h, t] : thermometers())
        if (h == hwnd) return &t;
    return nullptr;
}

// Draws into a memory bitmap and copies it over in one step, so the white fill and the inversion
// do not flicker on the screen.
void paint_thermometer(HWND hwnd, const Thermometer& t) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const int w = rc.right, h = rc.bottom;
    const HDC mem = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(w, 1), std::max(h, 1));
    const HGDIOBJ old_bitmap = SelectObject(mem, bitmap);
    const HGDIOBJ old_font = t.font != 0 ? SelectObject(mem, t.font) : 0;
    PatBlt(mem, 0, 0, w, h, WHITENESS);
    char text[8];
    std::snprintf(text, sizeof text, "%d%%", t.percent);
    TEXTMETRIC tm{};
    GetTextMetrics(mem, &tm);
    const int tw = LOWORD(GetTextExtent(mem, text, static_cast<int>(std::strlen(text))));
    TextOut(mem, w / 2 - tw / 2, h / 2 - tm.tmHeight / 2, text,
            static_cast<int>(std::strlen(text)));
    // Inverting after the text is drawn turns white to black and the black text over it to white,
    // so the figure stays readable across the edge of the fill. With w = 300 and 45 percent the
    // fill is 135 pixels wide.
    PatBlt(mem, 0, 0, w * t.percent / 100, h, DSTINVERT);
    BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    if (t.font != 0) SelectObject(mem, old_font);
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(mem, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
}

LRESULT thermometer_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            thermometers().emplace_back(hwnd, Thermometer{});
            return 0;
        case WM_DESTROY:
            std::erase_if(thermometers(), [&](const auto& e) { return e.first == hwnd; });
            return 0;
        default:
            break;
    }
    Thermometer* t = thermometer(hwnd);
    // Messages that come before WM_CREATE or after WM_DESTROY, such as WM_NCCREATE and
    // WM_NCDESTROY, find no entry and take the default handling.
    if (t == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_SETFONT:
            t->font = wParam;
            if (lParam != 0) {
                InvalidateRect(hwnd, nullptr, TRUE);
                UpdateWindow(hwnd);
            }
            return 0;
        case kSetPercent:
            t->percent = wParam;
            InvalidateRect(hwnd, nullptr, TRUE);
            // Paints at once instead of waiting for a WM_PAINT from the queue, because the program
            // runs on after the call.
            UpdateWindow(hwnd);
            return 0;
        case WM_PAINT:
            paint_thermometer(hwnd, *t);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool register_thermometer_class() {
    return register_library_class(kThermometerClass, &thermometer_proc, 4);
}

// ---- the window ----

BOOL message_dialog_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            auto* data = reinterpret_cast<MessageWindowData*>(lParam);
            // lParam is the pointer msg_open gave to CreateDialogIndirectParam; from here on the
            // other messages find the data by the window handle.
            Open::add(dialog, data);
            data->hwnd = dialog;
            // A repeated one-second timer counts the time-out down, so no
            // time-out is too long for the timer's 16-bit elapse.
            if (data->seconds_left > 0)
                SetTimer(dialog, kTimerId, kSecondMs, [data](HWND hwnd, UINT, UINT, DWORD) {
                    // A time-out of 3 closes the window on the third tick. DestroyWindow runs
                    // WM_DESTROY, which frees data, so nothing may touch data after it.
                    if (--data->seconds_left <= 0) DestroyWindow(hwnd);
                });
            return TRUE;
        }
        case WM_COMMAND:
            if (wParam == IDCANCEL) {
                // The flag is set first because DestroyWindow frees the data that leads to ctx.
                if (MessageWindowData* data = Open::find(dialog)) data->ctx->wStopFlag = 343;
                DestroyWindow(dialog);
            }
            return TRUE;
        case kSetText:
            SetDlgItemText(dialog, kTextId, reinterpret_cast<LPCSTR>(lParam));
            return TRUE;
        case kSetPercent:
            SendDlgItemMessage(dialog, kBarId, kSetPercent, wParam, lParam);
            return TRUE;
        case WM_DESTROY: {
            MessageWindowData* data = Open::find(dialog);
            if (data != nullptr) {
                if (data->seconds_left > 0) KillTimer(dialog, kTimerId);
                if (data->ctx->pRunRes != nullptr && data->ctx->pRunRes->hwndMsgWnd == dialog)
                    data->ctx->pRunRes->hwndMsgWnd = 0;
            }
            // Dropped from the open dialogs before the data is freed, so a later find cannot
            // return a dangling pointer.
            Open::remove(dialog);
            free_data(data);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

HWND message_window(tagRUNCONTEXT& ctx) {
    const HWND hwnd = ctx.pRunRes != nullptr ? ctx.pRunRes->hwndMsgWnd : HWND{0};
    return hwnd != 0 && IsWindow(hwnd) ? hwnd : HWND{0};
}

void msg_open(tagRUNCONTEXT* ctx) {
    const int given = arg_count(*ctx);
    // A run has one message window at a time. Five arguments would give a horizontal position
    // without a vertical one.
    if (message_window(*ctx) != 0 || given == 5) raise_error(*ctx, 307);
    const std::string text(arg_ztext(*ctx, 0));
    const int timeout = arg_int(*ctx, 1);
    const bool cancel = arg_int(*ctx, 2) != 0;
    const bool bar = arg_int(*ctx, 3) != 0;
    set_dialog_unit_base("Helv", 8);
    const HWND owner = run_owner(ctx);
    int tw = 0, th = 0;
    {
        DialogFontDc m;
        const auto measured = measure_wrapped_text(owner, m.dc(), m.font(), text);
        tw = pixels_to_dialog_x(measured.x);
        th = pixels_to_dialog_y(measured.y);
    }
    int width = tw + 16, height = th + 12;
    if (cancel) {
        width = std::max(width, 48);
        // 18 is three gaps of 6: above the text, between text and button, and below the button,
        // which is 14 high. A text 8 high gives 40, with the button from 20 to 34.
        height = th + 18 + 14;
    }
    if (bar) {
        width = std::max(width, 168);
        height += 6 + 14;
    }
    POINT at{};
    if (given > 5) {
        const POINT p = twips_to_pixels({arg_int(*ctx, 4), arg_int(*ctx, 5)});
        POINT origin{0, 0};
        if (owner != 0) ClientToScreen(owner, &origin);
        // A popup's template position counts from the owner's client area, while the arguments are
        // taken as screen positions: 300 pixels with the client area starting at 100 becomes 200,
        // then dialog units.
        at = {pixels_to_dialog_x(p.x - origin.x), pixels_to_dialog_y(p.y - origin.y)};
    } else {
        at = centred(owner, width, height);
    }
    DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_BORDER | DS_MODALFRAME | DS_SETFONT, at.x,
                            at.y, width, height, "", "Helv", 8);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    t.add_item(8, 6, width - 16, th, kTextId, child | SS_LEFT, "STATIC", text);
    int below = 6 + th;
    if (bar) {
        if (!register_thermometer_class()) raise_error(*ctx, 301, 1);
        t.add_item(width / 2 - 76, th + 12, 152, 14, kBarId, child | WS_BORDER, kThermometerClass,
                   "");
        below = th + 12 + 14;
    }
    if (cancel)
        t.add_item(width / 2 - 16, below + 6, 32, 14, IDCANCEL,
                   child | BS_DEFPUSHBUTTON | WS_TABSTOP, "BUTTON", runtime_text(kTextCancel));
    auto data = std::make_unique<MessageWindowData>();
    data->ctx = ctx;
    data->dialog_template = t.bytes();
    data->seconds_left = std::max(0, timeout);
    MessageWindowData* raw = data.get();
    // The list must own the data before the dialog is created, because creation itself sends
    // WM_INITDIALOG with this pointer.
    all_data().push_back(std::move(data));
    const HWND hwnd = CreateDialogIndirectParam(load_library(), raw->dialog_template.data(), owner,
                                                message_dialog_proc, reinterpret_cast<LPARAM>(raw));
    if (hwnd == 0) {
        free_data(raw);
        raise_error(*ctx, 301, 1);
    }
    ctx->pRunRes->hwndMsgWnd = hwnd;
}

void msg_close(tagRUNCONTEXT* ctx) {
    // Closing when no window is open is no error, unlike setting the text or the bar, which raises
    // 318.
    if (ctx->pRunRes != nullptr) destroy_message_window(*ctx->pRunRes);
}

void msg_set_text(tagRUNCONTEXT* ctx) {
    const HWND hwnd = message_window(*ctx);
    if (hwnd == 0) raise_error(*ctx, 318);
    const std::string text(arg_ztext(*ctx, 0));
    // SendMessage returns after the dialog has handled the text, so the local string lives long
    // enough; a posted message would carry a dangling pointer.
    SendMessage(hwnd, kSetText, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void msg_set_thermometer(tagRUNCONTEXT* ctx) {
    const HWND hwnd = message_window(*ctx);
    if (hwnd == 0) raise_error(*ctx, 318);
    const int percent = arg_int(*ctx, 0);
    // The bar relies on this range: paint_thermometer computes the width of the fill from percent
    // without limiting it.
    if (percent < 0 || percent > 100) raise_error(*ctx, 310);
    SendMessage(hwnd, kSetPercent, static_cast<WPARAM>(percent), 0);
}

constexpr Entry kEntries[] = {
    {81, msg_open},
    {82, msg_close},
    {253, msg_set_text},
    {254, msg_set_thermometer},
};

}  // namespace

void destroy_message_window(tagRUNRES& res) {
    const HWND hwnd = res.hwndMsgWnd;
    // Cleared first, so the WM_DESTROY handler finds nothing of this window left to clear and a
    // second call does nothing.
    res.hwndMsgWnd = 0;
    if (hwnd != 0 && IsWindow(hwnd)) DestroyWindow(hwnd);
}

std::span<const Entry> message_window_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
