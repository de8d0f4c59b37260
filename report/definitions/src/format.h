// Value formatting by data type code and picture.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tpl {

struct Formatted {
    int result = 0;        // 0, -1 (date cannot be shown), -3 (no date or time letter)
    bool written = false;  // false: the output is left as it was
    std::string text;
};

// Formats a value given as text; `picture` may be empty.
Formatted format_value(std::string_view value, std::string_view picture, int type);

// Room for a number formatted by format_plain_number.
inline constexpr std::size_t kNumberRoom = 128;

// format_value's text for what a column of figures gives most often, a plain
// decimal number of a number type with a picture of nothing but digit
// placeholders, commas and a point: written to `out` (kNumberRoom bytes, no
// zero), its size to `size`. False, with nothing written, for any other
// value, picture or type, which format_value formats.
bool format_plain_number(std::string_view value, std::string_view picture, int type, char* out,
                         std::size_t& size);
// The most format_plain_number writes: a sign, 59 integer digits and their
// commas, the point and nine decimals.
inline constexpr std::size_t kMostPlainFigure = 1 + 59 + 19 + 1 + 9;

// The buffer TPLFORMATDATA writes to: the text it writes is cut to 99
// characters and ends with a zero.
inline constexpr std::size_t kFormatBuffer = 100;

// TPLFORMATDATA of a plain figure: format_plain_number of a zero-terminated
// value and picture (either may be null) written to `output`, which may
// hold the value, with the zero after it. False, with nothing written, for
// what format_value formats.
bool write_plain_figure(const char* value, const char* picture, int type, char* output);

}  // namespace tpl
