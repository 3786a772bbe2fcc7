// The Win32 backend on a real (Wine) desktop: the window procedure hands the game's messages to
// the game's procedure as Windows sends them, sent and posted alike, and what the game's does not
// handle reaches DefWindowProc; the keyboard and a pad on the same key; WGL step by step, and its
// swap interval; the display modes and refresh rate; mapped files; launching a program; the
// Pictures folder, and F12's picture in one whose name no ANSI code page can spell; the data's
// folder, and the player's settings in a local application data folder of such a name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/display_settings.h"
#include "app/screenshot.h"
#include "game/controls.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gl_context.h"
#include "platform/pad_keys.h"
#include "platform/pictures.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/window.h"

// After the platform's headers: from here on the message names are Windows' macros.
#include <windows.h>

#include <GL/gl.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/gamepad_win32.h"

namespace {

namespace fs = std::filesystem;
using platform::Message;
using platform::WindowHandle;

constexpr const char* CLASS_NAME = "TarnavelBackendTest";
constexpr const char* TITLE = "Backend test";

struct Seen {
  uint32_t number;
  uintptr_t wParam;
  intptr_t lParam;
};
std::vector<Seen> seen;

// The game's procedure stand-in: records every message, handles WM_CLOSE as the game does, and
// leaves the rest to the default.
platform::MessageResult record(WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) {
  seen.push_back({message, wParam, lParam});
  if (message == WM_CLOSE) {
    platform::postQuitMessage(0);
    return 0;
  }
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_ACTIVATE ||
      message == WM_SIZE) {
    return 0;
  }
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

bool sawMessage(uint32_t number, uintptr_t wParam) {
  for (const Seen& message : seen) {
    if (message.number == number && message.wParam == wParam) return true;
  }
  return false;
}

// Takes every message waiting, as the game's loop does: Windows' own reach the procedure inside
// peekMessage, the pads' are dispatched. True when the queue ended with the quit the procedure
// posted.
bool drain() {
  Message message;
  bool quit = false;
  while (platform::peekMessage(message)) {
    quit = quit || message.number == WM_QUIT;
    platform::dispatchMessage(message);
  }
  return quit;
}

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    instance_ = platform::currentInstance();
    ASSERT_TRUE(platform::registerWindowClass(CLASS_NAME, record, instance_));
    window_ = platform::createResizableWindow(CLASS_NAME, TITLE, 320, 200, instance_);
    ASSERT_NE(window_, nullptr);
    native_ = FindWindowA(CLASS_NAME, TITLE);
    ASSERT_NE(native_, nullptr);
  }
  void TearDown() override {
    if (window_ != nullptr) {
      EXPECT_TRUE(platform::destroyWindow(window_));
    }
    EXPECT_TRUE(platform::unregisterWindowClass(CLASS_NAME, instance_));
    drain();
  }

  platform::InstanceHandle instance_ = nullptr;
  WindowHandle window_ = nullptr;
  HWND native_ = nullptr;
};

// The last WM_SIZE the game's procedure was sent, as "WxH"; empty for none.
std::string lastSize() {
  std::string size;
  for (const Seen& message : seen) {
    if (message.number == WM_SIZE) {
      size = std::to_string(LOWORD(message.lParam)) + "x" + std::to_string(HIWORD(message.lParam));
    }
  }
  return size;
}

TEST_F(Win32Window, TheClientAreaAndItsChangesReachTheGamesProcedure) {
  platform::showWindow(window_);
  RECT client{};
  ASSERT_TRUE(GetClientRect(native_, &client));
  EXPECT_EQ(client.right - client.left, 320);
  EXPECT_EQ(client.bottom - client.top, 200);
  EXPECT_EQ(lastSize(), "320x200");

  RECT outer{};
  ASSERT_TRUE(GetWindowRect(native_, &outer));
  SetWindowPos(native_, nullptr, 0, 0, outer.right - outer.left + 80, outer.bottom - outer.top + 40,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(lastSize(), "400x240");
}

TEST_F(Win32Window, PostedKeysReachTheGamesProcedureAsTheyCame) {
  const LPARAM pressed = 1 | (0x48 << 16);
  const LPARAM released = 1 | (0x48 << 16) | (LPARAM(1) << 30) | (LPARAM(1) << 31);
  ASSERT_TRUE(PostMessageA(native_, WM_KEYDOWN, VK_UP, pressed));
  ASSERT_TRUE(PostMessageA(native_, WM_KEYUP, VK_UP, released));
  seen.clear();
  drain();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].number, uint32_t(WM_KEYDOWN));
  EXPECT_EQ(seen[0].wParam, uintptr_t(VK_UP));
  EXPECT_EQ(seen[0].lParam, intptr_t(pressed));
  EXPECT_EQ(seen[1].number, uint32_t(WM_KEYUP));
  EXPECT_EQ(seen[1].lParam, intptr_t(released));
}

