#include "platform/common/timer_backend.h"
#include "platform/headless/headless_steps.h"

namespace platform::backend {

bool timerThreadMayStart() { return !headless::stepFails(headless::Step::StartTimer); }

}  // namespace platform::backend
