#include "platform/window.h"

namespace platform {

// There is no pointer without a display.
void moveCursorTo(int, int) {}

}  // namespace platform
