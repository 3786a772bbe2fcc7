// Background work beside the game's two threads: a thread that should only ever take CPU time
// the tick and the frame leave over.
#pragma once

namespace platform {

// Puts the calling thread in the background: a high nice value, so the scheduler gives it about a
// tenth of an ordinary thread's share and seldom lets it preempt the main thread while that holds
// the game lock (the tick runs at real-time priority where it may, above it anyway). Unlike an
// idle-only policy it is never starved: on a machine kept busy it still finishes, only slower.
// Nothing happens where a nice value cannot be set.
// Called by the thread itself, once, at its start.
void runThisThreadInTheBackground();

}  // namespace platform
