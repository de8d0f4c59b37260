// The file table of a run: numbered channels bound to DOS files, each with
// its 512-byte buffer. The table lives in the run's resource block.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "win/files.h"

namespace vekrun::builtins {

using win::BYTE;
using win::DWORD;
using win::WORD;

constexpr WORD kChannelBufferSize = 512;
constexpr BYTE kCtrlZ = 26;

struct tagFILECHAN {
    std::int16_t wChannel = 0;
    WORD wOpenMode = 0;  // 1 input, 2 output, 8 append
    WORD wAccess = 0;    // 1 reading, 2 writing
    win::HFILE hFile = win::HFILE_ERROR;
    bool fEof = false;
    std::array<BYTE, kChannelBufferSize> buffer{};
    WORD cbData = 0;
    WORD iPos = 0;
    DWORD lLength = 0;
    WORD wError = 0;
    WORD wColumn = 0;
    char chSeparator = ';';
};

struct FileTable {
    std::vector<tagFILECHAN> channels;  // in the order they were opened
};

}  // namespace vekrun::builtins
