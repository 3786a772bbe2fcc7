// What the periodic timer asks of a backend. Internal to platform/.
#pragma once

namespace platform::backend {

// Whether the timer's thread may be started now. The real machines always let it try (and a
// thread that cannot be made fails the start all the same); the headless backend can be told
// to refuse, so that the game's handling of a timer that cannot start is testable. Asked as the
// timer starts, on the thread that starts it.
bool timerThreadMayStart();

}  // namespace platform::backend
