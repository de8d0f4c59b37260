// IMPACTUI, the impact-analysis dialog: before an entity (or a list of them)
// is changed or deleted, it finds the entities that use it and shows them.
//
//     int r = IMPACTANALYZE(owner, "APP*STPROC**CALC", "Application Designer", &one, 0,
//                           nullptr, 1);
//     // 2: do not make the change; 99: nothing is affected (the caller asks);
//     // 1: the user chose to go on.
#pragma once

#include "win/types.h"

namespace impactui {
constexpr int kGoOn = 1, kCancelled = 2, kNoImpact = 99;
// Options: bit 0 the list names tables or columns, bit 1 no warning (go on
// without showing the affected entities).
constexpr win::WORD kTables = 1, kWithoutWarning = 2;
}  // namespace impactui

extern "C" {

// Registers the module IMPACTUI with its export IMPACTANALYZE, as loading it did.
void IMPACTUILOAD();
// The entities of the list (split at the delimiter's first byte; null: one
// entity) and the entities that use them. Nothing affected: 99. Otherwise,
// without warning 1; else the dialog lists them, captioned with the caption,
// and answers 1 for Continue, 2 for Cancel. marks: one word per entity,
// passed on unread.
int IMPACTANALYZE(win::HWND owner, const char* list, const char* caption, const win::WORD* marks,
                  win::WORD options, const char* delimiter, win::WORD count);
}
