// The table maintenance tool's stand-in: the program XTU.EXE of the desktop,
// a DDEML client of DICTKIT's launcher (see README.md).
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace xtu {

// What the tool does when it runs.
struct Script {
    bool converse = true;            // false: ends without a conversation
    int requests = 1;                // requests of the argument block
    std::vector<win::WORD> results;  // poked in order; none: no poke
};

// One run as the tool saw it.
struct Run {
    std::string command_line;  // with the password's text replaced by "*"
    std::string password;      // as the command line gave it, for the caller to check
    bool connected = false;
    std::vector<std::string> argument_blocks;  // the bytes of each answer
    win::WORD caller_word = 0;
    win::DWORD caller_long = 0;
    win::WORD temp_name_handle = 0;
    std::string temp_name;
    std::string table_name;
    std::vector<bool> pokes_acknowledged;
};

// Registers XTU.EXE with the script; unregister removes it.
void register_program(Script script);
void unregister_program();
const std::vector<Run>& runs();

}  // namespace xtu
