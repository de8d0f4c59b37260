// The methods of the SYSTEM object that the engine calls back with "$U".
#pragma once

#include "win/types.h"

namespace quorvue {

// Answers a "$U" callback: the text behind the letter (PART_MARK, the method
// name, then its arguments separated by PART_MARK) on the request.
void PM_SYSTEMMETHOD(win::LPSTR text, win::WORD request);

// Installs the answerers of the engine's callbacks.
void install_callback_answerers();

}  // namespace quorvue
