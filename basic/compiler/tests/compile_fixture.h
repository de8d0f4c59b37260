// Compiling scripts in tests: the result, the delivered messages and the
// module's blocks.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "basic/assembler.h"
#include "vekcom.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace vekcom::testing {

// Compiles a script for a test and returns plain copies of what came out. compile_text pushes its
// result on a stack and the callback appends each message and line number to the top entry,
// because the callback's signature has no context argument. The blocks are copied into vectors
// before they are freed, so the result does not depend on the module's handles.
struct Compiled {
    int result = 0;
    std::vector<std::string> messages;
    std::vector<int> lines;
    tagMODULEREC module{};
    std::vector<uint8_t> code, data, debug;

    std::string listing() const { return basic::disassemble(code, data, debug); }
    std::string message() const { return messages.empty() ? std::string() : messages.front(); }
};

inline std::vector<Compiled*>& current() {
    static std::vector<Compiled*> c;
    return c;
}

inline void collect(win::HWND, std::int16_t line, win::LPCSTR text) {
    current().back()->messages.push_back(text);
    current().back()->lines.push_back(line);
}

inline std::vector<uint8_t> block_bytes(win::HGLOBAL h) {
    const std::string bytes = win::block_bytes(h);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline void free_module(tagMODULEREC& m) {
    for (win::HGLOBAL h : {m.hCode, m.hData, m.hDebug})
        if (h) win::GlobalFree(h);
    // Clearing the record leaves no handle that a second call could free again.
    m = {};
}

// Compiles with owner window 1 and a collecting callback; the blocks are
// copied and freed.
inline Compiled compile_text(const std::string& source, win::HINSTANCE module = 0) {
    Compiled c;
    current().push_back(&c);
    c.result = compile(module, 1, source.c_str(), &c.module, collect);
    // The entry points at a local, so it must be gone before the function returns.
    current().pop_back();
    c.code = block_bytes(c.module.hCode);
    c.data = block_bytes(c.module.hData);
    c.debug = block_bytes(c.module.hDebug);
    free_module(c.module);
    return c;
}

}  // namespace vekcom::testing
