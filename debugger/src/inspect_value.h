// One value of an Inspect/Modify window broken up at the engine's marks: its
// fields, the elements of each (a value, subvalue or text part, numbered by
// field, value, subvalue and text), and the display lines over them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace hlv {

// Display line states.
constexpr std::uint8_t LINE_CLOSED = 0x20, LINE_OPEN = 0x40, LINE_ELEMENT = 0x60,
                       LINE_SINGLE = 0x80;
// Line counts that stand for no value.
constexpr int kUnassigned = -1, kOutOfContext = -2;

// A part's place: field, value, subvalue, text (0 = that level not used).
struct InsModPosition {
    win::WORD field = 0, value = 0, subvalue = 0, text = 0;
    bool operator==(const InsModPosition&) const = default;
};

class InsModValue {
  public:
    // Breaks the bytes up; false (and nothing kept) when they hold no element.
    bool parse(std::string bytes);
    // No value: line count -1 (unassigned) or -2 (out of context).
    void clear(int line_count);

    int line_count() const { return line_count_; }
    const std::string& bytes() const { return bytes_; }
    // The length of the longest field.
    win::WORD widest() const { return widest_; }
    std::uint8_t state(int line) const { return lines_[static_cast<std::size_t>(line)].state; }

    // A closed field's line opens (its elements come below it) and an open
    // one closes; false for any other line.
    bool toggle(int line);

    // The text of a line; `last` is set when no further line is drawn (an
    // unassigned or out-of-context value); `position` is the line's place.
    // Marks show as their display characters in field lines.
    std::string line_text(int line, const std::uint8_t marks[5], bool* last,
                          InsModPosition* position) const;

  private:
    struct Element {
        InsModPosition at;
        win::WORD start = 0, length = 0;
    };
    struct Field {
        std::size_t first = 0, count = 0;
    };
    struct Line {
        std::size_t index = 0;  // the field of a field line, the element of an element line
        std::uint8_t state = 0;
    };
    std::string field_bytes(const Field& f) const;

    std::string bytes_;
    std::vector<Element> elements_;
    std::vector<Field> fields_;
    std::vector<Line> lines_;
    int line_count_ = kUnassigned;
    win::WORD widest_ = 0;
};

}  // namespace hlv
