// The timer's schedule on a clock the test moves: each tick's time is known exactly, so the
// schedule's promises are checked to the nanosecond without a thread or a real sleep. Absolute
// deadlines that never drift, a short stall made up back to back, a long one dropped, batched
// wakes whose length is no stall, and a change of batch that takes effect at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/common/tick_schedule.h"

namespace {

constexpr int64_t MS = 1000000;
constexpr int64_t PERIOD = 1 * MS;
constexpr int64_t CATCH_UP = 100 * MS;
constexpr int64_t START = 5000 * MS;

// A clock that stands still until a sleep or a tick moves it. A sleep wakes exactly at its
// deadline unless the test has planned a new batch for that moment.
class FakeClock final : public platform::backend::TickClock {
 public:
  int64_t now = START;
  std::vector<int64_t> sleeps;  // each sleep's deadline
  // At planChangeAt (when a sleep spans it), the plan turns to ticksPerWake = newBatch.
  int64_t planChangeAt = -1;
  int newBatch = 1;
  std::atomic<int>* ticksPerWake = nullptr;
  std::atomic<uint32_t>* planChanges = nullptr;

  int64_t nowNanos() override { return now; }

  bool sleepUntil(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) override {
    sleeps.push_back(deadline);
    if (plan.load() != seen) return true;
    if (planChangeAt >= now && planChangeAt < deadline) {
      now = planChangeAt;
      planChangeAt = -1;
      ticksPerWake->store(newBatch);
      planChanges->fetch_add(1);
      return true;
    }
    if (now < deadline) now = deadline;
    return false;
  }
};

// Runs the schedule for `ticks` ticks. A tick lasts `tickNanos` on the clock, and the tick
// numbered `stallTick` (0-based) lasts `stallNanos` instead. Returns when each tick began.
struct ScheduleRun {
  FakeClock clock;
  std::atomic<bool> running{true};
  std::atomic<int> ticksPerWake{1};
  std::atomic<uint32_t> planChanges{0};
  platform::TimerStats stats;
  std::vector<int64_t> tickTimes;
  int ticks = 0;
  int64_t tickNanos = 0;
  int stallTick = -1;
  int64_t stallNanos = 0;

  explicit ScheduleRun(int ticksToRun, int batch = 1) : ticks(ticksToRun) {
    ticksPerWake.store(batch);
    clock.ticksPerWake = &ticksPerWake;
    clock.planChanges = &planChanges;
  }

  static void onTick(void* user) {
    auto* run = static_cast<ScheduleRun*>(user);
    const int tick = static_cast<int>(run->tickTimes.size());
    run->tickTimes.push_back(run->clock.now);
    run->clock.now += tick == run->stallTick ? run->stallNanos : run->tickNanos;
    if (static_cast<int>(run->tickTimes.size()) == run->ticks) run->running.store(false);
  }

  void go() {
    platform::backend::runTickSchedule(
        clock, platform::backend::TickPlan{running, ticksPerWake, planChanges}, PERIOD, CATCH_UP,
        &ScheduleRun::onTick, this, stats);
  }

