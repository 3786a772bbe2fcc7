// PeriodicTimer, the same cases for every backend's timer (compiled into the Linux and the
// Windows test programs): callbacks run on a thread of their own, never overlapping, and none
// after stop() or the destructor returns; a second start is refused; a stall in the callback
// costs skipped ticks rather than a burst; a change of batching wakes a thread asleep on the old
// batch. The schedule's arithmetic has its own test on a clock the test moves
// (tick_schedule_test.cpp); here the real timer runs on the real clock. No test measures how
// soon anything happens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/timer.h"
#include "tests/support/polling.h"

namespace {

using testsupport::eventually;
using Clock = std::chrono::steady_clock;

// How long a wait for the timer's calls may take. The generous limit only keeps a broken timer
// (or a slow Wine) from hanging the suite; no test measures how soon the condition came true.
constexpr int TIMER_SECONDS = 60;

// The monotonic clock the timers schedule on (CLOCK_MONOTONIC on Linux, the performance counter
// on Windows), in nanoseconds.
int64_t monotonicNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// What a callback saw: how often it ran, on which thread, whether it overlapped itself.
struct Recorder {
  std::atomic<int> calls{0};
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> afterStop{false};  // set by the test once stop() has returned
  std::atomic<bool> ranAfterStop{false};
  std::thread::id callbackThread;
  std::mutex startsLock;
  std::vector<int64_t> starts;  // monotonic start time of each call
  int stallOnCall = -1;         // the call (0-based) that sleeps for stallMillis
  int stallMillis = 0;
};

void recordCall(void* user) {
  auto* recorder = static_cast<Recorder*>(user);
  if (recorder->inside.fetch_add(1) != 0) recorder->overlapped = true;
  if (recorder->afterStop.load()) recorder->ranAfterStop = true;
  const int call = recorder->calls.load();
  {
    std::lock_guard<std::mutex> lock(recorder->startsLock);
    if (call == 0) recorder->callbackThread = std::this_thread::get_id();
    recorder->starts.push_back(monotonicNanos());
  }
  if (call == recorder->stallOnCall) {
    std::this_thread::sleep_for(std::chrono::milliseconds(recorder->stallMillis));
  }
  recorder->inside.fetch_sub(1);
  recorder->calls.fetch_add(1);
}

void doNothing(void*) {}

TEST(PeriodicTimer, RunsTheCallbackRepeatedlyOnItsOwnThreadNeverOverlapping) {
  Recorder recorder;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder));
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 50; }, TIMER_SECONDS));
  timer.stop();
  {
    std::lock_guard<std::mutex> lock(recorder.startsLock);
    EXPECT_NE(recorder.callbackThread, std::this_thread::get_id());
  }
  EXPECT_FALSE(recorder.overlapped.load());
  // Every call counted in the statistics, and the histogram adds up to the ticks.
  const platform::TimerStats& stats = timer.stats();
  EXPECT_EQ(stats.ticks, static_cast<uint64_t>(recorder.calls.load()));
  uint64_t histogram = 0;
  for (uint64_t bucket : stats.latenessMicros) histogram += bucket;
  EXPECT_EQ(histogram, stats.ticks);
}

TEST(PeriodicTimer, NoCallbackRunsAfterStopReturns) {
  for (int round = 0; round < 20; ++round) {
    Recorder recorder;
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(recordCall, &recorder, 100));  // 0.1 ms: stop lands mid-schedule
    ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 3; }, TIMER_SECONDS));
    timer.stop();
    recorder.afterStop = true;
    const int callsAtStop = recorder.calls.load();
    EXPECT_EQ(recorder.inside.load(), 0) << "a callback was still running after stop()";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder.calls.load(), callsAtStop);
    EXPECT_FALSE(recorder.ranAfterStop.load());
  }
}

TEST(PeriodicTimer, StopIsIdempotentAndSafeBeforeAnyStart) {
  platform::PeriodicTimer never;
  never.stop();
  never.stop();

  Recorder recorder;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder));
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 2; }, TIMER_SECONDS));
  timer.stop();
  const int calls = recorder.calls.load();
  timer.stop();
  timer.stop();
  EXPECT_EQ(recorder.calls.load(), calls);
}

TEST(PeriodicTimer, StartIsRefusedWhileRunningAndForBadArguments) {
  Recorder recorder;
  platform::PeriodicTimer timer;
  EXPECT_FALSE(timer.start(nullptr, &recorder));
  EXPECT_FALSE(timer.start(recordCall, &recorder, 0));
  EXPECT_FALSE(timer.start(recordCall, &recorder, -1000));
  ASSERT_TRUE(timer.start(recordCall, &recorder));
  EXPECT_FALSE(timer.start(doNothing, nullptr));
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 2; }, TIMER_SECONDS));
  timer.stop();
}

