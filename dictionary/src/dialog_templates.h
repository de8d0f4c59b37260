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

// The Table Attributes dialogs.
constexpr int kRowsEdit = 11036, kAverageEdit = 11034, kFrameEdit = 11040, kThresholdEdit = 11042;
constexpr int kRowsText = 11060, kAverageText = 11061, kFrameText = 11062, kThresholdText = 11063;
constexpr int kTableAttributesHelp = 11906;
constexpr int kAttributeTextEdit = 11032, kAttributeTextHelp = 11905;

// The Validation/Conversion/Display dialog.
constexpr int kValidationList = 101, kConversionList = 102, kValidationText = 103,
              kConversionText = 104, kValidConvHelp = 11070;

void register_dialog_templates(win::HINSTANCE instance);

}  // namespace dictkit
