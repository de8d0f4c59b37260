// The engine's own text of why a command failed.
#include "engine_error.h"

#include <string>

#include "messages.h"
#include "repository_layer.h"
#include "win/message_box.h"

namespace entboxes {

// Turns the engine's tab-separated error into lines for one message box: A, tab, B becomes two
// lines, an empty error gives one blank line, and the cut to 255 characters counts the added line
// ends.
void show_command_error(win::HWND owner) {
    const std::string error = last_error(255);
    std::string shown;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = error.find('\t', at);
        shown += error.substr(at, end == std::string::npos ? end : end - at) + "\r\n";
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (shown.size() > 255) shown.resize(255);
    win::MessageBox(owner, shown.c_str(), kCaption, win::MB_OK);
}

}  // namespace entboxes
