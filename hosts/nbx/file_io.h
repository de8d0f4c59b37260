// Reading a whole file and writing one so that nothing half-written is left
// under its name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nbx {

// The bytes of a file; false with the reason in `error` when it cannot be read
// (a directory among them).
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes the bytes as the file's whole content; false with the reason in
// `error`. A regular file (new or replaced) is written beside its name and
// renamed into place only when every byte is on disk, so a failed write leaves
// the old file, or none; a device or pipe is written directly.
bool write_file(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace nbx
