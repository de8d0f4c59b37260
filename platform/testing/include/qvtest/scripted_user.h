// The scripted user: the person at the keyboard in tests. A test queues what the
// person does, in order; each time the desktop asks (a message box is shown, a
// dialog or menu waits, a loop is idle) the next step is taken. A question with
// no step for it fails the test at once with what was shown, and the box is
// closed as Escape would close it, so no test can hang.
//
//     qvtest::scripted_user().answer_message_box(IDYES);
//     EXPECT_EQ(MessageBox(0, "Save?", "Editor", MB_YESNO), IDYES);
//     EXPECT_EQ(qvtest::scripted_user().message_boxes()[0].caption, "Editor");
//
// Everything shown, beeped, started or asked for help is recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"
#include "win/user_agent.h"

namespace qvtest {

// What the desktop asks the person about. `kind` names the question:
// "message box", "idle" (a loop waits), and the kinds the dialogs, menus and
// common dialogs add ("dialog", "menu", "file dialog" ...).
struct Request {
    std::string kind;
    win::HWND window = 0;  // the box's owner, the dialog, the menu's owner ...
    int loop = 0;          // MSGF_ code of the waiting loop, for "idle"
    std::string caption;
    std::string text;
    win::UINT style = 0;
    // What the person could choose from, when the question offers a list
    // (the buttons of a box, the items of a menu).
    std::vector<std::string> choices;
    std::string describe() const;
};

// One thing the person does. `kind` is the kind of request it answers; `act`
// does it and answers the result (the button pressed, the item chosen ...).
struct Step {
    std::string kind;
    std::string description;                      // for failure messages
    std::function<bool(const Request&)> matches;  // null: any request of the kind
    std::function<int(const Request&)> act;
};

struct MessageBoxShown {
    win::HWND owner;
    std::string caption;
    std::string text;
    win::UINT style;
    int answer;
};

struct ProgramStarted {
    std::string command_line;
    win::UINT show;
    win::UINT result;
};

struct HelpRequest {
    win::HWND hwnd;
    std::string file;
    win::UINT command;
    win::DWORD data;
    std::string text;
};

class ScriptedUser : public win::UserAgent {
  public:
    // Message boxes, in the order they will be shown.
    void answer_message_box(int answer);
    // The box's text must contain `text` (its caption when `text` is empty and
    // `caption` is given).
    void answer_message_box(std::string_view text, int answer, std::string_view caption = {});

    // When a loop of `loop` (MSGF_DIALOGBOX, MSGF_MENU, MSGF_MAINLOOP ...) next
    // waits, run the action with the loop's window: click, type, end the dialog.
    void when_idle(int loop, std::string description, std::function<void(win::HWND)> action);

    // Any step; the desktop's dialogs, menus and common dialogs ask with
    // take(request) and the tests script them with add().
    void add(Step step);
    // Takes the next step for the request: runs it and answers its result. With
    // no matching step at the head of the queue, fails the test (describing the
    // request and the step that was next) and answers `unanswered`.
    int take(const Request& request, int unanswered);
    // Like take, but for requests the person may ignore (an idle loop): answers
    // false without failing when the next step is not for this request.
    bool offer(const Request& request, int* result = nullptr);

    // Results for WinExec of programs not registered (33 unless set) and WinHelp.
    void set_program_result(win::UINT result) { program_result_ = result; }
    void set_help_result(win::BOOL result) { help_result_ = result; }

    // Steps not taken yet, described.
    std::vector<std::string> pending() const;

    // Recorders.
    const std::vector<MessageBoxShown>& message_boxes() const { return message_boxes_; }
    const std::vector<win::UINT>& beeps() const { return beeps_; }
    const std::vector<ProgramStarted>& programs() const { return programs_; }
    const std::vector<HelpRequest>& help_requests() const { return help_; }
    // Forgets steps, records and results.
    void clear();

    // win::UserAgent
    int message_box(win::HWND owner, std::string_view text, std::string_view caption,
                    win::UINT style) override;
    void beep(win::UINT type) override;
    win::UINT program_started(std::string_view command_line, win::UINT show) override;
    win::BOOL help_requested(win::HWND hwnd, std::string_view file, win::UINT command,
                             win::DWORD data, std::string_view text) override;
    bool idle(win::HWND modal, int kind) override;
    void stuck(win::HWND modal, int kind) override;

  private:
    std::deque<Step> steps_;
    std::vector<MessageBoxShown> message_boxes_;
    std::vector<win::UINT> beeps_;
    std::vector<ProgramStarted> programs_;
    std::vector<HelpRequest> help_;
    win::UINT program_result_ = 33;
    win::BOOL help_result_ = 1;
};

// The scripted user of the test program (installed as the user agent by
// DesktopTest, or by install_scripted_user()).
ScriptedUser& scripted_user();
void install_scripted_user();

}  // namespace qvtest
