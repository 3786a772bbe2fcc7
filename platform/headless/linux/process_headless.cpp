// Programs really run in the headless backend too (tests use small stand-in programs, through
// posix/process_posix.cpp); only the failures can be forced.
#include "platform/headless/headless_steps.h"
#include "platform/posix/process_posix.h"

namespace platform::backend {

bool programLaunchMayStart() { return !headless::stepFails(headless::Step::LaunchProgram); }

bool programWaitMaySucceed() { return !headless::stepFails(headless::Step::WaitForProgram); }

}  // namespace platform::backend
