// Text a person typed or pasted into an engine-built edit field, edit box or
// combo box, on its way to the engine in an event's parameters or a property
// reply. The mark bytes separate the values of those texts, so a person's text
// that holds one would split its value: such a text is refused, the person is
// told, and nothing of it is sent. Texts the engine put into a control itself
// (its own values, marks and all) go back as they came.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace quorvue {

// The first mark byte (FIELD_MARK, VALUE_MARK, SUBVALUE_MARK, RECORD_MARK or
// PART_MARK) of the text, or npos.
std::size_t find_mark(std::string_view text);

// True when the person changed the text of the control (an edit, or a combo
// box's edit part) since it was last set: the edit's modified flag.
bool typed_by_person(win::HWND control);

// The control's text as it may go to the engine: unchanged, or nullopt when
// the person's text holds a mark (the person has been told which).
std::optional<std::string> text_for_engine(win::HWND control, std::string text);

}  // namespace quorvue
