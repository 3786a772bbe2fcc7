// The periodic 1 ms timer on Windows: a thread of its own at time-critical priority (where the
// multimedia timer runs its callbacks), asleep on a high-resolution waitable timer between ticks,
// with the system timer at 1 ms (timeBeginPeriod) while it runs. The schedule is the one every
// system shares (platform/common/tick_schedule.h), on the performance counter. timeSetEvent is
// not used: a late periodic multimedia timer delivers all its missed callbacks at once, however
// many.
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
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return nullptr;
  return reinterpret_cast<DelayExecution>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
}

// The schedule's clock, and what the timer's thread sleeps on: the waitable timer for the next
// deadline and the event for a new plan.
class Sleeper final : public backend::TickClock {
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

  int64_t nowNanos() override { return platform::nowNanos(); }

  // Sleeps until `deadline` on nowNanos's clock, or until `plan` no longer holds `seen`. True
  // when the plan changed.
  bool sleepUntil(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) override {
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

void PeriodicTimer::wakeThread() { wakeSleeper(this, planChanges_); }

void PeriodicTimer::run() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  Sleeper sleeper(this);
  backend::runTickSchedule(sleeper, backend::TickPlan{running_, ticksPerWake_, planChanges_},
                           periodNanos_, catchUpNanos_, callback_, user_, stats_);
}
}  // namespace platform
