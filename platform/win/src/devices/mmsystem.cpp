// The desktop's media library: command strings kept and answered.
#include "win/mmsystem.h"

#include <map>

#include "win/library_calls.h"
#include "win/tasks.h"
#include "win/text.h"

namespace win {
namespace {

// Answers media command strings without playing anything. mci_send_string logs the command and
// returns a prepared answer if there is one, or else just checks the verb. set_answer fills in the
// prepared answers, commands shows the log and reset clears both, all on one static MediaState.
struct Answer {
    DWORD error;
    std::string text;
};

struct MediaState {
    std::vector<std::string> commands;
    std::map<std::string, Answer> answers;  // by command, upper case
};

MediaState& state() {
    static MediaState s;
    return s;
}

constexpr const char* kVerbs[] = {"OPEN",   "CLOSE",  "PLAY", "STOP",       "PAUSE", "RESUME",
                                  "SEEK",   "STATUS", "SET",  "CAPABILITY", "INFO",  "SYSINFO",
                                  "WINDOW", "RECORD", "SAVE", "BREAK",      "SOUND"};

bool known_verb(std::string_view command) {
    command = text::trim(command);
    // The verb ends at the first blank or tab: "play tune.wav" gives PLAY. Without a blank the
    // whole text is taken, and an empty command matches no verb.
    const std::string verb = text::upper(command.substr(0, command.find_first_of(" \t")));
    for (const char* v : kVerbs)
        if (verb == v) return true;
    return false;
}

// The text into the caller's buffer of the given size.
void copy_to(const std::string& text, const LibraryArg& buffer, const LibraryArg& size) {
    if (buffer.text() != nullptr && size.integer() > 0)
        text::copy_out(text, buffer.text(), size.integer());
}

DWORD mci_send_string(const LibraryArg* a, int n) {
    if (n < 3) return MCIERR_UNRECOGNIZED_COMMAND;
    const std::string c = a[0].text() != nullptr ? a[0].text() : "";
    // Logged before it is judged, so refused commands are in the log too.
    state().commands.push_back(c);
    Answer answer{0, ""};
    // A prepared answer comes first, so it can also serve a verb missing from kVerbs. The key is
    // the whole command, so its spacing must match and its case need not.
    if (const auto it = state().answers.find(text::upper(c)); it != state().answers.end())
        answer = it->second;
    else if (!known_verb(c))
        answer.error = MCIERR_UNRECOGNIZED_COMMAND;
    copy_to(answer.text, a[1], a[2]);
    return answer.error;
}

DWORD mci_get_error_string(const LibraryArg* a, int n) {
    if (n < 3) return FALSE;
    const auto error = static_cast<DWORD>(a[0].long_value());
    std::string t;
    if (error == 0)
        t = "The specified command was carried out.";
    else if (error == MCIERR_UNRECOGNIZED_COMMAND)
        t = "Unknown command.";
    else
        t = "Media device error " + std::to_string(error) + ".";
    copy_to(t, a[1], a[2]);
    // The text has been copied by now even when the answer is FALSE. Error 0 lies below the bound
    // and gives TRUE.
    return error < MCIERR_BASE + 512 ? TRUE : FALSE;
}

}  // namespace

namespace mmsystem {

const std::vector<std::string>& commands() {
    return state().commands;
}

void set_answer(const std::string& command, DWORD error, const std::string& text) {
    state().answers[text::upper(command)] = {error, text};
}

void reset() {
    state() = {};
}

void register_library() {
    const HMODULE module = tasks::register_module("MMSYSTEM.DLL");
    tasks::register_library_routine(module, "mciSendString", &mci_send_string);
    tasks::register_library_routine(module, "mciGetErrorString", &mci_get_error_string);
}

}  // namespace mmsystem
}  // namespace win
