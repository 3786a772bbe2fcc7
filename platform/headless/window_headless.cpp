// The headless window system: keeps the book of what is held, fails on request, draws nothing.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "platform/common/window_backend.h"
#include "platform/headless/headless_steps.h"
#include "platform/headless/window_headless.h"

namespace platform {

struct WindowObject {
  std::string className;
};
struct SurfaceObject {
  WindowHandle window = nullptr;
};
struct GlContextObject {
  int unused = 0;
};
struct InstanceObject {
  int unused = 0;
};

namespace {

using headless::WindowStep;

InstanceObject thisInstance;
WindowObject theWindow;
SurfaceObject theSurface;
GlContextObject theContext;

std::map<std::string, WindowProcedure> classes;
headless::WindowSystemState state;
std::vector<std::string> callLog;
std::vector<WindowStep> failures;
std::vector<DisplayMode> offeredModes;
std::deque<Message> desktopInput;
// A wake for the wait in progress or the next one; the only state another thread touches.
std::mutex wakeLock;
std::condition_variable wakeSignal;
bool wakeRequested = false;

void log(const std::string& line, bool ok = true) {
  callLog.push_back(ok ? line : line + " failed");
}

std::string describe(const DisplayMode& mode) {
  char text[64];
  std::snprintf(text, sizeof text, "%dx%dx%d@%d", mode.width, mode.height, mode.colourBits,
                mode.refreshRate);
  return text;
}

WindowHandle currentWindow() { return state.windowExists ? &theWindow : nullptr; }

}  // namespace

namespace headless {

bool stepFails(WindowStep step) {
  return std::find(failures.begin(), failures.end(), step) != failures.end();
}

void failStep(WindowStep step) { failures.push_back(step); }
void clearStepFailures() { failures.clear(); }
WindowSystemState windowSystemState() { return state; }
const std::vector<std::string>& windowCallLog() { return callLog; }

void resetWindowSystem() {
  classes.clear();
  state = WindowSystemState{};
  callLog.clear();
  failures.clear();
  offeredModes.clear();
  desktopInput.clear();
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    wakeRequested = false;
  }
  Message discard;
  while (peekMessage(discard)) {
  }
}

void setOfferedDisplayModes(const std::vector<DisplayMode>& modes) { offeredModes = modes; }

void queueDesktopMessage(const Message& message) { desktopInput.push_back(message); }

}  // namespace headless

namespace backend {

void pumpEvents(std::deque<Message>& queue) {
  while (!desktopInput.empty()) {
    Message message = desktopInput.front();
    desktopInput.pop_front();
    if (message.window == nullptr) message.window = currentWindow();
    queue.push_back(message);
  }
}

bool waitForEvents(int timeoutMillis) {
  ++state.messageWaits;
  if (!desktopInput.empty()) return true;
  // Desktop input is queued by the caller's own thread, so nothing arrives while waiting but a
  // wake from another thread. Rest for the time-out, or until woken, as a real queue would.
  std::unique_lock<std::mutex> lock(wakeLock);
  const bool woken = wakeSignal.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                                         [] { return wakeRequested; });
  if (woken) {
    wakeRequested = false;
    ++state.messageWaitsWoken;
  }
  return woken || !desktopInput.empty();
}

void wakeWaitForEvents() {
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    wakeRequested = true;
  }
  wakeSignal.notify_one();
}

WindowProcedure procedureOf(WindowHandle window) {
  if (window != &theWindow || !state.windowExists) return nullptr;
  auto found = classes.find(theWindow.className);
  return found == classes.end() ? nullptr : found->second;
}

}  // namespace backend

InstanceHandle currentInstance() { return &thisInstance; }

bool registerWindowClass(const char* className, WindowProcedure procedure, InstanceHandle) {
  bool ok = !headless::stepFails(WindowStep::RegisterClass) && className != nullptr &&
            procedure != nullptr && classes.count(className) == 0;
  log(std::string("registerWindowClass ") + (className ? className : "(null)"), ok);
  if (!ok) return false;
  classes[className] = procedure;
  state.classRegistered = true;
  return true;
}

bool unregisterWindowClass(const char* className, InstanceHandle) {
  std::string name = className ? className : "";
  bool ok = !headless::stepFails(WindowStep::UnregisterClass) && classes.count(name) != 0 &&
            !(state.windowExists && theWindow.className == name);
  log("unregisterWindowClass " + name, ok);
  if (!ok) return false;
  classes.erase(name);
  state.classRegistered = !classes.empty();
  return true;
}

std::vector<DisplayMode> availableDisplayModes() {
  if (offeredModes.empty()) return {DisplayMode{1024, 768, 24, 0}};
  return offeredModes;
}

bool desktopDisplayMode(DisplayMode& mode) {
  mode = DisplayMode{1024, 768, 24, 0};
  return true;
}

bool changeDisplayMode(const DisplayMode& mode) {
  bool offered = offeredModes.empty() || displayOffersMode(offeredModes, mode);
  bool ok = !headless::stepFails(WindowStep::ChangeDisplayMode) && offered;
  log("changeDisplayMode " + describe(mode), ok);
  if (!ok) return false;
  state.displayModeChanged = true;
  state.displayMode = mode;
  return true;
}

