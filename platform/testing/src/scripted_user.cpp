// The scripted user: steps queued by a test, taken in order as the desktop asks.
#include "qvtest/scripted_user.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "win/hooks.h"
#include "win/message_box.h"

namespace qvtest {
namespace {

// Answers the desktop's questions from a queue of steps written by the test, and logs what the
// desktop reported. Message boxes and idle loops each become a Request that is compared with the
// front step only, so steps run strictly in the order they were added. A message box must be
// answered, so a mismatch there is a test failure, while an idle loop may be declined without one.
// install_scripted_user makes the single shared instance the desktop's user agent.
const char* button_name(int id) {
    switch (id) {
        case win::IDOK:
            return "OK";
        case win::IDCANCEL:
            return "Cancel";
        case win::IDABORT:
            return "Abort";
        case win::IDRETRY:
            return "Retry";
        case win::IDIGNORE:
            return "Ignore";
        case win::IDYES:
            return "Yes";
        case win::IDNO:
            return "No";
        default:
            return "?";
    }
}

std::string loop_name(int loop) {
    switch (loop) {
        case win::MSGF_DIALOGBOX:
            return "dialog box";
        case win::MSGF_MESSAGEBOX:
            return "message box";
        case win::MSGF_MENU:
            return "menu";
        case win::MSGF_MAINLOOP:
            return "message loop";
        default:
            return "loop " + std::to_string(loop);
    }
}

}  // namespace

// Builds the text for failure messages and leaves out empty parts. A box might read: message box
// "Notes": "Save?" (style 0x0004) [Yes, No].
std::string Request::describe() const {
    std::string out = kind;
    if (kind == "idle") out += " " + loop_name(loop);
    if (!caption.empty()) out += " \"" + caption + "\"";
    if (!text.empty()) out += ": \"" + text + "\"";
    if (style) {
        char buf[24];
        std::snprintf(buf, sizeof buf, " (style 0x%04X)", style);
        out += buf;
    }
    if (!choices.empty()) {
        out += " [";
        for (std::size_t i = 0; i < choices.size(); ++i) out += (i ? ", " : "") + choices[i];
        out += "]";
    }
    return out;
}

// With no match function, the step accepts any message box.
void ScriptedUser::answer_message_box(int answer) {
    add({"message box", std::string("press ") + button_name(answer), nullptr,
         [answer](const Request&) { return answer; }});
}

void ScriptedUser::answer_message_box(std::string_view text, int answer, std::string_view caption) {
    const std::string t(text), c(caption);
    std::string description = std::string("press ") + button_name(answer) + " in the box";
    if (!t.empty()) description += " saying \"" + t + "\"";
    if (!c.empty()) description += " captioned \"" + c + "\"";
    add({"message box", description,
         [t, c](const Request& r) {
             // The text may be any part of the message but the caption must be equal; an empty one
             // of either is not checked.
             return (t.empty() || r.text.find(t) != std::string::npos) &&
                    (c.empty() || r.caption == c);
         },
         [answer](const Request&) { return answer; }});
}

void ScriptedUser::when_idle(int loop, std::string description,
                             std::function<void(win::HWND)> action) {
    // The loop kind is the whole condition; the window is passed to the action unchecked.
    add({"idle", std::move(description), [loop](const Request& r) { return r.loop == loop; },
         [action = std::move(action)](const Request& r) {
             action(r.window);
             return 1;
         }});
}

void ScriptedUser::add(Step step) {
    steps_.push_back(std::move(step));
}

// The strict way to use a step: an empty queue or a front step that does not fit records a failure
// and returns the fallback answer. The unfitting step stays queued.
int ScriptedUser::take(const Request& request, int unanswered) {
    if (steps_.empty()) {
        ADD_FAILURE() << "The scripted user was asked for a " << request.describe()
                      << " and had nothing scripted.";
        return unanswered;
    }
    Step& next = steps_.front();
    if (next.kind != request.kind || (next.matches && !next.matches(request))) {
        ADD_FAILURE() << "The scripted user was asked for a " << request.describe()
                      << " but the next step is: " << next.kind << ", " << next.description << ".";
        return unanswered;
    }
    // Moved out and removed before it acts, because the action may open another box or menu that
    // needs the next step, or may add steps.
    Step step = std::move(next);
    steps_.pop_front();
    return step.act ? step.act(request) : unanswered;
}

// The lenient counterpart of take(): no fit returns false, with no failure recorded and the queue
// unchanged.
bool ScriptedUser::offer(const Request& request, int* result) {
    if (steps_.empty()) return false;
    const Step& next = steps_.front();
    if (next.kind != request.kind || (next.matches && !next.matches(request))) return false;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    const int r = step.act ? step.act(request) : 0;
    if (result) *result = r;
    return true;
}

std::vector<std::string> ScriptedUser::pending() const {
    std::vector<std::string> out;
    for (const Step& s : steps_) out.push_back(s.kind + ": " + s.description);
    return out;
}

// Drops the steps and logs and puts both preset results back to 33 and 1, so that one test does
// not affect the next.
void ScriptedUser::clear() {
    steps_.clear();
    message_boxes_.clear();
    beeps_.clear();
    programs_.clear();
    help_.clear();
    program_result_ = 33;
    help_result_ = 1;
}

int ScriptedUser::message_box(win::HWND owner, std::string_view text, std::string_view caption,
                              win::UINT style) {
    Request r;
    r.kind = "message box";
    r.window = owner;
    r.loop = win::MSGF_MESSAGEBOX;
    r.caption = caption;
    r.text = text;
    r.style = style;
    int buttons[3];
    const int n = win::message_box_buttons(style, buttons);
    for (int i = 0; i < n; ++i) r.choices.push_back(button_name(buttons[i]));
    // Without a fitting step the box gets its escape answer, so the program under test can go on
    // after the failure.
    const int answer = take(r, win::message_box_escape_answer(style));
    // Logged after the answer is known, so a box opened by the step's own action comes before this
    // one.
    message_boxes_.push_back({owner, std::string(caption), std::string(text), style, answer});
    return answer;
}

void ScriptedUser::beep(win::UINT type) {
    beeps_.push_back(type);
}

// Nothing is started here; the command is logged and the preset result returned.
win::UINT ScriptedUser::program_started(std::string_view command_line, win::UINT show) {
    programs_.push_back({std::string(command_line), show, program_result_});
    return program_result_;
}

win::BOOL ScriptedUser::help_requested(win::HWND hwnd, std::string_view file, win::UINT command,
                                       win::DWORD data, std::string_view text) {
    help_.push_back({hwnd, std::string(file), command, data, std::string(text)});
    return help_result_;
}

// Returns true if a step ran, whatever value its action gave.
bool ScriptedUser::idle(win::HWND modal, int kind) {
    Request r;
    r.kind = "idle";
    r.window = modal;
    r.loop = kind;
    return offer(r);
}

// Reports a loop that got no input, naming the front step if there is one, which shows what the
// script expected instead.
void ScriptedUser::stuck(win::HWND modal, int kind) {
    ADD_FAILURE() << "A " << loop_name(kind) << " waits for input nobody scripted"
                  << (steps_.empty() ? std::string(".")
                                     : "; the next step is: " + pending().front() + ".");
}

ScriptedUser& scripted_user() {
    // Created on first use and shared by the tests and the desktop, so steps added through it are
    // the ones the desktop takes.
    static ScriptedUser user;
    return user;
}

void install_scripted_user() {
    win::set_user_agent(&scripted_user());
}

}  // namespace qvtest
