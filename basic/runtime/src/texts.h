// The run time's string table: error texts and the texts of its boxes.
#pragma once

namespace vekrun {

constexpr int kTextUnknownError = 8;
constexpr int kTextCancel = 1000;
constexpr int kTextOk = 1001;
constexpr int kTextAnswerBoxCaption = 1003;
constexpr int kTextErrorInLine = 1014;
constexpr int kTextStoppedAtLine = 1015;
constexpr int kTextBuiltinOutOfRange = 1016;
constexpr int kTextVersion = 1017;

// The text of a string-table id, or nullptr when the table has none.
const char* runtime_text(int id);

}  // namespace vekrun
