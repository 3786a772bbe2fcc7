// What the headless backend's context book (gl_context_headless.cpp) asks of each system's
// offscreen half: OSMesa's on Linux (linux/offscreen_gl.cpp), WGL's in the Windows build
// (windows/offscreen_gl_win32.cpp). Internal to the headless backend.
#pragma once

namespace platform::backend {

// True when some OpenGL context of this system's offscreen kind is current on the calling
// thread: one a test or a tool made, the backend's windows and contexts being only recorded.
bool offscreenContextIsCurrent();

}  // namespace platform::backend
