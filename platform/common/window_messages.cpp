// The message queue shared by both backends: native events come in through the backend's
// pumpEvents, a posted quit comes out last, and unhandled messages get the default handling.
#include <deque>

#include "platform/common/window_backend.h"
#include "platform/virtual_keys.h"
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

MessageResult defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
  WindowProcedure procedure = backend::procedureOf(window);
  if (procedure == nullptr) return 0;
  if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & KEY_ALT_DOWN) != 0) {
    return procedure(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    return procedure(window, WM_CLOSE, 0, 0);
  }
  return 0;
}

}  // namespace platform
