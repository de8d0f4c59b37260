// Quorvue as a program of the desktop: its module, its task and its entry.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

inline constexpr char kModuleName[] = "QUORVUE.EXE";

// The instance of another running Quorvue task of this desktop, or 0.
win::HINSTANCE previous_instance(win::HTASK self);

// Starts Quorvue as a new task with the command line and runs it to its end;
// answers the exit code. With `secondStart` it runs as a second instance.
int run_quorvue_task(const std::string& commandLine, bool secondStart = false);

// Quorvue as a process: when another Quorvue of the user runs, the command line
// is handed to it and the process ends; otherwise this one runs and listens for
// the command lines of later ones.
int run_quorvue_process(const std::string& commandLine);

}  // namespace quorvue
