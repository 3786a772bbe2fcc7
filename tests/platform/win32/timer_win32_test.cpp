// The Win32 PeriodicTimer keeps the Linux timer's promises: callbacks on a thread of their own,
// never overlapping, none after stop() returns; a second start refused; a stall beyond the
// catch-up bound given up, a shorter one made up; a change of batching wakes a thread asleep on
// the old batch. No test measures how soon anything happens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the condition holds. The generous limit only keeps a broken timer from hanging
// the suite.
bool eventually(const std::function<bool()>& condition, int seconds = 60) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

struct Recorder {
  std::atomic<int> calls{0};
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> afterStop{false};
  std::atomic<bool> ranAfterStop{false};
  std::mutex lock;
  std::thread::id thread;
  int stallOnCall = -1;
  int stallMillis = 0;
};

void recordCall(void* user) {
  auto* recorder = static_cast<Recorder*>(user);
  if (recorder->inside.fetch_add(1) != 0) recorder->overlapped = true;
  if (recorder->afterStop.load()) recorder->ranAfterStop = true;
  const int call = recorder->calls.load();
  if (call == 0) {
    std::lock_guard<std::mutex> lock(recorder->lock);
    recorder->thread = std::this_thread::get_id();
  }
  if (call == recorder->stallOnCall) {
    std::this_thread::sleep_for(std::chrono::milliseconds(recorder->stallMillis));
  }
  recorder->inside.fetch_sub(1);
  recorder->calls.fetch_add(1);
}

void doNothing(void*) {}

TEST(Win32PeriodicTimer, RunsTheCallbackRepeatedlyOnItsOwnThreadNeverOverlapping) {
  Recorder recorder;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder));
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 50; }));
  timer.stop();
  {
    std::lock_guard<std::mutex> lock(recorder.lock);
    EXPECT_NE(recorder.thread, std::this_thread::get_id());
  }
  EXPECT_FALSE(recorder.overlapped.load());
  const platform::TimerStats& stats = timer.stats();
  EXPECT_EQ(stats.ticks, static_cast<uint64_t>(recorder.calls.load()));
  uint64_t histogram = 0;
  for (uint64_t bucket : stats.latenessMicros) histogram += bucket;
  EXPECT_EQ(histogram, stats.ticks);
}

TEST(Win32PeriodicTimer, NoCallbackRunsAfterStopReturns) {
  Recorder recorder;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder, 100));  // 0.1 ms: stop lands mid-schedule
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 20; }));
  timer.stop();
  recorder.afterStop = true;
  const int calls = recorder.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(recorder.calls.load(), calls);
  EXPECT_FALSE(recorder.ranAfterStop.load());
}

TEST(Win32PeriodicTimer, StartIsRefusedWhileRunningAndForBadArgumentsAndWorksAgainAfterStop) {
  platform::PeriodicTimer timer;
  timer.stop();  // before any start: nothing to do
  EXPECT_FALSE(timer.start(nullptr, nullptr));
  EXPECT_FALSE(timer.start(doNothing, nullptr, 0));
  Recorder first;
  ASSERT_TRUE(timer.start(recordCall, &first));
  EXPECT_FALSE(timer.start(doNothing, nullptr));
  ASSERT_TRUE(eventually([&] { return first.calls.load() >= 5; }));
  timer.stop();
  timer.stop();
  Recorder second;
  ASSERT_TRUE(timer.start(recordCall, &second));
  ASSERT_TRUE(eventually([&] { return second.calls.load() >= 5; }));
  timer.stop();
  EXPECT_EQ(timer.stats().ticks, static_cast<uint64_t>(second.calls.load())) << "fresh statistics";
}

struct StallCase {
  const char* name;
  int catchUpMicros;
  int stallMillis;
  bool skips;  // whether the stall is longer than the catch-up bound
};

const StallCase STALL_CASES[] = {
    {"short stall, made up", 1000000, 30, false},
    {"long stall, given up", 10000, 200, true},
};

class Win32PeriodicTimerStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(Win32PeriodicTimerStall, GivesUpOnlyWhatIsBeyondTheCatchUpBound) {
  const StallCase& c = GetParam();
  Recorder recorder;
  recorder.stallOnCall = 10;
  recorder.stallMillis = c.stallMillis;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder, 1000, c.catchUpMicros));
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 11 + 2 * c.stallMillis; }));
  timer.stop();
  if (c.skips) {
    EXPECT_GT(timer.stats().skippedTicks, 0u) << c.name;
    EXPECT_LE(timer.stats().skippedTicks, static_cast<uint64_t>(2 * c.stallMillis)) << c.name;
  } else {
    EXPECT_EQ(timer.stats().skippedTicks, 0u) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Stalls, Win32PeriodicTimerStall, ::testing::ValuesIn(STALL_CASES),
                         [](const ::testing::TestParamInfo<StallCase>& info) {
                           return std::to_string(info.index);
                         });

// A batch that would come due only after an hour: a tick after the switch back to one a wake,
// or a stop() that returns, can only come from the thread hearing the change.
TEST(Win32PeriodicTimer, AChangeOfPlanWakesTheThreadAsleepOnAnHourLongBatch) {
  constexpr int AN_HOUR_OF_TICKS = 3600 * 1000;
  Recorder recorder;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder, 1000, 20000));
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 2; }));
  timer.setTicksPerWake(AN_HOUR_OF_TICKS);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int callsAtSwitch = recorder.calls.load();
  timer.setTicksPerWake(1);
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= callsAtSwitch + 300; }))
      << "no tick after the switch: the thread slept on through it";
  // The owed ticks are no stall: they were held back on purpose.
  EXPECT_EQ(timer.stats().skippedTicks, 0u);

  timer.setTicksPerWake(AN_HOUR_OF_TICKS);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  timer.stop();  // returns only once the thread has heard it
  recorder.afterStop = true;
  EXPECT_FALSE(recorder.ranAfterStop.load());
}

}  // namespace
