// Internal to the headless backend: whether a step has been told to fail.
#pragma once

#include "platform/headless/window_headless.h"

namespace platform::headless {

bool stepFails(Step step);

}  // namespace platform::headless
