// The text of a profile (INI) file, read and changed with the platform's rules
// (see win/profile.h). It keeps every line it does not change, comments and
// blank lines included, so a file written back differs only where it was
// changed. Any bytes are accepted; lines end at "\n" (a "\r" before it is kept
// out of the line and written back as "\r\n").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

class ProfileFile {
  public:
    static ProfileFile parse(std::string_view text);
    std::string text() const;

    // The value of a key in a section (the first of duplicates), blanks around
    // it taken off and one pair of enclosing quotes removed.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    // Section names and the key names of a section, in file order, without
    // duplicates (compared without regard to case).
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    void set(std::string_view section, std::string_view key, std::string_view value);
    // Answers whether anything was there to remove.
    bool remove_key(std::string_view section, std::string_view key);
    bool remove_section(std::string_view section);

  private:
    struct Line {
        std::string raw;
        enum Kind { kOther, kSection, kKey } kind = kOther;
        std::string name;   // section or key name, trimmed
        std::string value;  // for keys: the text after '=', trimmed
    };
    static Line classify(std::string raw);
    // Index of the section header line, or -1.
    long find_section(std::string_view section) const;
    // The end (one past the last line) of the section starting at `header`.
    std::size_t section_end(std::size_t header) const;

    std::vector<Line> lines_;
    bool final_newline_ = true;
};

}  // namespace win
