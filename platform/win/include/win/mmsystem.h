// The media library of the desktop (MMSYSTEM.DLL): mciSendString takes a
// command string and answers an error code (0 for success) and a return
// text; mciGetErrorString gives the text of an error code. No device plays:
// the library keeps every command, and tests say what a command answers.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

constexpr DWORD MCIERR_BASE = 256;
constexpr DWORD MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;

using MCISENDSTRINGPROC = DWORD (*)(LPCSTR command, LPSTR return_text, UINT size, HWND callback);
using MCIGETERRORSTRINGPROC = BOOL (*)(DWORD error, LPSTR text, UINT size);

namespace mmsystem {

// Every command sent, in order.
const std::vector<std::string>& commands();
// What a command (compared without regard to case) answers from now on. A
// command without an answer succeeds with an empty text when its first word
// is a known command verb, else fails with MCIERR_UNRECOGNIZED_COMMAND.
void set_answer(const std::string& command, DWORD error, const std::string& text);
// Forgets the commands and answers (for tests).
void reset();

}  // namespace mmsystem
}  // namespace win
