// Fonts of engine-built windows and their FONT text: face, height, weight,
// italic, underline, width, character set, pitch and family, strike-out,
// output precision, clip precision, quality, then four more numbers, separated
// by SUBVALUE_MARK.
#pragma once

#include <string>

#include "win/gdi.h"
#include "win/types.h"

namespace quorvue {

// The name under which a form caches a font of that FONT text.
std::string font_cache_key(const std::string& fontText);

// The FONT text read into a LOGFONT.
win::LOGFONT logfont_of_text(const std::string& fontText);

// Creates the font of a FONT text (taken from the form's cache when it holds
// one). With a window: a form keeps it as FONT, another window gets it with
// WM_SETFONT, and the form caches it. The LOGFONT is copied out when asked.
win::HFONT PM_CREATEFONT(win::HWND hwnd, const std::string& fontText, win::LOGFONT* out);

// The FONT text of a font (or of the LOGFONT when no font is given), with
// the four last numbers 0.
std::string PM_FONTTEXTOFLOGFONT(win::HFONT font, const win::LOGFONT* logfont);

}  // namespace quorvue
