// What the library asks of the desktop: registered messages, message boxes
// and the default printer. Until the desktop's user and gdi parts are there,
// these are kept here, with what tests need to see them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tpl::desktop {

// The WIN.INI [windows] device value the library reads ("" for none).
void set_device(std::string value);
// Boxes shown so far, as (caption, text), oldest first; and clearing them.
const std::vector<std::pair<std::string, std::string>>& message_boxes();
void clear_message_boxes();

}  // namespace tpl::desktop