bool restoreDisplayMode() {
  bool ok = !headless::stepFails(WindowStep::RestoreDisplayMode);
  log("restoreDisplayMode", ok);
  if (!ok) return false;
  state.displayModeChanged = false;
  state.displayMode = DisplayMode{};
  return true;
}

void hideCursor() {
  log("hideCursor");
  state.cursorHidden = true;
}

void showCursor() {
  log("showCursor");
  state.cursorHidden = false;
}

void moveCursorTo(int x, int y) {
  if (state.windowExists && state.windowResizable) return;
  state.cursorX = x;
  state.cursorY = y;
}

WindowHandle createWindow(const char* className, const char* title, int width, int height,
                          InstanceHandle) {
  bool ok = !headless::stepFails(WindowStep::CreateWindow) && className != nullptr &&
            classes.count(className) != 0 && !state.windowExists && width > 0 && height > 0;
  log("createWindow", ok);
  if (!ok) return nullptr;
  theWindow.className = className;
  state.windowExists = true;
  state.windowResizable = false;
  state.windowTitle = title ? title : "";
  state.windowWidth = width;
  state.windowHeight = height;
  return &theWindow;
}

WindowHandle createResizableWindow(const char* className, const char* title, int width, int height,
                                   InstanceHandle instance) {
  WindowHandle window = createWindow(className, title, width, height, instance);
  state.windowResizable = window != nullptr;
  return window;
}

bool destroyWindow(WindowHandle window) {
  bool ok = !headless::stepFails(WindowStep::DestroyWindow) && window == currentWindow() &&
            window != nullptr;
  log("destroyWindow", ok);
  if (!ok) return false;
  state.windowExists = false;
  state.windowShown = state.windowInFront = state.windowFocused = false;
  state.pixelFormat = 0;
  return true;
}

SurfaceHandle acquireSurface(WindowHandle window) {
  bool ok = !headless::stepFails(WindowStep::AcquireSurface) && window != nullptr &&
            window == currentWindow() && !state.surfaceHeld;
  log("acquireSurface", ok);
  if (!ok) return nullptr;
  theSurface.window = window;
  state.surfaceHeld = true;
  return &theSurface;
}

bool releaseSurface(WindowHandle window, SurfaceHandle surface) {
  bool ok = !headless::stepFails(WindowStep::ReleaseSurface) && surface == &theSurface &&
            state.surfaceHeld && theSurface.window == window;
  log("releaseSurface", ok);
  if (!ok) return false;
  state.surfaceHeld = false;
  return true;
}

int choosePixelFormat(SurfaceHandle surface, const PixelFormatRequest& request) {
  bool ok = !headless::stepFails(WindowStep::ChoosePixelFormat) && surface == &theSurface &&
            state.surfaceHeld;
  log("choosePixelFormat " + std::to_string(request.colourBits) + "/" +
          std::to_string(request.depthBits),
      ok);
  return ok ? 1 : 0;
}

bool setPixelFormat(SurfaceHandle surface, int format, const PixelFormatRequest& request) {
  bool ok = !headless::stepFails(WindowStep::SetPixelFormat) && surface == &theSurface &&
            state.surfaceHeld && format > 0 && state.pixelFormat == 0;
  log("setPixelFormat", ok);
  if (!ok) return false;
  state.pixelFormat = format;
  state.pixelFormatRequest = request;
  return true;
}

GlContextHandle createGlContext(SurfaceHandle surface) {
  bool ok = !headless::stepFails(WindowStep::CreateContext) && surface == &theSurface &&
            state.pixelFormat != 0 && !state.contextExists;
  log("createGlContext", ok);
  if (!ok) return nullptr;
  state.contextExists = true;
  return &theContext;
}

bool makeGlContextCurrent(SurfaceHandle surface, GlContextHandle context) {
  if (surface == nullptr && context == nullptr) {
    bool ok = !headless::stepFails(WindowStep::ReleaseCurrent);
    log("makeGlContextCurrent none", ok);
    if (ok) state.contextCurrent = false;
    return ok;
  }
  bool ok = !headless::stepFails(WindowStep::MakeCurrent) && surface == &theSurface &&
            state.surfaceHeld && context == &theContext && state.contextExists;
  log("makeGlContextCurrent", ok);
  if (ok) state.contextCurrent = true;
  return ok;
}

bool deleteGlContext(GlContextHandle context) {
  bool ok = !headless::stepFails(WindowStep::DeleteContext) && context == &theContext &&
            state.contextExists;
  log("deleteGlContext", ok);
  if (!ok) return false;
  state.contextExists = false;
  state.contextCurrent = false;
  return true;
}

bool swapBuffers(SurfaceHandle surface) {
  if (surface != &theSurface || !state.surfaceHeld) return false;
  ++state.swapCount;
  return true;
}

void showWindow(WindowHandle window) {
  log("showWindow");
  if (window == currentWindow() && window != nullptr) state.windowShown = true;
}

void bringToFront(WindowHandle window) {
  log("bringToFront");
  if (window == currentWindow() && window != nullptr) state.windowInFront = true;
}

void setKeyboardFocus(WindowHandle window) {
  log("setKeyboardFocus");
  if (window == currentWindow() && window != nullptr) state.windowFocused = true;
}

}  // namespace platform
