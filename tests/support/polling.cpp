/*
 * Polls a condition until a deadline, or sleeps; both block the calling thread.
 */
#include "tests/support/polling.h"

#include <chrono>
#include <thread>

namespace testsupport {

bool eventually(const std::function<bool()>& condition, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // One last check after the deadline, so a zero-second wait still tests the condition once.
  return condition();
}

void pause(int millis) { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }

}  // namespace testsupport
