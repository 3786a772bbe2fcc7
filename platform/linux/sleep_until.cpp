// The precise sleep to a deadline on Linux. libstdc++'s steady_clock reads CLOCK_MONOTONIC, so a
// steady_clock deadline is an absolute time on that clock, and clock_nanosleep sleeps to it
// without the drift a relative sleep would add. The calling thread's timer slack (50 us unless
// changed) is all the wake is late by.
#include <errno.h>
#include <time.h>

#include <chrono>

#include "platform/timer.h"

namespace platform {

void sleepUntil(std::chrono::steady_clock::time_point deadline) {
  const auto nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
  if (nanos <= 0) return;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(nanos / 1000000000);
  ts.tv_nsec = static_cast<long>(nanos % 1000000000);
  // A signal ends the sleep early; the deadline is absolute, so sleeping again is all it takes.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace platform
