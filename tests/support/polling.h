// Waiting for something another process or thread does. Test thread; no test measures how soon
// the condition came true.
#pragma once

#include <functional>

namespace testsupport {

// Polls `condition` every tenth of a second until it holds; false if it never did within
// `seconds`. The limit only keeps a broken program from hanging the suite.
bool eventually(const std::function<bool()>& condition, int seconds = 30);

// Sleeps for `millis` milliseconds: a key held, or a moment for the program to act on it.
void pause(int millis);

}  // namespace testsupport
