// The full-screen window, its display mode, its GL context and its message queue.
#pragma once

namespace platform {

// Moves the mouse pointer to (x, y) in screen pixels. Main thread only.
void moveCursorTo(int x, int y);

}  // namespace platform
