// WinHelp: the help request is handed to the user agent (recorded in tests).
#pragma once

#include <string_view>

#include "win/types.h"

namespace win {

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_SETINDEX = 0x0005;
constexpr UINT HELP_SETCONTENTS = 0x0005;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
constexpr UINT HELP_FORCEFILE = 0x0009;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_COMMAND = 0x0102;
constexpr UINT HELP_PARTIALKEY = 0x0105;
constexpr UINT HELP_MULTIKEY = 0x0201;
constexpr UINT HELP_SETWINPOS = 0x0203;

BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data);
// For HELP_KEY, HELP_PARTIALKEY and HELP_COMMAND, whose data is a text.
BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, std::string_view text);

}  // namespace win
