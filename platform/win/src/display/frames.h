// Window frames on the live screen. The desktop paints frames (borders,
// caption, menu bar, window scroll bars) when it snapshots a window; the live
// display needs them whenever they change, so before each look at the screen
// the frames whose look changed are painted again.
#pragma once

namespace win::display {

// Repaints every top-level window (with its children) whose own frame or one
// of its children's frames looks different from the last call: new windows,
// moves and sizes, styles, captions, activation, menu bars, scroll bars.
// Answers how many top-level windows were repainted.
int repaint_changed_frames();
// Forgets what was painted (the next call repaints every window).
void forget_frames();

}  // namespace win::display
