// Helpers of the common library shared by its files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace common {

// A new library block holding the bytes and a zero byte.
char* new_text(std::string_view s);
// Runs a command on the shell's session with the given separators (null:
// FIELD_MARK rows, TAB fields), restoring the shell's own afterwards.
std::optional<std::string> run_command(const char* command, const char* row, const char* field,
                                       win::WORD* status);
std::string last_error_text();

}  // namespace common
