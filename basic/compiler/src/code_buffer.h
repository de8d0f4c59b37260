// The writers of a compiled module: code with labels and fix-ups, the data
// block with its records and entry table, the line table and debug records.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "win_names.h"

namespace vekcom {

class Compiler;

// Code, data and debug blocks are one segment each at most.
constexpr size_t kSegment = 65536;

class CodeBuffer {
  public:
    explicit CodeBuffer(Compiler& cc) : cc_(cc) {}

    // Code.
    uint16_t here() const { return uint16_t(code_size_); }
    uint16_t emit(std::initializer_list<uint16_t> words);
    void set_word(uint16_t offset, uint16_t value);
    uint16_t word_at(uint16_t offset) const;

    // Labels and fix-ups.
    uint16_t new_label() { return next_label_++; }
    void reference(uint16_t operand, uint16_t label);
    void define(uint16_t label, uint16_t offset);
    void define_here(uint16_t label) { define(label, here()); }
    uint16_t find(uint16_t label) const;
    void resolve();

    // Data.
    uint16_t append_string(std::string_view text);
    uint16_t append_record(const std::vector<uint8_t>& bytes);
    void define_entry(int index, uint16_t offset);
    void append_entry_table();

    // Lines and debug records.
    void register_line(int line);
    void procedure_debug(uint16_t start, const std::vector<uint8_t>& variables, uint16_t count);

    // The finished blocks.
    HGLOBAL finish_code();
    HGLOBAL finish_data();
    HGLOBAL finish_debug();

    const std::vector<uint8_t>& data() const { return data_; }

  private:
    // A segment, of which only the bytes written are ever read.
    static std::unique_ptr<uint8_t[]> make_code() {
        auto code = std::make_unique_for_overwrite<uint8_t[]>(kSegment);
        std::fill_n(code.get(), 4, uint8_t(0));
        return code;
    }

    Compiler& cc_;
    // A whole segment, of which code_size_ bytes are code (the size field
    // first).
    std::unique_ptr<uint8_t[]> code_ = make_code();
    size_t code_size_ = 4;
    size_t code_alloc_ = 2048;
    struct Fixup {
        uint16_t label;
        uint16_t offset;
    };
    std::vector<Fixup> fixups_;
    std::vector<int32_t> first_definition_;  // by label, -1 while undefined
    uint16_t next_label_ = 1;                // 0 stays "no label"
    std::vector<uint8_t> data_ = std::vector<uint8_t>(18, 0);
    std::array<uint16_t, 20> entries_{};
    std::vector<uint16_t> lines_;
    bool have_lines_ = false;
    int last_line_ = 0;
    std::vector<uint8_t> debug_;
    uint16_t proc_count_ = 0;
};

}  // namespace vekcom
