// The Windows character set's letter rules for the run time's text routines:
// case conversion (as AnsiUpperBuff / AnsiLowerBuff), letters and digits (as
// IsCharAlphaNumeric) and the two comparisons of lstrcmp and lstrcmpi.
#pragma once

#include <string>
#include <string_view>

namespace vekrun::builtins {

unsigned char ansi_upper(unsigned char ch);
unsigned char ansi_lower(unsigned char ch);
bool ansi_alpha(unsigned char ch);
bool ansi_alphanumeric(unsigned char ch);
std::string ansi_upper(std::string_view text);
std::string ansi_lower(std::string_view text);
// Language order: letters compare without case first, then a lower-case
// letter sorts before its upper case; answers < 0, 0, > 0.
int ansi_compare(std::string_view a, std::string_view b);
// The same without regard to case.
int ansi_compare_nocase(std::string_view a, std::string_view b);

}  // namespace vekrun::builtins
