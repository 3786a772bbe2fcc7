// The game's one narrow interface to the machine. game/ and model/ include no SDL or X11
// header; app/ reaches the machine only through these headers. Two backends implement them,
// chosen at link time: platform/sdl (the real one, SDL2 + POSIX) and platform/headless (for
// tests and offscreen tools: records what was asked of it and can be told to fail any step).
#pragma once

#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/gl_context.h"
#include "platform/process.h"
#include "platform/window.h"
