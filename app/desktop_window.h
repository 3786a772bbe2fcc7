// Opening the game in a desktop window instead of full screen (tarnavel --window).
#pragma once

#include "platform/window.h"

// Creates the game window as a resizable desktop window with a client area of width x height
// pixels, and never touches the display mode. The display mode stored in "QVX.cfg" does not
// apply to a window; only its colour depth is taken, when the file is there, for the window's
// pixel format. The configuration program is not run when the file is missing (32 bits then).
// Shows WINDOW_FAILURE_MESSAGE (app/render_window.h) when the window cannot be made, as the
// full-screen start does. Returns true when the window, its context and the scene are ready.
// Called once, on the main thread, after every model is loaded.
bool openDesktopWindow(const char* title, platform::InstanceHandle instance, int width, int height);
