#include "platform/common/timer_backend.h"

namespace platform::backend {

bool timerThreadMayStart() { return true; }

}  // namespace platform::backend
