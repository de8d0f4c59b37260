// USER: a count of the changes that can give a queue something to read. It
// goes up whenever a message is posted or a WM_QUIT is asked for, a window may
// need painting, a timer is set or killed, the virtual clock moves, input is
// played or a person's agent had a turn to act, and when a look at the queues
// left something behind for a task that could not take it then. A loop that
// polls PeekMessage and found nothing may skip its next look while the count
// is unchanged and no timer has fallen due (win::clock::next_due): the look
// would find nothing either.
#pragma once

#include <cstdint>

namespace win {

// The count itself, to be read again and again through the same reference.
const std::uint64_t& queue_changes();

}  // namespace win
