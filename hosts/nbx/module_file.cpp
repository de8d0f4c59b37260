#include "module_file.h"

#include <cstring>

namespace nbx {
namespace {

constexpr char kMagic[4] = {'N', 'B', 'X', 'M'};

void put_block(std::vector<uint8_t>& out, const std::vector<uint8_t>& block) {
    uint32_t n = uint32_t(block.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), block.begin(), block.end());
}

bool take_block(const std::vector<uint8_t>& in, size_t& at, std::vector<uint8_t>& block) {
    if (in.size() - at < 4) return false;
    uint32_t n = basic::get_dword(in.data() + at);
    at += 4;
    if (n > 0xFFFF || in.size() - at < n) return false;
    block.assign(in.begin() + long(at), in.begin() + long(at + n));
    at += n;
    return true;
}

}  // namespace

std::vector<uint8_t> module_file_bytes(const basic::ModuleImage& image) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    put_block(out, image.code);
    put_block(out, image.data);
    put_block(out, image.debug);
    return out;
}

std::optional<basic::ModuleImage> parse_module_file(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
    basic::ModuleImage image;
    size_t at = 4;
    if (!take_block(bytes, at, image.code) || !take_block(bytes, at, image.data) ||
        !take_block(bytes, at, image.debug) || at != bytes.size())
        return std::nullopt;
    return image;
}

}  // namespace nbx
