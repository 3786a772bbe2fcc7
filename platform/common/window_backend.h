// What the shared message queue asks of a backend. Internal to platform/.
#pragma once

#include <deque>

#include "platform/window.h"

namespace platform::backend {

// Translates every native event waiting into window messages appended to `queue`. Never waits.
void pumpEvents(std::deque<Message>& queue);

// Waits until a native event is waiting, or for timeoutMillis at most; true when one is.
bool waitForEvents(int timeoutMillis);
// Ends the waitForEvents in progress, or the next one. Any thread.
void wakeWaitForEvents();

// The procedure of the window's class; null for an unknown window.
WindowProcedure procedureOf(WindowHandle window);

}  // namespace platform::backend
