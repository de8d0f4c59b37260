// The headless user agent of normal runs: message boxes are written to the
// console and take their default button.
#include "win/user_agent.h"

#include <cstdio>
#include <string>

#include "loop_context.h"
#include "state.h"
#include "win/message_box.h"

namespace win {
namespace {

class HeadlessAgent : public UserAgent {
  public:
    int message_box(HWND, std::string_view text, std::string_view caption, UINT style) override {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        return message_box_default_button(style);
    }
    void beep(UINT) override { std::fputc('\a', stderr); }
    void stuck(HWND, int) override { std::fputs("The desktop has nothing more to do.\n", stderr); }
};

HeadlessAgent& headless() {
    static HeadlessAgent a;
    return a;
}

UserAgent*& installed() {
    static UserAgent* a = nullptr;
    return a;
}

}  // namespace

UserAgent& user_agent() {
    return installed() ? *installed() : headless();
}

void set_user_agent(UserAgent* agent) {
    installed() = agent;
    user::note_look_setup_change();  // the agent is offered a turn at every look
}

namespace user {
bool agent_installed() {
    return installed() != nullptr;
}
}  // namespace user

}  // namespace win
