/*
 * Measures text with GDI, converts pixels to dialog units, and builds and runs a modal message box
 * from the results. The conversions read one shared base, so set_dialog_unit_base has to run
 * before them. run_answer_box sets that base, collects the buttons, measures text and buttons in
 * the dialog font, lays them out in dialog units and hands the template to the dialog manager. The
 * dialog procedure turns the pressed button's id into the result.
 */
#include "dialog_layout.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "desktop.h"
#include "dialog_template.h"
#include "library.h"
#include "run.h"
#include "texts.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {

using namespace win;

namespace {

constexpr int kPointSize = 8;
constexpr const char* kFace = "Helv";
constexpr std::size_t kMaxButtonText = 19;
constexpr WORD kFirstButtonId = 200;
constexpr int kButtonHeight = 14;
constexpr int kMinButtonWidth = 32;
constexpr int kIconPixels = 32;

struct Base {
    int width = 0;
    int height = 0;
} g_base;

// A negative height asks GDI for the character height without internal leading. Adding 36 before
// dividing by 72 rounds to the nearest pixel: 8 points at 96 pixels per inch give (768 + 36) / 72
// = 11, so -11.
int font_height(HDC dc, int points) {
    return -((GetDeviceCaps(dc, LOGPIXELSY) * points + 36) / 72);
}

HFONT bold_font(HDC dc, std::string_view face, int points) {
    const std::string f(face);
    return CreateFont(font_height(dc, points), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0,
                      PROOF_QUALITY, DEFAULT_PITCH, f.c_str());
}

// A screen device context for the time of one measuring.
class ScreenDc {
  public:
    ScreenDc() : dc_(GetDC(0)) {}
    ~ScreenDc() { ReleaseDC(0, dc_); }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// A font selected into a device context, deselected and deleted at the end.
class SelectedFont {
  public:
    SelectedFont(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
    // GDI does not delete a font that is still selected, so the old object goes back first.
    ~SelectedFont() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

  private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

// Rounds away from zero, so a size in units covers all its pixels: 32 pixels with per 4 and base 7
// give (128 + 6) / 7 = 19, where plain division gives 18. A base not yet set yields 0 instead of a
// division by zero.
int ceil_units(int pixels, int per, int base) {
    if (base <= 0) return 0;
    const int a = std::abs(pixels);
    const int v = (a * per + base - 1) / base;
    return pixels < 0 ? -v : v;
}

}  // namespace

// The caller must have the same font selected in dc: the edit control wraps with font, while
// heights and widths are read from dc.
POINT measure_wrapped_text(HWND owner, HDC dc, HFONT font, std::string_view text) {
    const int cx = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int cy = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    const std::string t(text);
    // Without a parent window the edit control is a hidden top-level window.
    const DWORD style = owner != 0 ? (WS_CHILD | ES_MULTILINE) : (WS_POPUP | ES_MULTILINE);
    const HWND edit =
        CreateWindow("EDIT", t.c_str(), style, 0, 0, cx, cy, owner, 0, load_library(), nullptr);
    POINT m{0, 0};
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    if (edit == 0) {
        m.x = LOWORD(GetTabbedTextExtent(dc, t.c_str(), static_cast<int>(t.size()), 0, nullptr));
        m.y = tm.tmHeight;
        return m;
    }
    // The font has to be set before the lines are counted, since it decides where they wrap.
    SendMessage(edit, WM_SETFONT, font, 0);
    const auto lines = static_cast<int>(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
    m.y = std::min(lines * tm.tmHeight, cy);
    for (int i = 0; i < lines; ++i) {
        char line[256] = {};
        // EM_GETLINE reads the buffer's size from its first word, here 254 with the low byte
        // first. It adds no terminating zero, so the returned count bounds the measuring.
        line[0] = static_cast<char>(254);
        line[1] = 0;
        const auto n = static_cast<int>(
            SendMessage(edit, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line)));
        m.x = std::max(m.x, static_cast<int>(LOWORD(GetTabbedTextExtent(dc, line, n, 0, nullptr))));
    }
    DestroyWindow(edit);
    return m;
}

namespace {

struct AnswerData {
    tagRUNCONTEXT* ctx = nullptr;
    WORD focus_id = kFirstButtonId;
    bool cancel = false;
};

using Open = OpenDialogs<AnswerData>;

BOOL answer_dialog_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_INITDIALOG find no data and go on to the switch. A stop
    // request ends the box with 0, the same result as cancelling.
    if (const AnswerData* data = Open::find(dialog);
        data != nullptr && is_stop_request(data->ctx, msg, wParam)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    switch (msg) {
        case WM_INITDIALOG: {
            auto* data = reinterpret_cast<AnswerData*>(lParam);
            Open::add(dialog, data);
            // Without a Cancel button the system menu loses Close, in step with the WM_COMMAND
            // case, which then ignores id 2.
            if (!data->cancel) DeleteMenu(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND);
            SendMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, data->focus_id), 1);
            // FALSE keeps the dialog manager from moving the focus off the button just chosen.
            return FALSE;
        }
        case WM_COMMAND: {
            const AnswerData* data = Open::find(dialog);
            if (data == nullptr) return FALSE;
            // Ids from 200 up become button numbers from 1, so 201 ends the box with 2. Id 2 is
            // IDCANCEL, which Escape and Close send.
            if (wParam >= kFirstButtonId && wParam < kFirstButtonId + 3)
                EndDialog(dialog, wParam - (kFirstButtonId - 1));
            else if (wParam == 2 && data->cancel)
                EndDialog(dialog, 0);
            return TRUE;
        }
        case WM_DESTROY:
            Open::remove(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void set_dialog_unit_base(std::string_view face, int point_size) {
    if (face.empty()) {
        const LONG units = GetDialogBaseUnits();
        g_base = {LOWORD(units), HIWORD(units)};
        return;
    }
    ScreenDc dc;
    SelectedFont font(dc.get(), bold_font(dc.get(), face, point_size));
    TEXTMETRIC tm{};
    GetTextMetrics(dc.get(), &tm);
    // The desktop's dialog manager maps dialog units with the font's average
    // character width; measuring with the same base keeps the texts inside the
    // controls laid out for them.
    g_base.width = tm.tmAveCharWidth;
    g_base.height = tm.tmHeight;
}

int pixels_to_dialog_x(int pixels) {
    return ceil_units(pixels, 4, g_base.width);
}
int pixels_to_dialog_y(int pixels) {
    return ceil_units(pixels, 8, g_base.height);
}

HFONT create_dialog_font(HDC dc) {
    return bold_font(dc, kFace, kPointSize);
}

POINT twips_to_pixels(POINT twips) {
    ScreenDc dc;
    const int old = SetMapMode(dc.get(), MM_TWIPS);
    POINT p = twips;
    LPtoDP(dc.get(), &p, 1);
    SetMapMode(dc.get(), old);
    // The y axis of MM_TWIPS points up, so a positive y comes back as a negative pixel value.
    return {std::abs(p.x), std::abs(p.y)};
}

int caption_height() {
    RECT r{0, 0, 0, 0};
    AdjustWindowRect(&r, built_in_dialog_style(), FALSE);
    return pixels_to_dialog_y(r.bottom);
}

DWORD built_in_dialog_style() {
    return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
}

// The position is relative to the owner, so only the owner's size counts. With a base width of 7,
// an owner 640 pixels wide has its middle at 183 units, and a dialog 120 units wide starts at 183
// - 60 = 123.
POINT centred(HWND owner, int width, int height) {
    RECT parent{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner != 0) GetWindowRect(owner, &parent);
    return {pixels_to_dialog_x((parent.right - parent.left) / 2) - width / 2,
            pixels_to_dialog_y((parent.bottom - parent.top) / 2) - height / 2};
}

DialogFontDc::DialogFontDc() : dc_(GetDC(0)), font_(create_dialog_font(dc_)) {
    old_ = SelectObject(dc_, font_);
    GetTextMetrics(dc_, &tm_);
}

DialogFontDc::~DialogFontDc() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    ReleaseDC(0, dc_);
}

int DialogFontDc::extent(std::string_view text) const {
    return LOWORD(GetTextExtent(dc_, text.data(), static_cast<int>(text.size())));
}

HWND run_owner(tagRUNCONTEXT* ctx) {
    if (ctx == nullptr || !IsWindow(ctx->hwndParent)) return 0;
    return ctx->hwndParent;
}

bool is_cancel_text(std::string_view text) {
    std::string t(text.substr(0, kMaxButtonText));
    std::erase(t, '&');
    return text::equal_nocase(t, runtime_text(kTextCancel));
}

int run_answer_box(tagRUNCONTEXT* ctx, const AnswerBox& box) {
    set_dialog_unit_base(kFace, kPointSize);
    std::vector<std::string> buttons;
    AnswerData data;
    data.ctx = ctx;
    int default_button = box.default_button;
    for (const auto& b : box.buttons) {
        // Unset slots are skipped, so the result numbers the buttons shown: with only the second
        // and third slots filled, the third one returns 2.
        if (!b) continue;
        buttons.push_back(b->substr(0, kMaxButtonText));
        if (is_cancel_text(buttons.back())) data.cancel = true;
    }
    if (buttons.empty()) {
        buttons = {runtime_text(kTextOk), runtime_text(kTextCancel)};
        data.cancel = true;
        default_button = 1;
    }
    // A default out of range moves to the nearest button: 5 with two buttons becomes 2, which
    // gives focus id 201.
    default_button = std::clamp(default_button, 1, static_cast<int>(buttons.size()));
    data.focus_id = static_cast<WORD>(kFirstButtonId + default_button - 1);

    const DWORD frame = built_in_dialog_style();
    const int top = caption_height();

    const HWND owner = run_owner(ctx);
    int tw = 0, th = 0, bw = kMinButtonWidth;
    {
        DialogFontDc m;
        const POINT text = measure_wrapped_text(owner, m.dc(), m.font(), box.text);
        tw = pixels_to_dialog_x(text.x);
        th = pixels_to_dialog_y(text.y);
        for (const std::string& b : buttons)
            bw = std::max(bw, pixels_to_dialog_x(m.extent(b)) + 10);
    }
    const int iw = box.icon ? pixels_to_dialog_x(kIconPixels) : 0;
    const int ih = box.icon ? pixels_to_dialog_y(kIconPixels) : 0;
    const int h = box.icon ? std::max(th, ih) : th;
    const int height = top + 4 + 4 + 4 + h + kButtonHeight;
    const int content = box.icon ? iw + 4 + tw : tw;
    // All buttons share the widest one's width, with gaps of 8 units: two of 32 take 2 * 40 + 8 =
    // 88.
    const int row = static_cast<int>(buttons.size()) * (bw + 8) + 8;
    const int width = std::max(content + 16, row);

    const POINT at = centred(owner, width, height);
    const int x = at.x, y = at.y;

    const std::string caption = box.caption ? *box.caption : runtime_text(kTextAnswerBoxCaption);
    // The builder writes the font data but leaves the style alone, so DS_SETFONT has to be set
    // here; without it the font bytes would be read as the first item.
    DialogTemplateBuilder t(frame | DS_SETFONT | (box.system_modal ? DS_SYSMODAL : 0), x, y, width,
                            height, caption, kFace, kPointSize);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    if (box.icon) {
        t.add_item_ordinal(8, top + 4 + h / 2 - ih / 2, iw, ih, 0xFFFF, child | SS_ICON, "STATIC",
                           box.icon);
        t.add_item(8 + iw + 4, top + 4 + h / 2 - th / 2, tw + 1, th, 0xFFFF, child | SS_LEFT,
                   "STATIC", box.text);
    } else {
        t.add_item(8, top + 4, tw + 1, th, 0xFFFF, child | SS_LEFT, "STATIC", box.text);
    }
    // Centres the row under wider content: with content 100 and row 88 the first button starts at
    // 8 + (116 - 88) / 2 = 22. When the row is the wider one, it starts at 8.
    int bx = 8 + std::max(0, (content + 16 - row) / 2);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const DWORD style = (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | child;
        t.add_item(bx, top + 4 + h + 4, bw, kButtonHeight, static_cast<WORD>(kFirstButtonId + i),
                   style, "BUTTON", buttons[i]);
        bx += bw + 8;
    }
    const HGLOBAL block = t.finish();
    if (block == 0) return -1;
    // The call is modal, so the pointer to the local data stays valid for as long as the dialog
    // procedure uses it.
    const int result = DialogBoxIndirectParam(load_library(), block, owner, answer_dialog_proc,
                                              reinterpret_cast<LPARAM>(&data));
    GlobalFree(block);
    return result;
}

}  // namespace vekrun::builtins
