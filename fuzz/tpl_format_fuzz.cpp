// The value formatter: a type code, a value text and a picture of any bytes.
// TPLFORMATDATA writes at most 99 characters and their zero, the text the
// general way makes, also over the value it formats; a figure it writes the
// short way is the text the general way makes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "format.h"
#include "tpl/tpl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the type code; the value runs to the first new
    // line, the picture is the rest, each up to a zero.
    const int type = static_cast<int>(data[0] % 20) - 1;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t line = rest.find('\n');
    const std::string value(rest.substr(0, line).substr(0, rest.substr(0, line).find('\0')));
    std::string picture(line == std::string_view::npos ? std::string_view()
                                                       : rest.substr(line + 1));
    picture.resize(std::strlen(picture.c_str()));

    char out[128];
    std::memset(out, 0x7F, sizeof out);
    const tpl::SHORT result =
        tpl::TPLFORMATDATA(value.c_str(), picture.c_str(), out, static_cast<tpl::SHORT>(type));
    if (out[0] != 0x7F && !std::memchr(out, 0, 100)) std::abort();
    if (std::memchr(out + 100, 0, sizeof out - 100) && !std::memchr(out, 0, 100)) std::abort();

    // What TPLFORMATDATA writes, in another buffer or over the value, is the
    // general way's text cut to 99 characters, and nothing else.
    const tpl::Formatted general = tpl::format_value(value, picture, type);
    const auto written_over = [&](char* buffer) {
        if (!general.written) return;
        const std::size_t n = std::min<std::size_t>(general.text.size(), 99);
        std::memcpy(buffer, general.text.data(), n);
        buffer[n] = 0;
    };
    char expected[128];
    std::memset(expected, 0x7F, sizeof expected);
    written_over(expected);
    if (result != general.result || std::memcmp(out, expected, sizeof out) != 0) std::abort();
    if (value.size() < 100) {
        char in_place[128];
        std::memset(in_place, 0x7F, sizeof in_place);
        std::memcpy(in_place, value.c_str(), value.size() + 1);
        std::memcpy(expected, in_place, sizeof expected);
        written_over(expected);
        tpl::TPLFORMATDATA(in_place, picture.c_str(), in_place, static_cast<tpl::SHORT>(type));
        if (std::memcmp(in_place, expected, sizeof in_place) != 0) std::abort();
    }

    char number[tpl::kNumberRoom];
    std::size_t n = 0;
    if (tpl::format_plain_number(value, picture, type, number, n)) {
        const tpl::Formatted f = tpl::format_value(value, picture, type);
        if (!f.written || f.result != 0 || f.text != std::string_view(number, n)) std::abort();
    }
    return 0;
}
