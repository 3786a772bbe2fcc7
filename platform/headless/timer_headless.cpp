#include "platform/headless/headless_steps.h"
#include "platform/posix/timer_backend.h"

namespace platform::backend {

bool timerThreadMayStart() { return !headless::stepFails(headless::WindowStep::StartTimer); }

}  // namespace platform::backend
