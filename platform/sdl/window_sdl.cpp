// The game window on SDL2: one window at a time, its GL context, and SDL events turned into
// window messages (the keyboard's by keyboard_sdl.cpp, the pads' by gamepad_sdl.cpp).
//
// On X11 a window's visual (its pixel format) is fixed when the native window is made, so the
// native SDL window is made by setPixelFormat, with the GL attributes of the request; until then
// a window is our own record of class, title and size.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>

#include "platform/common/window_backend.h"
#include "platform/sdl/gamepad_sdl.h"
#include "platform/sdl/keyboard_sdl.h"
#include "platform/sdl/test_pad_sdl.h"
#include "platform/sdl/window_sdl_internal.h"
#include "platform/window.h"

namespace platform {

struct InstanceObject {
  int unused = 0;
};

struct WindowObject {
  std::string className;
  std::string title;
  int width = 0;
  int height = 0;
  bool resizable = false;  // a framed desktop window (createResizableWindow)
  SDL_Window* native = nullptr;
  bool surfaceHeld = false;
  bool pixelFormatSet = false;
};

struct SurfaceObject {
  WindowObject* window = nullptr;
};

struct GlContextObject {
  SDL_GLContext native = nullptr;
};

namespace {

InstanceObject thisInstance;
std::map<std::string, WindowProcedure> classes;
WindowObject* gameWindow = nullptr;
SurfaceObject gameSurface;
// The longest rest of waitForEvents while a pad is plugged in.
constexpr int PAD_REST_MILLIS = 50;
// The event wakeMessageWait pushes to end SDL's wait; 0 until SDL has given the loop one.
std::atomic<Uint32> wakeEventType{0};

bool isGameWindow(WindowHandle window) { return window != nullptr && window == gameWindow; }

bool isHeldSurface(SurfaceHandle surface) {
  return surface == &gameSurface && gameWindow != nullptr && gameSurface.window == gameWindow &&
         gameWindow->surfaceHeld;
}

// Red, green and blue bits for a colour depth.
void colourSizes(int colourBits, int& red, int& green, int& blue) {
  if (colourBits == 16) {
    red = 5, green = 6, blue = 5;
  } else {
    red = green = blue = 8;
  }
}

Message message(uint32_t number, uintptr_t wParam, intptr_t lParam) {
  return Message{gameWindow, number, wParam, lParam};
}

// Without a window manager, SDL "minimises" a full-screen window that loses the focus by putting
// the desktop mode back and asking for an iconified window that nobody iconifies: the window
// stays on screen, a corner of the desktop. When the focus comes back (and the window is not
// minimised, in which case its restore brings full screen back), the held mode and full screen
// are set again.
void returnToFullScreen() {
  SDL_DisplayMode held{};
  SDL_Window* native = gameWindow->native;
  if (!sdl::heldDisplayMode(held)) return;
  const Uint32 flags = SDL_GetWindowFlags(native);
  if ((flags & SDL_WINDOW_FULLSCREEN) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0) return;
  SDL_DisplayMode current{};
  const int display = SDL_GetWindowDisplayIndex(native);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0) return;
  if (current.w == held.w && current.h == held.h) return;
  // SDL takes a request for the flags a window already has as done: off, then on again.
  SDL_SetWindowFullscreen(native, 0);
  SDL_SetWindowDisplayMode(native, &held);
  SDL_SetWindowFullscreen(native, SDL_WINDOW_FULLSCREEN);
  SDL_RaiseWindow(native);
}

void translateWindowEvent(const SDL_WindowEvent& event, std::deque<Message>& queue) {
  const bool minimised = (SDL_GetWindowFlags(gameWindow->native) & SDL_WINDOW_MINIMIZED) != 0;
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      returnToFullScreen();
      queue.push_back(message(WM_ACTIVATE, makeActivateParam(WA_ACTIVE, minimised), 0));
      sdl::keyboardFocusGained(gameWindow, gameWindow->native, queue);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      sdl::keyboardFocusLost(gameWindow, queue);
      queue.push_back(message(WM_ACTIVATE, makeActivateParam(WA_INACTIVE, minimised), 0));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      queue.push_back(message(WM_ACTIVATE, makeActivateParam(WA_INACTIVE, true), 0));
      queue.push_back(message(WM_SIZE, 0, makeSizeParam(0, 0)));
      break;
    case SDL_WINDOWEVENT_RESTORED: {
      int width = 0, height = 0;
      SDL_GetWindowSize(gameWindow->native, &width, &height);
      queue.push_back(message(WM_ACTIVATE, makeActivateParam(WA_ACTIVE, false), 0));
      queue.push_back(message(WM_SIZE, 0, makeSizeParam(width, height)));
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      queue.push_back(message(WM_SIZE, 0, makeSizeParam(event.data1, event.data2)));
      break;
    case SDL_WINDOWEVENT_CLOSE: queue.push_back(message(WM_CLOSE, 0, 0)); break;
    default: break;
  }
}

}  // namespace

