// The periodic 1 ms timer on Windows: a thread of its own at time-critical priority (where the
// multimedia timer runs its callbacks), asleep on a high-resolution waitable timer between ticks,
// with the system timer at 1 ms (timeBeginPeriod) while it runs. The schedule is the Linux
// timer's: absolute deadlines on the performance counter, missed ticks run back to back up to the
// catch-up bound and dropped beyond it, wakes batched on request. timeSetEvent is not used: a
// late periodic multimedia timer delivers all its missed callbacks at once, however many.
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/timer.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <mmsystem.h>

namespace platform {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

int64_t nowNanos() {
  static const int64_t frequency = [] {
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    return int64_t(value.QuadPart);
  }();
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  const int64_t ticks = counter.QuadPart;
  return (ticks / frequency) * 1000000000 + (ticks % frequency) * 1000000000 / frequency;
}

// The event that wakes each running timer's thread, by timer: a new plan (setTicksPerWake,
// stop) sets it. Registered by the thread before it first looks at the plan, so no change is
// missed; the lock keeps the event alive while it is being set.
std::mutex sleepersLock;
std::vector<std::pair<const void*, HANDLE>> sleepers;

void wakeSleeper(const void* timer, std::atomic<uint32_t>& plan) {
  plan.fetch_add(1);
  std::lock_guard<std::mutex> lock(sleepersLock);
  for (const auto& [owner, event] : sleepers) {
    if (owner == timer) SetEvent(event);
  }
}

// Wine serves waitable timers through its server, to the millisecond at best: a tick would start
// most of a period late. Its NtDelayExecution sleeps to the microsecond, so there the last stretch
// before a deadline is slept with it. Windows' own high-resolution timer needs no such help.
using DelayExecution = LONG(NTAPI*)(BOOLEAN alertable, PLARGE_INTEGER interval);
constexpr int64_t PRECISE_STRETCH_NANOS = 2000000;

DelayExecution preciseDelayUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return nullptr;
  return reinterpret_cast<DelayExecution>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
}

// What the timer's thread sleeps on: the waitable timer for the next deadline and the event for
// a new plan.
class Sleeper {
 public:
  explicit Sleeper(const void* timer) : timer_(timer), preciseDelay_(preciseDelayUnderWine()) {
    timeBeginPeriod(1);
    // High resolution where Windows has it (10, version 1803 on); otherwise the 1 ms period
    // above makes the ordinary one fine enough.
    waitable_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS);
    if (waitable_ == nullptr) waitable_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::lock_guard<std::mutex> lock(sleepersLock);
    sleepers.emplace_back(timer_, wake_);
  }
  ~Sleeper() {
    {
      std::lock_guard<std::mutex> lock(sleepersLock);
      for (auto it = sleepers.begin(); it != sleepers.end(); ++it) {
        if (it->first == timer_) {
          sleepers.erase(it);
          break;
        }
      }
    }
    if (waitable_ != nullptr) CloseHandle(waitable_);
    if (wake_ != nullptr) CloseHandle(wake_);
    timeEndPeriod(1);
  }
  Sleeper(const Sleeper&) = delete;
  Sleeper& operator=(const Sleeper&) = delete;

  // Sleeps until `deadline` on nowNanos's clock, or until `plan` no longer holds `seen`. True
  // when the plan changed.
  bool sleepUntil(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) {
    for (;;) {
      if (plan.load() != seen) return true;
      const int64_t now = nowNanos();
      if (now >= deadline) return false;
      if (preciseDelay_ != nullptr && deadline - now <= PRECISE_STRETCH_NANOS) {
        // Relative, in 100 ns units, rounded up so the wake is never early. A new plan waits
        // for the end of this short stretch.
        LARGE_INTEGER interval{};
        interval.QuadPart = -((deadline - now + 99) / 100);
        preciseDelay_(FALSE, &interval);
        continue;
      }
      const int64_t wakeAt = preciseDelay_ != nullptr ? deadline - PRECISE_STRETCH_NANOS : deadline;
      LARGE_INTEGER due{};
      due.QuadPart = -((wakeAt - now + 99) / 100);
      const HANDLE handles[2] = {wake_, waitable_};
      if (waitable_ != nullptr && SetWaitableTimer(waitable_, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForMultipleObjects(2, handles, FALSE, INFINITE);
      } else {
        const int64_t millis = (wakeAt - now + 999999) / 1000000;
        WaitForSingleObject(wake_, DWORD(millis));
      }
      // Woken by the plan's event or the timer (or early): look at both again.
    }
  }

 private:
  const void* timer_;
  const DelayExecution preciseDelay_;
  HANDLE waitable_ = nullptr;
  HANDLE wake_ = nullptr;
};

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
  wakeSleeper(this, planChanges_);  // a thread asleep on a long batch ends now, not at its end
  if (thread_.joinable()) thread_.join();
}

void PeriodicTimer::setTicksPerWake(int ticks) {
  if (ticks < 1) ticks = 1;
  // Called on every pass of the game loop: only a change wakes the thread.
  if (ticksPerWake_.exchange(ticks) != ticks) wakeSleeper(this, planChanges_);
}

void PeriodicTimer::run() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  Sleeper sleeper(this);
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
      const bool newPlan = sleeper.sleepUntil(wakeDue, planChanges_, plan);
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
