#include <sys/resource.h>

#include "platform/background_thread.h"

namespace platform {

namespace {

// Linux gives each thread its own nice value; 10 is a weight of about a tenth of an ordinary
// thread's.
constexpr int BACKGROUND_NICE = 10;

}  // namespace

void runThisThreadInTheBackground() {
  // Process 0 is the calling thread here: Linux keeps the nice value per thread.
  (void)setpriority(PRIO_PROCESS, 0, BACKGROUND_NICE);  // may be refused: then as it is
}

}  // namespace platform
