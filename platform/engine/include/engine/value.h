// A value of the procedure language: a text (every dynamic array is a text) or
// a number.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct Value {
    bool is_number = false;
    double number = 0;
    std::string text;

    static Value of(std::string s) { return Value{false, 0, std::move(s)}; }
    static Value of(double n) { return Value{true, n, {}}; }

    // The text form: integral numbers without a decimal point.
    std::string str() const;
    // The number form: a text that reads as a number gives it, any other 0.
    double num() const;
    // True when the value reads as a number (a number, or a numeric text).
    bool numeric() const;
    bool truth() const;
};

std::string format_number(double n);
// Reads a whole text as a decimal number (blanks around allowed); false when
// the text is not one.
bool parse_number(std::string_view text, double& out);

// Dynamic arrays: extract and replace at field, value, subvalue (1-based; 0
// for an unused level).
std::string extract(std::string_view array, int field, int value = 0, int subvalue = 0);
std::string replace(std::string_view array, int field, int value, int subvalue,
                    std::string_view with);

}  // namespace engine
