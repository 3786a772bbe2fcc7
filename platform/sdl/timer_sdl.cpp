#include "platform/posix/timer_backend.h"

namespace platform::backend {

bool timerThreadMayStart() { return true; }

}  // namespace platform::backend
