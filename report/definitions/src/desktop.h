// What the library asks of the desktop: registered messages, message boxes
// and the default printer. The boxes shown are also kept here, so that a
// program can tell which texts its user was given.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tpl::desktop {

// Boxes shown so far, as (caption, text), oldest first; and clearing them.
const std::vector<std::pair<std::string, std::string>>& message_boxes();
void clear_message_boxes();

}  // namespace tpl::desktop
