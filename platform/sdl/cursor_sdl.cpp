#include <SDL.h>

#include "platform/window.h"

namespace platform {

void moveCursorTo(int x, int y) { SDL_WarpMouseGlobal(x, y); }

}  // namespace platform
