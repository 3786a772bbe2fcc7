// Background work beside the game's two threads: a thread that should only ever take CPU time
// the tick and the frame leave over.
#pragma once

namespace platform {

// Puts the calling thread in the background: the scheduler runs it only when no ordinary
// thread wants the CPU (Linux SCHED_IDLE), so it can neither preempt the main thread while that
// holds the game lock nor compete with the tick. Nothing happens where that cannot be had.
// Called by the thread itself, once, at its start (the screenshot writer).
void runThisThreadInTheBackground();

}  // namespace platform
