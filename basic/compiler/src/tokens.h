// Token numbers shared by the scanner, the grammar, the keyword table and
// BUILTINS tables (which may name a built-in by a keyword token). The numbers
// themselves are the grammar's token declarations, named by the generated
// token enum (T_IF, T_EOL, ...).
#pragma once

#include <string_view>

#include "grammar.h"
#include "name_index.h"

namespace vekcom {

// The parser's error token; never delivered by the scanner.
constexpr int kErrorToken = T_VKCerror;

// The keyword's token, or 0 when the name (type character included) is no
// keyword. Case does not matter.
int keyword_token(const NameKey& name);

// The display name of a token above 256 as messages show it, or an empty
// text with `found` false when it has none.
std::string_view token_display_name(int token, bool& found);

// The keyword text of a keyword token, empty for other tokens.
std::string_view keyword_text(int token);

}  // namespace vekcom