TEST_F(Win32Window, AltF4GoesThroughDefWindowProcToAClose) {
  ASSERT_TRUE(PostMessageA(native_, WM_SYSKEYDOWN, VK_F4, 1 | (LPARAM(1) << 29)));
  seen.clear();
  EXPECT_TRUE(drain()) << "no quit after Alt+F4";
  EXPECT_TRUE(sawMessage(WM_SYSKEYDOWN, VK_F4));
  EXPECT_TRUE(sawMessage(WM_SYSCOMMAND, SC_CLOSE));
  EXPECT_TRUE(sawMessage(WM_CLOSE, 0));
}

TEST_F(Win32Window, LosingTheFocusLetsGoOfTheKeysHeld) {
  ASSERT_TRUE(PostMessageA(native_, WM_KEYDOWN, VK_LEFT, 1));
  drain();
  seen.clear();
  SendMessageA(native_, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].number, uint32_t(WM_KEYUP));
  EXPECT_EQ(seen[0].wParam, uintptr_t(VK_LEFT));
  EXPECT_EQ(seen[1].number, uint32_t(WM_ACTIVATE));
}

// The last WM_ACTIVATE the game's procedure was sent, as "active" or "inactive", with
// " minimised" when its flag says so; empty for none.
std::string lastActivation() {
  std::string last;
  for (const Seen& message : seen) {
    if (message.number != WM_ACTIVATE) continue;
    last = LOWORD(message.wParam) == WA_INACTIVE ? "inactive" : "active";
    if (HIWORD(message.wParam) != 0) last += " minimised";
  }
  return last;
}

