#include <errno.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/common/tick_schedule.h"
#include "platform/common/timer_backend.h"
#include "platform/timer.h"

namespace platform {
namespace {

int64_t nowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Sleeps until `deadline` on the monotonic clock, or until `plan` no longer holds `seen` (a new
// plan: setTicksPerWake or stop). True when the plan changed. A futex sleep with an absolute
// deadline does not accumulate error, and a change made before the sleep begins is not missed.
bool sleepOnPlan(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000);
  for (;;) {
    if (plan.load() != seen) return true;
    const long result = syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&plan),
                                FUTEX_WAIT_BITSET_PRIVATE, seen, &ts, nullptr,
                                FUTEX_BITSET_MATCH_ANY);
    if (result != 0 && errno == ETIMEDOUT) return false;
    // Woken, EAGAIN (the plan changed first) or EINTR: look at the plan again.
  }
}

void wakeSleeper(std::atomic<uint32_t>& plan) {
  plan.fetch_add(1);
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&plan), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
          0);
}

// The multimedia timer it stands in for runs its callbacks at a raised priority, so that a busy
// render loop never delays a tick. Real-time scheduling needs the right to it (root, or
// CAP_SYS_NICE / an rtprio limit); without it the thread keeps the normal priority.
void raiseThreadPriority() {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  // Wake at the deadline itself, not up to the default 50 us after it.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

// The monotonic clock, and the futex sleep above.
class FutexClock final : public backend::TickClock {
 public:
  int64_t nowNanos() override { return platform::nowNanos(); }
  bool sleepUntil(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) override {
    return platform::sleepOnPlan(deadline, plan, seen);
  }
};

}  // namespace

void PeriodicTimer::wakeThread() { wakeSleeper(planChanges_); }

void PeriodicTimer::run() {
  raiseThreadPriority();
  FutexClock clock;
  backend::runTickSchedule(clock, backend::TickPlan{running_, ticksPerWake_, planChanges_},
                           periodNanos_, catchUpNanos_, callback_, user_, stats_);
}

}  // namespace platform
