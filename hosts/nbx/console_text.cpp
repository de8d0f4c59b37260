#include "console_text.h"

#include <cstdint>

#include "win/code_page.h"

namespace nbx {
namespace {

void put(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string to_utf8(std::string_view ansi) {
    std::string out;
    for (char ch : ansi) {
        const auto c = static_cast<unsigned char>(ch);
        char32_t cp = win::code_page::to_unicode(c);
        // A byte the code page leaves unassigned stands for a C1 control on
        // the desktop; on the console it is shown as the replacement character.
        if (c >= 0x80 && c < 0xA0 && cp == c) cp = 0xFFFD;
        put(out, cp);
    }
    return out;
}

}  // namespace nbx
