// The game's only window: the full-screen display mode, the window with its drawing surface and
// pixel format, the OpenGL context, and the window procedure that turns window messages into the
// shell's keys, the key table, the active flag, viewport changes and quit requests.
//
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "app/viewport.h"  // resizeViewport, called on WM_SIZE
#include "platform/window.h"

// The window class every game window is registered under.
constexpr const char* WINDOW_CLASS_NAME = "OpenGL";

extern platform::InstanceHandle instanceHandle;  // the program's own instance
extern platform::WindowHandle windowHandle;      // the game window; null while none
extern platform::SurfaceHandle deviceContext;    // its drawing surface; the main loop swaps it
extern platform::GlContextHandle renderContext;  // current on the main thread while held
extern uint8_t fullScreen;                       // 1 from the start; 0 for --window
// 1 while the window is not minimised; the main loop draws only while it is set.
extern uint8_t appActive;
extern platform::PixelFormatRequest pixelFormat;  // the pixel format asked for the window
// The size, depth and rate the last createRenderWindow was asked for (a rate of 0 also for a
// desktop window, which leaves the display mode alone).
extern platform::DisplayMode windowMode;

// Builds the window step by step: class, display mode, hidden cursor, window, surface, pixel
// format, context made current, window shown and focused, viewport, then initScene. On a
// failure, releases what the earlier steps took and returns false without a message of its own
// (the caller reports it). width x height is the display mode and the client size in pixels,
// colourBits 16 or 32, refreshRate in Hz (0: the display's default). With fullScreenFlag 0 the
// display mode and the cursor are left alone and the window is a resizable desktop window of
// that client size. Called once, on the main thread.
bool createRenderWindow(const char* title, platform::InstanceHandle instance, int width, int height,
                        int colourBits, int refreshRate, uint8_t fullScreenFlag);

// What the "SHUTDOWN ERROR" box says first when the game window cannot be made.
constexpr const char* WINDOW_FAILURE_MESSAGE = "AHH... It blew up creating the window!";

// The text of the "SHUTDOWN ERROR" box shown when createRenderWindow failed:
// WINDOW_FAILURE_MESSAGE, then, when the failure has more to say (a refused display mode: which
// mode, what the display offers at that size and which program chooses another), that below it.
std::string windowFailureText();

// Restores the display mode and the cursor, then releases the context, the surface, the window
// and the class, trying every step and showing each failure in its own "SHUTDOWN ERROR" box.
// Handles are null afterwards, so no handle is ever released twice. Main thread: at shutdown,
// or when a step of window creation fails.
void destroyRenderWindow();

// The window procedure of the game's window class: WM_ACTIVATE (which also holds the sound while
// minimised), WM_SIZE, WM_CLOSE, WM_KEYDOWN, WM_KEYUP and the screen-saver and monitor-power
// requests; everything else goes to the default handling. A WM_KEYDOWN that is a new press (not
// an auto-repeat) goes to the shell's keys first (app/shell_keys.h: P and Pause pause, M switches
// the sound, F12 takes a screenshot); then every key down sets its entry of the key table, and
// a press of any key but the shell's is recorded for the next tick. Main thread, for each message
// the main loop dispatches.
platform::MessageResult windowProc(platform::WindowHandle window, uint32_t message,
                                   uintptr_t wParam, intptr_t lParam);
