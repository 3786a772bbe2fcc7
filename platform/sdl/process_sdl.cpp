// Programs on the real machine: launchProgram and waitForProgram (posix/process_posix.cpp) are
// never refused here.
#include "platform/posix/process_posix.h"

namespace platform::backend {

bool programLaunchMayStart() { return true; }

bool programWaitMaySucceed() { return true; }

}  // namespace platform::backend
