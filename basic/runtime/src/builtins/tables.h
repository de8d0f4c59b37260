// The families of built-in routines, each with its part of the routine table.
#pragma once

#include <span>

#include "frame.h"

namespace vekrun::builtins {

std::span<const Entry> string_builtins();
std::span<const Entry> numeric_builtins();
std::span<const Entry> value_builtins();
std::span<const Entry> channel_builtins();
std::span<const Entry> date_builtins();
std::span<const Entry> file_builtins();
std::span<const Entry> query_builtins();
std::span<const Entry> dialog_builtins();
std::span<const Entry> message_box_builtins();
std::span<const Entry> viewport_builtins();
std::span<const Entry> input_dialog_builtins();
std::span<const Entry> file_dialog_builtins();
std::span<const Entry> message_window_builtins();
std::span<const Entry> settings_builtins();
std::span<const Entry> system_builtins();
std::span<const Entry> snapshot_builtins();
std::span<const Entry> event_queue_builtins();
std::span<const Entry> dde_builtins();
std::span<const Entry> menu_builtins();
std::span<const Entry> window_builtins();
std::span<const Entry> control_builtins();

// Puts the random state back to its state at load (for tests).
void reset_random_state();

}  // namespace vekrun::builtins
