// The game window on Win32: a real window class whose window procedure hands the game's messages
// to the game's own procedure as Windows sends them (the message numbers, virtual-key codes and
// flags of the platform contract are Windows' own), and WGL on the window's device context.
//
// Posted messages (the keys) come out of the thread's queue in pumpEvents and are dispatched to
// the window procedure there; sent ones (WM_ACTIVATE, WM_SIZE, WM_SYSCOMMAND, WM_CLOSE) reach it
// directly, also from inside CreateWindowEx, ShowWindow and SetFocus. What the game's procedure
// does not handle goes on to DefWindowProc (defaultWindowProcedure).
#include <cstdio>
#include <map>
#include <string>

#include "platform/common/key_holders.h"
#include "platform/common/window_backend.h"
#include "platform/window.h"

// After the platform's headers, whose message and key names <windows.h> defines as macros (of the
// same values): from here on those names are Windows' own.
#include "platform/win32/gamepad_win32.h"
#include "platform/win32/win32_internal.h"
#include "platform/windows/accessibility_keys_win32.h"

namespace platform {

struct WindowObject {
  HWND native = nullptr;
  std::string className;
  bool resizable = false;
  bool minimised = false;  // as the game was last told (WM_ACTIVATE's minimised flag)
  // A full-screen window that lost the focus is away: minimised, the desktop's mode back and the
  // pointer free, until it is active again.
  bool away = false;
};

struct SurfaceObject {
  WindowObject* window = nullptr;
  HDC native = nullptr;
};

struct GlContextObject {
  HGLRC native = nullptr;
};

namespace {

std::map<std::string, WindowProcedure> classes;
WindowObject* latestWindow = nullptr;  // the game's window for message boxes
bool cursorHidden = false;     // the game asked for no pointer (hideCursor)
bool cursorCountDown = false;  // ShowCursor's count is taken down for it right now

// Ends waitForEvents early (wakeWaitForEvents): set from any thread.
HANDLE wakeEvent() {
  static const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return event;
}

WindowObject* objectOf(HWND hwnd) {
  return reinterpret_cast<WindowObject*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

WindowProcedure procedureFor(const WindowObject* window) {
  if (window == nullptr) return nullptr;
  const auto found = classes.find(window->className);
  return found == classes.end() ? nullptr : found->second;
}

// The messages of the contract: they go to the game's procedure as they came.
bool isGameMessage(UINT message) {
  switch (message) {
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCOMMAND: return true;
    default: return false;
  }
}

// The keyboard is one holder in the key table it shares with the pads (common/key_holders.h):
// its key-down takes the key, and its key-up reaches the game only when no pad holds the key
// too. False when the game is not to see the message.
bool keyboardKey(UINT message, WPARAM wParam) {
  const uint8_t key = uint8_t(wParam & 0xFF);
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    keyHolders().press(key, KEYBOARD);
    return true;
  }
  if (message == WM_KEYUP || message == WM_SYSKEYUP) return keyHolders().release(key, KEYBOARD);
  return true;
}

// The focus goes: the keyboard lets go of every key it holds, since their releases will reach
// another window. A key a pad still holds stays down (the pads count in the background too).
void releaseKeyboard(WindowObject* window, WindowProcedure procedure) {
  KeyHolders& holders = keyHolders();
  for (int key = 0; key < 256; ++key) {
    if (!holders.holds(uint8_t(key), KEYBOARD)) continue;
    if (!holders.release(uint8_t(key), KEYBOARD)) continue;
    procedure(window, WM_KEYUP, uintptr_t(key), 1 | KEY_RELEASED | KEY_WAS_DOWN);
  }
}

// ShowCursor keeps a count: taken down once while the pointer is to be hidden, and up once when
// it is to be seen again, so the two never drift apart.
void applyCursor() {
  const bool hide = cursorHidden && (latestWindow == nullptr || !latestWindow->away);
  if (hide == cursorCountDown) return;
  cursorCountDown = hide;
  ShowCursor(hide ? FALSE : TRUE);
}

bool isFullScreen(const WindowObject* window) {
  return !window->resizable && win32::displayModeHeld();
}

// The full-screen window is active and shown: it holds the screen: back from away, the game's
// mode again and the window over the whole of it; the pointer hidden and kept within it, so a
// click cannot land on another monitor and take the focus away.
void holdScreen(WindowObject* window) {
  if (!isFullScreen(window) || IsIconic(window->native)) return;
  if (window->away) {
    window->away = false;
    win32::resumeDisplayMode();
    SetWindowPos(window->native, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
    applyCursor();
  }
  RECT screen{};
  GetWindowRect(window->native, &screen);
  ClipCursor(&screen);
}

// The full-screen window lost the focus (Alt+Tab, the Windows key, a prompt, a click on another
// monitor): a temporary mode belongs to the program in front, so the desktop gets its own back,
// and the window steps out of the way minimised, letting go of the pointer. The window procedure
// then learns the window is minimised and the game rests until the player comes back.
void releaseScreen(WindowObject* window) {
  if (!isFullScreen(window) || window->away) return;
  window->away = true;
  ClipCursor(nullptr);
  applyCursor();
  win32::suspendDisplayMode();
  if (!IsIconic(window->native)) ShowWindow(window->native, SW_SHOWMINNOACTIVE);
}

// Tells the game's procedure whether the window is minimised, when that changed: Windows sends
// WM_ACTIVATE only to a window whose activation changes, so a window minimised while already in
// the background (Alt+Tab away, then Win+D) would never learn it from there.
void reportMinimised(WindowObject* window, WindowProcedure procedure, bool minimised) {
  if (window->minimised == minimised) return;
  window->minimised = minimised;
  const bool active = GetActiveWindow() == window->native;
  procedure(window, WM_ACTIVATE, makeActivateParam(active ? WA_ACTIVE : WA_INACTIVE, minimised),
            0);
}

LRESULT CALLBACK nativeProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The record travels in the creation data, so the messages CreateWindowEx sends already
    // find it.
    auto* window = static_cast<WindowObject*>(
        reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
    window->native = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  WindowObject* window = objectOf(hwnd);
  const WindowProcedure procedure = procedureFor(window);
  if (procedure == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);

  if (message == WM_ENDSESSION && wParam != 0) {
    // The session ends: the run is taken down as for a console's close. Windows may end the
    // process before that is done; it gives the display its mode back then all the same.
    win32::sessionEnding();
    return 0;
  }
  if (message == WM_SETCURSOR && cursorCountDown && LOWORD(lParam) == HTCLIENT) {
    SetCursor(nullptr);
    return TRUE;
  }
  if (message == WM_DPICHANGED && window->resizable) {
    // Moved onto a monitor of another scale: the size Windows suggests keeps the window's
    // logical size (its WM_SIZE reaches the game). A full-screen window keeps the mode's pixels.
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  if (!isGameMessage(message)) return DefWindowProcA(hwnd, message, wParam, lParam);

  // A key-up of a key a pad still holds is Windows' business only.
  if (!keyboardKey(message, wParam)) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_ACTIVATE) {
    if (LOWORD(wParam) == WA_INACTIVE) {
      releaseKeyboard(window, procedure);
      releaseScreen(window);
      win32::stopPadRumble();  // the motors go quiet with the game
      win32::restoreAccessibilityKeys();
    } else {
      holdScreen(window);
      win32::quietAccessibilityKeys();
    }
    // The minimised flag as it is once the screen is given up or taken back.
    const bool minimised = IsIconic(hwnd) != FALSE;
    window->minimised = minimised;
    return procedure(window, message, makeActivateParam(LOWORD(wParam), minimised), lParam);
  }
  if (message == WM_SIZE) {
    const bool minimised = wParam == SIZE_MINIMIZED;
    if (minimised) {
      releaseKeyboard(window, procedure);
      releaseScreen(window);
    } else if (GetActiveWindow() == hwnd) {
      holdScreen(window);  // restored while active: back from the taskbar
    }
    reportMinimised(window, procedure, minimised);
  }
  return procedure(window, message, wParam, lParam);
}

bool isHeldSurface(SurfaceHandle surface) {
  return surface != nullptr && surface->window != nullptr && surface->native != nullptr;
}

PIXELFORMATDESCRIPTOR describe(const PixelFormatRequest& request) {
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                   (request.doubleBuffered ? PFD_DOUBLEBUFFER : 0);
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = BYTE(request.colourBits);
  format.cDepthBits = BYTE(request.depthBits);
  format.iLayerType = PFD_MAIN_PLANE;
  return format;
}

constexpr int DEFAULT_DPI = 96;  // 100 %: a logical pixel is a physical one

// A desktop window's size is asked in the monitor's logical pixels, as a player sees sizes at
// 150 % or 200 %: the game is DPI aware (its manifest), so Windows takes sizes as physical pixels
// and the window would come out a quarter of the size asked for at 200 %. Scaled by the DPI of
// the monitor the window is on, about its centre. The calls are Windows 10's, looked up at run
// time; without them the size stays as asked.
void scaleForMonitor(HWND native, int width, int height, DWORD style, DWORD extendedStyle) {
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return;
  using DpiForWindow = UINT(WINAPI*)(HWND);
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  const auto adjustForDpi = reinterpret_cast<AdjustForDpi>(
      reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
  if (dpiForWindow == nullptr || adjustForDpi == nullptr) return;
  const UINT dpi = dpiForWindow(native);
  if (dpi == 0 || dpi == DEFAULT_DPI) return;
  RECT rect{0, 0, MulDiv(width, int(dpi), DEFAULT_DPI),
            MulDiv(height, int(dpi), DEFAULT_DPI)};
  if (!adjustForDpi(&rect, style, FALSE, extendedStyle, dpi)) return;
  const int outerWidth = rect.right - rect.left;
  const int outerHeight = rect.bottom - rect.top;
  RECT placed{};
  GetWindowRect(native, &placed);
  // Kept about the same centre, and within the work area of the monitor it is on.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(native, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  int x = (placed.left + placed.right) / 2 - outerWidth / 2;
  int y = (placed.top + placed.bottom) / 2 - outerHeight / 2;
  if (x + outerWidth > work.right) x = work.right - outerWidth;
  if (y + outerHeight > work.bottom) y = work.bottom - outerHeight;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  SetWindowPos(native, nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Creates a window of the class with a client area of width x height, its outer rectangle
// placed at (x, y) or, with `centred`, in the middle of the desktop's work area.
WindowHandle create(const char* className, const char* title, int width, int height, DWORD style,
                    DWORD extendedStyle, bool resizable) {
  if (className == nullptr || classes.count(className) == 0 || width <= 0 || height <= 0) {
    return nullptr;
  }
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
  const int outerWidth = rect.right - rect.left;
  const int outerHeight = rect.bottom - rect.top;
  int x = 0, y = 0;
  if (resizable) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    x = work.left + ((work.right - work.left) - outerWidth) / 2;
    y = work.top + ((work.bottom - work.top) - outerHeight) / 2;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
  }
  auto* window = new WindowObject;
  window->className = className;
  window->resizable = resizable;
  const HWND native = CreateWindowExA(extendedStyle, className, title != nullptr ? title : "",
                                      style, x, y, outerWidth, outerHeight, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), window);
  if (native == nullptr) {
    delete window;
    return nullptr;
  }
  if (resizable) scaleForMonitor(native, width, height, style, extendedStyle);
  latestWindow = window;
  return window;
}

}  // namespace

namespace win32 {

HWND ownerWindow() { return latestWindow != nullptr ? latestWindow->native : nullptr; }

const char* errorText(DWORD code, char* buffer, size_t size) {
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer, DWORD(size), nullptr);
  if (length == 0) {
    std::snprintf(buffer, size, "error %lu", static_cast<unsigned long>(code));
    return buffer;
  }
  size_t end = length;
  while (end > 0 && (buffer[end - 1] == '\n' || buffer[end - 1] == '\r' || buffer[end - 1] == '.'))
    --end;
  buffer[end] = '\0';
  return buffer;
}

}  // namespace win32

namespace backend {

void pumpEvents(std::deque<Message>& queue) {
  win32::pollPads(queue);  // the pads' key messages, ahead of Windows' own
  MSG native;
  while (PeekMessageA(&native, nullptr, 0, 0, PM_REMOVE)) {
    if (native.message == WM_QUIT) {
      // Someone else's quit (the game posts its own through postQuitMessage): honoured the same.
      postQuitMessage(int(native.wParam));
      continue;
    }
    // No TranslateMessage: the game reads keys, not characters, and Alt+letter characters
    // would only make DefWindowProc beep for a menu the window does not have.
    DispatchMessageA(&native);
  }
}

bool waitForEvents(int timeoutMillis) {
  const HANDLE event = wakeEvent();
  const DWORD result = MsgWaitForMultipleObjectsEx(1, &event, DWORD(timeoutMillis), QS_ALLINPUT,
                                                   MWMO_INPUTAVAILABLE);
  return result == WAIT_OBJECT_0 || result == WAIT_OBJECT_0 + 1;
}

void wakeWaitForEvents() { SetEvent(wakeEvent()); }

WindowProcedure procedureOf(WindowHandle window) { return procedureFor(window); }

}  // namespace backend

InstanceHandle currentInstance() {
  return reinterpret_cast<InstanceHandle>(GetModuleHandleA(nullptr));
}

bool registerWindowClass(const char* className, WindowProcedure procedure,
                         InstanceHandle instance) {
  if (className == nullptr || procedure == nullptr || classes.count(className) != 0) return false;
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = nativeProcedure;
  windowClass.hInstance = reinterpret_cast<HINSTANCE>(instance);
  // The game's icon from the program's resources when it has one, else Windows' own.
  windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCEA(1));
  if (windowClass.hIcon == nullptr) windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = className;
  if (RegisterClassA(&windowClass) == 0) return false;
  classes[className] = procedure;
  return true;
}

bool unregisterWindowClass(const char* className, InstanceHandle instance) {
  if (className == nullptr || classes.count(className) == 0) return false;
  // Windows refuses while a window of the class exists.
  if (!UnregisterClassA(className, reinterpret_cast<HINSTANCE>(instance))) return false;
  classes.erase(className);
  return true;
}

void hideCursor() {
  cursorHidden = true;
  applyCursor();
}

void showCursor() {
  cursorHidden = false;
  applyCursor();
}

void moveCursorTo(int x, int y) {
  if (latestWindow != nullptr && latestWindow->resizable) return;
  SetCursorPos(x, y);
}

WindowHandle createWindow(const char* className, const char* title, int width, int height,
                          InstanceHandle) {
  return create(className, title, width, height, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                WS_EX_APPWINDOW, false);
}

WindowHandle createResizableWindow(const char* className, const char* title, int width, int height,
                                   InstanceHandle) {
  return create(className, title, width, height,
                WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_APPWINDOW, true);
}

bool destroyWindow(WindowHandle window) {
  if (window == nullptr || window->native == nullptr) return false;
  if (!window->resizable) ClipCursor(nullptr);  // the pointer is free again
  if (!DestroyWindow(window->native)) return false;
  if (latestWindow == window) {
    latestWindow = nullptr;
    applyCursor();
    win32::stopPadRumble();
    win32::restoreAccessibilityKeys();
    // The next window starts with nothing held by the keyboard (its key-ups went with this one).
    for (int key = 0; key < 256; ++key) keyHolders().release(uint8_t(key), KEYBOARD);
  }
  delete window;
  return true;
}

SurfaceHandle acquireSurface(WindowHandle window) {
  if (window == nullptr || window->native == nullptr) return nullptr;
  const HDC native = GetDC(window->native);
  if (native == nullptr) return nullptr;
  return new SurfaceObject{window, native};
}

bool releaseSurface(WindowHandle window, SurfaceHandle surface) {
  if (!isHeldSurface(surface) || surface->window != window) return false;
  if (ReleaseDC(window->native, surface->native) == 0) return false;
  delete surface;
  return true;
}

int choosePixelFormat(SurfaceHandle surface, const PixelFormatRequest& request) {
  if (!isHeldSurface(surface)) return 0;
  const PIXELFORMATDESCRIPTOR format = describe(request);
  return ChoosePixelFormat(surface->native, &format);
}

bool setPixelFormat(SurfaceHandle surface, int format, const PixelFormatRequest& request) {
  if (!isHeldSurface(surface) || format <= 0) return false;
  const PIXELFORMATDESCRIPTOR descriptor = describe(request);
  return SetPixelFormat(surface->native, format, &descriptor) != FALSE;
}

GlContextHandle createGlContext(SurfaceHandle surface) {
  if (!isHeldSurface(surface)) return nullptr;
  const HGLRC native = wglCreateContext(surface->native);
  if (native == nullptr) return nullptr;
  return new GlContextObject{native};
}

bool makeGlContextCurrent(SurfaceHandle surface, GlContextHandle context) {
  if (surface == nullptr && context == nullptr) return wglMakeCurrent(nullptr, nullptr) != FALSE;
  if (!isHeldSurface(surface) || context == nullptr) return false;
  if (!wglMakeCurrent(surface->native, context->native)) return false;
  // As fast as the driver allows, where it lets the swap interval be set, until
  // syncSwapsToDisplay.
  using SwapInterval = BOOL(WINAPI*)(int);
  const auto setInterval = reinterpret_cast<SwapInterval>(
      reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  if (setInterval != nullptr) setInterval(0);
  return true;
}

bool deleteGlContext(GlContextHandle context) {
  if (context == nullptr || context->native == nullptr) return false;
  if (!wglDeleteContext(context->native)) return false;
  delete context;
  return true;
}

bool swapBuffers(SurfaceHandle surface) {
  if (!isHeldSurface(surface)) return false;
  return SwapBuffers(surface->native) != FALSE;
}

void showWindow(WindowHandle window) {
  if (window == nullptr || window->native == nullptr) return;
  ShowWindow(window->native, SW_SHOW);
}

void bringToFront(WindowHandle window) {
  if (window != nullptr && window->native != nullptr) SetForegroundWindow(window->native);
}

void setKeyboardFocus(WindowHandle window) {
  if (window != nullptr && window->native != nullptr) SetFocus(window->native);
}

MessageResult defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
  if (window == nullptr || window->native == nullptr) return 0;
  // Alt or F10 alone would open the window menu and hold the game's loop in its modal loop
  // until the player closes it; the game has no menu to offer.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
  return DefWindowProcA(window->native, message, wParam, lParam);
}

}  // namespace platform
