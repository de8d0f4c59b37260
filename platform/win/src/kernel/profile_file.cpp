// Reading and changing the text of a profile file.
#include "win/profile_file.h"

#include "win/text.h"

namespace win {

// Holds a profile file as a list of lines, each with its raw text and, for section headers and
// keys, the parsed name and value. parse splits the text and sends each line through classify;
// lookups compare the parsed names without case, while text() writes the raw lines back, so
// comments and unknown lines survive a change. Changes therefore replace, insert or erase whole
// lines, and new ones are made by classify to keep both forms in step. When a section name occurs
// twice, lookups and changes use the first.
ProfileFile::Line ProfileFile::classify(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    const std::string_view t = text::trim(line.raw);
    if (t.empty() || t[0] == ';') return line;
    if (t[0] == '[') {
        // Text after the bracket is ignored, and a line with no closing bracket is kept without
        // being a section.
        const std::size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::kSection;
            line.name = std::string(text::trim(t.substr(1, close - 1)));
        }
        return line;
    }
    const std::size_t eq = t.find('=');
    // Only the first "=" splits the line, so "a=b=c" is the key a with the value b=c. A line
    // starting with "=" has no name and is no key.
    if (eq == std::string_view::npos || eq == 0) return line;
    line.kind = Line::kKey;
    line.name = std::string(text::trim(t.substr(0, eq)));
    line.value = std::string(text::trim(t.substr(eq + 1)));
    if (line.name.empty()) line.kind = Line::kOther;
    return line;
}

ProfileFile ProfileFile::parse(std::string_view text) {
    ProfileFile f;
    f.final_newline_ = text.empty() || text.back() == '\n';
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // The line end is stripped here and text() writes CR LF, so a file with bare LF ends comes
        // out converted once it is written back.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        f.lines_.push_back(classify(std::string(raw)));
    }
    return f;
}

std::string ProfileFile::text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || final_newline_) out += "\r\n";
    }
    return out;
}

long ProfileFile::find_section(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::kSection &&
            text::equal_nocase(lines_[i].name, text::trim(section)))
            return static_cast<long>(i);
    return -1;
}

std::size_t ProfileFile::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::kSection) ++i;
    return i;
}

std::optional<std::string> ProfileFile::get(std::string_view section, std::string_view key) const {
    const long h = find_section(section);
    if (h < 0) return std::nullopt;
    const std::string_view k = text::trim(key);
    for (std::size_t i = h + 1; i < section_end(h); ++i) {
        const Line& l = lines_[i];
        if (l.kind != Line::kKey || !text::equal_nocase(l.name, k)) continue;
        std::string v = l.value;
        // One pair of matching quotes is taken off, which lets a value keep blanks at its ends.
        // The size test leaves a value that is a single quote character alone.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return std::nullopt;
}

std::vector<std::string> ProfileFile::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (l.kind != Line::kSection) continue;
        bool seen = false;
        for (const auto& s : out) seen |= text::equal_nocase(s, l.name);
        if (!seen) out.push_back(l.name);
    }
    return out;
}

std::vector<std::string> ProfileFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    const long h = find_section(section);
    if (h < 0) return out;
    for (std::size_t i = h + 1; i < section_end(h); ++i) {
        const Line& l = lines_[i];
        if (l.kind != Line::kKey) continue;
        bool seen = false;
        for (const auto& s : out) seen |= text::equal_nocase(s, l.name);
        // A repeated key is listed once, in the spelling of its first line, which is also the line
        // get reads.
        if (!seen) out.push_back(l.name);
    }
    return out;
}

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view s = text::trim(section);
    const std::string_view k = text::trim(key);
    const std::string line = std::string(k) + "=" + std::string(value);
    long h = find_section(s);
    if (h < 0) {
        // A new section goes at the end, after a blank line.
        if (!lines_.empty() && !text::trim(lines_.back().raw).empty())
            lines_.push_back(classify(""));
        lines_.push_back(classify("[" + std::string(s) + "]"));
        lines_.push_back(classify(line));
        // The last line is now one made here, so it ends with a line break even if the old text
        // did not.
        final_newline_ = true;
        return;
    }
    const std::size_t end = section_end(h);
    for (std::size_t i = h + 1; i < end; ++i) {
        Line& l = lines_[i];
        if (l.kind == Line::kKey && text::equal_nocase(l.name, k)) {
            // The name keeps its spelling from the file, and the line is classified again so that
            // the parsed value matches the new raw text.
            l = classify(l.name + "=" + std::string(value));
            return;
        }
    }
    // A new key goes after the section's last key (after its header when it has none).
    std::size_t at = static_cast<std::size_t>(h) + 1;
    // Moves past the last key only, so blank lines before the next section stay after the new key.
    // With the header at 4, keys at 5 and 6 and a blank line at 7, the new key goes in at 7.
    for (std::size_t i = at; i < end; ++i)
        if (lines_[i].kind == Line::kKey) at = i + 1;
    lines_.insert(lines_.begin() + static_cast<long>(at), classify(line));
    if (at == lines_.size() - 1) final_newline_ = true;
}

bool ProfileFile::remove_key(std::string_view section, std::string_view key) {
    const long h = find_section(section);
    if (h < 0) return false;
    const std::string_view k = text::trim(key);
    const std::size_t end = section_end(h);
    for (std::size_t i = h + 1; i < end; ++i) {
        if (lines_[i].kind == Line::kKey && text::equal_nocase(lines_[i].name, k)) {
            // Only the first line with this key goes; a later duplicate then becomes the one get
            // finds.
            lines_.erase(lines_.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

bool ProfileFile::remove_section(std::string_view section) {
    const long h = find_section(section);
    if (h < 0) return false;
    std::size_t end = section_end(h);
    // After the erase, h is the index of the line that followed the section, or the list's size
    // when it was the last one. The test below relies on that.
    lines_.erase(lines_.begin() + h, lines_.begin() + static_cast<long>(end));
    // The blank line that separated it goes too.
    if (h > 0 && static_cast<std::size_t>(h) <= lines_.size() &&
        text::trim(lines_[h - 1].raw).empty() &&
        (static_cast<std::size_t>(h) == lines_.size() || lines_[h].kind == Line::kSection))
        lines_.erase(lines_.begin() + (h - 1));
    return true;
}

}  // namespace win
