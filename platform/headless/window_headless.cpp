// The headless window system: keeps the book of what is held, fails on request, draws nothing.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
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

using headless::Step;

InstanceObject thisInstance;
WindowObject theWindow;
SurfaceObject theSurface;
GlContextObject theContext;

std::map<std::string, WindowProcedure> classes;
headless::WindowSystemState state;
std::vector<std::string> callLog;
std::vector<Step> failures;
std::vector<DisplayMode> offeredModes;
// What another thread may touch, under wakeLock: the desktop's input not yet pumped, a wake for
// the wait in progress or the next one, whether a wait is in progress, and whether waits hold
// past their time-out.
std::mutex wakeLock;
std::condition_variable wakeSignal;
std::deque<Message> desktopInput;
bool wakeRequested = false;
bool waiting = false;
bool waitsHeld = false;
// How long a held wait lasts at most: only keeps a game that never wakes it from hanging a test.
constexpr auto HELD_WAIT_LIMIT = std::chrono::seconds(60);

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

bool stepFails(Step step) {
  return std::find(failures.begin(), failures.end(), step) != failures.end();
}

void failStep(Step step) { failures.push_back(step); }
void clearStepFailures() { failures.clear(); }
WindowSystemState windowSystemState() { return state; }
const std::vector<std::string>& windowCallLog() { return callLog; }

void resetWindowSystem() {
  classes.clear();
  state = WindowSystemState{};
  callLog.clear();
  failures.clear();
  offeredModes.clear();
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    desktopInput.clear();
    wakeRequested = false;
    waitsHeld = false;
  }
  Message discard;
  while (peekMessage(discard)) {
  }
}

void setOfferedDisplayModes(const std::vector<DisplayMode>& modes) { offeredModes = modes; }

void setDisplayRefreshRate(int hz) { state.displayRefreshRate = hz; }

void queueDesktopMessage(const Message& message) {
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    desktopInput.push_back(message);
  }
  wakeSignal.notify_one();
}

void holdMessageWaits(bool hold) {
  std::lock_guard<std::mutex> lock(wakeLock);
  waitsHeld = hold;
}

bool messageWaitInProgress() {
  std::lock_guard<std::mutex> lock(wakeLock);
  return waiting;
}

}  // namespace headless

namespace backend {

void pumpEvents(std::deque<Message>& queue) {
  std::deque<Message> arrived;
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    arrived.swap(desktopInput);
  }
  for (Message& message : arrived) {
    if (message.window == nullptr) message.window = currentWindow();
    queue.push_back(message);
  }
}

bool waitForEvents(int timeoutMillis) {
  ++state.messageWaits;
  // Rest for the time-out (held waits: until something comes), or until woken or desktop input
  // arrives, as a real queue would.
  std::unique_lock<std::mutex> lock(wakeLock);
  if (!desktopInput.empty()) return true;
  waiting = true;
  const auto limit = waitsHeld
                         ? std::chrono::duration_cast<std::chrono::milliseconds>(HELD_WAIT_LIMIT)
                         : std::chrono::milliseconds(timeoutMillis);
  wakeSignal.wait_for(lock, limit, [] { return wakeRequested || !desktopInput.empty(); });
  waiting = false;
  const bool woken = wakeRequested;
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
  bool ok = !headless::stepFails(Step::RegisterClass) && className != nullptr &&
            procedure != nullptr && classes.count(className) == 0;
  log(std::string("registerWindowClass ") + (className ? className : "(null)"), ok);
  if (!ok) return false;
  classes[className] = procedure;
  state.classRegistered = true;
  return true;
}

bool unregisterWindowClass(const char* className, InstanceHandle) {
  std::string name = className ? className : "";
  bool ok = !headless::stepFails(Step::UnregisterClass) && classes.count(name) != 0 &&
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
  bool ok = !headless::stepFails(Step::ChangeDisplayMode) && offered;
  log("changeDisplayMode " + describe(mode), ok);
  if (!ok) return false;
  state.displayModeChanged = true;
  state.displayMode = mode;
  return true;
}

int displayRefreshRate() { return state.displayRefreshRate; }

