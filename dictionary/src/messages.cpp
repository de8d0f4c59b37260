// The status text, the error messages of the out codes, temporary names.
#include "messages.h"

#include <cstring>

#include "engine_calls.h"
#include "module_state.h"
#include "win/global_lock.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/window.h"

namespace dictkit {

namespace {

// The longest status text set_status_text keeps, without its zero byte, so a buffer of 256 bytes
// holds whatever that method stored.
constexpr std::size_t kStatusMax = 255;

}  // namespace

// A null buffer asks for the length alone. The length leaves out the zero byte, so the caller's
// buffer must hold one byte more than the number answered.
win::WORD get_status_text(char* buffer) {
    const std::string& s = module().status_text;
    if (buffer) {
        buffer[0] = '\0';
        if (!s.empty()) std::memcpy(buffer, s.c_str(), s.size() + 1);
    }
    return static_cast<win::WORD>(s.size());
}

win::WORD set_status_text(const char* text) {
    std::string& s = module().status_text;
    // A null text clears the status. A longer one is cut: of 300 characters 255 are kept, and 255
    // is answered.
    if (!text)
        s.clear();
    else
        s.assign(text, strnlen(text, kStatusMax));
    return static_cast<win::WORD>(s.size());
}

win::WORD error_message_number(win::WORD code, win::WORD kind) {
    if (kind == 1) {
        if (code & 0x2000) return 382;
        if (code & 0x4000) return 383;
        if (code & 0x8000) return 384;
        return 0;
    }
    if (kind == 2) {
        win::WORD n = 0;
        if (code & 0x100)
            n = 385;
        else if (code & 0x200)
            n = 386;
        else if (code & 0x400)
            n = 387;
        // The bits of kind 2 form three groups, and a later group overrides an earlier one: 0x900
        // sets 385 for 0x100, then 388 for 0x800. Within a group the lowest bit wins.
        if (code & 0x800)
            n = 388;
        else if (code & 0x1000)
            n = 389;
        else if (code & 0x2000)
            n = 390;
        if (code & 0x4000) n = 391;
        return n;
    }
    return static_cast<win::WORD>(400 + code);
}

win::WORD show_error_message(win::HWND owner, const char* caption, const char* detail,
                             win::WORD code, win::WORD kind) {
    const win::WORD number = error_message_number(code, kind);
    char format[128] = {};
    // Number 0 loads nothing, so the box then appears with an empty text.
    if (number) win::LoadString(instance(), number, format, sizeof format);
    // The detail goes in at the first "%s"; it is never read as a format.
    std::string text(format);
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, detail ? detail : "");
    // An owner that is gone or disabled is dropped, and the box is shown without one.
    if (owner && !(win::IsWindow(owner) && win::IsWindowEnabled(owner))) owner = 0;
    win::MessageBox(owner, text.c_str(), caption ? caption : "", win::MB_ICONINFORMATION);
    return number;
}

std::string temp_name(std::string_view name) {
    const auto dot = name.find('.');
    // Only the first dot counts: in "a.b.c" it is at 1, so front is 2 and the result "A.TEMP_B.C".
    // Without a dot the prefix goes to the very start.
    const std::size_t front = dot == std::string_view::npos ? 0 : dot + 1;
    std::string out(name.substr(0, front));
    out += "TEMP_";
    out += name.substr(front);
    return win::text::upper(out);
}

win::HGLOBAL create_temp_name(win::HGLOBAL name) {
    if (!name) return 0;
    return win::new_text_block(temp_name(win::block_text(name)));
}

}  // namespace dictkit