TEST(PeriodicTimer, CanBeStartedAgainAfterStopWithFreshStatistics) {
  Recorder first;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &first));
  ASSERT_TRUE(eventually([&] { return first.calls.load() >= 20; }, TIMER_SECONDS));
  timer.stop();

  Recorder second;
  ASSERT_TRUE(timer.start(recordCall, &second));
  ASSERT_TRUE(eventually([&] { return second.calls.load() >= 2; }, TIMER_SECONDS));
  timer.stop();
  EXPECT_EQ(timer.stats().ticks, static_cast<uint64_t>(second.calls.load()));
}

TEST(PeriodicTimer, TheDestructorStopsTheThread) {
  Recorder recorder;
  {
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(recordCall, &recorder));
    ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 2; }, TIMER_SECONDS));
  }
  recorder.afterStop = true;
  const int calls = recorder.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(recorder.calls.load(), calls);
  EXPECT_FALSE(recorder.ranAfterStop.load());
}

// Longest run of calls that started back to back: each within `gapNanos` of the one before.
int longestBurst(const std::vector<int64_t>& starts, size_t from, int64_t gapNanos) {
  int longest = 0;
  int run = 0;
  for (size_t i = from + 1; i < starts.size(); ++i) {
    run = starts[i] - starts[i - 1] < gapNanos ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

// The ticks the timer may lawfully give up for pauses it did not cause: this machine, a virtual
// one, is sometimes paused whole by its host under load (gaps of 100 to 102 ms seen by a bare
// real-time thread, 3 in 30 s with both cores busy), and a pause longer than the catch-up bound
// is a stall the timer must not make up. Each gap between two tick starts (from `from` on) longer
// than the expected gap plus the bound allows the gap's worth of ticks; without such a gap no
// tick may be given up at all.
uint64_t ticksPausesMayCost(const std::vector<int64_t>& starts, size_t from,
                            int64_t expectedGapNanos, int64_t catchUpNanos, int64_t periodNanos) {
  uint64_t allowed = 0;
  for (size_t i = from + 1; i < starts.size(); ++i) {
    const int64_t gap = starts[i] - starts[i - 1];
    if (gap > expectedGapNanos + catchUpNanos) allowed += static_cast<uint64_t>(gap / periodNanos);
  }
  return allowed;
}

std::vector<int64_t> startsOf(Recorder& recorder) {
  std::lock_guard<std::mutex> lock(recorder.startsLock);
  return recorder.starts;
}

// A batch longer than the catch-up bound is one wake, not a stall: the ticks before the
// batch's last are due early on purpose, and none of them is given up. (Counted as a stall,
// every wake would skip all but 20 of its 100 ticks.) The real-time timer thread wakes well
// under a millisecond late here, a busy machine included, so no tick may be given up but for a
// pause of the whole machine.
TEST(PeriodicTimer, ABatchLongerThanTheCatchUpBoundSkipsNoTick) {
  Recorder recorder;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder, 1000, 20000));
  timer.setTicksPerWake(100);
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 500; }, TIMER_SECONDS));
  timer.stop();
  const std::vector<int64_t> starts = startsOf(recorder);
  // Between batches the expected gap is the batch, 100 ms.
  EXPECT_LE(timer.stats().skippedTicks, ticksPausesMayCost(starts, 0, 100000000, 20000000, 1000000))
      << timer.stats().ticks << " run";
}

// The game rests with a hundred ticks to a wake while minimised and goes back to one a wake on
// restore. The switch must wake the thread asleep on the old batch: the ticks owed since the
// last wake run at once, back to back (never ahead of the clock), none of them given up as a
// stall, and the 1 ms rhythm follows. The batch here would come due only after an hour, so
// that a tick after the switch can only come from the thread hearing it: nothing here depends
// on how soon this test's own thread or the timer's is scheduled.
TEST(PeriodicTimer, ASwitchToOneTickAWakeMidBatchWakesTheThreadAndDropsNoTick) {
  constexpr int AN_HOUR_OF_TICKS = 3600 * 1000;
  Recorder recorder;
  platform::PeriodicTimer timer;
  const int64_t startedAfter = monotonicNanos();
  // The game's 1 ms period. A catch-up bound of 20 ms, shorter than the 30 ms or more owed at
  // the switch, tells a stall counted from the wake (none) from one counted from each owed
  // tick's own deadline (ten or so ticks given up).
  ASSERT_TRUE(timer.start(recordCall, &recorder, 1000, 20000));
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 2; }, TIMER_SECONDS));
  timer.setTicksPerWake(AN_HOUR_OF_TICKS);
  // Ticks are owed meanwhile: the thread runs none of them, asleep on the batch.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int callsAtSwitch = recorder.calls.load();
  const int64_t switchedAfter = monotonicNanos();
  timer.setTicksPerWake(1);
  ASSERT_TRUE(
      eventually([&] { return recorder.calls.load() >= callsAtSwitch + 300; }, TIMER_SECONDS))
      << "no tick after the switch: the thread slept on through it";
  timer.stop();

  const std::vector<int64_t> starts = startsOf(recorder);
  // No tick given up: the owed ticks are no stall, they were deferred on purpose. (Only a pause
  // of the whole machine after the switch may cost ticks; from then on a tick is due every 1 ms.)
  EXPECT_LE(timer.stats().skippedTicks,
            ticksPausesMayCost(starts, callsAtSwitch, 1000000, 20000000, 1000000));
  // Never ahead of the clock: tick k is due (k + 1) periods after the start, and no earlier. So
  // the ticks run at the switch are no more than those owed.
  for (size_t k = 0; k < starts.size(); ++k) {
    ASSERT_GE(starts[k], startedAfter + static_cast<int64_t>(k + 1) * 1000000) << "tick " << k;
  }
  // Ticks were owed at the switch (30 or so): the batch really held them back.
  const int64_t owed = (switchedAfter - startedAfter) / 1000000 - callsAtSwitch;
  EXPECT_GE(owed, 20);
}

