// Whether the timer thread may start: on its own so that the headless backend, which takes the
// Windows timer (windows/) in the Windows build's tests, can refuse the start on request instead.
#include "platform/common/timer_backend.h"

namespace platform::backend {

// Windows always lets the thread try; a thread that cannot be made fails the start all the same.
bool timerThreadMayStart() { return true; }

}  // namespace platform::backend
