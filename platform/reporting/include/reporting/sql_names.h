// Names in the SQL the report engine writes and the data engine reads: a
// name that is not a plain identifier (letters, digits and '_', not a
// keyword) is enclosed in double quotes, every double quote inside doubled.
#pragma once

#include <string>
#include <string_view>

namespace rpt {

// The name as written in a statement.
std::string sql_name(std::string_view name);
// The name enclosed in double quotes whatever it is.
std::string sql_quoted(std::string_view name);
// The name a statement's item stands for: the quotes of a quoted name taken
// off and its doubled quotes made single; any other text as it is.
std::string sql_unquoted(std::string_view item);

}  // namespace rpt
