// The synchronous path of the library's commands to the engine shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace dictkit {

// Runs the command through the engine shell with the given delimiters (null
// leaves the shell's own in force; an empty text is a delimiter too) and
// answers a new block with the result and a zero byte, or 0. The shell's
// status goes into the last status (-2 when the engine was busy and nothing
// was sent, 1 when there was no memory for the result). *length: the result's
// bytes without the zero byte.
win::HGLOBAL ExecEngineCommand(const char* command, const char* row, const char* field,
                               win::DWORD* length);

// The same, answering the result's bytes.
std::optional<std::string> exec_command(const std::string& command, const char* row = nullptr,
                                        const char* field = nullptr);

// A value between single quotes in a command: embedded quotes doubled.
std::string quoted(std::string_view value);

// The engine's form of a name in the answer of MAP_TABLENAME or
// MAP_COLUMNNAME read with VALUE_MARK between its fields: the third field
// (empty when the answer has none).
std::string mapped_name(std::string_view answer);

// Whether a text holds a separator byte (FIELD_MARK, VALUE_MARK, SUBVALUE_MARK
// or RECORD_MARK), which would split the command, list or record that the text
// is written into. With `lines`, VALUE_MARK passes: it separates the lines of
// a multi-line text.
bool holds_marks(std::string_view text, bool lines = false);

}  // namespace dictkit
