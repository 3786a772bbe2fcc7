#include "app/render_window.h"

#include "app/game_log.h"
#include "app/game_sound.h"
#include "app/refused_mode.h"
#include "app/shell_keys.h"
#include "game/game_state.h"
#include "game/pause.h"
#include "game/scene.h"
#include "platform/display.h"

platform::InstanceHandle instanceHandle = nullptr;
platform::WindowHandle windowHandle = nullptr;
platform::SurfaceHandle deviceContext = nullptr;
platform::GlContextHandle renderContext = nullptr;
uint8_t fullScreen = 1;
uint8_t appActive = 1;
platform::PixelFormatRequest pixelFormat;
platform::DisplayMode windowMode;

namespace {

// Releases what is held and reports failure: the end of every failed creation step after the
// display mode has changed.
bool failCreation() {
  destroyRenderWindow();
  return false;
}

void shutdownError(const char* text) {
  showGameMessage(text, "SHUTDOWN ERROR", platform::MessageIcon::Information);
}

// What the last createRenderWindow found wrong, for its caller's box; empty when it has no more
// to say than that the window could not be made.
std::string creationFailure;

}  // namespace

std::string windowFailureText() {
  std::string text = WINDOW_FAILURE_MESSAGE;
  if (!creationFailure.empty()) text += "\n\n" + creationFailure;
  return text;
}

bool createRenderWindow(const char* title, platform::InstanceHandle instance, int width, int height,
                        int colourBits, int refreshRate, uint8_t fullScreenFlag) {
  (void)instance;  // the same program as currentInstance()
  fullScreen = fullScreenFlag;
  instanceHandle = platform::currentInstance();
  windowMode = platform::DisplayMode{width, height, colourBits, refreshRate};
  creationFailure.clear();

  if (!platform::registerWindowClass(WINDOW_CLASS_NAME, windowProc, instanceHandle)) return false;

  if (fullScreen) {
    // A refused mode leaves the class registered and the cursor visible. Besides the caller's
    // box, standard error says which mode and what the display offers instead.
    if (!platform::changeDisplayMode(windowMode)) {
      creationFailure = reportRefusedMode(windowMode);
      return false;
    }
    platform::hideCursor();
  }

  // Full screen, the window is a borderless popup, so its outer size is the client size
  // width x height; otherwise it is an ordinary desktop window the player may resize.
  windowHandle = fullScreen ? platform::createWindow(WINDOW_CLASS_NAME, title, width, height,
                                                     instanceHandle)
                            : platform::createResizableWindow(WINDOW_CLASS_NAME, title, width,
                                                              height, instanceHandle);
  if (windowHandle == nullptr) return failCreation();

  pixelFormat = platform::PixelFormatRequest{};
  pixelFormat.colourBits = colourBits;
  pixelFormat.depthBits = 16;
  pixelFormat.doubleBuffered = true;
  deviceContext = platform::acquireSurface(windowHandle);
  if (deviceContext == nullptr) return failCreation();

  const int format = platform::choosePixelFormat(deviceContext, pixelFormat);
  if (format == 0) return failCreation();
  if (!platform::setPixelFormat(deviceContext, format, pixelFormat)) return failCreation();

  renderContext = platform::createGlContext(deviceContext);
  if (renderContext == nullptr) return failCreation();
  if (!platform::makeGlContextCurrent(deviceContext, renderContext)) return failCreation();

  platform::showWindow(windowHandle);
  platform::bringToFront(windowHandle);
  platform::setKeyboardFocus(windowHandle);

  resizeViewport(width, height);

  if (!initScene()) return failCreation();
  return true;
}

void destroyRenderWindow() {
  if (fullScreen) {
    platform::restoreDisplayMode();
    platform::showCursor();
  }

  if (renderContext != nullptr) {
    if (!platform::makeGlContextCurrent(nullptr, nullptr)) {
      shutdownError("Release Of DC And RC Failed.");
    }
    if (!platform::deleteGlContext(renderContext)) {
      shutdownError("Release Rendering Context Failed.");
    }
    renderContext = nullptr;
  }

  if (deviceContext != nullptr) {
    if (!platform::releaseSurface(windowHandle, deviceContext)) {
      shutdownError("Release Device Context Failed.");
    }
    deviceContext = nullptr;
  }

  if (windowHandle != nullptr) {
    if (!platform::destroyWindow(windowHandle)) shutdownError("Could Not Release hWnd.");
    windowHandle = nullptr;
  }

  if (!platform::unregisterWindowClass(WINDOW_CLASS_NAME, instanceHandle)) {
    shutdownError("Could Not Unregister Class.");
  }
}

platform::MessageResult windowProc(platform::WindowHandle window, uint32_t message,
                                   uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::WM_ACTIVATE:
      // Only the minimised flag counts: a window behind another program keeps drawing.
      appActive = ((wParam >> 16) & 0xFFFF) == 0 ? 1 : 0;
      setSoundMinimised(appActive == 0);  // the sound fades out, and back on restore
      return 0;
    case platform::WM_SYSCOMMAND:
      if (wParam == platform::SC_SCREENSAVE || wParam == platform::SC_MONITORPOWER) return 0;
      break;
    case platform::WM_CLOSE: platform::postQuitMessage(0); return 0;
    case platform::WM_KEYDOWN:
      // The shell's own keys act first (sound, pause, screenshot): a pause key decides whether
      // this press and the ones after it reach the tick.
      if ((lParam & platform::KEY_WAS_DOWN) == 0) onKeyPress(wParam);
      if (wParam < 256) {
        keys[wParam] = 1;
        // Seen by the next tick even if let go before it.
        if (!isShellKey(wParam)) recordKeyPress(static_cast<uint8_t>(wParam));
      }
      return 0;
    case platform::WM_KEYUP:
      if (wParam < 256) keys[wParam] = 0;
      return 0;
    case platform::WM_SIZE:
      resizeViewport(int(uintptr_t(lParam) & 0xFFFF), int((uintptr_t(lParam) >> 16) & 0xFFFF));
      return 0;
    default: break;
  }
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}
