// SHELL: starting documents and finding their programs, and icons of program
// files. There is no shell here: the calls are recorded and answered with a
// result a test may set.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

// Answers an instance (above 32) or an error (32 and below).
HINSTANCE ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                       LPCSTR directory, int show);
HINSTANCE FindExecutable(LPCSTR file, LPCSTR directory, LPSTR result);
// index (UINT)-1 asks for the number of icons; 1 answers a file that is not a
// program; the application's stock icon stands for every program's icons.
HICON ExtractIcon(HINSTANCE instance, LPCSTR file, UINT index);

namespace shell {
struct Call {
    std::string function;  // "ShellExecute", "FindExecutable", "ExtractIcon"
    HWND hwnd = 0;
    std::string operation;
    std::string file;
    std::string parameters;
    std::string directory;
    int show = 0;
};
// What was asked of the shell since the last call.
std::vector<Call> take_calls();
// The instance or error ShellExecute answers (33 unless set), and the program
// FindExecutable finds (none, error 31, unless set).
void set_execute_result(UINT result);
void set_executable(const std::string& program);
}  // namespace shell

}  // namespace win
