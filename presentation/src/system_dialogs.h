// The SYSTEM methods that open the common dialogs for the engine (colour,
// font, file, printer set-up), each modal for the application while open,
// and the ones that start programs and help.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

// CHOOSECOLOR(owner, colour text): the chosen colour ("1" for black), empty
// when cancelled. The colour and 16 custom colours are kept between calls.
std::string choose_colour(win::HWND owner, const std::string& colour);
// CHOOSEFONT(owner, font FIELD_MARK flags): the chosen FONT text or empty.
std::string choose_font(win::HWND owner, const std::string& arguments);
// CHOOSEFILE(owner, save FIELD_MARK filter FIELD_MARK index FIELD_MARK file
// FIELD_MARK flags FIELD_MARK directory): the chosen file name or empty.
std::string choose_file(win::HWND owner, const std::string& arguments);
// PRINTSETUP(owner): "1" confirmed, "0" cancelled.
std::string print_setup(win::HWND owner);

// RUNWIN(command line, show FIELD_MARK exit command).
std::string run_program(const std::string& commandLine, const std::string& arguments);
// RUNHELP(file, window FIELD_MARK command FIELD_MARK data).
std::string run_help(const std::string& file, const std::string& arguments);

// The task-exit notification: the ending task's exit code becomes EXITCODE
// when RUNWIN only waits for it; a watch with an exit command is handed to
// the monitor, which runs the command.
win::BOOL PM_NOTIFYCALLBACK(win::WORD id, win::DWORD data);
// Frees the exit watches left on the monitor.
void free_exit_watches(win::HWND monitor);

}  // namespace quorvue
