/*
 * Turns digits into numbers, splits texts into tokens, brings DOS paths to one form, looks for
 * files and tells program kinds by their first bytes. The path search runs the PATH value through
 * the Tokenizer and each directory through full_path_name before the caller's test sees a joined
 * name. A Tokenizer keeps views and not copies, so the text and the delimiters must outlive it,
 * and start has to come before next.
 */
#include "services.h"

#include "ansi_text.h"
#include "environment.h"
#include "win/dos_paths.h"
#include "win/files.h"

namespace vekrun::builtins {

// For 12a34 the loop adds 4 and 30, meets the a and returns 34 with stopped set.
std::int32_t digits_to_long(std::string_view text, bool& stopped) {
    stopped = false;
    std::uint32_t value = 0, scale = 1;
    for (std::size_t i = text.size(); i-- > 0;) {
        const char ch = text[i];
        if (ch < '0' || ch > '9') {
            stopped = true;
            break;
        }
        // Unsigned arithmetic lets a number that is too long wrap without undefined behavior:
        // 4294967295 comes back as -1.
        value += static_cast<std::uint32_t>(ch - '0') * scale;
        scale *= 10;
    }
    return static_cast<std::int32_t>(value);
}

void Tokenizer::skip_delimiters() {
    while (pos_ < text_.size() && delimiters_.find(text_[pos_]) != std::string_view::npos) ++pos_;
}

bool Tokenizer::start(std::string_view text, std::string_view delimiters) {
    text_ = text;
    delimiters_ = delimiters;
    pos_ = 0;
    skip_delimiters();
    return pos_ >= text_.size();
}

std::string Tokenizer::next(bool& at_end, std::size_t max_length) {
    std::string token;
    while (pos_ < text_.size() && delimiters_.find(text_[pos_]) == std::string_view::npos) {
        // Characters above the limit are dropped but still passed over, so the rest of a long
        // token does not turn up as the next one.
        if (token.size() < max_length) token += text_[pos_];
        ++pos_;
    }
    // Skipping the delimiters now lets at_end be true right after b in a;b; and spares the caller
    // an empty last token.
    skip_delimiters();
    at_end = pos_ >= text_.size();
    return token;
}

std::int32_t Tokenizer::next_number() {
    bool at_end = false, stopped = false;
    return digits_to_long(next(at_end), stopped);
}

std::string full_path_name(std::string_view path) {
    std::string full = win::dos::full_path(ansi_upper(path));
    if (full.empty()) return full;
    full = ansi_upper(full);
    // Each element to at most 8 characters before its '.' and 3 after it.
    std::string out = full.substr(0, 3);
    // The drive, colon and root backslash are already in the result, so the elements start at 3.
    // C:\LONGDIRNAME\FILE.TEXT becomes C:\LONGDIRN\FILE.TEX.
    std::size_t pos = 3;
    while (pos <= full.size()) {
        std::size_t end = full.find('\\', pos);
        if (end == std::string::npos) end = full.size();
        std::string element = full.substr(pos, end - pos);
        if (!element.empty()) {
            const std::size_t dot = element.find('.');
            std::string name = element.substr(0, dot).substr(0, 8);
            if (dot != std::string::npos) name += "." + element.substr(dot + 1).substr(0, 3);
            // The root already ends in a backslash; a second one must not follow it.
            if (out.back() != '\\') out += '\\';
            out += name;
        }
        pos = end + 1;
    }
    return out;
}

std::string find_file_on_path(std::string_view name, bool (*test)(const std::string& full_name)) {
    auto try_in = [&](std::string directory) -> std::string {
        if (directory.empty()) return {};
        if (directory.back() != '\\') directory += '\\';
        const std::string full = directory + std::string(name);
        return test(full) ? full : std::string();
    };
    char buffer[81] = {};
    std::string found = try_in(win::dos::current_directory());
    if (found.empty() && win::GetWindowsDirectory(buffer, sizeof buffer) > 0)
        found = try_in(buffer);
    if (found.empty() && win::GetSystemDirectory(buffer, sizeof buffer) > 0) found = try_in(buffer);
    if (!found.empty()) return found;
    for (const std::string& entry : dos_environment()) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos ||
            ansi_compare_nocase(std::string_view(entry).substr(0, eq), "path") != 0)
            continue;
        Tokenizer tok;
        // The first PATH variable decides: when it holds nothing but semicolons, or none of its
        // directories has the file, the search ends without a result.
        if (tok.start(std::string_view(entry).substr(eq + 1), ";")) return {};
        bool at_end = false;
        while (!at_end) {
            // A directory that cannot be made full comes back empty, and try_in passes over it.
            const std::string directory = full_path_name(tok.next(at_end, 80));
            found = try_in(directory);
            if (!found.empty()) return found;
        }
        return {};
    }
    return {};
}

int executable_kind(const std::string& dos_name) {
    const win::HFILE f = win::_lopen(dos_name.c_str(), win::READ);
    // Nothing is open yet, so this return needs no close; all later paths reach _lclose.
    if (f <= 0) return 4;
    int kind = 3;
    unsigned char b[4] = {};
    if (win::_lread(f, b, 2) == 2 && b[0] == 'M' && b[1] == 'Z') {
        kind = 1;
        // The four bytes at 60 give the offset of the newer header, low byte first. If they cannot
        // be read, or the mark there is not NE, the file stays a DOS program.
        if (win::_llseek(f, 60, 0) == 60 && win::_lread(f, b, 4) == 4) {
            const auto at = static_cast<win::LONG>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                                   (static_cast<unsigned>(b[3]) << 24));
            if (at > 0 && win::_llseek(f, at, 0) == at && win::_lread(f, b, 2) == 2 &&
                b[0] == 'N' && b[1] == 'E')
                kind = 2;
        }
    }
    win::_lclose(f);
    return kind;
}

}  // namespace vekrun::builtins
