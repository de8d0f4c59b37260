// The library's dialog templates, kept as tables and registered as the
// module's RT_DIALOG resources.
#pragma once

#include "win/types.h"

namespace entboxes {

constexpr int kHelpButton = 803;

// OPENAPP and RUNTIME_RUNAPP.
constexpr int kApplicationCombo = 8672, kApplicationTitle = 8804, kUserNameEdit = 8566,
              kPasswordEdit = 8574, kAbstractButton = 8593;

// OPENENTITY.
constexpr int kApplicationLabel = 8805, kTypeClassLabel = 8804, kTypeOutline = 8501,
              kEntityCombo = 8670, kTreeCompile = 8510, kTreeDelete = 8512;

void register_dialog_templates(win::HINSTANCE instance);

}  // namespace entboxes
