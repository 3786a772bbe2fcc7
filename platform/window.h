// The full-screen window, its GL context and its message queue.
//
// The game sees the desktop the way its window code was written for: a window class with a
// window procedure, a window with a drawing surface, a pixel format chosen and set on that
// surface, a GL context made current on it, and a queue of numbered window messages whose
// numbers and key codes are the Windows ones (WM_KEYDOWN carries a virtual-key code, see
// platform/virtual_keys.h). Every acquiring call can fail and says so; every release call can
// fail and says so, so the caller can build up and take down step by step.
//
// All functions: main thread only. Handles are null while not held.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/display.h"

namespace platform {

struct InstanceObject;
struct WindowObject;
struct SurfaceObject;
struct GlContextObject;
using InstanceHandle = InstanceObject*;    // the running program
using WindowHandle = WindowObject*;        // a window
using SurfaceHandle = SurfaceObject*;      // a window's drawing surface
using GlContextHandle = GlContextObject*;  // an OpenGL rendering context

// Message numbers, with the values Windows gives them.
constexpr uint32_t WM_SIZE = 0x0005;      // lParam: client width (low word), height (high word)
constexpr uint32_t WM_ACTIVATE = 0x0006;  // wParam: WA_* (low word), minimised flag (high word)
constexpr uint32_t WM_CLOSE = 0x0010;     // the user or the system asks the window to close
constexpr uint32_t WM_QUIT = 0x0012;      // posted by postQuitMessage; wParam: exit code
constexpr uint32_t WM_KEYDOWN = 0x0100;   // wParam: virtual-key code; lParam: KEY_* flags
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;  // keys pressed with Alt (without Ctrl), F10, Alt itself
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;  // wParam: SC_*

// Low word of WM_ACTIVATE's wParam.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;

// wParam of WM_SYSCOMMAND.
constexpr uintptr_t SC_CLOSE = 0xF060;
constexpr uintptr_t SC_SCREENSAVE = 0xF140;
constexpr uintptr_t SC_MONITORPOWER = 0xF170;

// lParam flags of the four key messages (the low word is the repeat count, always 1).
constexpr intptr_t KEY_ALT_DOWN = intptr_t(1) << 29;  // Alt was held
constexpr intptr_t KEY_WAS_DOWN = intptr_t(1) << 30;  // auto-repeat of a key already down
constexpr intptr_t KEY_RELEASED = intptr_t(1) << 31;  // set on the two key-up messages

// Builds the parameters of WM_SIZE and WM_ACTIVATE from their two words.
constexpr intptr_t makeSizeParam(int width, int height) {
  return intptr_t((uint32_t(height & 0xFFFF) << 16) | uint32_t(width & 0xFFFF));
}
constexpr uintptr_t makeActivateParam(uint32_t state, bool minimised) {
  return uintptr_t((minimised ? 1u : 0u) << 16 | (state & 0xFFFF));
}

using MessageResult = intptr_t;
// A window procedure: handles one message for one window and returns its result. Called on the
// main thread by dispatchMessage and by defaultWindowProcedure.
using WindowProcedure = MessageResult (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam);

// One message taken from the queue.
struct Message {
  WindowHandle window = nullptr;  // null for WM_QUIT
  uint32_t number = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// The requested pixel format of a window surface: always RGBA and drawn to a window.
struct PixelFormatRequest {
  int colourBits = 32;  // 16 or 32 (24 is taken as well)
  int depthBits = 16;   // depth buffer bits
  bool doubleBuffered = true;
};

// The pixel format a surface was given, as the system describes it: what the log says of the
// picture's depth and of who draws it.
struct GrantedPixelFormat {
  int colourBits = 0;  // red, green and blue together (alpha not counted)
  int depthBits = 0;
  bool doubleBuffered = false;
  // Drawn by Microsoft's generic software renderer (PFD_GENERIC_FORMAT without
  // PFD_GENERIC_ACCELERATED): no graphics driver serves the format. False on other systems.
  bool genericSoftware = false;
};

// The running program's own instance.
InstanceHandle currentInstance();

// Registers a window class: its name and the procedure its windows' messages go to. Fails when
// the name is taken or the windowing system cannot be reached.
bool registerWindowClass(const char* className, WindowProcedure procedure, InstanceHandle instance);
// Fails when the class is not registered or a window of it still exists.
bool unregisterWindowClass(const char* className, InstanceHandle instance);

// Hides and shows the mouse pointer over the game's windows.
void hideCursor();
void showCursor();

// Creates a borderless window of the class at (0, 0) with a client area of width x height, not
// yet visible. When a display mode is held (changeDisplayMode) the window covers the screen in
// that mode. Null on failure.
WindowHandle createWindow(const char* className, const char* title, int width, int height,
                          InstanceHandle instance);
// Creates a framed, resizable desktop window of the class with a client area of width x height
// in the monitor's logical pixels (scaled by its DPI where the system scales the desktop),
// placed by the desktop (centred), not yet visible and never tied to a display mode. Its size
// changes arrive as WM_SIZE. Null on failure.
WindowHandle createResizableWindow(const char* className, const char* title, int width, int height,
                                   InstanceHandle instance);
bool destroyWindow(WindowHandle window);

// The window's drawing surface, held until releaseSurface. Null on failure.
SurfaceHandle acquireSurface(WindowHandle window);
bool releaseSurface(WindowHandle window, SurfaceHandle surface);

// Picks the pixel format that best matches the request: a positive format number, 0 on failure.
int choosePixelFormat(SurfaceHandle surface, const PixelFormatRequest& request);
// Gives the surface that format. A surface's format is set once.
bool setPixelFormat(SurfaceHandle surface, int format, const PixelFormatRequest& request);

// An OpenGL 1.1-compatible context for a surface whose pixel format is set. Null on failure.
GlContextHandle createGlContext(SurfaceHandle surface);
// Makes the context current on the calling thread for the surface. Both null: no context
// current any more. Making a context current also turns vertical sync off (syncSwapsToDisplay
// turns it back on).
bool makeGlContextCurrent(SurfaceHandle surface, GlContextHandle context);
bool deleteGlContext(GlContextHandle context);
// The pixel format of the surface whose context is current on the calling thread. False when no
// context is current or the system does not describe its format.
bool grantedPixelFormat(GrantedPixelFormat& granted);
// Shows the back buffer: at once, without waiting for the vertical retrace, unless
// syncSwapsToDisplay was called for the current context, in which case the frame is shown at
// the retrace and the call may wait for it.
bool swapBuffers(SurfaceHandle surface);
// For the context current on the calling thread (after the window exists): asks the driver to
// show each swapped frame at the display's vertical retrace, adaptive (-1: a late frame is shown
// at once, torn, rather than a whole retrace later) where the driver offers it, else 1. Returns
// the swap interval the driver reports afterwards: -1 or 1 (or more), or 0 when it has no vertical
// sync to offer (no such call, the call refused, or it reads back 0), the swaps then unpaced.
int syncSwapsToDisplay();
// The swap interval the driver reports now for the context current on the calling thread: 0 when
// no context is current, the driver cannot tell, or swaps do not wait for the retrace.
int currentSwapInterval();

// Makes the window visible, puts it in front, and gives it the keyboard focus. A full-screen
// window (a display mode held) holds the screen only while it has the focus: when another
// program takes it, the desktop gets its own mode back and the window is minimised (the game's
// procedure is told so), letting go of the pointer; activated again, it sets the mode again and
// covers the screen, the pointer hidden and kept within it. A window minimised or shown again
// while in the background tells the game's procedure so too (WM_ACTIVATE's minimised flag).
void showWindow(WindowHandle window);
void bringToFront(WindowHandle window);
void setKeyboardFocus(WindowHandle window);

// Moves the mouse pointer to (x, y) in screen pixels. While the game plays in a desktop window
// (createResizableWindow) the pointer is the player's and stays where it is.
void moveCursorTo(int x, int y);

// Takes the next message if there is one, never waiting. Input and window events come first,
// in order; WM_QUIT comes once nothing else is waiting. False when the queue is empty.
bool peekMessage(Message& message);
// Waits until a message may be waiting, or for timeoutMillis at most, whichever comes first;
// true when one is. For a loop that has nothing to draw (its window minimised): it rests instead
// of spinning. A thread that sets a flag the loop must see at once ends the wait with
// wakeMessageWait.
bool waitMessage(int timeoutMillis);
// Waits until a message may be waiting or the steady clock reads `deadline`, whichever comes
// first; true when a message may be waiting, false only once the deadline has passed (at once
// when it already has). For a loop that draws on a schedule: it rests until its next frame is
// due. The queue is watched until a millisecond or two before the deadline; the rest is slept
// precisely (platform/timer.h's sleepUntil), so a message arriving then is seen that much later,
// and a wakeMessageWait then ends the next wait instead (before it, it ends this one). It returns
// within a fraction of a millisecond of the deadline where the system's waits are that fine: Linux,
// and Windows while its timer runs at 1 ms (as it does while a PeriodicTimer runs); elsewhere a
// wait may overrun by a tick.
bool waitMessageUntil(std::chrono::steady_clock::time_point deadline);
// Ends the waitMessage or waitMessageUntil in progress at once, or the next one if none is. Any
// thread.
void wakeMessageWait();
// Hands the message to its window's procedure and returns the result (0 for no window).
MessageResult dispatchMessage(const Message& message);
// Asks the loop to end: a WM_QUIT with the exit code in wParam comes out of the queue.
void postQuitMessage(int exitCode);
// What a window procedure does with a message it does not handle itself: Alt+F4 becomes
// WM_SYSCOMMAND SC_CLOSE, and SC_CLOSE becomes WM_CLOSE, both sent to the window's procedure;
// everything else is ignored. Returns 0.
MessageResult defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

}  // namespace platform
