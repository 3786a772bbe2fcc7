// PeriodicTimer on Linux: batched ticks cost the timer thread one wake a batch, counted by the
// kernel (/proc), and one a tick again after the switch back. The cases every backend's timer
// shares are in ../common/periodic_timer_test.cpp, built into the same program.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/timer.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"

namespace {

using testsupport::eventually;

// How long a wait for the timer's calls may take. The generous limit only keeps a broken timer
// from hanging the suite; no test measures how soon the condition came true.
constexpr int TIMER_SECONDS = 30;

std::atomic<pid_t> tickThread{0};
std::atomic<int> countedTicks{0};
void countTick(void*) {
  tickThread.store(static_cast<pid_t>(syscall(SYS_gettid)));
  countedTicks.fetch_add(1);
}

TEST(PeriodicTimerLinux, BatchedWakesRunEveryTickWithATenthOfTheWakeUps) {
  platform::PeriodicTimer timer;
  ASSERT_TRUE(timer.start(countTick, nullptr));
  timer.setTicksPerWake(10);
  ASSERT_TRUE(eventually([&] { return countedTicks.load() >= 20; }, TIMER_SECONDS));
  const pid_t thread = tickThread.load();
  // The timer thread's voluntary context switches so far: one per sleep it wakes from.
  auto wakeUps = [thread] { return testsupport::threadWakeUps(getpid(), thread); };
  const long switchesBefore = wakeUps();
  const int ticksBefore = countedTicks.load();
  ASSERT_TRUE(eventually([&] { return countedTicks.load() >= ticksBefore + 500; }, TIMER_SECONDS));
  const long switches = wakeUps() - switchesBefore;
  const int ticks = countedTicks.load() - ticksBefore;
  // One sleep per batch of ten: at most a tenth of the ticks, plus the batch cut at either end
  // of the count (the two counts are read one after the other). A late wake runs more ticks and
  // so only lowers the count. Measured: 50 or 51 wakes for about 500 ticks; a wake per tick
  // would be five hundred, one per five ticks a hundred.
  EXPECT_GE(switchesBefore, 0);
  EXPECT_LE(switches, ticks / 10 + 2) << switches << " wakes for " << ticks << " ticks";

  // Back to one wake per tick.
  timer.setTicksPerWake(1);
  ASSERT_TRUE(
      eventually([&] { return countedTicks.load() >= ticksBefore + ticks + 20; }, TIMER_SECONDS));
  const long switchesAfter = wakeUps();
  const int ticksAfter = countedTicks.load();
  ASSERT_TRUE(eventually([&] { return countedTicks.load() >= ticksAfter + 200; }, TIMER_SECONDS));
  // Measured: 199 or 200 wakes for 200 ticks alone or beside two busy loops, and down to 150
  // for 203 while other tests ran beside it: a wake later than a period runs the ticks due on
  // one wake. A third still tells one wake per tick from batches of ten left in force.
  const long wakesAfter = wakeUps() - switchesAfter;
  const int ticksRun = countedTicks.load() - ticksAfter;
  EXPECT_GT(wakesAfter, ticksRun / 3) << wakesAfter << " wakes for " << ticksRun << " ticks";
  timer.stop();
}

}  // namespace