// A window of another class, shown and activated: the game's window is in the background.
class OtherWindow {
 public:
  OtherWindow() {
    native_ = CreateWindowExA(0, "STATIC", "Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              700, 500, 200, 100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(native_);
    SetActiveWindow(native_);
    drain();
  }
  ~OtherWindow() { DestroyWindow(native_); }
  HWND native() const { return native_; }

 private:
  HWND native_ = nullptr;
};

// Windows sends WM_ACTIVATE only to a window whose activation changes: a window minimised while
// another has the focus (Alt+Tab away, then Win+D) is told it is minimised, so the game rests, and
// told when it is shown again.
TEST_F(Win32Window, AWindowMinimisedOrRestoredInTheBackgroundSaysSo) {
  platform::showWindow(window_);
  platform::bringToFront(window_);
  drain();
  const OtherWindow other;
  ASSERT_EQ(GetActiveWindow(), other.native());
  EXPECT_EQ(lastActivation(), "inactive");

  seen.clear();
  ShowWindow(native_, SW_SHOWMINNOACTIVE);
  drain();
  EXPECT_EQ(lastActivation(), "inactive minimised");

  // Shown again (whether Windows activates it too is its own business): no longer minimised.
  seen.clear();
  ShowWindow(native_, SW_SHOWNOACTIVATE);
  drain();
  const std::string shown = lastActivation();
  EXPECT_TRUE(shown == "inactive" || shown == "active") << shown;
  EXPECT_EQ(lastSize(), "320x200");
}

// The pointer's confinement now, as "left,top,right,bottom".
std::string clipNow() {
  RECT clip{};
  GetClipCursor(&clip);
  return std::to_string(clip.left) + "," + std::to_string(clip.top) + "," +
         std::to_string(clip.right) + "," + std::to_string(clip.bottom);
}

// A full-screen window (a display mode held) holds the screen only while it has the focus: the
// pointer kept within it and hidden; with another program in front it is minimised and lets go
// of the pointer; activated again it takes the screen back. (The mode's own change and return
// are seen on a desktop with real modes, in the end-to-end test.)
TEST(Win32FullScreen, TheScreenIsHeldOnlyWhileTheWindowHasTheFocus) {
  seen.clear();
  const platform::InstanceHandle instance = platform::currentInstance();
  ASSERT_TRUE(platform::registerWindowClass(CLASS_NAME, record, instance));
  platform::DisplayMode desktop;
  ASSERT_TRUE(platform::desktopDisplayMode(desktop));
  ASSERT_TRUE(platform::changeDisplayMode(desktop));
  platform::hideCursor();
  // Smaller than the screen, so that its confinement is not the whole screen's.
  WindowHandle window = platform::createWindow(CLASS_NAME, TITLE, 640, 480, instance);
  ASSERT_NE(window, nullptr);
  const HWND native = FindWindowA(CLASS_NAME, TITLE);
  const std::string free = clipNow();
  const auto cursorShown = [] {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    GetCursorInfo(&info);
    return (info.flags & CURSOR_SHOWING) != 0;
  };
  platform::showWindow(window);
  platform::bringToFront(window);
  platform::setKeyboardFocus(window);
  drain();
  EXPECT_EQ(clipNow(), "0,0,640,480");
  EXPECT_FALSE(cursorShown());

  {
    const OtherWindow other;
    EXPECT_TRUE(IsIconic(native)) << "not minimised with another program in front";
    EXPECT_EQ(lastActivation(), "inactive minimised");
    EXPECT_EQ(clipNow(), free);
    EXPECT_TRUE(cursorShown());

    SetForegroundWindow(native);
    ShowWindow(native, SW_RESTORE);
    drain();
    EXPECT_FALSE(IsIconic(native));
    EXPECT_EQ(lastActivation(), "active");
    EXPECT_EQ(clipNow(), "0,0,640,480");
    EXPECT_FALSE(cursorShown());
  }

  EXPECT_TRUE(platform::restoreDisplayMode());
  platform::showCursor();
  EXPECT_TRUE(platform::destroyWindow(window));
  EXPECT_EQ(clipNow(), free) << "the pointer stays confined after the window is gone";
  EXPECT_TRUE(platform::unregisterWindowClass(CLASS_NAME, instance));
  drain();
}

// A pad in XInput's first slot whose buttons the test sets.
WORD padButtons = 0;
DWORD padPacket = 0;
DWORD WINAPI fakePadState(DWORD slot, XINPUT_STATE* state) {
  if (slot != 0) return ERROR_DEVICE_NOT_CONNECTED;
  *state = XINPUT_STATE{};
  state->dwPacketNumber = padPacket;
  state->Gamepad.wButtons = padButtons;
  return ERROR_SUCCESS;
}
uint64_t stillClock() { return 0; }

// The key messages and focus changes the game's procedure was handed, as "down 38", "up 38",
// "inactive".
std::vector<std::string> keysSeen() {
  std::vector<std::string> keys;
  for (const Seen& message : seen) {
    if (message.number == WM_KEYDOWN) keys.push_back("down " + std::to_string(message.wParam));
    if (message.number == WM_KEYUP) keys.push_back("up " + std::to_string(message.wParam));
    if (message.number == WM_ACTIVATE && LOWORD(message.wParam) == WA_INACTIVE) {
      keys.push_back("inactive");
    }
  }
  return keys;
}

// The keyboard and a pad (A is the Up arrow) hold keys together: a key goes up only when the last
// of them lets go, and losing the focus lets go of what the keyboard holds, not of what the pad
// holds.
TEST_F(Win32Window, AKeyHeldByTheKeyboardAndAPadGoesUpWhenBothLetGo) {
  enum Action { PAD, KEY_DOWN, KEY_UP, FOCUS_LOST };
  struct Step {
    const char* what;
    Action action;
    WORD value;  // the pad's buttons, or the key
    std::vector<std::string> expected;
  };
  const std::string up = std::to_string(VK_UP), left = std::to_string(VK_LEFT);
  const Step steps[] = {
      {"the pad presses Up", PAD, XINPUT_GAMEPAD_A, {"down " + up}},
      {"the keyboard presses Up too", KEY_DOWN, VK_UP, {"down " + up}},
      {"the keyboard lets go while the pad holds it", KEY_UP, VK_UP, {}},
      {"the pad lets go last", PAD, 0, {"up " + up}},
      {"the keyboard presses Up", KEY_DOWN, VK_UP, {"down " + up}},
      {"the pad presses Up too", PAD, XINPUT_GAMEPAD_A, {"down " + up}},
      {"the pad lets go while the keyboard holds it", PAD, 0, {}},
      {"the keyboard lets go last", KEY_UP, VK_UP, {"up " + up}},
      {"the pad presses Up again", PAD, XINPUT_GAMEPAD_A, {"down " + up}},
      {"the keyboard presses Up and Left", KEY_DOWN, VK_UP, {"down " + up}},
      {"", KEY_DOWN, VK_LEFT, {"down " + left}},
      {"the focus goes: the pad's Up stays", FOCUS_LOST, 0, {"up " + left, "inactive"}},
      {"the keyboard's late key-up of Up changes nothing", KEY_UP, VK_UP, {}},
      {"the pad lets go of Up", PAD, 0, {"up " + up}},
  };
  platform::setPadKeys(padKeys());  // the game's keys for the pads, as it hands them over
  platform::win32::useXInputFunctions({fakePadState, nullptr, stillClock});
  struct BackToTheSystemsPads {
    ~BackToTheSystemsPads() { platform::win32::useXInputFunctions({}); }
  } backToTheSystemsPads;
  padButtons = 0;
  padPacket = 1;
  drain();  // the pad is found, holding nothing
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    seen.clear();
    switch (step.action) {
      case PAD:
        padButtons = step.value;
        ++padPacket;
        break;
      case KEY_DOWN: ASSERT_TRUE(PostMessageA(native_, WM_KEYDOWN, step.value, 1)); break;
      case KEY_UP:
        ASSERT_TRUE(
            PostMessageA(native_, WM_KEYUP, step.value, 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31)));
        break;
      case FOCUS_LOST: SendMessageA(native_, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0); break;
    }
    drain();
    EXPECT_EQ(keysSeen(), step.expected);
  }
}

