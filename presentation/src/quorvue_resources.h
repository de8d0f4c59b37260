// Quorvue's string table and the resources it loads by name.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

constexpr win::UINT IDS_BOOTFAILED = 15;
constexpr win::UINT IDS_LOGONBITMAP = 61;
constexpr win::UINT IDS_INITIALIZING = 80;
constexpr win::UINT IDS_PRODUCT = 87;
constexpr win::UINT IDS_PRODUCTAPP = 88;
constexpr win::UINT IDS_NEEDSWITCH = 89;

// Registers the string table under the program's instance.
void register_quorvue_resources(win::HINSTANCE instance);

// String `id` of the program's table (at most 255 characters); empty when none.
std::string load_string(win::UINT id);

}  // namespace quorvue
