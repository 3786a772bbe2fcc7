// The message queue shared by every backend: native events come in through the backend's
// pumpEvents, and a posted quit comes out last.
#include <deque>

#include "platform/common/window_backend.h"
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
