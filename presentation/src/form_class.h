// The window class of every engine-built form and ICON control and of the
// hidden presentation server window; its procedure is PM_TRACEPROC.
#pragma once

#include "win/types.h"

namespace quorvue {

inline constexpr char kFormClass[] = "HVT_PrCl";

// Registers the class for the instance (double clicks, 12 bytes of window
// words, the arrow cursor, no background brush).
bool register_form_class(win::HINSTANCE instance);

}  // namespace quorvue
