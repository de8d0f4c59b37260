// Switches of a program's command line.
#include <string_view>

#include "common/divirude.h"
#include "win/global_lock.h"
#include "win/text.h"

extern "C" {

// Splits the line at blanks, takes the first word that starts with '/' or '-' and matches the
// name, and returns what follows its '=' in a new block: "/A=5 -B" gives "5" for A.
win::HGLOBAL QVCGETSWITCH(const char* command_line, const char* name) {
    const std::string_view line(command_line ? command_line : "");
    const std::string_view wanted(name ? name : "");
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        std::string_view word = line.substr(at, end - at);
        at = end;
        if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) continue;
        word.remove_prefix(1);
        const std::size_t equals = word.find('=');
        if (!win::text::equal_nocase(word.substr(0, equals), wanted)) continue;
        // A switch without '=' gives an empty text, which differs from the 0 for an absent switch.
        return win::new_text_block(equals == std::string_view::npos ? std::string_view()
                                                                    : word.substr(equals + 1));
    }
    return 0;
}
}
