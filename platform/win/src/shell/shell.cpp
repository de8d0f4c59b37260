// SHELL as a recorder.
#include "win/shell.h"

#include <cctype>
#include <cstring>

#include "win/gdi.h"

namespace win {
namespace {

// Stands in for the shell by writing down each request and answering with preset results, without
// starting a program. The three API functions append to one shared call list before they check
// their arguments, so failed calls are recorded too. The functions in the shell namespace set the
// answers and empty the list.
struct Shell {
    std::vector<shell::Call> calls;
    UINT execute_result = 33;
    std::string executable;
};

Shell& sh() {
    static Shell s;
    return s;
}

// A null pointer is recorded as an empty string, since std::string must not be built from null.
std::string text(LPCSTR s) {
    return s ? s : "";
}

// The text after the last dot is compared in upper case, so "setup.exe" counts and a name without
// a dot does not.
bool is_program(const std::string& file) {
    std::string ext;
    const auto dot = file.rfind('.');
    if (dot != std::string::npos)
        for (char c : file.substr(dot + 1))
            ext += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == "EXE" || ext == "DLL" || ext == "ICO";
}

}  // namespace

HINSTANCE ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                       LPCSTR directory, int show) {
    sh().calls.push_back(shell::Call{"ShellExecute", hwnd, text(operation), text(file),
                                     text(parameters), text(directory), show});
    if (!file || !*file) return 2;  // file not found
    return static_cast<HINSTANCE>(sh().execute_result);
}

HINSTANCE FindExecutable(LPCSTR file, LPCSTR directory, LPSTR result) {
    sh().calls.push_back(shell::Call{"FindExecutable", 0, "", text(file), "", text(directory), 0});
    if (result) result[0] = '\0';
    if (!file || !*file) return 2;
    if (sh().executable.empty()) return 31;  // no association
    // At most 127 characters and the terminator are written, so the caller's buffer must hold 128
    // bytes.
    if (result) std::strcpy(result, sh().executable.substr(0, 127).c_str());
    return 33;
}

HICON ExtractIcon(HINSTANCE, LPCSTR file, UINT index) {
    sh().calls.push_back(
        shell::Call{"ExtractIcon", 0, "", text(file), std::to_string(index), "", 0});
    if (!file || !is_program(file)) return 1;
    // An index of -1 asks for the number of icons, so this 1 is a count and not a handle.
    if (index == static_cast<UINT>(-1)) return 1;  // one icon
    return index == 0 ? LoadStockIcon(IDI_APPLICATION) : 0;
}

namespace shell {
std::vector<Call> take_calls() {
    // Swapping with an empty list hands over the calls and clears the record in one step.
    std::vector<Call> out;
    out.swap(sh().calls);
    return out;
}
void set_execute_result(UINT result) {
    sh().execute_result = result;
}
void set_executable(const std::string& program) {
    sh().executable = program;
}
}  // namespace shell

}  // namespace win