bool restoreDisplayMode() {
  bool ok = !headless::stepFails(Step::RestoreDisplayMode);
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
  bool ok = !headless::stepFails(Step::CreateWindow) && className != nullptr &&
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
  bool ok = !headless::stepFails(Step::DestroyWindow) && window == currentWindow() &&
            window != nullptr;
  log("destroyWindow", ok);
  if (!ok) return false;
  state.windowExists = false;
  state.windowShown = state.windowInFront = state.windowFocused = false;
  state.pixelFormat = 0;
  return true;
}

SurfaceHandle acquireSurface(WindowHandle window) {
  bool ok = !headless::stepFails(Step::AcquireSurface) && window != nullptr &&
            window == currentWindow() && !state.surfaceHeld;
  log("acquireSurface", ok);
  if (!ok) return nullptr;
  theSurface.window = window;
  state.surfaceHeld = true;
  return &theSurface;
}

bool releaseSurface(WindowHandle window, SurfaceHandle surface) {
  bool ok = !headless::stepFails(Step::ReleaseSurface) && surface == &theSurface &&
            state.surfaceHeld && theSurface.window == window;
  log("releaseSurface", ok);
  if (!ok) return false;
  state.surfaceHeld = false;
  return true;
}

int choosePixelFormat(SurfaceHandle surface, const PixelFormatRequest& request) {
  bool ok = !headless::stepFails(Step::ChoosePixelFormat) && surface == &theSurface &&
            state.surfaceHeld;
  log("choosePixelFormat " + std::to_string(request.colourBits) + "/" +
          std::to_string(request.depthBits),
      ok);
  return ok ? 1 : 0;
}

bool setPixelFormat(SurfaceHandle surface, int format, const PixelFormatRequest& request) {
  bool ok = !headless::stepFails(Step::SetPixelFormat) && surface == &theSurface &&
            state.surfaceHeld && format > 0 && state.pixelFormat == 0;
  log("setPixelFormat", ok);
  if (!ok) return false;
  state.pixelFormat = format;
  state.pixelFormatRequest = request;
  return true;
}

// What the recorded surface holds: the format as it was asked for, drawn by no generic renderer.
bool grantedPixelFormat(GrantedPixelFormat& granted) {
  if (!state.contextCurrent || state.pixelFormat == 0) return false;
  granted.colourBits = state.pixelFormatRequest.colourBits;
  granted.depthBits = state.pixelFormatRequest.depthBits;
  granted.doubleBuffered = state.pixelFormatRequest.doubleBuffered;
  granted.genericSoftware = false;
  return true;
}

GlContextHandle createGlContext(SurfaceHandle surface) {
  bool ok = !headless::stepFails(Step::CreateContext) && surface == &theSurface &&
            state.pixelFormat != 0 && !state.contextExists;
  log("createGlContext", ok);
  if (!ok) return nullptr;
  state.contextExists = true;
  return &theContext;
}

bool makeGlContextCurrent(SurfaceHandle surface, GlContextHandle context) {
  if (surface == nullptr && context == nullptr) {
    bool ok = !headless::stepFails(Step::ReleaseCurrent);
    log("makeGlContextCurrent none", ok);
    if (ok) state.contextCurrent = false;
    return ok;
  }
  bool ok = !headless::stepFails(Step::MakeCurrent) && surface == &theSurface &&
            state.surfaceHeld && context == &theContext && state.contextExists;
  log("makeGlContextCurrent", ok);
  if (ok) {
    state.contextCurrent = true;
    state.swapInterval = 0;  // unpaced, as the real backends make a context current
  }
  return ok;
}

bool deleteGlContext(GlContextHandle context) {
  bool ok = !headless::stepFails(Step::DeleteContext) && context == &theContext &&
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

int syncSwapsToDisplay() {
  if (!state.contextCurrent) return 0;
  state.swapIntervalAsked = 1;
  const bool ok = !headless::stepFails(Step::SyncSwaps);
  log("syncSwapsToDisplay", ok);
  state.swapInterval = ok ? 1 : 0;
  return state.swapInterval;
}

int currentSwapInterval() { return state.contextCurrent ? state.swapInterval : 0; }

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
