#include "platform/background_thread.h"

#include <windows.h>

namespace platform {

void runThisThreadInTheBackground() {
  // Idle priority: it runs on what the tick and the frame leave over. Windows is not an
  // idle-only scheduler either: a thread kept waiting for seconds is given a boost now and then,
  // so on a busy machine the work still finishes, only later.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
}

}  // namespace platform
