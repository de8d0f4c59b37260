// Dialog templates of entity selection, check-out and check-in.
#pragma once

#include "win/types.h"

namespace entboxes {

void register_checkout_templates(win::HINSTANCE instance);

}  // namespace entboxes