  // When the tick numbered `tick` was due on the schedule that began at START.
  static int64_t deadline(int tick) { return START + (tick + 1) * PERIOD; }
};

TEST(TickSchedule, KeepsAbsoluteDeadlinesHoweverLongEachTickTakes) {
  for (const int64_t tickNanos : {int64_t{0}, int64_t{300000}, int64_t{999000}}) {
    SCOPED_TRACE(tickNanos);
    ScheduleRun run(500);
    run.tickNanos = tickNanos;
    run.go();
    ASSERT_EQ(run.tickTimes.size(), 500u);
    for (int i = 0; i < 500; ++i)
      ASSERT_EQ(run.tickTimes[i], ScheduleRun::deadline(i)) << "tick " << i;
    EXPECT_EQ(run.stats.ticks, 500u);
    EXPECT_EQ(run.stats.wakes, 500u);
    EXPECT_EQ(run.stats.skippedTicks, 0u);
    EXPECT_EQ(run.stats.latenessMicros[0], 500u);
  }
}

TEST(TickSchedule, MakesUpAStallWithinTheBoundAndDropsALongerOne) {
  struct Case {
    int64_t stall;
    uint64_t skipped;
  };
  // Tick 9 starts at 10 ms; the schedule is behind from the 11 ms deadline on.
  // Late by exactly the bound is made up; a period more is dropped.
  for (const Case& c : {Case{50 * MS, 0}, Case{CATCH_UP + PERIOD, 0},
                        Case{CATCH_UP + 2 * PERIOD, 101}, Case{250 * MS, 249}}) {
    SCOPED_TRACE(c.stall);
    ScheduleRun run(400);
    run.stallTick = 9;
    run.stallNanos = c.stall;
    run.go();
    const int64_t stallEnd = ScheduleRun::deadline(9) + c.stall;
    EXPECT_EQ(run.stats.skippedTicks, c.skipped);
    EXPECT_EQ(run.stats.ticks, 400u);
    if (c.skipped == 0) {
      // Every tick the stall held up runs at its end, back to back, then the rhythm goes on.
      const int owed = static_cast<int>(c.stall / PERIOD);
      for (int i = 10; i < 10 + owed; ++i) ASSERT_EQ(run.tickTimes[i], stallEnd) << "tick " << i;
      for (int i = 10 + owed; i < 400; ++i) {
        ASSERT_EQ(run.tickTimes[i], ScheduleRun::deadline(i)) << "tick " << i;
      }
    } else {
      // The missed ticks are forgotten: the next tick at the stall's end, the rhythm from there.
      for (int i = 10; i < 400; ++i) {
        ASSERT_EQ(run.tickTimes[i], stallEnd + (i - 10) * PERIOD) << "tick " << i;
      }
    }
  }
}

TEST(TickSchedule, BatchedWakesRunTheirTicksAtTheLastOnesDeadlineAndAreNoStall) {
  // A batch of 10 and one longer than the catch-up bound: the same ticks at the same pace, one
  // wake for each batch, nothing dropped.
  for (const int batch : {10, 250}) {
    SCOPED_TRACE(batch);
    ScheduleRun run(4 * batch, batch);
    run.go();
    EXPECT_EQ(run.stats.ticks, static_cast<uint64_t>(4 * batch));
    EXPECT_EQ(run.stats.wakes, 4u);
    EXPECT_EQ(run.stats.skippedTicks, 0u);
    for (int i = 0; i < 4 * batch; ++i) {
      const int last = (i / batch + 1) * batch - 1;
      ASSERT_EQ(run.tickTimes[i], ScheduleRun::deadline(last)) << "tick " << i;
    }
  }
}

TEST(TickSchedule, AStallInABatchedWakeIsCountedFromTheWake) {
  // Batches of 10: the first wake at 10 ms runs ticks 0..9; tick 3 stalls. Within the bound
  // nothing is dropped; beyond it the rest is forgotten from the stall's end.
  struct Case {
    int64_t stall;
    bool dropped;
  };
  for (const Case& c : {Case{90 * MS, false}, Case{150 * MS, true}}) {
    SCOPED_TRACE(c.stall);
    ScheduleRun run(40, 10);
    run.stallTick = 3;
    run.stallNanos = c.stall;
    run.go();
    const int64_t stallEnd = ScheduleRun::deadline(9) + c.stall;
    EXPECT_EQ(run.tickTimes[4], stallEnd);
    EXPECT_EQ(run.stats.skippedTicks > 0, c.dropped);
  }
}

TEST(TickSchedule, ANewBatchTakesEffectAtOnceWithTheOwedTicksRunAndNoneDropped) {
  struct Case {
    int from;
    int to;
    int64_t changeAt;
  };
  // Minimised then restored: asleep on a batch of 1000, woken at 300 ms by the batch of 1. And
  // the other way: asleep for one tick, then told to batch 50.
  for (const Case& c : {Case{1000, 1, ScheduleRun::deadline(299)},
                        Case{1, 50, ScheduleRun::deadline(20) - 400000}}) {
    SCOPED_TRACE(c.from);
    ScheduleRun run(400, c.from);
    run.clock.planChangeAt = c.changeAt;
    run.clock.newBatch = c.to;
    run.go();
    EXPECT_EQ(run.stats.skippedTicks, 0u);
    ASSERT_EQ(run.tickTimes.size(), 400u);
    // Before the change, the old plan; a batch asleep at the change runs its owed ticks then.
    for (int i = 0; i < 400; ++i) {
      ASSERT_GE(run.tickTimes[i], ScheduleRun::deadline(i)) << "tick " << i;
      if (ScheduleRun::deadline(i) > c.changeAt) continue;
      const int64_t batchEnd = ScheduleRun::deadline((i / c.from + 1) * c.from - 1);
      ASSERT_EQ(run.tickTimes[i], std::min(batchEnd, c.changeAt)) << "tick " << i;
    }
    // After it, the new plan: each wake's ticks at the deadline of the last of its batch.
    for (int i = 0; i < 400; ++i) {
      if (ScheduleRun::deadline(i) <= c.changeAt) continue;
      const int first = static_cast<int>((c.changeAt - START) / PERIOD);
      const int last = first + ((i - first) / c.to + 1) * c.to - 1;
      ASSERT_EQ(run.tickTimes[i], ScheduleRun::deadline(last)) << "tick " << i;
    }
  }
}

TEST(TickSchedule, StopsWithoutAnotherTickWhenStoppedDuringASleep) {
  ScheduleRun run(1000000, 100);
  run.clock.planChangeAt = ScheduleRun::deadline(50);
  run.clock.newBatch = 100;
  // The plan change stands for stop(): running turns false as the sleep ends.
  struct StopOnWake final : platform::backend::TickClock {
    ScheduleRun* run = nullptr;
    int64_t nowNanos() override { return run->clock.now; }
    bool sleepUntil(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) override {
      const bool changed = run->clock.sleepUntil(deadline, plan, seen);
      if (changed) run->running.store(false);
      return changed;
    }
  } clock;
  clock.run = &run;
  platform::backend::runTickSchedule(
      clock, platform::backend::TickPlan{run.running, run.ticksPerWake, run.planChanges}, PERIOD,
      CATCH_UP, &ScheduleRun::onTick, &run, run.stats);
  EXPECT_TRUE(run.tickTimes.empty());
  EXPECT_EQ(run.stats.wakes, 1u);
}

}  // namespace
