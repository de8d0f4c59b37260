// The catalogue of the run time's 290 built-in routines: for every number its
// name, whether it is a command or a function, whether its name is a keyword
// token, its result type, and its arguments where the catalogue fixes them.
// The compiler's BUILTINS table and the run time's routine table agree with
// it number by number. Where a result or the arguments are left open here,
// they come with the routine itself (CStr and null return strings). Numbers
// 163 and 164 have no name: the PRINT statement calls them directly (with and
// without a channel).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "basic/value_types.h"

namespace basic {

constexpr int kBuiltinCount = 290;
constexpr int kMaxBuiltinArgs = 30;
constexpr WORD kFirstHostBuiltin = 290;

struct BuiltinInfo {
    WORD number;
    const char* name;       // as scripts write it ("" for 163 and 164)
    bool command;           // a statement; otherwise a function
    bool token;             // declared by keyword token (MSGBOX, MID$, OPEN, ...)
    WORD result;            // the function's result type; BT_ANY for commands
    bool signature_known;   // the argument list below is the catalogue's
    std::uint8_t min_args;  // arguments that may not be left out
    std::uint8_t arg_count;
    WORD args[kMaxBuiltinArgs];  // type words with BT_ARRAY and BT_BYREF
};

// The entry of a number 0 to 289.
const BuiltinInfo& builtin_info(int number);
// All 290 entries, in number order.
std::span<const BuiltinInfo> builtin_catalogue();

}  // namespace basic
