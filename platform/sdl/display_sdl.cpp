// The display mode on SDL. SDL switches the mode with the full-screen window that asks for it,
// so changeDisplayMode checks the mode against what the display offers and holds it; the
// window created while it is held (window_sdl.cpp) is full screen in that mode, and restoring
// takes that window out of full screen, which puts the desktop mode back. On X11 a guardian
// process started before the first change puts the desktop mode back when the game ends any
// other way (posix/mode_guardian.h); no signal handler touches SDL or X.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/display.h"
#include "platform/posix/mode_guardian.h"
#include "platform/sdl/window_sdl_internal.h"

namespace platform {
namespace {

bool modeHeld = false;
SDL_DisplayMode heldMode{};
bool exitHookInstalled = false;

bool ensureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool compositorOwnsTheMode() {
  return sdl::compositorOwnsTheMode(SDL_GetCurrentVideoDriver(), SDL_GetDisplayName(0));
}

bool desktopModeNeedsGuarding() {
  return sdl::desktopModeNeedsGuarding(SDL_GetCurrentVideoDriver(), SDL_GetDisplayName(0));
}

// Starts the guardian that puts `desktop` back should the process end without restoring it.
void guardDesktopMode(const SDL_DisplayMode& desktop) {
  if (!desktopModeNeedsGuarding()) return;
  if (!posix::startModeGuardian({desktop.w, desktop.h, desktop.refresh_rate})) {
    SDL_Log(
        "The display-mode guardian (%s) could not be started: a crash would leave the "
        "display in the game's mode.",
        posix::MODE_GUARDIAN_NAME);
  }
}

// Normal exits that skip restoreDisplayMode still put the mode back here; every other ending is
// the guardian's.
void restoreAtExit() {
  if (!modeHeld) return;
  modeHeld = false;
  if (sdl::leaveFullScreen()) {
    posix::modeGuardianRestored();
  } else {
    posix::abandonModeGuardian();
  }
}

void installExitHook() {
  if (exitHookInstalled) return;
  exitHookInstalled = true;
  std::atexit(restoreAtExit);
}

}  // namespace

namespace sdl {

// On a Wayland desktop the compositor owns the output's mode. SDL's Wayland driver offers the
// output's own size and smaller ones, and shows a full-screen window of a smaller size scaled
// to the output; XWayland (whose outputs are named "XWAYLAND0", ...) does the same for an X
// client's mode change. Neither can set the rate the output runs at, so a rate asked for is
// neither given nor refused there: the game runs at the compositor's rate.
bool compositorOwnsTheMode(const char* driver, const char* displayName) {
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) return true;
  return displayName != nullptr && std::strncmp(displayName, "XWAYLAND", 8) == 0;
}

// Only when the mode is changed by the X server for everyone is there something to put back
// after the game has gone: a Wayland compositor owns the mode and drops the game's with it.
bool desktopModeNeedsGuarding(const char* driver, const char* displayName) {
  return driver != nullptr && std::strcmp(driver, "x11") == 0 &&
         !compositorOwnsTheMode(driver, displayName);
}

}  // namespace sdl

std::vector<DisplayMode> availableDisplayModes() {
  std::vector<DisplayMode> modes;
  if (!ensureVideo()) return modes;
  // Where no rate can be chosen, the modes are listed as reporting none (0).
  const bool anyRate = compositorOwnsTheMode();
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    modes.push_back(
        {mode.w, mode.h, int(SDL_BITSPERPIXEL(mode.format)), anyRate ? 0 : mode.refresh_rate});
  }
  return modes;
}

bool desktopDisplayMode(DisplayMode& mode) {
  if (!ensureVideo()) return false;
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
  mode = {desktop.w, desktop.h, int(SDL_BITSPERPIXEL(desktop.format)), desktop.refresh_rate};
  return true;
}

bool changeDisplayMode(const DisplayMode& mode) {
  if (!ensureVideo()) return false;
  if (!displayOffersMode(availableDisplayModes(), mode)) return false;
  // The exact SDL mode to ask for: that resolution at the requested rate, or, for a rate of 0
  // or a display that reports none, at the desktop's rate when it offers that, else the first.
  SDL_DisplayMode desktop{};
  SDL_GetDesktopDisplayMode(0, &desktop);
  SDL_DisplayMode chosen{};
  bool found = false;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode candidate{};
    if (SDL_GetDisplayMode(0, i, &candidate) != 0) continue;
    if (candidate.w != mode.width || candidate.h != mode.height) continue;
    const bool exactRate = mode.refreshRate != 0 && candidate.refresh_rate == mode.refreshRate;
    const bool desktopRate = mode.refreshRate == 0 &&
                             candidate.refresh_rate == desktop.refresh_rate;
    if (exactRate || desktopRate || !found) {
      chosen = candidate;
      found = true;
      if (exactRate || desktopRate) break;
    }
  }
  if (!found) return false;
  SDL_DisplayMode closest = chosen;
  guardDesktopMode(desktop);
  heldMode = closest;
  modeHeld = true;
  installExitHook();
  return true;
}

bool restoreDisplayMode() {
  if (!modeHeld) return true;
  modeHeld = false;
  if (!sdl::leaveFullScreen()) {
    posix::abandonModeGuardian();  // it puts the mode back now
    return false;
  }
  posix::modeGuardianRestored();
  return true;
}

int displayRefreshRate() {
  if (!ensureVideo()) return 0;
  // The mode the display runs in now, which is the game's while its full-screen window holds
  // one: SDL reads it back from the server after each change.
  SDL_Window* window = sdl::gameNativeWindow();
  int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  if (index < 0) index = 0;
  SDL_DisplayMode current{};
  if (SDL_GetCurrentDisplayMode(index, &current) != 0) return 0;
  return current.refresh_rate > 0 ? current.refresh_rate : 0;
}

namespace sdl {

bool heldDisplayMode(SDL_DisplayMode& mode) {
  if (!modeHeld) return false;
  mode = heldMode;
  return true;
}

}  // namespace sdl
}  // namespace platform
