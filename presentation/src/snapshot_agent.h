// Pictures of a run's windows: when QV_SNAPSHOT_DIR names a directory, the
// run writes a PNG of each visible top-level window (not
// minimised) there at its end (when
// nothing more can happen). The files are named by position and caption
// ("1-Customers.png").
#pragma once

#include <string>

namespace quorvue {

// Puts the snapshot-writing agent in front of the current user agent when the
// environment names a directory; the agent it wraps keeps answering.
void install_snapshot_agent_from_environment();

// Writes the PNGs into the directory now; answers how many were written.
int write_window_snapshots(const std::string& directory);

}  // namespace quorvue
