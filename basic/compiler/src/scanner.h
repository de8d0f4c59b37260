// The scanner: source text to tokens, over tables generated from scanner.l.
#pragma once

#include <cstddef>
#include <string>

namespace vekcom {

class Compiler;
struct ParseValue;

struct ScanExtra {
    Compiler* cc = nullptr;
    ParseValue* value = nullptr;
    std::string literal;  // the string literal being read
};

class Scanner {
  public:
    Scanner(Compiler& cc, const char* source, size_t length);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The next token of the text, its value in `value`; 0 at the end.
    int next(ParseValue& value);

  private:
    void* scanner_ = nullptr;
    ScanExtra extra_;
};

// Literal conversions, shared with tests.
int scan_decimal(Compiler& cc, const char* text, size_t length, ParseValue& value);
int scan_radix(Compiler& cc, const char* text, size_t length, int radix, ParseValue& value);
int scan_name(Compiler& cc, const char* text, size_t length, ParseValue& value, bool& rem);

}  // namespace vekcom
