// Dialog templates of entity relations, documents and the relationship browser.
#pragma once

#include "win/types.h"

namespace entboxes {

void register_relation_templates(win::HINSTANCE instance);

}  // namespace entboxes
