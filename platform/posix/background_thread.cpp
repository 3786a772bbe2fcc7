#include <pthread.h>
#include <sched.h>

#include "platform/background_thread.h"

namespace platform {

void runThisThreadInTheBackground() {
  sched_param param{};
  param.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);  // unprivileged callers may
}

}  // namespace platform
