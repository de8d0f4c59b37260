// Engine command texts: "RUN NAME 'a','b'", with the quoting rules the client
// uses to build them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One argument of a command: a quoted text, a bare word or number, or a list in
// brackets whose items are arguments again.
struct Argument {
    enum class Kind { Text, Bare, List };
    Kind kind = Kind::Text;
    std::string text;             // Text and Bare
    std::vector<Argument> items;  // List

    // The argument as one engine value: a list becomes a dynamic array whose
    // items are separated by VALUE_MARK (nested lists by SUBVALUE_MARK).
    std::string value() const;
};

struct Command {
    std::string verb;       // upper case, "RUN" for procedure calls
    std::string procedure;  // upper case
    std::vector<Argument> arguments;
    bool placeholders = false;  // the text used #n
};

// Parses a command text. Arguments may be joined by "," or ", ", blanks may
// stand before a comma, a trailing comma and trailing blanks are ignored,
// quoted texts have '' for an embedded quote, and "#n" stands for the n-th
// request argument (1 to 19), replaced from `request_args` when given.
// Throws CommandError with a readable text on a malformed command.
Command parse_command(std::string_view text,
                      const std::vector<std::string>* request_args = nullptr);

struct CommandError {
    std::string text;
};

}  // namespace engine
