// Small services the built-ins share: digits as a number, a tokenizer for
// texts such as dates written with dashes, and DOS path forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vekrun::builtins {

// The value of the text's decimal digits read from its last character
// backwards, stopping at the first non-digit from the right (which sets
// stopped); 0 for an empty text.
std::int32_t digits_to_long(std::string_view text, bool& stopped);

// Splits a text at any of its delimiters; delimiters in a row count as one.
class Tokenizer {
  public:
    // Starts on the text and skips leading delimiters; true when nothing but
    // delimiters remain.
    bool start(std::string_view text, std::string_view delimiters);
    // The next token (at most max_length characters are kept); at_end
    // becomes true when the text has ended after it.
    std::string next(bool& at_end, std::size_t max_length = 81);
    // The next token's digits as a number (a missing token gives 0).
    std::int32_t next_number();

  private:
    void skip_delimiters();
    std::string_view text_;
    std::string_view delimiters_;
    std::size_t pos_ = 0;
};

// A DOS path made absolute on its drive: upper case, "." and ".." applied,
// each element cut to 8.3. Empty when the path cannot be made full (a drive
// that does not exist, ".." above the root, characters DOS refuses).
std::string full_path_name(std::string_view path);

// Looks for a file in the current directory, the Windows directory, the
// System directory and each entry of the DOS environment's PATH, in that
// order; the first full name the test accepts is the answer (empty when none).
std::string find_file_on_path(std::string_view name, bool (*test)(const std::string& full_name));

// What a file is: 1 a DOS program, 2 a Windows program, 3 another file, 4 a
// file that cannot be opened.
int executable_kind(const std::string& dos_name);

}  // namespace vekrun::builtins
