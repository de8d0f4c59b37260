// The person at the keyboard of a headless run: the answers to the program's
// dialogs and message boxes, read from a file of steps, one a line:
//   type ID TEXT      the text into the control ID (an edit or combo box)
//   choose ID TEXT    the item with that text of list or combo box ID
//   check ID          a check box or option button ID
//   press TEXT        the button with that text ('&' left out)
//   escape | enter    the dialog's Cancel or default button
//   answer N          the button N (1 first) of the next message box
// A dialog takes steps until one of them ends it; "#" starts a comment line.
// Typed texts are never written anywhere.
#pragma once

#include <deque>
#include <string>

#include "win/user_agent.h"

namespace nbx {

class AnswerScript final : public win::UserAgent {
  public:
    // False with the reason when the file cannot be read or holds a wrong step.
    bool load(const std::string& path, std::string& error);

    int message_box(win::HWND owner, std::string_view text, std::string_view caption,
                    win::UINT style) override;
    bool idle(win::HWND modal, int kind) override;

  private:
    std::deque<std::string> steps_;
};

}  // namespace nbx
