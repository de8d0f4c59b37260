// What a host hands to EXECUTE: the run request, its argument list and the
// host callbacks. The request keeps the fields of the platform's record in
// their order; far pointers are native pointers here, and cbSize still tells
// whether dwUser1 (from 44 bytes) and dwUser2 (from 48 bytes) are present.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "basic/module.h"
#include "basic/script_error.h"
#include "basic/value_types.h"
#include "win/types.h"

struct tagRUNCONTEXT;

namespace vekrun {

using win::BYTE;
using win::DWORD;
using win::HGLOBAL;
using win::HWND;
using win::WORD;

// Built-in numbers from 290 up; reads and writes the call frame through the
// run context. May throw the run's error (it does not return then).
using BUILTINEXTPROC = DWORD (*)(tagRUNCONTEXT* context, WORD number, void* host_data);
// The debugger's callback: line 0 before the first instruction, > 0 at a stop,
// -1 at the end.
using BREAKHOOKPROC = std::int16_t (*)(tagRUNCONTEXT* context, std::int16_t line);
// Asked by control automation whether a host window is a control of a kind.
using CONTROLKINDPROC = int (*)(HWND window, int kind);

constexpr WORD kRunRequestSizeWithUser1 = 44;
constexpr WORD kRunRequestSize = 48;

}  // namespace vekrun

struct tagRUNREQUEST {
    vekrun::WORD cbSize;
    vekrun::WORD reserved1;
    vekrun::BUILTINEXTPROC lpfnBuiltinExt;
    vekrun::WORD reserved2;
    vekrun::HWND hwndParent;
    vekrun::WORD iEntry;
    basic::tagMODULEREC module;
    vekrun::WORD cArgs;
    const vekrun::BYTE* lpArgs;  // tagRUNARG entries, packed one after another
    void* lpHostData;
    vekrun::WORD wTaskKey;
    vekrun::BREAKHOOKPROC lpfnBreakHook;
    basic::SCRIPTERRORPROC lpfnError;
    const char* dwUser1;              // command text for command$; read when cbSize >= 44
    vekrun::CONTROLKINDPROC dwUser2;  // read when cbSize >= 48
};

namespace vekrun {

// Builds a packed tagRUNARG list: a type word, then the value (integer 2
// bytes, long 4, string a 16-bit global handle of a zero-terminated text
// (0 = ""), single 4, double 8).
class RunArgs {
  public:
    RunArgs& integer(std::int16_t v) { return put(basic::BT_INTEGER, &v, 2); }
    RunArgs& long_value(std::int32_t v) { return put(basic::BT_LONG, &v, 4); }
    RunArgs& string(HGLOBAL text) { return put(basic::BT_STRING, &text, 2); }
    RunArgs& single(float v) { return put(basic::BT_SINGLE, &v, 4); }
    RunArgs& double_value(double v) { return put(basic::BT_DOUBLE, &v, 8); }
    // A type word outside 1 to 5: consumes only that word.
    RunArgs& other(WORD type) { return put(type, nullptr, 0); }

    const BYTE* data() const { return bytes_.data(); }
    WORD count() const { return count_; }

  private:
    // The entry is written in place after one resize: GCC 12 at -O3 takes two
    // push_backs followed by a ranged insert for an overflow, wrongly.
    RunArgs& put(WORD type, const void* value, std::size_t n) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 2 + n);
        basic::put_word(bytes_.data() + at, type);
        if (n != 0) std::memcpy(bytes_.data() + at + 2, value, n);  // little-endian host
        ++count_;
        return *this;
    }
    std::vector<BYTE> bytes_;
    WORD count_ = 0;
};

}  // namespace vekrun
