// The file form of a compiled module: "NBXM", then the code, data and debug
// blocks, each as a 32-bit length and its bytes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basic/module.h"

namespace nbx {

std::vector<uint8_t> module_file_bytes(const basic::ModuleImage& image);

// What a file's bytes hold: no module file at all (they do not start with
// "NBXM"), the module of a whole module file, or a damaged module file.
struct ModuleFile {
    bool is_module_file = false;
    std::optional<basic::ModuleImage> image;
    std::string problem;  // why a module file gives no module
};
ModuleFile read_module_file(std::span<const uint8_t> bytes);

}  // namespace nbx
