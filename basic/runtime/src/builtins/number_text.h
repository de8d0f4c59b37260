// Numbers as text and text as numbers: the formatter of str$, CStr and
// PRINT for real numbers, and the reader behind val and INPUT #.
#pragma once

#include <string>
#include <string_view>

namespace vekrun::builtins {

// The text of a real number with the given count of significant digits (7
// for singles, 15 for doubles): no zero before the point (.5), no trailing
// zeros, exponent form (1.5E-20, 1E+15) when the digits do not reach the
// point; a blank before non-negative values when leading_blank is set.
std::string number_to_text(double value, int digits, bool leading_blank);

// Reads a number: &H hexadecimal and &O octal forms, else the decimal
// characters collected while blanks are skipped. error becomes 0, or stays 201
// for a hexadecimal or octal number that does not fit in 32 bits and for a
// decimal one beyond the range of doubles.
double text_to_number(std::string_view text, int& error);

// The value of a digit in a base up to 16 (either case), or -1.
int digit_value(char ch, int base);

}  // namespace vekrun::builtins
