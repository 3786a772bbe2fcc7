// Controls of the headless window system, for tests: what the game's window code acquired and
// released, a way to make any step fail, and a way to feed it desktop input.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"

namespace platform::headless {

// Every step of the backend that can fail: the window system's, the programs it launches and
// waits for, and the timer's start.
enum class Step {
  RegisterClass,
  ChangeDisplayMode,
  CreateWindow,
  AcquireSurface,
  ChoosePixelFormat,
  SetPixelFormat,
  CreateContext,
  MakeCurrent,     // making a context current
  ReleaseCurrent,  // makeGlContextCurrent(nullptr, nullptr)
  DeleteContext,
  ReleaseSurface,
  DestroyWindow,
  UnregisterClass,
  RestoreDisplayMode,
  LaunchProgram,
  WaitForProgram,
  StartTimer,  // PeriodicTimer::start, the simulation timer's thread
  SyncSwaps,   // syncSwapsToDisplay: the driver offers no vertical sync (it grants 0)
};

// Makes every later call of that step fail until clearStepFailures.
void failStep(Step step);
void clearStepFailures();

// What is held right now.
struct WindowSystemState {
  bool classRegistered = false;
  bool displayModeChanged = false;
  DisplayMode displayMode;  // the mode held while displayModeChanged
  bool cursorHidden = false;
  bool windowExists = false;
  std::string windowTitle;
  int windowWidth = 0;
  int windowHeight = 0;
  bool windowResizable = false;  // made by createResizableWindow
  bool windowShown = false;
  bool windowInFront = false;
  bool windowFocused = false;
  bool surfaceHeld = false;
  int pixelFormat = 0;  // 0 until set
  PixelFormatRequest pixelFormatRequest;
  bool contextExists = false;
  bool contextCurrent = false;
  int swapCount = 0;
  // The swap interval syncSwapsToDisplay last asked for (the headless driver offers no adaptive
  // sync, so 1; 0 before it is called) and the one the context has now: 1 once granted, 0 while
  // swaps are unpaced (a context made current starts so, and Step::SyncSwaps refuses it).
  int swapIntervalAsked = 0;
  int swapInterval = 0;
  int displayRefreshRate = 60;  // Hz, what displayRefreshRate reports (setDisplayRefreshRate)
  int messageWaits = 0;       // calls of waitMessage that reached the backend (queue empty)
  int messageWaitsWoken = 0;  // of those, the ones wakeMessageWait ended (before their time-out)
  int cursorX = -1;
  int cursorY = -1;
};
WindowSystemState windowSystemState();

// One line per call that acquired or released something, in order, e.g. "registerWindowClass
// OpenGL", "changeDisplayMode 1024x768x32@75", "destroyWindow failed".
const std::vector<std::string>& windowCallLog();

// Forgets everything: nothing held, no failures, empty log and queue, the display offering any
// mode, the desktop at 1024x768x24.
void resetWindowSystem();

// The modes the headless display offers; empty (the default) offers every mode.
void setOfferedDisplayModes(const std::vector<DisplayMode>& modes);

// The refresh rate the headless display reports from now on, in Hz (0: it cannot tell); 60
// after resetWindowSystem.
void setDisplayRefreshRate(int hz);

// Queues a message as if it came from the desktop; peekMessage returns it, and it ends a wait
// for messages in progress. A null window means the current window. Any thread (a test's player
// thread minimises and restores a running game).
void queueDesktopMessage(const Message& message);

// While on, a wait for messages lasts until it is woken (wakeMessageWait) or desktop input
// comes, whatever its time-out, as on a desktop that sends nothing meanwhile: a test can then
// tell a wait the game woke from one that ran out. A minute at most, so that a game that never
// wakes it does not hang the test. Off after resetWindowSystem. Any thread.
void holdMessageWaits(bool hold);

// Whether a wait for messages is in progress now. Any thread.
bool messageWaitInProgress();

}  // namespace platform::headless
