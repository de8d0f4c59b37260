// Moving names and keys between list boxes, and rows in and out of an EditTbl
// grid, as the library's dialogs do.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace entboxes {

// The selected items of the source are added to the target unless already
// there; an item the exclusion list (FIELD_MARK list) holds is refused with a
// beep. True when none was refused.
bool CMMOVESELECTEDITEMS(win::HWND source, win::HWND target, int count, const char* exclusion);
// The same with keys: application, type, class and each item (every item with
// the all flag) make the key that is moved; the exclusion list holds keys.
bool CMMOVESELECTEDENTITIES(const std::string& application, const std::string& type,
                            const char* klass, win::HWND source, win::HWND target, int count,
                            const char* exclusion, bool all);
// The keys of the list's items (every one with the all flag, else the
// selected ones) under the prefix made of the application and the label's
// "type/class"; nullopt when there are none.
std::optional<std::string> CMLISTTOENTITYIDS(const std::string& application, win::HWND label,
                                             win::HWND list, bool all);

// Rows of an EditTbl grid as fixed-width byte images.
struct GridRows {
    std::vector<char> bytes;
    int count = 0;
    int width = 0;
};
GridRows CMREADGRIDROWS(win::HWND grid);
void CMFILLGRIDROWS(win::HWND grid, const GridRows& rows);
// False (and a beep) when no row is selected.
bool CMDELETEGRIDSELROWS(win::HWND grid);

}  // namespace entboxes
