// A debugger host driven by the input through a run of a compiled program.
// The input is the program's source, a zero byte, then the host's actions:
// at every stop the next two bytes choose a service of the debugger
// interface and its argument (a line, a variable index, a value). Whatever
// the actions, the run ends within its instruction budget and leaves the
// code block as it was compiled. The debug-block reader reads the raw input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basic/module.h"
#include "debugger.h"
#include "desktop.h"
#include "execute.h"
#include "interpreter.h"
#include "vekcom.h"

namespace {

struct Actions {
    const std::uint8_t* p = nullptr;
    const std::uint8_t* end = nullptr;
    int stops = 0;
    std::uint8_t next() { return p < end ? *p++ : 0; }
} g_actions;

void quiet(vekrun::HWND, std::int16_t, const char*) {}

std::int16_t hook(tagRUNCONTEXT* ctx, std::int16_t line) {
    if (line < 0) return 0;
    if (++g_actions.stops > 200) return 0;
    vekrun::Run& run = vekrun::run_of(*ctx);
    for (;;) {
        const std::uint8_t op = g_actions.next();
        const std::uint8_t arg = g_actions.next();
        vekrun::WORD info[4];
        std::uint8_t value[8] = {};
        char name[48];
        vekrun::WORD type = 0;
        switch (op % 12) {
            case 0:
                return 1;
            case 1:
                vekrun::set_breakpoint(run, arg % 40);
                break;
            case 2:
                vekrun::clear_breakpoint(run, arg % 40);
                break;
            case 3:
                vekrun::clear_breakpoints(run);
                break;
            case 4:
                vekrun::step_line(run, arg & 1);
                return 1;
            case 5:
                vekrun::debug_info(run, info);
                break;
            case 6:
                vekrun::var_info(run, arg % 8, &type, name, arg % 48);
                break;
            case 7:
                vekrun::get_var_value(run, arg % 8, value);
                break;
            case 8: {
                // Only numbers are written: a string or array handle made up
                // here would be a fault of the host, not of the run time.
                const int index = arg % 8;
                if (vekrun::var_info(run, index, &type, name, sizeof name) == 0 &&
                    !(type & 0x8000) && type != 3 && type != 6) {
                    std::memset(value, arg, sizeof value);
                    vekrun::set_var_value(run, index, value);
                }
                break;
            }
            case 9:
                vekrun::set_next_line(run, arg % 40);
                break;
            case 10:
                return 0;
            default:
                vekrun::step_line(run, true);
                return 1;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vekrun::QuietDesktop desktop;
    volatile std::size_t procs =
        basic::debug_procedures(std::span<const std::uint8_t>(data, size)).size();
    (void)procs;
    const std::uint8_t* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (zero == nullptr) return 0;
    const std::string source(reinterpret_cast<const char*>(data), zero - data);
    basic::tagMODULEREC module{};
    if (vekcom::compile(0, 1, source.c_str(), &module, quiet) != 0) {
        if (module.hCode) basic::free_module(module);
        return 0;
    }
    const std::vector<std::uint8_t> compiled = basic::read_module(module)->code;
    vekrun::Desktop* old = vekrun::set_desktop(&desktop);
    vekrun::set_instruction_budget(1000);
    g_actions = {zero + 1, data + size, 0};
    tagRUNREQUEST request{};
    request.cbSize = vekrun::kRunRequestSize;
    request.module = module;
    request.lpfnError = &quiet;
    request.lpfnBreakHook = &hook;
    vekrun::execute(request);
    // No trap word may stay behind.
    if (basic::read_module(module)->code != compiled) std::abort();
    basic::free_module(module);
    vekrun::set_instruction_budget(0);
    vekrun::set_desktop(old);
    return 0;
}
