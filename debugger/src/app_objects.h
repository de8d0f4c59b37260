// The running application's windows, controls and their properties as the
// engine reports them while it is stopped inside an event handler; the names
// of the properties each kind of control has; and list helpers of the dialogs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace hlv {

// The application's window names, FIELD_MARK separated (empty outside an event handler).
std::string ListWindows();
// A window's control names ("WINDOW.CONTROL"), FIELD_MARK separated.
std::string ListControls(std::string_view window);
// The same with each name's part up to and including its first point removed.
std::string ListControlNames(std::string_view window);
// The value of a property (objects and properties may be RECORD_MARK lists of
// equal length; the values then come in the same order at RECORD_MARK); none
// outside an event handler or when the engine gives no answer.
std::optional<std::string> GetProperty(std::string_view objects, std::string_view properties);

// One of the properties a program may change (case counts).
bool IsPropertyChangeable(std::string_view name);
// The property list of a control type: every name of the vocabulary, those
// that do not apply to the type in lower case with a point after them.
std::string PropertyListOfType(std::string_view type);
// The object's property list (by its TYPE), sorted without regard to case and
// joined by RECORD_MARK; count is the number of names.
std::string GetPropertyNames(std::string_view object, int* count);
// The names of a RECORD_MARK list that do not end in "." (the properties that
// apply), joined by RECORD_MARK.
std::string JoinVisibleNames(std::string_view list);

// The lines of the properties outline, joined by RECORD_MARK: each name, four
// blanks and its value between quotes (cut to 79 characters and "...more"
// after 80, marks shown as their display characters), taking the values one
// by one at RECORD_MARK; the names beyond the values (or all of them, without
// an answer) offer "<Double-click to see value>".
std::string PropertyLines(std::string_view names, std::string_view values, bool answered,
                          const std::uint8_t marks[5]);
// The names of a FIELD_MARK list of "WINDOW.CONTROL" names with the part up to
// and including the first point removed, joined again.
std::string ControlNamesOf(std::string_view list);

// Fills a list box or combo box (item 0: the dialog handle is the list) from
// a text separated by `separator`: "<null>" first when the text begins with a
// separator, then every non-empty piece.
void FillListFromText(win::HWND dialog, int item, std::string_view text, char separator, bool reset,
                      bool combo);

}  // namespace hlv
