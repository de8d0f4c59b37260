// The library's dialog templates, kept as tables and registered as the
// module's RT_DIALOG resources.
#pragma once

#include "win/types.h"

namespace dictkit {

// Control ids of the File Open dialog.
constexpr int kOpenTableList = 101;
constexpr int kOpenTableHelp = 803;
// The Column Heading dialog.
constexpr int kHeadingText = 101;
// The Remove Relational Indexes dialog.
constexpr int kIndexedTo = 101, kIndexedFrom = 102;

void register_dialog_templates(win::HINSTANCE instance);

}  // namespace dictkit
