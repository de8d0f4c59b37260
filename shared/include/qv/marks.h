// The separators of engine texts, and helpers that split and join texts at
// them. They are the engine's own dynamic-array format, so the system takes
// them from the engine's interface rather than defining them a second time.
// Texts are bytes (Windows-1252); the marks are single bytes above 0xFB.
#pragma once

#include "engine/dynamic_array.h"

namespace qv {

using engine::FIELD_MARK;
using engine::PART_MARK;
using engine::RECORD_MARK;
using engine::SUBVALUE_MARK;
using engine::VALUE_MARK;

using engine::kFieldMarkText;
using engine::kPartMarkText;
using engine::kRecordMarkText;
using engine::kSubvalueMarkText;
using engine::kValueMarkText;

using engine::count_parts;
using engine::field;
using engine::join;
using engine::quote_argument;
using engine::replace_field;
using engine::split;

}  // namespace qv
