// BIG over the engine's memory. No exception leaves these functions.
#include "engine/big.h"

#include <cstring>
#include <string>

#include "engine/engine.h"

using engine::Engine;
using engine::EngineMemory;
using engine::kDescSize;

namespace {

// Null while no engine is current; the functions below then answer 0 or null, or do nothing.
EngineMemory* memory() {
    Engine* e = Engine::current();
    return e ? &e->memory() : nullptr;
}

std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

extern "C" {

void* BIGADDRESS(FARPTR pointer, win::DWORD length) {
    EngineMemory* mem = memory();
    return mem ? mem->arena().at(pointer, length) : nullptr;
}

FARPTR BIGGETENGINESTATE() {
    EngineMemory* mem = memory();
    return mem ? mem->state() : 0;
}

// Works on the value's text form, so a numeric string and a number descriptor take the same path.
// The text is read before a scratch descriptor is taken, so a failed read uses none up.
FARPTR BIGGETNUMBER(FARPTR descriptor) {
    try {
        EngineMemory* mem = memory();
        std::string text;
        if (!mem || !mem->value_text(descriptor, text)) return 0;
        double n = 0;
        engine::parse_number(text, n);
        const FARPTR out = mem->next_scratch();
        // A number that survives the round trip through 32 bits becomes a long, any other a
        // double: 3.0 gives the long 3, while 2.5 turns into 2, differs, and stays a double.
        if (n == static_cast<double>(static_cast<std::int32_t>(n)))
            mem->set_long(out, static_cast<std::int32_t>(n));
        else
            mem->set_double(out, n);
        return out;
    } catch (...) {
        return 0;
    }
}

FARPTR BIGGETSTRING(FARPTR descriptor) {
    try {
        EngineMemory* mem = memory();
        std::string text;
        if (!mem || !mem->value_text(descriptor, text)) return 0;
        const FARPTR out = mem->next_scratch();
        mem->set_string(out, text);
        return out;
    } catch (...) {
        return 0;
    }
}

// A descriptor of a type other than the four handled here leaves the destination as it was.
void BIGCOPYDESC(FARPTR destination, FARPTR source) {
    try {
        EngineMemory* mem = memory();
        if (!mem || !mem->arena().at(destination, kDescSize)) return;
        const std::uint8_t* s = mem->arena().at(source, kDescSize);
        if (!s) return;
        const std::uint16_t type = get16(s);
        std::string text;
        if (type == engine::DESC_LONG || type == engine::DESC_DOUBLE ||
            type == engine::DESC_STRING || type == engine::DESC_REFERENCE) {
            if (type == engine::DESC_REFERENCE) {
                // A reference is copied as it is.
                std::uint8_t copy[kDescSize];
                // The bytes are set aside before the clear, so that copying a descriptor onto
                // itself does not lose them.
                std::memcpy(copy, s, kDescSize);
                mem->clear(destination);
                std::memcpy(mem->arena().at(destination, kDescSize), copy, kDescSize);
                return;
            }
            if (!mem->value_text(source, text)) return;
            if (type == engine::DESC_STRING) {
                // A string goes through set_string and not a raw copy: bytes 4 to 7 of its
                // descriptor point to the data, and copied bytes would leave two descriptors
                // pointing at one block.
                mem->set_string(destination, text);
            } else {
                // For numbers the text read above serves only as a check; the descriptor's own
                // bytes are copied, which keeps the type and the exact value.
                std::uint8_t copy[kDescSize];
                std::memcpy(copy, s, kDescSize);
                mem->clear(destination);
                std::memcpy(mem->arena().at(destination, kDescSize), copy, kDescSize);
            }
        }
    } catch (...) {
    }
}

// The string starts as zero bytes of the full length, since BIGPUTBYTES writes only within a
// length already set.
void BIGMAKESTRING(FARPTR descriptor, win::WORD length) {
    try {
        if (EngineMemory* mem = memory()) mem->set_string(descriptor, std::string(length, '\0'));
    } catch (...) {
    }
}

void BIGPUTBYTES(FARPTR descriptor, win::WORD offset, const void* bytes, win::WORD length) {
    EngineMemory* mem = memory();
    if (!mem || !bytes) return;
    const std::uint8_t* d = mem->arena().at(descriptor, kDescSize);
    if (!d || get16(d) != engine::DESC_STRING) return;
    // Bytes 2 and 3 hold the string's length. A write that would pass the end is refused whole:
    // offset 8 with length 3 makes 11, too much for a string of 10.
    if (static_cast<std::size_t>(offset) + length > get16(d + 2)) return;
    FARPTR data = 0;
    std::memcpy(&data, d + 4, 4);
    if (void* p = mem->arena().at(data + offset, length)) std::memcpy(p, bytes, length);
}

void BIGSTORELONG(FARPTR descriptor, win::LONG value) {
    try {
        if (EngineMemory* mem = memory()) mem->set_long(descriptor, value);
    } catch (...) {
    }
}

FARPTR BIGGETELEMENT(FARPTR array, const win::WORD* subscripts) {
    EngineMemory* mem = memory();
    if (!mem || !subscripts) return 0;
    const std::uint8_t* d = mem->arena().at(array, kDescSize);
    if (!d || get16(d) != engine::DESC_ARRAY) return 0;
    const std::uint16_t rows = get16(d + 12), cols = get16(d + 14);
    std::size_t index = 0;
    // Without columns the array has one dimension, and only the first subscript is read.
    if (cols == 0) {
        if (subscripts[0] > rows) return 0;
        index = subscripts[0];
    } else {
        if (subscripts[0] > rows || subscripts[1] > cols) return 0;
        // Element 0 comes first, then the rows one after another: with 4 columns, row 2 and column
        // 3 give (2 - 1) * 4 + 3 = 7. Row 0 gives element 0 whatever the column.
        index = subscripts[0] == 0 ? 0 : (subscripts[0] - 1u) * cols + subscripts[1];
    }
    FARPTR elements = 0;
    std::memcpy(&elements, d + 4, 4);
    const FARPTR e = elements + static_cast<FARPTR>(kDescSize * index);
    return mem->arena().at(e, kDescSize) ? e : 0;
}

// TRUE means equal, the reverse of memcmp's zero.
win::BOOL BIGCOMPAREBYTES(const void* a, const void* b, win::WORD length) {
    if (!a || !b) return win::FALSE;
    return std::memcmp(a, b, length) == 0;
}

// Gives the offset from 0 of the n-th delimiter, or the length when there are fewer: in "A,B,C"
// the second comma is at 3, and asking for a third gives 5.
win::WORD BIGFINDFIELD(const void* text, win::BYTE delimiter, win::WORD length, win::WORD n) {
    if (n == 0) return 0;
    if (!text) return length;
    const auto* p = static_cast<const std::uint8_t*>(text);
    win::WORD seen = 0;
    for (win::WORD i = 0; i < length; ++i)
        if (p[i] == delimiter && ++seen == n) return i;
    return length;
}

win::WORD BIGCALLBYNAME(const char* routine, win::WORD argc) {
    try {
        Engine* e = Engine::current();
        if (!e || !routine) return 1;
        return static_cast<win::WORD>(e->call_by_name(routine, argc));
    } catch (...) {
        // An exception is answered like a missing engine or routine name, with 1.
        return 1;
    }
}

}  // extern "C"
