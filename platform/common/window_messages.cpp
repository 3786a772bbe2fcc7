// The message queue shared by every backend: native events come in through the backend's
// pumpEvents, and a posted quit comes out last.
#include <chrono>
#include <deque>

#include "platform/common/window_backend.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace platform {
namespace {

std::deque<Message> pending;
bool quitPosted = false;
int quitCode = 0;

}  // namespace

bool peekMessage(Message& message) {
  backend::pumpEvents(pending);
  if (!pending.empty()) {
    message = pending.front();
    pending.pop_front();
    return true;
  }
  if (quitPosted) {
    quitPosted = false;
    message = Message{nullptr, WM_QUIT, uintptr_t(quitCode), 0};
    return true;
  }
  return false;
}

bool waitMessage(int timeoutMillis) {
  if (!pending.empty() || quitPosted) return true;
  return backend::waitForEvents(timeoutMillis < 0 ? 0 : timeoutMillis);
}

// The queue is watched in waits that end this long before the deadline at the latest; what is
// left is slept precisely. The backends' waits are to the millisecond and wake a little after
// their time-out, so the margin keeps them from overrunning the deadline. (A Windows wait is late
// by up to a scheduler tick, 15.6 ms, unless the process holds the timer at 1 ms, as the tick's
// thread does while it runs.)
constexpr auto PRECISE_STRETCH = std::chrono::microseconds(1500);

bool waitMessageUntil(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  for (;;) {
    if (!pending.empty() || quitPosted) return true;
    const auto left = deadline - steady_clock::now();
    if (left <= PRECISE_STRETCH) break;
    // Whole milliseconds, rounded down, so the wait ends inside the precise stretch.
    const int millis = int(duration_cast<milliseconds>(left - PRECISE_STRETCH).count());
    if (millis <= 0) break;
    if (backend::waitForEvents(millis)) return true;
    // Timed out (or woken early by nothing the queue will hold): look at the time again.
  }
  sleepUntil(deadline);
  return false;
}

void wakeMessageWait() { backend::wakeWaitForEvents(); }

MessageResult dispatchMessage(const Message& message) {
  WindowProcedure procedure = backend::procedureOf(message.window);
  if (procedure == nullptr) return 0;
  return procedure(message.window, message.number, message.wParam, message.lParam);
}

void postQuitMessage(int exitCode) {
  quitPosted = true;
  quitCode = exitCode;
}

}  // namespace platform