namespace sdl {

bool leaveFullScreen() {
  if (gameWindow == nullptr || gameWindow->native == nullptr) return true;
  return SDL_SetWindowFullscreen(gameWindow->native, 0) == 0;
}

SDL_Window* gameNativeWindow() { return gameWindow != nullptr ? gameWindow->native : nullptr; }

}  // namespace sdl

namespace backend {

void pumpEvents(std::deque<Message>& queue) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  sdl::feedTestPad();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (sdl::isPadEvent(event)) {
      sdl::translatePadEvent(event, gameWindow, queue);
      continue;
    }
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // SDL sends keys only for its own windows, and names none (window 0) until it acts on
        // the window's focus, which it holds back for a moment after a display-mode change: a
        // key pressed just as the first frame shows comes that way, and is the game's.
        if (gameWindow != nullptr && gameWindow->native != nullptr &&
            (event.key.windowID == 0 ||
             event.key.windowID == SDL_GetWindowID(gameWindow->native))) {
          sdl::translateKeyEvent(event.key, gameWindow, queue);
        }
        break;
      case SDL_WINDOWEVENT:
        if (gameWindow != nullptr && gameWindow->native != nullptr &&
            event.window.windowID == SDL_GetWindowID(gameWindow->native)) {
          translateWindowEvent(event.window, queue);
        }
        break;
      case SDL_SYSWMEVENT: sdl::translateServerKeyEvent(event.syswm, gameWindow, queue); break;
      case SDL_QUIT:
        // Ctrl+C, SIGTERM, or the desktop asking every program to end: a close, as if the
        // player had closed the window.
        queue.push_back(message(WM_CLOSE, 0, 0));
        break;
      default: break;
    }
  }
}

bool waitForEvents(int timeoutMillis) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    SDL_Delay(Uint32(timeoutMillis));
    return false;
  }
  if (sdl::padsNeedPolling()) {
    // SDL's own wait would read the pads every millisecond. Rest in short sleeps instead; the
    // caller pumps between them, so pads, window and wakes are still seen within PAD_REST_MILLIS.
    SDL_Delay(Uint32(std::min(timeoutMillis, PAD_REST_MILLIS)));
    return true;
  }
  // With no event given, SDL leaves the event it finds in its queue for pumpEvents.
  return SDL_WaitEventTimeout(nullptr, timeoutMillis) != 0;
}

void wakeWaitForEvents() {
  // Pushing an event is safe from any thread and ends a wait in progress; pumpEvents drops it.
  const Uint32 type = wakeEventType.load();
  if (type == 0 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event wake{};
  wake.type = type;
  SDL_PushEvent(&wake);
}

WindowProcedure procedureOf(WindowHandle window) {
  if (!isGameWindow(window)) return nullptr;
  auto found = classes.find(window->className);
  return found == classes.end() ? nullptr : found->second;
}

}  // namespace backend

InstanceHandle currentInstance() { return &thisInstance; }

bool registerWindowClass(const char* className, WindowProcedure procedure, InstanceHandle) {
  if (className == nullptr || procedure == nullptr || classes.count(className) != 0) return false;
  if (classes.empty()) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    sdl::startGamepads();
    if (wakeEventType.load() == 0) {
      const Uint32 type = SDL_RegisterEvents(1);
      if (type != Uint32(-1)) wakeEventType.store(type);
    }
  }
  classes[className] = procedure;
  return true;
}

bool unregisterWindowClass(const char* className, InstanceHandle) {
  if (className == nullptr || classes.count(className) == 0) return false;
  if (gameWindow != nullptr && gameWindow->className == className) return false;
  classes.erase(className);
  if (classes.empty()) {
    sdl::stopGamepads();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return true;
}

void hideCursor() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_DISABLE);
}

void showCursor() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_ENABLE);
}

void moveCursorTo(int x, int y) {
  if (gameWindow != nullptr && gameWindow->resizable) return;
  SDL_WarpMouseGlobal(x, y);
}

WindowHandle createWindow(const char* className, const char* title, int width, int height,
                          InstanceHandle) {
  if (className == nullptr || classes.count(className) == 0 || gameWindow != nullptr) {
    return nullptr;
  }
  if (width <= 0 || height <= 0) return nullptr;
  gameWindow = new WindowObject{className, title ? title : "", width, height};
  return gameWindow;
}

WindowHandle createResizableWindow(const char* className, const char* title, int width, int height,
                                   InstanceHandle instance) {
  WindowHandle window = createWindow(className, title, width, height, instance);
  if (window != nullptr) window->resizable = true;
  return window;
}

