// WinHelp: handed to the user agent.
#include "win/help.h"

#include "win/user_agent.h"

namespace win {

BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data) {
    return user_agent().help_requested(hwnd, file ? file : "", command, data, {});
}

BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, std::string_view text) {
    return user_agent().help_requested(hwnd, file ? file : "", command, 0, text);
}

}  // namespace win
