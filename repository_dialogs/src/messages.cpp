// Message boxes of the library.
#include "messages.h"

#include "module_state.h"
#include "win/message_box.h"
#include "win/resources.h"

namespace entboxes {

// Turns a string-table id into a message box: show_message loads the text, fills in its
// placeholders and displays it. An id that cannot be loaded gives an empty text.
std::string load_text(win::UINT id) {
    char buffer[256] = {};
    const int n = win::LoadString(instance(), id, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string format_text(std::string_view format, std::initializer_list<std::string_view> args) {
    constexpr std::size_t kLimit = 1024;
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[++i];
        if (c == 's' || c == 'd') {
            // Placeholders without a matching text print nothing, and surplus texts are ignored:
            // "%s of %s" with the single text "A" gives "A of ".
            if (next != args.end()) out += *next++;
        } else {
            out += c;
        }
    }
    if (out.size() > kLimit) out.resize(kLimit);
    return out;
}

int show_message(win::HWND owner, win::UINT id, win::UINT style,
                 std::initializer_list<std::string_view> args) {
    const std::string text = format_text(load_text(id), args);
    return win::MessageBox(owner, text.c_str(), kCaption, style);
}

}  // namespace entboxes