// The end of the Windows session reaches a run that takes its endings down itself as the
// ending Linux calls SIGTERM (15), and is not the game's procedure's business. Recorded once,
// it stays for the run: this case runs last of those that look at it.
TEST_F(Win32Window, TheSessionsEndIsARunsEndingOnlyWhileTheRunDefersEndings) {
  platform::installSignalHandlers();
  SendMessageA(native_, WM_ENDSESSION, FALSE, 0);  // the session goes on after all
  platform::deferEndingSignals(false);
  SendMessageA(native_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(platform::endingSignal(), 0) << "no run to take down";
  platform::deferEndingSignals(true);
  seen.clear();
  SendMessageA(native_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(platform::endingSignal(), 15);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Win32Window, TheClassStaysWhileAWindowOfItExists) {
  EXPECT_FALSE(platform::unregisterWindowClass(CLASS_NAME, instance_));
  EXPECT_FALSE(platform::registerWindowClass(CLASS_NAME, record, instance_));
}

TEST_F(Win32Window, GlContextStepByStep) {
  platform::SurfaceHandle surface = platform::acquireSurface(window_);
  ASSERT_NE(surface, nullptr);
  platform::PixelFormatRequest request;
  const int format = platform::choosePixelFormat(surface, request);
  ASSERT_GT(format, 0);
  ASSERT_TRUE(platform::setPixelFormat(surface, format, request));
  platform::GlContextHandle context = platform::createGlContext(surface);
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(platform::glContextIsCurrent());
  ASSERT_TRUE(platform::makeGlContextCurrent(surface, context));
  EXPECT_TRUE(platform::glContextIsCurrent());
  EXPECT_TRUE(platform::swapBuffers(surface));
  EXPECT_TRUE(platform::makeGlContextCurrent(nullptr, nullptr));
  EXPECT_FALSE(platform::glContextIsCurrent());
  EXPECT_TRUE(platform::deleteGlContext(context));
  EXPECT_TRUE(platform::releaseSurface(window_, surface));
  // Nothing held: each step refuses.
  EXPECT_EQ(platform::choosePixelFormat(nullptr, request), 0);
  EXPECT_EQ(platform::createGlContext(nullptr), nullptr);
  EXPECT_FALSE(platform::swapBuffers(nullptr));
  EXPECT_FALSE(platform::deleteGlContext(nullptr));
}

// The interval wglGetSwapIntervalEXT reads back for the current context; 0 without the call.
int wglSwapInterval() {
  using Getter = int(WINAPI*)();
  const auto get = reinterpret_cast<Getter>(
      reinterpret_cast<void*>(wglGetProcAddress("wglGetSwapIntervalEXT")));
  return get != nullptr ? get() : 0;
}

TEST_F(Win32Window, TheSwapIntervalGrantedIsTheOneWglReadsBack) {
  EXPECT_EQ(platform::syncSwapsToDisplay(), 0) << "no context is current";
  platform::SurfaceHandle surface = platform::acquireSurface(window_);
  ASSERT_NE(surface, nullptr);
  platform::PixelFormatRequest request;
  ASSERT_TRUE(platform::setPixelFormat(surface, platform::choosePixelFormat(surface, request),
                                       request));
  platform::GlContextHandle context = platform::createGlContext(surface);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(platform::makeGlContextCurrent(surface, context));
  EXPECT_EQ(platform::currentSwapInterval(), 0) << "a context is made current unpaced";

  const int granted = platform::syncSwapsToDisplay();
  std::printf("Vertical sync under Wine: swap interval %d granted (%s)\n", granted,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  RecordProperty("swapIntervalGranted", granted);
  EXPECT_EQ(granted, wglSwapInterval());
  EXPECT_EQ(platform::currentSwapInterval(), granted);

  // Made current again, the context swaps unpaced until asked again.
  ASSERT_TRUE(platform::makeGlContextCurrent(surface, context));
  EXPECT_EQ(platform::currentSwapInterval(), 0);
  EXPECT_EQ(wglSwapInterval(), 0);

  EXPECT_TRUE(platform::makeGlContextCurrent(nullptr, nullptr));
  EXPECT_EQ(platform::currentSwapInterval(), 0);
  EXPECT_TRUE(platform::deleteGlContext(context));
  EXPECT_TRUE(platform::releaseSurface(window_, surface));
}

// With the game's window and before it: the rate of the mode the desktop runs in (Windows' 0 and
// 1, "the hardware's default", are 0 here as in the mode list).
TEST_F(Win32Window, TheRefreshRateIsTheDesktopModesWithOrWithoutTheWindow) {
  platform::DisplayMode desktop;
  ASSERT_TRUE(platform::desktopDisplayMode(desktop));
  std::printf("Refresh rate under Wine: %d Hz (the desktop mode says %d)\n",
              platform::displayRefreshRate(), desktop.refreshRate);
  EXPECT_EQ(platform::displayRefreshRate(), desktop.refreshRate);
  EXPECT_TRUE(platform::destroyWindow(window_));
  window_ = nullptr;
  EXPECT_EQ(platform::displayRefreshRate(), desktop.refreshRate);
}

TEST(Win32Display, TheDesktopModeIsOfferedAndCanBeSetAndRestored) {
  const std::vector<platform::DisplayMode> modes = platform::availableDisplayModes();
  ASSERT_FALSE(modes.empty());
  platform::DisplayMode desktop;
  ASSERT_TRUE(platform::desktopDisplayMode(desktop));
  EXPECT_TRUE(platform::displayOffersMode(modes, desktop));
  EXPECT_TRUE(platform::changeDisplayMode(desktop));
  EXPECT_TRUE(platform::restoreDisplayMode());
  EXPECT_TRUE(platform::restoreDisplayMode()) << "nothing held any more";
}

TEST(Win32Display, AModeNotOfferedIsRefused) {
  EXPECT_FALSE(platform::changeDisplayMode({123, 45, 32, 0}));
  EXPECT_TRUE(platform::restoreDisplayMode()) << "nothing was held";
}

// A scratch folder of the test's own, removed with it.
class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tarnavel-win32-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(Win32Files, MapsAWholeFileAndRefusesWhatIsNoFile) {
  const fs::path file = folder_ / "bytes.bin";
  std::ofstream(file, std::ios::binary) << std::string("\x01\x02\x00\xff", 4);
  const platform::MappedFile mapped(file.string().c_str());
  ASSERT_TRUE(mapped.isOpen());
  ASSERT_EQ(mapped.size(), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.data()), 4),
            std::string("\x01\x02\x00\xff", 4));

  std::ofstream(folder_ / "empty.bin").close();
  EXPECT_FALSE(platform::MappedFile((folder_ / "empty.bin").string().c_str()).isOpen());
  EXPECT_FALSE(platform::MappedFile((folder_ / "missing.bin").string().c_str()).isOpen());
  EXPECT_FALSE(platform::MappedFile(folder_.string().c_str()).isOpen());
  EXPECT_FALSE(platform::MappedFile(nullptr).isOpen());
}

TEST_F(Win32Files, WindowsNamesAreNativeNames) {
  EXPECT_EQ(platform::nativePath("data\\Tree7.ms3d"), "data\\Tree7.ms3d");
  EXPECT_EQ(platform::nativePath(nullptr), "");
}

TEST_F(Win32Files, LaunchesAProgramBesideTheExecutableAndWaitsForIt) {
  // The working folder (the temporary files' folder, never this scratch folder, which a program
  // started in it may keep a moment longer) holds no exit_helper.exe: it is found beside this
  // test's executable.
  const fs::path before = fs::current_path();
  fs::current_path(fs::temp_directory_path());
  platform::LaunchedProgram program;
  const bool launched = platform::launchProgram("open", "exit_helper.exe", program);
  fs::current_path(before);
  ASSERT_TRUE(launched);
  EXPECT_NE(program.id, 0);
  EXPECT_TRUE(platform::waitForProgram(program));
  EXPECT_EQ(program.id, 0);
  EXPECT_FALSE(platform::waitForProgram(program)) << "nothing left to wait for";
}

TEST_F(Win32Files, RefusesWhatCannotBeLaunched) {
  platform::LaunchedProgram program;
  EXPECT_FALSE(platform::launchProgram("open", "no-such-program.exe", program));
  EXPECT_FALSE(platform::launchProgram("edit", "exit_helper.exe", program));
  EXPECT_FALSE(platform::launchProgram("open", nullptr, program));
  EXPECT_EQ(program.id, 0);
}

TEST(Win32Pictures, TheKnownPicturesFolderExists) {
  const fs::path folder = platform::picturesFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::is_directory(folder)) << folder.string();
}

