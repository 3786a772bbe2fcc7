#include "platform/windows/accessibility_keys_win32.h"

#include <cstdlib>
#include <mutex>

namespace platform::win32 {
namespace {

BOOL WINAPI systemParametersInfo(UINT action, UINT param, void* data, UINT winIni) {
  return SystemParametersInfoW(action, param, data, winIni);
}

// One feature's settings as saved, and whether the game has changed them since.
template <typename Settings>
struct Saved {
  Settings settings{};
  bool changed = false;
};

struct Keys {
  AccessibilityFunctions functions{systemParametersInfo};
  bool saved = false;
  bool exitHookSet = false;
  Saved<STICKYKEYS> sticky;
  Saved<FILTERKEYS> filter;
  Saved<TOGGLEKEYS> toggle;
};

// Quieting happens on the main thread; giving back may also come from a console event's thread.
std::mutex keysLock;

Keys& keys() {
  static Keys state;
  return state;
}

// Reads the player's setting; on failure it is marked as on, so that it is never touched.
template <typename Settings>
void save(const Keys& k, UINT getAction, DWORD onFlag, Saved<Settings>& saved) {
  saved = Saved<Settings>{};
  saved.settings.cbSize = sizeof(Settings);
  if (!k.functions.systemParametersInfo(getAction, sizeof(Settings), &saved.settings, 0)) {
    saved.settings.dwFlags = onFlag;
  }
}

// Clears the feature's shortcut flags when the feature is off and its shortcut is set.
template <typename Settings>
void quiet(const Keys& k, UINT setAction, DWORD onFlag, DWORD shortcutFlags,
           Saved<Settings>& saved) {
  if (saved.changed) return;
  if ((saved.settings.dwFlags & onFlag) != 0) return;         // the player uses it
  if ((saved.settings.dwFlags & shortcutFlags) == 0) return;  // nothing to clear
  Settings quieter = saved.settings;
  quieter.dwFlags &= ~shortcutFlags;
  if (k.functions.systemParametersInfo(setAction, sizeof(Settings), &quieter, 0)) {
    saved.changed = true;
  }
}

template <typename Settings>
void giveBack(const Keys& k, UINT setAction, Saved<Settings>& saved) {
  if (!saved.changed) return;
  saved.changed = false;
  Settings original = saved.settings;
  k.functions.systemParametersInfo(setAction, sizeof(Settings), &original, 0);
}

void restoreAtExit() { restoreAccessibilityKeys(); }

}  // namespace

void useAccessibilityFunctions(const AccessibilityFunctions& functions) {
  std::lock_guard<std::mutex> lock(keysLock);
  Keys& k = keys();
  const bool exitHookSet = k.exitHookSet;
  k = Keys{};
  k.exitHookSet = exitHookSet;
  if (functions.systemParametersInfo != nullptr) k.functions = functions;
}

void quietAccessibilityKeys() {
  std::lock_guard<std::mutex> lock(keysLock);
  Keys& k = keys();
  if (!k.saved) {
    save(k, SPI_GETSTICKYKEYS, SKF_STICKYKEYSON, k.sticky);
    save(k, SPI_GETFILTERKEYS, FKF_FILTERKEYSON, k.filter);
    save(k, SPI_GETTOGGLEKEYS, TKF_TOGGLEKEYSON, k.toggle);
    k.saved = true;
    // Windows keeps what the game set after it ends: the giving back must not depend on the
    // window's last messages reaching it.
    if (!k.exitHookSet) k.exitHookSet = std::atexit(restoreAtExit) == 0;
  }
  quiet(k, SPI_SETSTICKYKEYS, SKF_STICKYKEYSON, SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY, k.sticky);
  quiet(k, SPI_SETFILTERKEYS, FKF_FILTERKEYSON, FKF_HOTKEYACTIVE | FKF_CONFIRMHOTKEY, k.filter);
  quiet(k, SPI_SETTOGGLEKEYS, TKF_TOGGLEKEYSON, TKF_HOTKEYACTIVE | TKF_CONFIRMHOTKEY, k.toggle);
}

void restoreAccessibilityKeys() {
  std::lock_guard<std::mutex> lock(keysLock);
  Keys& k = keys();
  giveBack(k, SPI_SETSTICKYKEYS, k.sticky);
  giveBack(k, SPI_SETFILTERKEYS, k.filter);
  giveBack(k, SPI_SETTOGGLEKEYS, k.toggle);
}

}  // namespace platform::win32
