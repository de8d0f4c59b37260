// The desktop's media library: command strings kept and answered.
#include "win/mmsystem.h"

#include <map>

#include "win/tasks.h"
#include "win/text.h"

namespace win {
namespace {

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
    const std::string verb = text::upper(command.substr(0, command.find_first_of(" \t")));
    for (const char* v : kVerbs)
        if (verb == v) return true;
    return false;
}

DWORD mci_send_string(LPCSTR command, LPSTR return_text, UINT size, HWND) {
    const std::string c = command != nullptr ? command : "";
    state().commands.push_back(c);
    Answer answer{0, ""};
    if (const auto it = state().answers.find(text::upper(c)); it != state().answers.end())
        answer = it->second;
    else if (!known_verb(c))
        answer.error = MCIERR_UNRECOGNIZED_COMMAND;
    if (return_text != nullptr && size > 0)
        text::copy_out(answer.text, return_text, static_cast<int>(size));
    return answer.error;
}

BOOL mci_get_error_string(DWORD error, LPSTR text_out, UINT size) {
    std::string t;
    if (error == 0)
        t = "The specified command was carried out.";
    else if (error == MCIERR_UNRECOGNIZED_COMMAND)
        t = "Unknown command.";
    else
        t = "Media device error " + std::to_string(error) + ".";
    if (text_out != nullptr && size > 0) text::copy_out(t, text_out, static_cast<int>(size));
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
    tasks::register_export(module, "mciSendString", reinterpret_cast<FARPROC>(&mci_send_string));
    tasks::register_export(module, "mciGetErrorString",
                           reinterpret_cast<FARPROC>(&mci_get_error_string));
}

}  // namespace mmsystem
}  // namespace win