bool destroyWindow(WindowHandle window) {
  if (!isGameWindow(window)) return false;
  sdl::keyboardWindowGone();
  if (window->native != nullptr) SDL_DestroyWindow(window->native);
  if (gameSurface.window == window) gameSurface.window = nullptr;
  delete window;
  gameWindow = nullptr;
  return true;
}

SurfaceHandle acquireSurface(WindowHandle window) {
  if (!isGameWindow(window) || window->surfaceHeld) return nullptr;
  window->surfaceHeld = true;
  gameSurface.window = window;
  return &gameSurface;
}

bool releaseSurface(WindowHandle window, SurfaceHandle surface) {
  if (!isHeldSurface(surface) || surface->window != window) return false;
  window->surfaceHeld = false;
  return true;
}

int choosePixelFormat(SurfaceHandle surface, const PixelFormatRequest& request) {
  if (!isHeldSurface(surface)) return 0;
  const bool knownDepth = request.colourBits == 16 || request.colourBits == 24 ||
                          request.colourBits == 32;
  if (!knownDepth || request.depthBits < 0 || request.depthBits > 32) return 0;
  return request.colourBits == 16 ? 1 : 2;
}

bool setPixelFormat(SurfaceHandle surface, int format, const PixelFormatRequest& request) {
  if (!isHeldSurface(surface) || format <= 0) return false;
  WindowObject* window = surface->window;
  if (window->pixelFormatSet) return false;

  int red = 0, green = 0, blue = 0;
  colourSizes(request.colourBits, red, green, blue);
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.doubleBuffered ? 1 : 0);

  SDL_DisplayMode mode{};
  const bool fullScreen = sdl::heldDisplayMode(mode);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  int position = 0;
  if (fullScreen) {
    flags |= SDL_WINDOW_FULLSCREEN;
  } else if (window->resizable) {
    flags |= SDL_WINDOW_RESIZABLE;
    position = SDL_WINDOWPOS_CENTERED;
  } else {
    flags |= SDL_WINDOW_BORDERLESS;
  }
  window->native = SDL_CreateWindow(window->title.c_str(), position, position, window->width,
                                    window->height, flags);
  if (window->native == nullptr) return false;
  if (fullScreen && SDL_SetWindowDisplayMode(window->native, &mode) != 0) {
    SDL_DestroyWindow(window->native);
    window->native = nullptr;
    return false;
  }
  window->pixelFormatSet = true;
  return true;
}

GlContextHandle createGlContext(SurfaceHandle surface) {
  if (!isHeldSurface(surface) || surface->window->native == nullptr) return nullptr;
  SDL_GLContext native = SDL_GL_CreateContext(surface->window->native);
  if (native == nullptr) return nullptr;
  // SDL makes a new context current; here making it current is a step of its own.
  SDL_GL_MakeCurrent(surface->window->native, nullptr);
  return new GlContextObject{native};
}

bool makeGlContextCurrent(SurfaceHandle surface, GlContextHandle context) {
  if (surface == nullptr && context == nullptr) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
  if (!isHeldSurface(surface) || context == nullptr || surface->window->native == nullptr) {
    return false;
  }
  if (SDL_GL_MakeCurrent(surface->window->native, context->native) != 0) return false;
  SDL_GL_SetSwapInterval(0);  // as fast as the driver allows, until syncSwapsToDisplay
  return true;
}

int syncSwapsToDisplay() {
  if (SDL_GL_GetCurrentContext() == nullptr) return 0;
  // SDL refuses -1 where the driver has no late swap tearing (GLX_EXT_swap_control_tear and
  // the like); then every retrace it is.
  if (SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0) return 0;
  return SDL_GL_GetSwapInterval();
}

int currentSwapInterval() {
  if (SDL_GL_GetCurrentContext() == nullptr) return 0;
  return SDL_GL_GetSwapInterval();
}

bool deleteGlContext(GlContextHandle context) {
  if (context == nullptr || context->native == nullptr) return false;
  SDL_GL_DeleteContext(context->native);
  delete context;
  return true;
}

bool swapBuffers(SurfaceHandle surface) {
  if (!isHeldSurface(surface) || surface->window->native == nullptr) return false;
  SDL_GL_SwapWindow(surface->window->native);
  return true;
}

void showWindow(WindowHandle window) {
  if (!isGameWindow(window) || window->native == nullptr) return;
  SDL_ShowWindow(window->native);
  SDL_DisableScreenSaver();  // held off while the game is on screen
}

void bringToFront(WindowHandle window) {
  if (isGameWindow(window) && window->native != nullptr) SDL_RaiseWindow(window->native);
}

void setKeyboardFocus(WindowHandle window) {
  if (isGameWindow(window) && window->native != nullptr) SDL_SetWindowInputFocus(window->native);
}

}  // namespace platform
