#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/background_thread.h"

namespace platform {

namespace {

// Linux gives each thread its own nice value; 10 is a weight of about a tenth of an ordinary
// thread's.
constexpr int BACKGROUND_NICE = 10;

}  // namespace

void runThisThreadInTheBackground() {
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  (void)setpriority(PRIO_PROCESS, thread, BACKGROUND_NICE);  // may be refused: then as it is
}

}  // namespace platform
