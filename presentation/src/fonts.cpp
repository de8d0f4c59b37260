/*
 * Turns a FONT text into a font and a font back into its text, so both directions must keep the
 * same order of parts. Creation reads the parts into a LOGFONT, looks for a ready font among the
 * properties of the object's form, and makes a new one only when none is there. Objects of one
 * form that ask for the same FONT text thus share one font handle.
 */
#include "fonts.h"

#include <cstring>
#include <string_view>

#include "events.h"
#include "next_part.h"
#include "object_registry.h"
#include "qv/marks.h"
#include "win/window.h"

namespace quorvue {

std::string font_cache_key(const std::string& fontText) {
    std::string key = "?" + fontText.substr(0, 64);
    for (char& c : key)
        if (c == qv::SUBVALUE_MARK) c = ',';
    return key;
}

win::LOGFONT logfont_of_text(const std::string& fontText) {
    win::LOGFONT lf{};
    const auto part = [&](std::size_t n) {
        return std::string(qv::field(fontText, qv::SUBVALUE_MARK, n));
    };
    // At most 31 characters, so the last of the 32 zeroed bytes stays as the terminator.
    const std::string face = part(1).substr(0, 31);
    std::memcpy(lf.lfFaceName, face.data(), face.size());
    const auto number = [&](std::size_t n) { return part_number(part(n).c_str()); };
    // The cast wraps to 16 bits with sign: 65523 becomes -13.
    lf.lfHeight = static_cast<std::int16_t>(number(2));
    lf.lfWeight = static_cast<std::int16_t>(number(3));
    lf.lfItalic = static_cast<win::BYTE>(number(4));
    lf.lfUnderline = static_cast<win::BYTE>(number(5));
    lf.lfWidth = static_cast<std::int16_t>(number(6));
    lf.lfCharSet = static_cast<win::BYTE>(number(7));
    lf.lfPitchAndFamily = static_cast<win::BYTE>(number(8));
    lf.lfStrikeOut = static_cast<win::BYTE>(number(9));
    lf.lfOutPrecision = static_cast<win::BYTE>(number(10));
    lf.lfClipPrecision = static_cast<win::BYTE>(number(11));
    lf.lfQuality = static_cast<win::BYTE>(number(12));
    return lf;
}

win::HFONT PM_CREATEFONT(win::HWND hwnd, const std::string& fontText, win::LOGFONT* out) {
    const std::string key = font_cache_key(fontText);
    const win::HWND form = hwnd ? form_of(hwnd) : 0;
    // A cached font leaves the property list here and goes back under the same key below. Without
    // a window there is no cache, and a new font is made each time.
    win::HFONT font = form ? win::RemoveProp(form, key.c_str()) : 0;
    const win::LOGFONT lf = logfont_of_text(fontText);
    if (!font) font = win::CreateFontIndirect(&lf);
    if (!font) return 0;
    if (hwnd) {
        if (hwnd == form)
            win::SetProp(form, "FONT", font);
        else
            win::SendMessage(hwnd, win::WM_SETFONT, font, 1);
        if (form) win::SetProp(form, key.c_str(), font);
    }
    if (out) *out = lf;
    return font;
}

std::string PM_FONTTEXTOFLOGFONT(win::HFONT font, const win::LOGFONT* logfont) {
    win::LOGFONT lf{};
    if (font) {
        if (win::GetObject(font, sizeof lf, &lf) == 0) return {};
    } else if (logfont) {
        lf = *logfont;
    } else {
        return {};
    }
    std::string text(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    // Parts 2 to 12 in the order logfont_of_text reads them, then four zeros: 16 parts with the
    // face.
    for (const int n : {static_cast<int>(lf.lfHeight), static_cast<int>(lf.lfWeight),
                        static_cast<int>(lf.lfItalic), static_cast<int>(lf.lfUnderline),
                        static_cast<int>(lf.lfWidth), static_cast<int>(lf.lfCharSet),
                        static_cast<int>(lf.lfPitchAndFamily), static_cast<int>(lf.lfStrikeOut),
                        static_cast<int>(lf.lfOutPrecision), static_cast<int>(lf.lfClipPrecision),
                        static_cast<int>(lf.lfQuality), 0, 0, 0, 0}) {
        text += qv::SUBVALUE_MARK;
        text += std::to_string(n);
    }
    return text;
}

}  // namespace quorvue
