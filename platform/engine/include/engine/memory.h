// The engine's memory as the debugger reads it: blocks addressed by 32-bit
// segment:offset values, the state block, the context of system variables and
// 16-byte value descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using FarPtr = std::uint32_t;  // segment in the high word, offset in the low word

// Value descriptor types.
constexpr std::uint16_t DESC_REFERENCE = 0, DESC_STRING = 2, DESC_DOUBLE = 3, DESC_ARRAY = 4,
                        DESC_LONG = 5;
constexpr std::size_t kDescSize = 16;

// Offsets in the state block.
constexpr std::size_t STATE_STACK_TOP = 342, STATE_CALL = 346, STATE_BLANK_COMMON = 350,
                      STATE_CONTEXT = 354, STATE_FRAME = 358, STATE_IP = 364, STATE_ROUTINE = 394,
                      STATE_STEP_DEPTH = 402, STATE_STEP_LEVEL = 404, kStateSize = 406;

// System variables (context entries, from 1).
constexpr int CTX_LOADED_NAMES = 11, CTX_OBJECT_CODE = 12, CTX_PROC_NAME = 36, CTX_LINE = 37,
              CTX_RESULT = 39, CTX_CONTROL = 50, CTX_APPLICATION = 103, CTX_ERROR = 173;
constexpr int kContextEntries = 173;

// Blocks of bytes, each in a segment of its own (at most 64 KB).
class Arena {
  public:
    FarPtr alloc(std::size_t size);
    void free(FarPtr p);
    // The bytes at p, checked to lie inside one block for len bytes; null otherwise.
    std::uint8_t* at(FarPtr p, std::size_t len = 1);
    std::size_t block_size(FarPtr p) const;

  private:
    std::vector<std::vector<std::uint8_t>> segments_;  // segment n at n - 1
    std::vector<bool> used_;
    std::size_t first_free_ = 0;  // no free segment below this index
};

// The state block, the context and the object code of the loaded programs.
class EngineMemory {
  public:
    EngineMemory();
    Arena& arena() { return arena_; }
    FarPtr state() const { return state_; }
    FarPtr context_entry(int n) const {
        return context_ + static_cast<FarPtr>(kDescSize * (n - 1));
    }

    // Descriptor helpers on any descriptor address.
    void set_string(FarPtr desc, std::string_view bytes);
    void set_long(FarPtr desc, std::int32_t v);
    void set_double(FarPtr desc, double v);
    void put_far(FarPtr at, FarPtr value);  // a far pointer stored at an address
    void put_word(FarPtr at, std::uint16_t value);
    // The descriptor of element n (from 1) of the object-code array, or 0.
    FarPtr program_element(int element);
    // The code block of a loaded program, or 0.
    FarPtr program_block(int element) const;
    // Frees a descriptor's own data and makes it an empty string.
    void clear(FarPtr desc) { set_string(desc, ""); }
    std::string string_of(FarPtr desc);

    // Loads (or reloads) a program's object code; answers its element number
    // from 1 in the object-code array. Marks the loaded programs as changed.
    int load_program(const std::string& name, const std::vector<std::uint8_t>& code);
    // The code bytes of a loaded program (element from 1) and their length.
    std::uint8_t* program_code(int element, std::size_t& length);

    // The argument stack: 16-byte slots from its base; the state block's
    // stack top (+342) points at the next free slot.
    FarPtr stack_base() const { return stack_; }
    // Four descriptors that value conversions answer in, used in turn.
    FarPtr next_scratch() { return scratch_ + static_cast<FarPtr>(kDescSize * (turn_++ % 4)); }
    FarPtr stack_top();
    void set_stack_top(FarPtr top);
    static constexpr std::size_t kStackSlots = 64;
    // The value of a descriptor as text (references followed twice, numbers
    // formatted); false when it is no value.
    bool value_text(FarPtr desc, std::string& out);

    void set_current(std::string_view procedure, int line, int depth);
    void set_line(int line, int depth);
    std::string control();
    void set_control(std::string_view control);
    void set_application(std::string_view app);

  private:
    void clear_desc(FarPtr desc);
    void rebuild_program_tables();

    Arena arena_;
    FarPtr state_ = 0, context_ = 0, stack_ = 0, scratch_ = 0;
    unsigned turn_ = 0;
    std::vector<std::string> names_;
    std::vector<FarPtr> codes_;
};

}  // namespace engine
