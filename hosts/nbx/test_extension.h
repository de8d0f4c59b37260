// The test extension of nbx (--test-extension): commands that print what a
// program hands them, one line each on standard output.
//   probe n&      prints the long
//   probes s$     prints the text
//   probed d#     prints the double
#pragma once

#include <cstdint>
#include <vector>

#include "vekrun/run_context.h"

namespace nbx {

constexpr win::HINSTANCE kTestExtensionModule = 0x4E42;

std::vector<uint8_t> test_extension_table();
win::DWORD test_extension_proc(tagRUNCONTEXT* context, win::WORD number, void* host_data);

}  // namespace nbx
