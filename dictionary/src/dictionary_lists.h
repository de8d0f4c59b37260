// What callers ask of an open dictionary: column names, data types, its table
// name and type; the impact analysis of its pending changes.
#pragma once

#include "dictkit/dictkit.h"

namespace dictkit {

win::DWORD column_names(HDICT dict, char* buffer, win::DWORD size, const char* delimiter,
                        win::WORD all);
win::DWORD data_types(HDICT dict, char* buffer, win::DWORD size, const char* row,
                      const char* field);
win::DWORD table_name(HDICT dict, char* buffer, win::DWORD size);
win::WORD dict_attribute(HDICT dict, win::WORD which, char* buffer, win::WORD size);
int dictionary_delta(win::HWND owner, HDICT dict, win::WORD flags);

// The impact-analysis dialog of the outside module IMPACTUI.
using ImpactAnalyzeProc = int (*)(win::HWND owner, const char* list, const char* caption,
                                  const win::WORD* flags, win::WORD options, const char* delimiter,
                                  win::WORD count);
// Replaces the module's dialog (tests; null finds IMPACTANALYZE of IMPACTUI again).
void set_impact_analyzer(ImpactAnalyzeProc proc);

}  // namespace dictkit
