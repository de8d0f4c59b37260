// Random compiled modules through the run time's loader and interpreter.
// The first byte chooses the form of the rest:
//   even: three raw blocks, each preceded by its 16-bit length (code, data,
//         debug; a debug length of 0 means no debug block);
//   odd:  the instructions of a code block, put into a module with a fixed data
//         block (strings, a dialog template, entry 0 at the first instruction)
//         and a line table over the first instructions.
// Every run is held to a small instruction budget, so loops end. The
// disassembler reads every module too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "basic/assembler.h"
#include "basic/module.h"
#include "desktop.h"
#include "execute.h"
#include "interpreter.h"

namespace {

volatile std::size_t g_sink = 0;
void keep(std::size_t n) {
    g_sink = n;
}

void quiet_error(vekrun::HWND, std::int16_t, const char*) {}

vekrun::DWORD extension(tagRUNCONTEXT*, vekrun::WORD, void*) {
    return 0;
}

std::vector<std::uint8_t> take(const std::uint8_t*& p, const std::uint8_t* end) {
    if (end - p < 2) {
        p = end;
        return {};
    }
    const std::size_t n = p[0] | (p[1] << 8);
    p += 2;
    const std::size_t have = std::min<std::size_t>(n, static_cast<std::size_t>(end - p));
    std::vector<std::uint8_t> bytes(p, p + have);
    p += have;
    return bytes;
}

basic::ModuleImage module_around(const std::uint8_t* code, std::size_t size) {
    basic::ModuleImage image;
    image.code = basic::start_code_block();
    image.code.insert(image.code.end(), code, code + std::min<std::size_t>(size, 60000));
    basic::finish_code_block(image.code);
    basic::DataBlockBuilder data;
    const vekrun::WORD s = data.add_string("text");
    data.add_string("");
    const vekrun::WORD fields[] = {s, 3, 0};
    data.add_dialog(fields);
    data.set_entry(0, 4);
    image.data = data.finish();
    // Lines start at the first few even offsets; the loader refuses those
    // that are no instruction start, so keep only the first.
    const vekrun::WORD lines[] = {4};
    image.debug = basic::build_debug_block({}, lines);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static vekrun::QuietDesktop desktop;
    vekrun::Desktop* old = vekrun::set_desktop(&desktop);
    // Small enough that a loop over a heavy built-in (a message box laid out
    // and answered each time) still ends well inside the fuzzer's time-out.
    vekrun::set_instruction_budget(1000);

    basic::ModuleImage image;
    if (data[0] & 1) {
        image = module_around(data + 1, size - 1);
    } else {
        const std::uint8_t* p = data + 1;
        const std::uint8_t* end = data + size;
        image.code = take(p, end);
        image.data = take(p, end);
        image.debug = take(p, end);
    }
    // The disassembler reads modules from files: it must take anything too.
    keep(basic::disassemble(image.code, image.data, image.debug).size());
    basic::tagMODULEREC module = basic::write_module(image);
    tagRUNREQUEST request{};
    request.cbSize = vekrun::kRunRequestSize;
    request.module = module;
    request.iEntry = size > 1 ? data[1] % 21 : 0;
    if (data[0] & 1) request.iEntry = 0;
    request.lpfnError = &quiet_error;
    request.lpfnBuiltinExt = &extension;
    vekrun::RunArgs args;
    args.integer(5).double_value(2.5).string(0);
    request.cArgs = args.count();
    request.lpArgs = args.data();
    vekrun::execute(request);
    vekrun::is_handler(module, request.iEntry);
    basic::free_module(module);

    vekrun::set_instruction_budget(0);
    vekrun::set_desktop(old);
    return 0;
}
