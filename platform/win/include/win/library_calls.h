// Routines that a library exports to callers who name them at run time and
// choose their arguments themselves (a BASIC program's DECLARE, for one). On
// this platform such a routine receives its arguments as a list, each as the
// caller passed it: a far address, a 16-bit integer, a 32-bit long or single,
// or a 64-bit double; it answers a 32-bit value. Its export is registered with
// tasks::register_export and found by GetProcAddress like any other.
#pragma once

#include <bit>
#include <cstdint>

#include "win/types.h"

namespace win {

class LibraryArg {
  public:
    static LibraryArg of_address(void* p) {
        return LibraryArg(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
    }
    static LibraryArg of_integer(std::int16_t v) {
        return LibraryArg(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    }
    static LibraryArg of_long(std::int32_t v) {
        return LibraryArg(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    }
    static LibraryArg of_single(float v) { return LibraryArg(std::bit_cast<std::uint32_t>(v)); }
    static LibraryArg of_double(double v) { return LibraryArg(std::bit_cast<std::uint64_t>(v)); }

    // An address; a number passed where an address is read gives that
    // number's bits (0: no address).
    void* address() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(bits_)); }
    char* text() const { return static_cast<char*>(address()); }
    std::int16_t integer() const { return static_cast<std::int16_t>(bits_ & 0xFFFF); }
    std::int32_t long_value() const { return static_cast<std::int32_t>(bits_ & 0xFFFFFFFF); }
    float single() const { return std::bit_cast<float>(static_cast<std::uint32_t>(bits_)); }
    double real() const { return std::bit_cast<double>(bits_); }

  private:
    explicit LibraryArg(std::uint64_t bits) : bits_(bits) {}
    std::uint64_t bits_;
};

using LIBRARYPROC = DWORD (*)(const LibraryArg* args, int count);

}  // namespace win
