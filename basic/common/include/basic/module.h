// The compiled module: the only thing that passes from the compiler to the run
// time. Three movable global blocks (code, data, debug) named by a
// tagMODULEREC. All numbers in the blocks are little-endian; offsets are words.
//
// Code block:  dword size (these 4 bytes included), then instructions from
//              offset 4 on (instruction word = op x 8 + operand count).
// Data block:  16 reserved bytes, word wEntryTable at 16, records from 18 on,
//              each at an even offset: tagSTRCONST {length, text, 0},
//              tagDLGDESC {size 2 + 2k, k words}, and last the tagENTRYTABLE
//              of 20 code offsets (0 = no such entry; entry 0 is "main").
// Debug block: dword offset of the line table, word count of tagPROCDEBUG
//              records, the records, then the tagLINETABLE {size 2 + 2L,
//              L code offsets for lines 1 to L, 0 where no statement begins}.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace basic {

using win::BYTE;
using win::DWORD;
using win::HGLOBAL;
using win::WORD;

// The three blocks of a compiled module, as global memory handles.
struct tagMODULEREC {
    HGLOBAL hCode;
    HGLOBAL hData;
    HGLOBAL hDebug;  // 0 only for a module without procedures and statements
};
static_assert(sizeof(tagMODULEREC) == 6);

constexpr WORD kCodeHeaderSize = 4;     // the dword size field
constexpr WORD kDataReservedSize = 16;  // the local-heap header of the run's copy
constexpr WORD kEntryTableField = 16;   // offset of wEntryTable
constexpr WORD kFirstDataRecord = 18;
constexpr int kEntryCount = 20;
constexpr WORD kEntryTableSize = kEntryCount * 2;
constexpr WORD kMinDataBlockSize = kFirstDataRecord + kEntryTableSize;  // 58
constexpr WORD kDebugHeaderSize = 6;
constexpr WORD kProcDebugHeadSize = 8;
constexpr int kMaxVarNameBytes = 42;         // with the terminating zero
constexpr DWORD kMaxCodeBlockSize = 0xFFFF;  // code offsets are words

// Little-endian access to block bytes; the caller checks the bounds.
inline WORD get_word(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD get_dword(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
inline void put_word(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
inline void put_dword(BYTE* p, DWORD v) {
    put_word(p, static_cast<WORD>(v));
    put_word(p + 2, static_cast<WORD>(v >> 16));
}

// A module's blocks as bytes. An empty debug vector means no debug block.
struct ModuleImage {
    std::vector<BYTE> code;
    std::vector<BYTE> data;
    std::vector<BYTE> debug;
};

// One variable of a procedure's debug record.
struct VarDebug {
    std::int16_t frame_offset;  // < 0: the variable; > 0: slot holding its stack address
    WORD type;                  // value type code, BT_ARRAY for arrays
    std::string name;           // with its type character; at most 41 bytes
};

// One procedure's debug record.
struct ProcDebug {
    WORD first;  // code offset of the first instruction (its OP_SAVE)
    WORD last;   // code offset of the last byte of its OP_RET
    std::vector<VarDebug> vars;
};

// Builds a data block: string constants and dialog templates, then the entry
// table as the last record.
class DataBlockBuilder {
  public:
    DataBlockBuilder();
    // Appends a tagSTRCONST and answers its data offset (its string handle).
    WORD add_string(std::string_view text);
    // Appends a tagDLGDESC with the given field words; answers its offset.
    WORD add_dialog(std::span<const WORD> fields);
    // Appends raw words as one record; answers its offset.
    WORD add_words(std::span<const WORD> words);
    void set_entry(int index, WORD code_offset);
    // The finished block: records, then the entry table, wEntryTable set.
    std::vector<BYTE> finish() const;

  private:
    std::vector<BYTE> bytes_;
    WORD entries_[kEntryCount] = {};
};

// Builds a debug block from procedure records and the line table (entry i is
// the code offset of source line i + 1).
std::vector<BYTE> build_debug_block(std::span<const ProcDebug> procs,
                                    std::span<const WORD> line_starts);

// The procedure records of a debug block, in their order. Reading stops at
// the first record that does not fit before the line table; a name runs to
// its zero byte or the record's end.
std::vector<ProcDebug> debug_procedures(std::span<const BYTE> debug);

// Starts a code block: the size field, patched by finish_code_block.
std::vector<BYTE> start_code_block();
void finish_code_block(std::vector<BYTE>& code);

// A new movable global block holding the bytes; 0 when there are none or
// memory is short.
HGLOBAL new_block(std::span<const BYTE> bytes);
// Copies an image into new movable global blocks. Answers a record of zeros
// when memory runs out (nothing is left allocated then).
tagMODULEREC write_module(const ModuleImage& image);
// Frees the blocks of a record (as the owner of a compiled module does).
void free_module(const tagMODULEREC& module);
// Copies the blocks of a record back into bytes; nullopt when hCode or hData
// names no block.
std::optional<ModuleImage> read_module(const tagMODULEREC& module);

// The entry table offset and an entry's code offset; nullopt when the data
// block is too short for them or the index is outside 0 to 19.
std::optional<WORD> entry_table_offset(std::span<const BYTE> data);
std::optional<WORD> entry_code_offset(std::span<const BYTE> data, int index);

// The line table of a debug block: L words for lines 1 to L (empty when there
// is no debug block or its table does not fit).
std::vector<WORD> line_table(std::span<const BYTE> debug);
// The line of a code offset by the line-table rule: the last line whose
// non-zero entry is not above the offset; 0 when there is none.
int line_of_offset(std::span<const WORD> lines, WORD offset);

// What the loader found wrong with a module, or nothing.
struct ModuleCheck {
    bool ok = false;
    std::string problem;       // a sentence, empty when ok
    std::vector<bool> starts;  // starts[o]: an instruction begins at code offset o
    WORD code_end = 0;         // the end of the instructions (the size field)
};

// Checks a module before it runs: block sizes and headers, every instruction
// word and operand (registers, data offsets, jump and call targets), the entry
// table and the line table. Nothing outside the blocks is read.
ModuleCheck check_module(std::span<const BYTE> code, std::span<const BYTE> data,
                         std::span<const BYTE> debug);

}  // namespace basic
