// The periodic 1 ms timer on Windows: a thread of its own at time-critical priority (where the
// multimedia timer runs its callbacks), asleep on a high-resolution waitable timer between ticks,
// with the system timer at 1 ms (timeBeginPeriod) while it runs. The schedule is the one every
// system shares (platform/common/tick_schedule.h), on the performance counter. timeSetEvent is
// not used: a late periodic multimedia timer delivers all its missed callbacks at once, however
// many. sleepUntil, the frame limiter's sleep, is the same sleep on a waitable timer of its
// caller's thread.
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/common/tick_schedule.h"
#include "platform/common/timer_backend.h"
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
  static const DelayExecution delay = []() -> DelayExecution {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return nullptr;
    return reinterpret_cast<DelayExecution>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
  }();
  return delay;
}

// A waitable timer as fine as the system makes them: high resolution where Windows has it (10,
// version 1803 on); otherwise an ordinary one, which the 1 ms system timer period (asked for by
// whoever sleeps on it) makes fine enough. Null when none can be made.
HANDLE createFineWaitableTimer(bool& highResolution) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  highResolution = timer != nullptr;
  if (timer == nullptr) timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  return timer;
}

// One stretch of a sleep until `deadline` on nowNanos's clock: on `waitable` (or, when null, a
// millisecond wait) until the deadline, or under Wine until PRECISE_STRETCH_NANOS before it and
// then with NtDelayExecution to the deadline itself. `wake`, when not null, ends the wait early
// (the precise stretch excepted, which is short). False once the deadline has passed; true after a
// stretch, which may have ended early: the caller looks at its conditions and the time again.
bool sleepTowards(int64_t deadline, HANDLE waitable, HANDLE wake) {
  const int64_t now = nowNanos();
  if (now >= deadline) return false;
  const DelayExecution preciseDelay = preciseDelayUnderWine();
  if (preciseDelay != nullptr && deadline - now <= PRECISE_STRETCH_NANOS) {
    // Relative, in 100 ns units, rounded up so the wake is never early.
    LARGE_INTEGER interval{};
    interval.QuadPart = -((deadline - now + 99) / 100);
    preciseDelay(FALSE, &interval);
    return true;
  }
  const int64_t wakeAt = preciseDelay != nullptr ? deadline - PRECISE_STRETCH_NANOS : deadline;
  LARGE_INTEGER due{};
  due.QuadPart = -((wakeAt - now + 99) / 100);
  if (waitable != nullptr && SetWaitableTimer(waitable, &due, 0, nullptr, nullptr, FALSE)) {
    if (wake != nullptr) {
      const HANDLE handles[2] = {wake, waitable};
      WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    } else {
      WaitForSingleObject(waitable, INFINITE);
    }
  } else {
    const int64_t millis = (wakeAt - now + 999999) / 1000000;
    if (wake != nullptr) {
      WaitForSingleObject(wake, DWORD(millis));
    } else {
      Sleep(DWORD(millis));
    }
  }
  return true;
}

// The waitable timer sleepUntil sleeps on, one per thread that calls it, made on its first call
// and closed when the thread ends. Without a high-resolution timer the thread holds the system
// timer at 1 ms for its life, as the tick's thread does while it runs.
class ThreadSleepTimer {
 public:
  ThreadSleepTimer() {
    bool highResolution = false;
    timer_ = createFineWaitableTimer(highResolution);
    periodRaised_ = !highResolution && timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  ~ThreadSleepTimer() {
    if (timer_ != nullptr) CloseHandle(timer_);
    if (periodRaised_) timeEndPeriod(1);
  }
  ThreadSleepTimer(const ThreadSleepTimer&) = delete;
  ThreadSleepTimer& operator=(const ThreadSleepTimer&) = delete;
  HANDLE handle() const { return timer_; }

 private:
  HANDLE timer_ = nullptr;
  bool periodRaised_ = false;
};

// The schedule's clock, and what the timer's thread sleeps on: the waitable timer for the next
// deadline and the event for a new plan.
class Sleeper final : public backend::TickClock {
 public:
  explicit Sleeper(const void* timer) : timer_(timer) {
    timeBeginPeriod(1);
    bool highResolution = false;
    waitable_ = createFineWaitableTimer(highResolution);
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

  int64_t nowNanos() override { return platform::nowNanos(); }

  // Sleeps until `deadline` on nowNanos's clock, or until `plan` no longer holds `seen`. True
  // when the plan changed.
  bool sleepUntil(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) override {
    // Woken by the plan's event or the timer (or early): look at both again. A new plan waits
    // for the end of the precise stretch under Wine.
    for (;;) {
      if (plan.load() != seen) return true;
      if (!sleepTowards(deadline, waitable_, wake_)) return false;
    }
  }

 private:
  const void* timer_;
  HANDLE waitable_ = nullptr;
  HANDLE wake_ = nullptr;
};

}  // namespace

// The deadline is on the steady clock, the sleep on the performance counter. libstdc++'s
// steady_clock on mingw-w64 reads the counter as well, but through its own conversion; rather than
// rely on that, each stretch converts the time left, read on the steady clock first so that the
// counter's deadline can only come later than the true one, never earlier.
void sleepUntil(std::chrono::steady_clock::time_point deadline) {
  thread_local ThreadSleepTimer timer;
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    const int64_t leftNanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 1;
    sleepTowards(nowNanos() + leftNanos, timer.handle(), nullptr);
  }
}

void PeriodicTimer::wakeThread() { wakeSleeper(this, planChanges_); }

void PeriodicTimer::run() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  Sleeper sleeper(this);
  backend::runTickSchedule(sleeper, backend::TickPlan{running_, ticksPerWake_, planChanges_},
                           periodNanos_, catchUpNanos_, callback_, user_, stats_);
}
}  // namespace platform
