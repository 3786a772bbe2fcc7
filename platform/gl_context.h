// The rendering context as seen by code that draws.
#pragma once

namespace platform {

// True when an OpenGL context is current on the calling thread.
bool glContextIsCurrent();

}  // namespace platform