// One of the player's known folders moved, as Windows lets a player move it, to a scratch folder
// whose name has letters of several scripts (Latin, Greek, Chinese, and a snowman), which no one
// ANSI code page has; put back where it was when the object goes. The move is the registry value
// the shell reads the folder from (what SHSetKnownFolderPath writes; Wine has no such function).
class MovedKnownFolder {
 public:
  // `id` is the folder, `value` its name in the registry ("My Pictures", "Local AppData").
  MovedKnownFolder(const KNOWNFOLDERID& id, const wchar_t* value) : id_(id), value_(value) {}
  ~MovedKnownFolder() {
    if (moved_ && had_) {
      EXPECT_EQ(RegSetValueExW(key_, value_, 0, type_, original_.data(), DWORD(original_.size())),
                ERROR_SUCCESS);
    } else if (moved_) {
      RegDeleteValueW(key_, value_);
    }
    if (key_ != nullptr) RegCloseKey(key_);
    // Asked once more, so the shell's copy of the path (Shell Folders) follows it back.
    PWSTR path = nullptr;
    SHGetKnownFolderPath(id_, 0, nullptr, &path);
    CoTaskMemFree(path);
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  MovedKnownFolder(const MovedKnownFolder&) = delete;
  MovedKnownFolder& operator=(const MovedKnownFolder&) = delete;

  // Moves the folder; a failed step fails the test (check HasFatalFailure).
  void move() {
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                        L"User Shell Folders",
                        0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
        ERROR_SUCCESS);
    DWORD size = 0;
    had_ = RegQueryValueExW(key_, value_, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS;
    if (had_) {
      original_.resize(size);
      ASSERT_EQ(RegQueryValueExW(key_, value_, nullptr, &type_, original_.data(), &size),
                ERROR_SUCCESS);
      original_.resize(size);
    }
    scratch_ = fs::temp_directory_path() /
               (L"tarnavel-moved-" + std::to_wstring(GetCurrentProcessId()));
    folder_ = scratch_ / L"J\u00f6rg \u03a9\u03bc\u03ad\u03b3\u03b1 \u96ea \u2603";
    fs::create_directories(folder_);
    const std::wstring name = folder_.wstring();
    moved_ = true;
    ASSERT_EQ(
        RegSetValueExW(key_, value_, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                       DWORD((name.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
  }

  // Where the folder is now.
  const fs::path& folder() const { return folder_; }

 private:
  const KNOWNFOLDERID& id_;
  const wchar_t* value_;
  HKEY key_ = nullptr;
  bool had_ = false, moved_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> original_;
  fs::path scratch_, folder_;
};

// The player's Pictures folder moved, with a window to draw the picture in.
class Win32PicturesElsewhere : public Win32Window {
 protected:
  void SetUp() override {
    Win32Window::SetUp();
    pictures_.move();
  }

  MovedKnownFolder pictures_{FOLDERID_Pictures, L"My Pictures"};
};

// F12's picture lands in the Tarnavel folder of that Pictures folder, and the line on standard
// output names it (in UTF-8).
TEST_F(Win32PicturesElsewhere, AScreenshotLandsThereUnderItsOwnName) {
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(platform::picturesFolder(), pictures_.folder());

  platform::SurfaceHandle surface = platform::acquireSurface(window_);
  ASSERT_NE(surface, nullptr);
  platform::PixelFormatRequest request;
  ASSERT_TRUE(
      platform::setPixelFormat(surface, platform::choosePixelFormat(surface, request), request));
  platform::GlContextHandle context = platform::createGlContext(surface);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(platform::makeGlContextCurrent(surface, context));
  glViewport(0, 0, 320, 200);
  glClearColor(0.2f, 0.4f, 0.8f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  testing::internal::CaptureStdout();
  requestScreenshot();
  captureRequestedScreenshot();
  finishScreenshots();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(platform::makeGlContextCurrent(nullptr, nullptr));
  EXPECT_TRUE(platform::deleteGlContext(context));
  EXPECT_TRUE(platform::releaseSurface(window_, surface));

  std::vector<fs::path> files;
  std::error_code code;
  for (const auto& entry : fs::directory_iterator(pictures_.folder() / "Tarnavel", code)) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u) << "nothing in " << (pictures_.folder() / "Tarnavel").string() << ": "
                              << said;
  EXPECT_EQ(said, "Screenshot saved to " + files[0].string() + "\n");
  // A PNG of the viewport's size: its signature, and the width and height of its header.
  std::ifstream png(files[0], std::ios::binary);
  std::string head(24, '\0');
  png.read(&head[0], 24);
  EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(head.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xc8", 8));
}

// The game's folders. Its data: the folder of the running .exe becomes the working directory,
// wherever the game was started from.
TEST_F(Win32Files, TheDataFolderIsTheExecutables) {
  wchar_t executable[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, executable, MAX_PATH), 0u);
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  std::string error;
  const bool entered = platform::enterDataFolder(error);
  const fs::path now = fs::current_path();
  fs::current_path(before);
  EXPECT_TRUE(entered) << error;
  EXPECT_TRUE(fs::equivalent(now, fs::path(executable).parent_path())) << now.string();
}

// The player's settings: in Tarnavel in the local application data folder, wherever the player
// has it, by its wide name. Read there by the game, after a write through the settings'
// replacement, and nothing of it in the working folder.
TEST_F(Win32Files, TheSettingsAreInTheLocalApplicationDataFolder) {
  MovedKnownFolder localAppData(FOLDERID_LocalAppData, L"Local AppData");
  localAppData.move();
  ASSERT_FALSE(HasFatalFailure());
  const fs::path settings = platform::settingsFile("QVX.cfg");
  EXPECT_EQ(settings, localAppData.folder() / L"Tarnavel" / L"QVX.cfg");

  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  fs::create_directories(settings.parent_path());
  const uint8_t bytes[SETTINGS_FILE_SIZE] = {1, 4, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0};
  std::string error;
  EXPECT_TRUE(platform::writeFileAtomically(settings, bytes, sizeof bytes, error)) << error;
  DisplaySettings read;
  EXPECT_TRUE(readSettingsFile(platform::settingsFile(SETTINGS_FILE_NAME), read));
  fs::current_path(before);
  EXPECT_EQ(read.resolutionIndex, 4);
  EXPECT_EQ(read.refreshIndex, 5);
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_EQ(platform::shownSettingsFile("QVX.cfg"), settings.string());
}

}  // namespace
