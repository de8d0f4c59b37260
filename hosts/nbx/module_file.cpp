/*
 * Packs a module's code, data and debug blocks into one byte string behind a four-byte mark, and
 * unpacks them again. The reader passes one shrinking view of the bytes from block to block, so it
 * must take them in the order the writer put them. The first problem ends the reading.
 */
#include "module_file.h"

#include <cstring>

namespace nbx {
namespace {

constexpr char kMagic[4] = {'N', 'B', 'X', 'M'};
constexpr uint32_t kLargestBlock = 0xFFFF;  // blocks are reached by 16-bit offsets

// The length goes out low byte first: 300 (0x12C) becomes 2C 01 00 00.
void put_block(std::vector<uint8_t>& out, const std::vector<uint8_t>& block) {
    uint32_t n = uint32_t(block.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), block.begin(), block.end());
}

// The next block at `rest`; a problem when the bytes do not hold it.
std::string take_block(std::span<const uint8_t>& rest, std::vector<uint8_t>& block) {
    if (rest.size() < 4) return "the module file is truncated";
    const uint32_t n = basic::get_dword(rest.data());
    rest = rest.subspan(4);
    // Tested before the remaining size, so an oversized length gets this message even when the
    // bytes run out too.
    if (n > kLargestBlock) return "a block of the module file is 64 KB or larger";
    if (rest.size() < n) return "the module file is truncated";
    block.assign(rest.begin(), rest.begin() + n);
    rest = rest.subspan(n);
    return {};
}

}  // namespace

std::vector<uint8_t> module_file_bytes(const basic::ModuleImage& image) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    put_block(out, image.code);
    put_block(out, image.data);
    put_block(out, image.debug);
    return out;
}

ModuleFile read_module_file(std::span<const uint8_t> bytes) {
    ModuleFile file;
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return file;
    file.is_module_file = true;
    basic::ModuleImage image;
    std::span<const uint8_t> rest = bytes.subspan(4);
    for (std::vector<uint8_t>* block : {&image.code, &image.data, &image.debug}) {
        file.problem = take_block(rest, *block);
        if (!file.problem.empty()) return file;
    }
    if (!rest.empty()) {
        file.problem =
            "the module file has " + std::to_string(rest.size()) + " bytes after its last block";
        return file;
    }
    // Set only once all blocks fit exactly, so a damaged file never yields a partial image.
    file.image = std::move(image);
    return file;
}

}  // namespace nbx
