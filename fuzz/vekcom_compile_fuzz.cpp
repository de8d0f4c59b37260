// Random and mutated NBX source through COMPILE: no crash, no block left
// behind, and every failed compile reported with exactly one message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vekcom.h"
#include "win/kernel.h"

namespace {

int g_messages = 0;

void count_message(win::HWND, std::int16_t line, win::LPCSTR text) {
    if (line <= 0 || text == nullptr || text[0] == 0) std::abort();
    ++g_messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);
    source = source.c_str();  // the text ends at its first zero byte
    std::size_t blocks_before = win::diag::live_global_blocks().size();
    vekcom::tagMODULEREC module{};
    g_messages = 0;
    int result = vekcom::compile(0, 1, source.c_str(), &module, count_message);
    if (result < 0) std::abort();  // only memory exhaustion may end a compile that way
    if ((result == 0) != (g_messages == 0) || g_messages > 1) std::abort();
    if (module.hCode == 0 || module.hData == 0) std::abort();
    for (win::HGLOBAL h : {module.hCode, module.hData, module.hDebug})
        if (h) win::GlobalFree(h);
    if (win::diag::live_global_blocks().size() != blocks_before) std::abort();
    return 0;
}
