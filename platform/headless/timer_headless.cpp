#include "platform/common/timer_backend.h"
#include "platform/headless/headless_steps.h"

namespace platform::backend {

bool timerThreadMayStart() { return !headless::stepFails(headless::WindowStep::StartTimer); }

}  // namespace platform::backend
