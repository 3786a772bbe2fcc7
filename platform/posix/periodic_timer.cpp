#include <errno.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <system_error>

#include "platform/posix/timer_backend.h"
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
bool sleepUntil(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) {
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

}  // namespace

double TimerStats::latenessPercentile(double fraction) const {
  if (ticks == 0) return 0.0;
  const double wanted = fraction * static_cast<double>(ticks);
  uint64_t seen = 0;
  for (int i = 0; i < BUCKETS; ++i) {
    seen += latenessMicros[i];
    if (static_cast<double>(seen) >= wanted) return i;
  }
  return BUCKETS - 1;
}

bool PeriodicTimer::start(Callback callback, void* user, int64_t periodMicros,
                          int64_t catchUpMicros) {
  if (running_.load() || callback == nullptr || periodMicros <= 0) return false;
  if (!backend::timerThreadMayStart()) return false;
  callback_ = callback;
  user_ = user;
  periodNanos_ = periodMicros * 1000;
  catchUpNanos_ = catchUpMicros * 1000;
  stats_ = TimerStats{};
  running_.store(true);
  try {
    thread_ = std::thread(&PeriodicTimer::run, this);
  } catch (const std::system_error&) {
    running_.store(false);
    return false;
  }
  return true;
}

void PeriodicTimer::stop() {
  running_.store(false);
  wakeSleeper(planChanges_);  // a thread asleep on a long batch ends now, not at its end
  if (thread_.joinable()) thread_.join();
}

void PeriodicTimer::setTicksPerWake(int ticks) {
  if (ticks < 1) ticks = 1;
  // Called on every pass of the game loop: only a change wakes the thread.
  if (ticksPerWake_.exchange(ticks) != ticks) wakeSleeper(planChanges_);
}

void PeriodicTimer::run() {
  raiseThreadPriority();
  int64_t deadline = nowNanos() + periodNanos_;
  // When the current wake was due: the deadline of the last tick of the batch the thread slept
  // for, or the moment a new plan woke it. Ticks of a batch run at its wake, so a stall is
  // counted from there, not from their own deadlines.
  int64_t wakeDue = deadline;
  while (running_.load(std::memory_order_relaxed)) {
    // A tick already due runs at once; otherwise sleep until it, or until the last tick of a
    // batch is due when wakes are batched.
    int64_t now = nowNanos();
    if (deadline > now) {
      const uint32_t plan = planChanges_.load();
      const int batch = ticksPerWake_.load(std::memory_order_relaxed);
      wakeDue = deadline + (batch - 1) * periodNanos_;
      const bool newPlan = sleepUntil(wakeDue, planChanges_, plan);
      ++stats_.wakes;
      if (newPlan) {
        // A new plan (or stop): the ticks owed so far are due now, the rest by the new plan.
        now = nowNanos();
        if (wakeDue > now) wakeDue = now;
        continue;
      }
      now = nowNanos();
    }
    if (!running_.load(std::memory_order_relaxed)) break;

    const int64_t due = deadline > wakeDue ? deadline : wakeDue;
    if (now - due > catchUpNanos_) {
      // A stall too long to make up: forget the missed ticks, keep the rhythm from now.
      stats_.skippedTicks += static_cast<uint64_t>((now - deadline) / periodNanos_);
      deadline = now;
    }
    const int64_t lateMicros = (now - deadline) / 1000;
    ++stats_.ticks;
    ++stats_.latenessMicros[lateMicros < TimerStats::BUCKETS - 1 ? lateMicros
                                                                 : TimerStats::BUCKETS - 1];
    callback_(user_);
    deadline += periodNanos_;
  }
}

}  // namespace platform
