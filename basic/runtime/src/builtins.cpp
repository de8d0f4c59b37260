// The routine table. The routines of each theme (strings, numbers, files,
// dialogs, ...) enter themselves here as they are written.
#include "builtins.h"

#include <array>

namespace vekrun {
namespace {

constexpr std::array<BuiltinRoutine, kBuiltinCount> kRoutines{};

}  // namespace

BuiltinRoutine builtin_routine(int number) {
    if (number < 0 || number >= kBuiltinCount) return nullptr;
    return kRoutines[static_cast<std::size_t>(number)];
}

}  // namespace vekrun
