// Windows-1252 against Unicode: the bytes 0x80 to 0x9F are the only ones that
// differ from Latin-1.
#include "win/code_page.h"

namespace win::code_page {
namespace {

constexpr char16_t kRow80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t to_unicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kRow80[c - 0x80];
    return c;
}

int from_unicode(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF))
        return static_cast<int>(code_point);
    for (int i = 0; i < 32; ++i)
        if (kRow80[i] == code_point) return 0x80 + i;
    return -1;
}

}  // namespace win::code_page
