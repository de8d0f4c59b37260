// The file form of a compiled module: "NBXM", then the code, data and debug
// blocks, each as a 32-bit length and its bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "basic/module.h"

namespace nbx {

std::vector<uint8_t> module_file_bytes(const basic::ModuleImage& image);
// The module in the bytes, or nothing when they are no module file.
std::optional<basic::ModuleImage> parse_module_file(const std::vector<uint8_t>& bytes);

}  // namespace nbx
