// The periodic simulation timer: a thread of its own calls a callback at a fixed period.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace platform {

// Sleeps the calling thread (any thread) until the steady clock reads `deadline`; returns at once
// when it has passed. Never wakes before it, and where the system allows no more than a fraction
// of a millisecond after it: the sleep of a frame limiter that keeps an absolute schedule.
void sleepUntil(std::chrono::steady_clock::time_point deadline);

// How punctually ticks started: counts of ticks by lateness in whole microseconds
// (the last bucket holds everything later). Read after stop().
struct TimerStats {
  static constexpr int BUCKETS = 1001;
  uint64_t ticks = 0;
  uint64_t skippedTicks = 0;  // ticks given up after a stall longer than the catch-up bound
  // Times the thread woke from a sleep (its deadline came, or a new plan): one per tick at one
  // tick a wake, one per batch when wakes are batched. A wake that finds ticks overdue runs them
  // all, so a late one counts once for several ticks.
  uint64_t wakes = 0;
  uint64_t latenessMicros[BUCKETS] = {};
  // Lateness in microseconds below which `fraction` (0..1) of the ticks started.
  double latenessPercentile(double fraction) const;
};

// Calls `callback(user)` every periodMicros microseconds against absolute deadlines on the
// monotonic clock, so the schedule never drifts. After falling behind it runs the missed ticks
// back to back, up to catchUpMicros worth; beyond that it drops the rest and starts the schedule
// again from now, so the game keeps wall-clock speed without a burst after a stall.
class PeriodicTimer {
 public:
  using Callback = void (*)(void* user);

  PeriodicTimer() = default;
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;
  ~PeriodicTimer() { stop(); }

  // Starts the thread. Returns false when it is already running or cannot be started.
  bool start(Callback callback, void* user, int64_t periodMicros = 1000,
             int64_t catchUpMicros = 100000);
  // Stops the thread and waits for it; no callback runs after this returns. Idempotent.
  void stop();

  const TimerStats& stats() const { return stats_; }

  // Wakes the thread once every `ticks` periods (at least 1, the default) and runs the ticks due
  // back to back: the same ticks at the same average pace in fewer wake-ups, for a game nobody is
  // watching (its window minimised), where waking a thousand times a second would cost more
  // than the ticks. A batch may be longer than the catch-up bound: a stall is counted from when
  // the wake was due. A change wakes the thread if it sleeps on the old plan: the ticks owed by
  // then run at once, back to back, and none of them counts as a stall. Any thread; cheap when
  // the number does not change.
  void setTicksPerWake(int ticks);

 private:
  // The system's half (the rest is shared, platform/common/periodic_timer.cpp): the thread's body,
  // which runs the shared schedule on the system's clock and sleep, and the wake of that sleep
  // after planChanges_ has changed (any thread).
  void run();
  void wakeThread();

  Callback callback_ = nullptr;
  void* user_ = nullptr;
  int64_t periodNanos_ = 0;
  int64_t catchUpNanos_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<int> ticksPerWake_{1};
  // Counts changes of plan (setTicksPerWake, stop); the thread's sleep watches it (a futex on
  // Linux, an event set beside the count on Windows), so a change wakes it.
  std::atomic<uint32_t> planChanges_{0};
  std::thread thread_;
  TimerStats stats_;
};

}  // namespace platform
