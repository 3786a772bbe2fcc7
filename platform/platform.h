// The game's one narrow interface to the machine, header by header. game/ and model/ include no
// SDL or X11 header; app/ reaches the machine only through these headers. Backends implement
// them, chosen per program at link time with tarnavel_use_backend: platform/sdl (the real one on
// Linux, SDL2 + POSIX), platform/win32 (the real one on Windows, native Win32) and
// platform/headless (for tests and offscreen tools: records what was asked of it and can be told
// to fail any step). Code includes the one header it needs; this one includes all.
#pragma once

#include "platform/audio.h"              // the sound output and its callback
#include "platform/background_thread.h"  // threads that take only spare CPU time
#include "platform/console.h"            // the console a windowed program was started from
#include "platform/dialogs.h"            // modal message boxes
#include "platform/dib_conversion.h"     // device-independent bitmap pixels to 24-bit rows
#include "platform/display.h"            // the display modes, the game's mode and its restore
#include "platform/files.h"              // whole files mapped read-only
#include "platform/folders.h"            // the data's folder and the player's settings file
#include "platform/gl_context.h"         // whether a rendering context is current
#include "platform/little_endian.h"      // the little-endian fields of the files the game reads
#include "platform/pad_keys.h"           // the keys the game pads' controls give
#include "platform/pictures.h"           // the player's pictures folder
#include "platform/power.h"              // the display kept awake while the game is played
#include "platform/process.h"            // launching a program and waiting for it
#include "platform/rumble.h"             // the pads' rumble motors
#include "platform/signals.h"            // signal handlers: the endings a run takes down cleanly
#include "platform/timer.h"              // the periodic 1 ms simulation timer
#include "platform/virtual_keys.h"       // Windows-style virtual-key codes
#include "platform/window.h"             // window, GL context, buffer swap and the message queue
