// Breaking a value up at the marks 254 (field), 253 (value), 252 (subvalue)
// and 251 (text part); 255 only ends the bytes before it, which form no part.
#include "inspect_value.h"

#include <algorithm>

#include "mark_characters.h"

namespace hlv {

namespace {
// Splits one value into elements, groups these into fields, and keeps a list of display lines over
// both. parse builds all three tables, and each line holds an index into the fields or the
// elements, so the tables must change together. toggle then changes the line list alone, while
// line_text turns a line back into text and a position by way of those indexes. A negative line
// count stands for a value that cannot be shown, with the tables empty. The constants are ordered
// so that a larger mark means a higher level, which parse relies on in its comparisons.
constexpr std::uint8_t kField = 254, kValue = 253, kSubvalue = 252, kText = 251;
}  // namespace

// Works in locals and moves them into the members at the end. For "a", 253, "b", 254, "c" it
// yields the elements <1,1> a, <1,2> b and <2> c, in two fields of 2 and 1 elements, with a widest
// field of 3 bytes.
bool InsModValue::parse(std::string bytes) {
    // A value longer than the engine's 16-bit lengths is cut to them.
    if (bytes.size() > 0xFFFF) bytes.resize(0xFFFF);
    std::vector<Element> elements;
    std::vector<Field> fields;
    win::WORD widest = 0;
    InsModPosition at{1, 0, 0, 0};
    std::uint8_t last = kField;
    std::size_t start = 0, field_first = 0;
    auto close_element = [&](std::size_t end) {
        elements.push_back(
            Element{at, static_cast<win::WORD>(start), static_cast<win::WORD>(end - start)});
    };
    auto close_field = [&](std::size_t end) {
        close_element(end);
        const Field f{field_first, elements.size() - field_first};
        const std::size_t from = elements[f.first].start;
        widest = static_cast<win::WORD>(std::max<std::size_t>(widest, end - from));
        fields.push_back(f);
        field_first = elements.size();
        at = InsModPosition{static_cast<win::WORD>(at.field + 1), 0, 0, 0};
        last = kField;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b <= 250) continue;
        switch (b) {
            case kText:
                // A level is numbered from the first mark that uses it, so a text mark has to
                // start each unused level above it. In "a", 251, "b" the first part becomes
                // <1,1,1,1> and the second <1,1,1,2>.
                if (last > kText) {
                    if (last > kSubvalue) {
                        if (last > kValue) ++at.value;
                        ++at.subvalue;
                    }
                    ++at.text;
                }
                close_element(i);
                ++at.text;
                last = kText;
                break;
            case kSubvalue:
                if (last > kSubvalue) {
                    if (last > kValue) ++at.value;
                    ++at.subvalue;
                }
                close_element(i);
                ++at.subvalue;
                at.text = 0;
                last = kSubvalue;
                break;
            case kValue:
                if (last > kValue) ++at.value;
                close_element(i);
                ++at.value;
                at.subvalue = at.text = 0;
                last = kValue;
                break;
            case kField:
                close_field(i);
                break;
            default:  // 255
                break;
        }
        // Runs for 255 too, so the bytes between the previous mark and a 255 reach no element.
        start = i + 1;
    }
    // The last field has no mark behind it and is closed here. Empty bytes come through here as
    // well and give one field with one empty element.
    close_field(bytes.size());
    if (elements.empty()) return false;
    bytes_ = std::move(bytes);
    elements_ = std::move(elements);
    fields_ = std::move(fields);
    widest_ = widest;
    lines_.clear();
    for (std::size_t f = 0; f < fields_.size(); ++f)
        lines_.push_back(Line{f, fields_[f].count < 2 ? LINE_SINGLE : LINE_CLOSED});
    line_count_ = static_cast<int>(lines_.size());
    return true;
}

void InsModValue::clear(int line_count) {
    bytes_.clear();
    elements_.clear();
    fields_.clear();
    lines_.clear();
    widest_ = 0;
    line_count_ = line_count;
}

bool InsModValue::toggle(int line) {
    // A negative line count makes this refuse every line, so lines_ is not indexed while it is
    // empty.
    if (line < 0 || line >= line_count_) return false;
    Line& l = lines_[static_cast<std::size_t>(line)];
    const auto below = lines_.begin() + line + 1;
    if (l.state == LINE_CLOSED) {
        const Field& f = fields_[l.index];
        // Set before the insertion, which may move the lines and leave l dangling.
        l.state = LINE_OPEN;
        std::vector<Line> inserted;
        for (std::size_t e = f.first; e < f.first + f.count; ++e)
            inserted.push_back(Line{e, LINE_ELEMENT});
        lines_.insert(below, inserted.begin(), inserted.end());
    } else if (l.state == LINE_OPEN) {
        l.state = LINE_CLOSED;
        auto end = below;
        while (end != lines_.end() && end->state == LINE_ELEMENT) ++end;
        lines_.erase(below, end);
    } else {
        return false;
    }
    line_count_ = static_cast<int>(lines_.size());
    return true;
}

std::string InsModValue::field_bytes(const Field& f) const {
    const Element& first = elements_[f.first];
    const Element& end = elements_[f.first + f.count - 1];
    // The marks between the elements are included; the field mark that ends the field is not.
    return bytes_.substr(first.start, end.start + end.length - first.start);
}

std::string InsModValue::line_text(int line, const std::uint8_t marks[5], bool* last,
                                   InsModPosition* position) const {
    *last = false;
    if (line_count_ == kOutOfContext || line_count_ == kUnassigned) {
        *last = true;
        *position = InsModPosition{1, 0, 0, 0};
        return line_count_ == kUnassigned ? "<unassigned>" : "<Variable out of context>";
    }
    if (line < 0 || line >= line_count_) return {};
    const Line& l = lines_[static_cast<std::size_t>(line)];
    if (l.state == LINE_ELEMENT) {
        const Element& e = elements_[l.index];
        *position = e.at;
        std::string out;
        // Two spaces for each level in use: <1,2> is indented by two, <1,2,1> by four.
        for (win::WORD level : {e.at.value, e.at.subvalue, e.at.text})
            if (level) out += "  ";
        out += "<" + std::to_string(e.at.field) + "," + std::to_string(e.at.value);
        if (e.at.subvalue) out += "," + std::to_string(e.at.subvalue);
        if (e.at.text) out += "," + std::to_string(e.at.text);
        out += ">:";
        const std::string part = bytes_.substr(e.start, e.length);
        return out + (part.empty() ? "''" : part);
    }
    const Field& f = fields_[l.index];
    *position = elements_[f.first].at;
    const std::string number = "<" + std::to_string(position->field) + ">";
    if (l.state == LINE_OPEN) return number;
    std::string shown = field_bytes(f);
    ShowMarks(shown, marks);
    return number + ":" + (shown.empty() ? "''" : shown);
}

}  // namespace hlv
