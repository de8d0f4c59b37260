#include "test_extension.h"

#include <cstdio>
#include <string>

#include "console_text.h"
#include "string_values.h"

namespace nbx {
namespace {

void put16(std::vector<uint8_t>& t, uint16_t v) {
    t.push_back(uint8_t(v));
    t.push_back(uint8_t(v >> 8));
}

void command(std::vector<uint8_t>& t, const char* name, uint16_t routine, uint16_t type) {
    put16(t, 1);  // a command
    for (const char* p = name; *p; ++p) t.push_back(uint8_t(*p));
    t.push_back(0);
    put16(t, routine);
    put16(t, 1);  // one argument, not optional
    put16(t, 1);
    put16(t, type);
}

}  // namespace

std::vector<uint8_t> test_extension_table() {
    std::vector<uint8_t> t;
    put16(t, 1);
    command(t, "probe", 300, 2);
    command(t, "probes", 301, 3);
    command(t, "probed", 302, 5);
    put16(t, 0xFFFF);
    put16(t, 0xFFFF);
    return t;
}

win::DWORD test_extension_proc(tagRUNCONTEXT* context, win::WORD number, void*) {
    switch (number) {
        case 300:
            std::printf("%d\n", static_cast<int>(
                                    static_cast<int32_t>(vekrun::param_get_dword(*context, 0))));
            break;
        case 301: {
            std::string text(vekrun::string_text(*context, vekrun::param_get_word(*context, 0)));
            std::printf("%s\n", to_utf8(text).c_str());
            break;
        }
        case 302:
            std::printf("%.15g\n", vekrun::param_get_double(*context, 0));
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace nbx