// stop() while the thread sleeps on an hour-long batch: it returns only once the thread has heard
// it (else this test hangs), and no tick runs after it.
TEST(PeriodicTimer, StopWakesTheThreadAsleepOnAnHourLongBatch) {
  constexpr int AN_HOUR_OF_TICKS = 3600 * 1000;
  Recorder recorder;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder));
  ASSERT_TRUE(eventually([&] { return recorder.calls.load() >= 2; }, TIMER_SECONDS));
  timer.setTicksPerWake(AN_HOUR_OF_TICKS);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  timer.stop();
  recorder.afterStop = true;
  const int calls = recorder.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(recorder.calls.load(), calls);
  EXPECT_FALSE(recorder.ranAfterStop.load());
}

struct StallCase {
  const char* name;
  int periodMicros;
  int catchUpMicros;
  int stallMillis;
  bool skips;  // whether the stall is longer than the catch-up bound
};

// A stall shorter than the bound is made up by back-to-back ticks; a longer one gives up the
// missed ticks beyond the bound. Either way no burst is longer than the bound allows.
const StallCase STALL_CASES[] = {
    {"short stall, made up", 1000, 100000, 30, false},
    {"long stall, skipped", 1000, 10000, 200, true},
    {"long stall, default bound", 1000, 100000, 400, true},
};

class PeriodicTimerStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(PeriodicTimerStall, CatchesUpAtMostTheBoundAfterAStall) {
  const StallCase& c = GetParam();
  Recorder recorder;
  recorder.stallOnCall = 10;
  recorder.stallMillis = c.stallMillis;
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(recordCall, &recorder, c.periodMicros, c.catchUpMicros));
  const int ticksPerStall = c.stallMillis * 1000 / c.periodMicros;
  ASSERT_TRUE(
      eventually([&] { return recorder.calls.load() >= 11 + 2 * ticksPerStall; }, TIMER_SECONDS));
  timer.stop();

  std::vector<int64_t> starts;
  {
    std::lock_guard<std::mutex> lock(recorder.startsLock);
    starts = recorder.starts;
  }
  // A tick that starts less than a fifth of a period after the one before ran back to back.
  const int burst = longestBurst(starts, 10, c.periodMicros * 1000 / 5);
  const int bound = c.catchUpMicros / c.periodMicros;
  // The missed ticks are run back to back up to the bound (a preempted timer thread may split
  // one burst into two, never lengthen it).
  EXPECT_LE(burst, bound + 1) << c.name;
  if (c.skips) {
    EXPECT_GT(timer.stats().skippedTicks, 0u) << c.name;
    // No more is skipped than the stall's worth of ticks beyond the bound (plus rounding).
    EXPECT_LE(timer.stats().skippedTicks, static_cast<uint64_t>(ticksPerStall * 2)) << c.name;
  } else {
    EXPECT_EQ(timer.stats().skippedTicks, 0u) << c.name;
    // Made up: about as many back-to-back ticks as the stall missed.
    EXPECT_GE(burst, ticksPerStall / 2) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Stalls, PeriodicTimerStall, ::testing::ValuesIn(STALL_CASES),
                         [](const ::testing::TestParamInfo<StallCase>& info) {
                           return std::to_string(info.index);
                         });

TEST(TimerStats, PercentilesComeFromTheHistogram) {
  platform::TimerStats stats;
  EXPECT_EQ(stats.latenessPercentile(0.5), 0.0);  // no ticks yet
  stats.ticks = 100;
  stats.latenessMicros[0] = 50;
  stats.latenessMicros[3] = 49;
  stats.latenessMicros[platform::TimerStats::BUCKETS - 1] = 1;
  EXPECT_EQ(stats.latenessPercentile(0.5), 0.0);
  EXPECT_EQ(stats.latenessPercentile(0.51), 3.0);
  EXPECT_EQ(stats.latenessPercentile(0.99), 3.0);
  EXPECT_EQ(stats.latenessPercentile(1.0), platform::TimerStats::BUCKETS - 1);
}

}  // namespace
