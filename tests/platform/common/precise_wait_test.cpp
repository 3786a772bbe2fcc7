// The waits a frame limiter keeps its schedule with, and the CPU clock its benchmark reads, on
// every backend: sleepUntil never returns before its deadline, and at once for one that has
// passed; waitMessageUntil says at once that a message is waiting, runs to its deadline and never
// ends short of it when nothing comes, and ends for another thread's wakeMessageWait; the
// process's CPU time grows by what another thread burns and never goes back.
//
// No case says how late a wake may be: the machine running the tests may be busy. A wait that
// never ends shows as the test's time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/process.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "tests/platform/common/message_queue_fixture.h"

namespace {

using namespace platform;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Deadlines ahead of now, from well inside the last precise stretch to beyond it; each is tried
// a few times, for the wakes that fall at different points of the system's timer ticks.
const microseconds LEADS[] = {microseconds(100), microseconds(250), microseconds(500),
                              microseconds(1000), microseconds(1900), microseconds(2500),
                              microseconds(3700), microseconds(5000)};
constexpr int TRIES = 5;

TEST(SleepUntil, NeverReturnsBeforeTheDeadline) {
  for (const microseconds lead : LEADS) {
    for (int i = 0; i < TRIES; ++i) {
      const auto deadline = steady_clock::now() + lead;
      sleepUntil(deadline);
      const auto woke = steady_clock::now();
      EXPECT_TRUE(woke >= deadline) << lead.count() << " us ahead: woke "
                                << std::chrono::duration<double, std::micro>(deadline - woke)
                                       .count()
                                << " us early";
    }
  }
}

// A deadline long gone (even the clock's epoch) is no sleep at all; one the sleep took for a
// time to come would hang here.
TEST(SleepUntil, ADeadlineThatHasPassedReturns) {
  sleepUntil(steady_clock::now() - milliseconds(1));
  sleepUntil(steady_clock::now() - std::chrono::hours(1));
  sleepUntil(steady_clock::time_point{});
}

// On the SDL backend the video driver is the test program's choice: the dummy one where no X
// server is started (tests/platform/CMakeLists.txt), X11 on the test's own Xvfb.
using MessageWaitUntil = testsupport::MessageQueueTest;

// The limiter's deadline is far away: only the message waiting can end the wait.
TEST_F(MessageWaitUntil, AMessageWaitingEndsItAtOnce) {
  postQuitMessage(3);
  EXPECT_TRUE(waitMessageUntil(steady_clock::now() + std::chrono::seconds(60)));
  Message message;
  ASSERT_TRUE(peekMessage(message));
  EXPECT_EQ(message.number, WM_QUIT);
}

TEST_F(MessageWaitUntil, WithNothingComingItRunsToTheDeadline) {
  for (const milliseconds lead : {milliseconds(0), milliseconds(1), milliseconds(3),
                                  milliseconds(20), milliseconds(100)}) {
    const auto deadline = steady_clock::now() + lead;
    EXPECT_FALSE(waitMessageUntil(deadline)) << lead.count() << " ms";
    const auto woke = steady_clock::now();
    EXPECT_TRUE(woke >= deadline) << lead.count() << " ms ahead: returned "
                              << std::chrono::duration<double, std::micro>(deadline - woke).count()
                              << " us early";
  }
  EXPECT_FALSE(waitMessageUntil(steady_clock::now() - milliseconds(5)));
  EXPECT_EQ(drain(), 0);
}

// The wake comes while the wait watches the queue (its deadline is a minute off, so there is no
// race with the precise stretch at its end): the wait ends with "something may be waiting", and
// the wake leaves no message behind.
TEST_F(MessageWaitUntil, AnotherThreadsWakeEndsIt) {
  std::thread waker([] {
    std::this_thread::sleep_for(milliseconds(200));
    wakeMessageWait();
  });
  const bool woken = waitMessageUntil(steady_clock::now() + std::chrono::seconds(60));
  waker.join();
  EXPECT_TRUE(woken);
  EXPECT_EQ(drain(), 0);
}

// Burns the CPU on a thread of its own for `wall` of the steady clock.
void burnOnAnotherThread(steady_clock::duration wall) {
  std::thread burner([wall] {
    volatile unsigned sink = 0;
    const auto end = steady_clock::now() + wall;
    while (steady_clock::now() < end) {
      for (int i = 0; i < 10000; ++i) sink = sink + unsigned(i);
    }
  });
  burner.join();
}

// What one thread burns while the caller rests in join() counts: the whole process's time, not
// the calling thread's, in seconds (not milliseconds or 100 ns units). The bounds are loose: the
// burner shares the machine, and Windows counts in scheduler ticks.
TEST(ProcessCpuSeconds, GrowsByWhatAnotherThreadBurnsAndNeverGoesBack) {
  const double before = processCpuSeconds();
  const auto start = steady_clock::now();
  burnOnAnotherThread(milliseconds(400));
  const double wall = std::chrono::duration<double>(steady_clock::now() - start).count();
  const double after = processCpuSeconds();
  const double cores = std::thread::hardware_concurrency() > 0
                           ? double(std::thread::hardware_concurrency())
                           : 1.0;
  std::printf("Process CPU time: %.3f s more after a thread burned for %.3f s\n", after - before,
              wall);
  EXPECT_GT(after - before, 0.05) << "before " << before << " s, after " << after << " s";
  EXPECT_LT(after - before, wall * cores + 0.1) << "before " << before << " s, after " << after;

  double last = processCpuSeconds();
  for (int i = 0; i < 10000; ++i) {
    const double now = processCpuSeconds();
    ASSERT_GE(now, last) << "read " << i;
    last = now;
  }
}

}  // namespace
