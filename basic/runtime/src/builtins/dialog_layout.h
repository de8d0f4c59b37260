// The measuring of the run time's built-in dialogs: the dialog base units of
// the bold 8-point "Helv" font, pixels to dialog units, twips to pixels, and
// the answer box (the run time's own message box) that MsgBox, AnswerBox and
// the error reports show.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "vekrun/run_context.h"
#include "win/gdi.h"
#include "win/types.h"

namespace vekrun::builtins {

// Sets the base units from the face's bold font of that size, or from the
// system's dialog base units when no face is given.
void set_dialog_unit_base(std::string_view face, int point_size);
int pixels_to_dialog_x(int pixels);
int pixels_to_dialog_y(int pixels);
// The dialog font for a device context (the caller deletes it).
win::HFONT create_dialog_font(win::HDC dc);
// A point in twips to screen pixels, both coordinates made positive.
win::POINT twips_to_pixels(win::POINT twips);

// The height of a modal frame's caption in dialog units (after the base is set).
int caption_height();
// The position that centres a dialog of that size on the owner (the screen
// when there is none), in dialog units.
win::POINT centred(win::HWND owner, int width, int height);

// A screen device context with the dialog font selected, for measuring.
class DialogFontDc {
  public:
    DialogFontDc();
    ~DialogFontDc();
    DialogFontDc(const DialogFontDc&) = delete;
    DialogFontDc& operator=(const DialogFontDc&) = delete;
    win::HDC dc() const { return dc_; }
    win::HFONT font() const { return font_; }
    // The width of a text in pixels.
    int extent(std::string_view text) const;
    const win::TEXTMETRIC& metrics() const { return tm_; }

  private:
    win::HDC dc_;
    win::HFONT font_;
    win::HGDIOBJ old_;
    win::TEXTMETRIC tm_{};
};

// The size in pixels of a message text wrapped at half the screen's width
// (a multi-line edit control does the wrapping), at most three quarters of
// the screen high.
win::POINT measure_wrapped_text(win::HWND owner, win::HDC dc, win::HFONT font,
                                std::string_view text);

// The style of every built-in dialog's frame (DS_SETFONT added by the builder).
win::DWORD built_in_dialog_style();

// The owner of the run's windows: its parent window when it is one, else none.
win::HWND run_owner(tagRUNCONTEXT* ctx);

struct AnswerBox {
    std::string text;
    std::optional<std::string> caption;                 // none: "BASIC"
    std::array<std::optional<std::string>, 3> buttons;  // none at all: "OK" and "Cancel"
    win::WORD icon = 0;                                 // a system icon's number, or 0
    int default_button = 1;
    bool system_modal = false;
};

// 0 when the box was cancelled, else the number of the button pressed (1 to
// 3); -1 when it could not be made. The context (may be null) names the run
// whose stop request cancels the box.
int run_answer_box(tagRUNCONTEXT* ctx, const AnswerBox& box);

// Whether a button text stands for Cancel ("&" ignored, case ignored).
bool is_cancel_text(std::string_view text);

}  // namespace vekrun::builtins
