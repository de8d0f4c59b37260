// What every dialog of the library does around its controls: the engine guard,
// the wait cursor, help, control texts and replacing a caller's texts.
#pragma once

#include <array>
#include <string>

#include "win/dialogs.h"
#include "win/types.h"

namespace entboxes {

// QVCCHECKENGINE with the caption "Application Manager": true when the engine
// can take a command now (otherwise the guard has told the user why).
bool engine_free(win::HWND dialog);

// The wait cursor for a scope.
class Busy {
  public:
    explicit Busy(win::HWND dialog);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    // Ends the wait early; the destructor then does nothing.
    void end();

  private:
    bool on_ = true;
};

// WinHelp on "QUORVUE.HLP" with the context, owned by the designer window.
void show_help(win::DWORD context);

// The control's text, at most `limit` characters.
std::string item_text(win::HWND dialog, int id, int limit = 255);

// A password typed into a dialog: read into a buffer that is wiped when it goes.
class Password {
  public:
    Password(win::HWND dialog, int id);
    ~Password();
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    const char* c_str() const { return text_.data(); }
    std::size_t size() const;

  private:
    std::array<char, 256> text_{};
};

// Replaces the caller's text with a new copy (freeing the one it held).
void replace_text(char** slot, const std::string& text);

// Runs the library's dialog modally with the parameter; its EndDialog value.
int run_dialog(win::HWND owner, const char* name, win::DLGPROC proc, win::LPARAM param);

}  // namespace entboxes
