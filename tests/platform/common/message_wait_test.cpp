// A loop resting in waitMessage is woken by another thread's wakeMessageWait: the wait ends with
// "something may be waiting", a wake that comes first ends the next wait, and a wake is used up
// by the wait it ends and leaves no message behind. Built for both backends (SDL on its dummy
// video driver), so the shared queue and each backend's wait are checked together.
//
// The waits are long, a minute, so that a wake that never arrives shows as a wait that returns
// false (or as the test's time-out), never as a question of how fast anything is.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/window.h"
#include "tests/platform/common/message_queue_fixture.h"

namespace {

using namespace platform;

constexpr int LONG_WAIT_MILLIS = 60000;
class MessageWait : public testsupport::MessageQueueTest {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    MessageQueueTest::SetUp();
  }
};

TEST_F(MessageWait, AnotherThreadsWakeEndsAWaitInProgress) {
  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wakeMessageWait();
  });
  const bool woken = waitMessage(LONG_WAIT_MILLIS);
  waker.join();
  EXPECT_TRUE(woken);
  EXPECT_EQ(drain(), 0) << "the wake left a message in the queue";
}

TEST_F(MessageWait, AWakeBeforeTheWaitEndsTheNextWaitOnce) {
  wakeMessageWait();
  EXPECT_TRUE(waitMessage(LONG_WAIT_MILLIS));
  EXPECT_EQ(drain(), 0);
  // Used up: with nothing else happening, the following wait runs to its time-out.
  EXPECT_FALSE(waitMessage(20));
}

}  // namespace
