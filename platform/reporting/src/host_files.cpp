/*
 * Turns drive names such as C:\X into Linux paths, nullopt when unmapped; other names come back
 * unchanged.
 */
#include "reporting/host_files.h"

#include "win/dos_paths.h"

namespace rpt {

std::optional<std::string> host_file(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') {
        const auto mapped = win::dos::to_linux(name);
        if (!mapped) return std::nullopt;
        return mapped->string();
    }
    return std::string(name);
}

}  // namespace rpt
