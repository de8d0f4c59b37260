// The person at the keyboard, as the desktop sees them. Whatever a person would
// answer (the button of a message box, the choice in a dialog or menu, keys and
// clicks while a loop waits) the desktop asks the user agent. Tests install the
// scripted user (platform/testing); normal runs have a headless agent that
// writes message boxes to the console and takes their default button.
//
// New kinds of question are added here as new virtual functions with a default
// answer, so existing agents keep working.
#pragma once

#include <string_view>

#include "win/types.h"

namespace win {

class UserAgent {
  public:
    virtual ~UserAgent() = default;

    // A message box is shown; answer the button pressed.
    virtual int message_box(HWND owner, std::string_view text, std::string_view caption,
                            UINT style) = 0;
    virtual void beep(UINT type) {}
    // WinExec of a program that is not registered: answer the instance (33 or
    // more) or the error (below 32).
    virtual UINT program_started(std::string_view command_line, UINT show) { return 2; }
    // WinHelp was called (text: the data of HELP_KEY, HELP_PARTIALKEY and
    // HELP_COMMAND); answer its result.
    virtual BOOL help_requested(HWND hwnd, std::string_view file, UINT command, DWORD data,
                                std::string_view text) {
        return TRUE;
    }
    // A message loop of the current task found nothing to read. `modal` is the
    // window of the modal loop (dialog, menu owner, message box owner), or 0 for
    // a GetMessage loop of the program; `kind` is MSGF_DIALOGBOX, MSGF_MENU ...,
    // or MSGF_MAINLOOP. Answer true when something was done (input queued, a
    // dialog ended, the clock advanced), false when the person has nothing to do.
    virtual bool idle(HWND modal, int kind) { return false; }
    // A GetMessage or WaitMessage loop found nothing to read and nothing to do,
    // and the clock is the real one: block until input may have arrived or
    // `timeout_ms` (kWaitForever: no timer is due) has passed. Answer true when
    // the agent waited, false when it cannot wait (the desktop then sleeps
    // until the next timer itself).
    static constexpr DWORD kWaitForever = 0xFFFFFFFF;
    virtual bool wait(HWND modal, int kind, DWORD timeout_ms) { return false; }
    // A loop waits and nothing can ever arrive (no input, no timer): the program
    // would hang here. The loop then ends as if WM_QUIT had come.
    virtual void stuck(HWND modal, int kind) {}
};

// The agent in use; never null. set_user_agent(nullptr) restores the headless one.
UserAgent& user_agent();
void set_user_agent(UserAgent* agent);

}  // namespace win
