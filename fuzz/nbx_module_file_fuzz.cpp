// nbx's module-file reader on any bytes: a file that reads as a module writes
// back to the same bytes, and the module it holds goes through the loader's
// check and, when that passes, the disassembler, as "nbx dis" does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "basic/assembler.h"
#include "module_file.h"

namespace {
volatile std::size_t g_sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const nbx::ModuleFile file = nbx::read_module_file(bytes);
    if (!file.is_module_file) {
        if (file.image || !file.problem.empty()) std::abort();
        return 0;
    }
    if (file.image.has_value() == !file.problem.empty()) std::abort();  // one or the other
    if (!file.image) return 0;
    const std::vector<std::uint8_t> again = nbx::module_file_bytes(*file.image);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    const basic::ModuleCheck check =
        basic::check_module(file.image->code, file.image->data, file.image->debug);
    if (check.ok)
        g_sink = basic::disassemble(file.image->code, file.image->data, file.image->debug).size();
    return 0;
}
