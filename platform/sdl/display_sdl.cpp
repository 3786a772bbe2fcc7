// The display mode on SDL. SDL switches the mode with the full-screen window that asks for it,
// so changeDisplayMode checks the mode against what the display offers and holds it; the
// window created while it is held (window_sdl.cpp) is full screen in that mode, and restoring
// takes that window out of full screen, which puts the desktop mode back.
#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/display.h"
#include "platform/sdl/window_sdl_internal.h"

namespace platform {
namespace {

bool modeHeld = false;
SDL_DisplayMode heldMode{};
bool exitHooksInstalled = false;

bool ensureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// On a Wayland desktop the compositor owns the output's mode. SDL's Wayland driver offers the
// output's own size and smaller ones, and shows a full-screen window of a smaller size scaled
// to the output; XWayland (whose outputs are named "XWAYLAND0", ...) does the same for an X
// client's mode change. Neither can set the rate the output runs at, so a rate asked for is
// neither given nor refused there: the game runs at the compositor's rate.
bool compositorOwnsTheMode() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) return true;
  const char* name = SDL_GetDisplayName(0);
  return name != nullptr && std::strncmp(name, "XWAYLAND", 8) == 0;
}

// Back to the desktop mode from wherever the process is ending. SDL and X are not made for
// signal handlers, but the process is ending anyway, and a desktop left in the game's mode is
// worse than a failed attempt.
void restoreOnTheWayOut() {
  if (!modeHeld) return;
  modeHeld = false;
  sdl::leaveFullScreen();
}

void restoreAtExit() { restoreOnTheWayOut(); }

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void restoreOnFatalSignal(int signalNumber) {
  restoreOnTheWayOut();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void installExitHooks() {
  if (exitHooksInstalled) return;
  exitHooksInstalled = true;
  std::atexit(restoreAtExit);
  for (int signalNumber : FATAL_SIGNALS) {
    struct sigaction action {};
    action.sa_handler = restoreOnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace

std::vector<DisplayMode> availableDisplayModes() {
  std::vector<DisplayMode> modes;
  if (!ensureVideo()) return modes;
  // Where no rate can be chosen, the modes are listed as reporting none (0).
  const bool anyRate = compositorOwnsTheMode();
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    modes.push_back({mode.w, mode.h, int(SDL_BITSPERPIXEL(mode.format)),
                     anyRate ? 0 : mode.refresh_rate});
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
    const bool desktopRate = mode.refreshRate == 0 && candidate.refresh_rate == desktop.refresh_rate;
    if (exactRate || desktopRate || !found) {
      chosen = candidate;
      found = true;
      if (exactRate || desktopRate) break;
    }
  }
  if (!found) return false;
  SDL_DisplayMode closest = chosen;
  heldMode = closest;
  modeHeld = true;
  installExitHooks();
  return true;
}

bool restoreDisplayMode() {
  if (!modeHeld) return true;
  modeHeld = false;
  return sdl::leaveFullScreen();
}

namespace sdl {

bool heldDisplayMode(SDL_DisplayMode& mode) {
  if (!modeHeld) return false;
  mode = heldMode;
  return true;
}

}  // namespace sdl
}  // namespace platform
