#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <system_error>

#include "platform/timer.h"

namespace platform {
namespace {

int64_t nowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleepUntil(int64_t deadline) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000);
  // Absolute sleeps do not accumulate error; EINTR just means "check again".
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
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
  if (thread_.joinable()) thread_.join();
}

void PeriodicTimer::run() {
  raiseThreadPriority();
  int64_t deadline = nowNanos() + periodNanos_;
  while (running_.load(std::memory_order_relaxed)) {
    // A tick already due runs at once; otherwise sleep until it, or until the last tick of a
    // batch is due when wakes are batched.
    const int batch = ticksPerWake_.load(std::memory_order_relaxed);
    if (deadline > nowNanos()) sleepUntil(deadline + (batch - 1) * periodNanos_);
    if (!running_.load(std::memory_order_relaxed)) break;

    // A stall is counted from when the wake was due: this tick's deadline, or in a batch the
    // deadline of its last tick, so that a batch longer than the catch-up bound is no stall.
    const int64_t now = nowNanos();
    if (now - (deadline + (batch - 1) * periodNanos_) > catchUpNanos_) {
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
