/*
 * Declares three commands in a built-ins table and carries them out by printing their argument.
 * The routine numbers 300 to 302 tie the two halves together: the table gives one to each command,
 * and the procedure switches on it.
 */
#include "test_extension.h"

#include <cstdio>
#include <string>

#include "basic/builtins_table.h"
#include "basic/module.h"
#include "console_text.h"
#include "vekrun/exports.h"

namespace nbx {

std::vector<uint8_t> test_extension_table() {
    basic::BuiltinsTableWriter w;
    w.procedure(
        {.kind = basic::BPROC_COMMAND, .name = "probe", .routine = 300, .args = {basic::BT_LONG}});
    w.procedure({.kind = basic::BPROC_COMMAND,
                 .name = "probes",
                 .routine = 301,
                 .args = {basic::BT_STRING}});
    w.procedure({.kind = basic::BPROC_COMMAND,
                 .name = "probed",
                 .routine = 302,
                 .args = {basic::BT_DOUBLE}});
    return w.finish();
}

// Each command reads its one argument (parameter 0) through the run time's
// extension interface, as any outside host does.
win::DWORD test_extension_proc(tagRUNCONTEXT* context, win::WORD number, void*) {
    switch (number) {
        case 300:
            // The cast to a signed 32-bit value makes 0xFFFFFFFF print as -1.
            std::printf("%d\n", static_cast<int>(static_cast<std::int32_t>(GETPARAM(context, 0))));
            break;
        case 301: {
            const win::WORD handle = GETPARAMSTRING(context, 0);
            // The text is copied and printed between lock and unlock, with its length taken from
            // STRINGLEN rather than from a terminator.
            const char* text = LOCKSTRING(context, handle);
            if (text != nullptr)
                std::printf("%s\n", to_utf8(std::string(text, STRINGLEN(text))).c_str());
            UNLOCKSTRING(context, handle);
            break;
        }
        case 302: {
            double v = 0;
            GETPARAMDOUBLE(context, 0, &v);
            // Prints up to 15 significant digits without trailing zeros, so 2.5 stays "2.5".
            std::printf("%.15g\n", v);
            break;
        }
        default:
            break;
    }
    return 0;
}

}  // namespace nbx
