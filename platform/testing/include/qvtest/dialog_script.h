// The scripted user in dialogs: fills, checks, selects and presses a dialog's
// controls by id or by text, as a person would (the controls notify the dialog
// as after a click or a key), then lets the dialog's own code run.
//
//     qvtest::when_dialog("Open", [](qvtest::DialogUser& d) {
//         d.type(101, "CUST.DBF");
//         d.check(102);
//         d.press("OK");
//     });
//     EXPECT_EQ(DialogBoxIndirect(inst, tmpl, owner, OpenProc), IDOK);
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace qvtest {

class DialogUser {
  public:
    explicit DialogUser(win::HWND dialog) : dialog_(dialog) {}
    win::HWND dialog() const { return dialog_; }
    // A control by id, or by its text without the '&' (0 when none; fails the test).
    win::HWND item(int id) const;
    win::HWND item(std::string_view text) const;

    // Puts the focus on the control and types the text into it, key by key,
    // after selecting what it holds (so the text replaces it).
    void type(int id, std::string_view text);
    // Sets the control's text directly (WM_SETTEXT).
    void set_text(int id, std::string_view text);
    // Clicks a check box or radio button until it shows the check.
    void check(int id, win::UINT state = 1);
    // Selects the item with this text in a list box or combo box, as a click.
    void choose(int id, std::string_view item_text);
    // Clicks a button.
    void press(int id);
    void press(std::string_view text);
    // A key pressed in the dialog (through the dialog keyboard): VK_TAB,
    // VK_RETURN, VK_ESCAPE, arrows ... with Shift held when asked.
    void key(int vkey, bool shift = false);
    // Alt with a letter: the control with that mnemonic.
    void mnemonic(char letter);

  private:
    win::HWND dialog_;
};

// When a modal dialog whose caption contains `caption` (any, when empty) next
// waits for the person, runs the action with it.
void when_dialog(std::string caption, std::function<void(DialogUser&)> action);

// The common dialogs: the next file dialog ("Open", "Save As" or the caller's
// title) is answered with the DOS path, or cancelled when it is empty; the next
// "Print" or "Print Setup" dialog is confirmed with the copies, or cancelled.
void when_file_dialog(std::string caption, std::string dos_path);
void when_print_dialog(std::string caption, int copies);

}  // namespace qvtest
