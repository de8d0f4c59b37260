// The media library of the desktop (MMSYSTEM.DLL). Its two routines are
// called by name (win/library_calls.h), as a BASIC program's DECLARE calls
// them too:
//   mciSendString (command text, return buffer, buffer size%, callback
//                  window%): the error code (0 for success), the return text
//                  in the buffer;
//   mciGetErrorString (error&, buffer, buffer size%): the error's text in
//                  the buffer; TRUE for a known code.
// No device plays: the library keeps every command, and tests say what a
// command answers.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

constexpr DWORD MCIERR_BASE = 256;
constexpr DWORD MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;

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
