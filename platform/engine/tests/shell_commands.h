// Engine commands run through the shell as a client runs them: the answer, or
// nothing when the command failed (its reason is the shell's last error).
#pragma once

#include <optional>
#include <string>

#include "engine/hlvshell.h"

namespace engine_test {

inline std::optional<std::string> shell(const std::string& command) {
    win::DWORD length = 0;
    const win::WORD status = HSHELLEXECUTE(command.c_str(), 0, &length);
    if (status == 0) return std::string();
    if (status != 3) return std::nullopt;
    std::string out(length, '\0');
    HSHELLFETCHRESULT(out.data(), &length);
    out.resize(length);
    return out;
}

inline std::string last_error() {
    char buffer[256] = {};
    HSHELLGETLASTERROR(buffer, sizeof buffer);
    return buffer;
}

}  // namespace engine_test
