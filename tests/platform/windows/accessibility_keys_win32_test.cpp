// The accessibility shortcuts kept quiet while the game has the focus: SystemParametersInfo is
// replaced by a fake system holding the player's Sticky, Filter and Toggle Keys settings, which
// records every call. What it holds after the game gives them back is what the player had.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/accessibility_keys_win32.h"

namespace {

using platform::win32::quietAccessibilityKeys;
using platform::win32::restoreAccessibilityKeys;

// The fake system's settings, and the calls it was asked, e.g. "get sticky", "set filter 0x7e".
struct FakeSystem {
  STICKYKEYS sticky{sizeof(STICKYKEYS), 0};
  FILTERKEYS filter{sizeof(FILTERKEYS), 0, 0, 0, 0, 0};
  TOGGLEKEYS toggle{sizeof(TOGGLEKEYS), 0};
  bool refuseReads = false;
  std::vector<std::string> calls;
};
FakeSystem fake;

std::string hex(DWORD flags) {
  char text[16];
  std::snprintf(text, sizeof text, "%#lx", static_cast<unsigned long>(flags));
  return text;
}

template <typename Settings>
BOOL answer(const char* name, bool get, UINT size, void* data, Settings& held) {
  if (size != sizeof(Settings) || static_cast<Settings*>(data)->cbSize != sizeof(Settings)) {
    fake.calls.push_back(std::string("bad size for ") + name);
    return FALSE;
  }
  if (get) {
    fake.calls.push_back(std::string("get ") + name);
    if (fake.refuseReads) return FALSE;
    std::memcpy(data, &held, sizeof held);
  } else {
    std::memcpy(&held, data, sizeof held);
    fake.calls.push_back(std::string("set ") + name + " " + hex(held.dwFlags));
  }
  return TRUE;
}

BOOL WINAPI fakeSystemParametersInfo(UINT action, UINT size, void* data, UINT winIni) {
  if (winIni != 0) fake.calls.push_back("written to the profile");
  switch (action) {
    case SPI_GETSTICKYKEYS: return answer("sticky", true, size, data, fake.sticky);
    case SPI_SETSTICKYKEYS: return answer("sticky", false, size, data, fake.sticky);
    case SPI_GETFILTERKEYS: return answer("filter", true, size, data, fake.filter);
    case SPI_SETFILTERKEYS: return answer("filter", false, size, data, fake.filter);
    case SPI_GETTOGGLEKEYS: return answer("toggle", true, size, data, fake.toggle);
    case SPI_SETTOGGLEKEYS: return answer("toggle", false, size, data, fake.toggle);
    default: fake.calls.push_back("unexpected action " + hex(action)); return FALSE;
  }
}

// Windows' defaults: every feature off, each shortcut on (with its confirmation), as most
// players have them; Filter Keys with timings of its own, which must come back as they were.
constexpr DWORD STICKY_DEFAULT = SKF_AVAILABLE | SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY |
                                 SKF_HOTKEYSOUND | SKF_INDICATOR | SKF_AUDIBLEFEEDBACK |
                                 SKF_TRISTATE | SKF_TWOKEYSOFF;
constexpr DWORD FILTER_DEFAULT = FKF_AVAILABLE | FKF_HOTKEYACTIVE | FKF_CONFIRMHOTKEY |
                                 FKF_HOTKEYSOUND | FKF_INDICATOR;
constexpr DWORD TOGGLE_DEFAULT = TKF_AVAILABLE | TKF_HOTKEYACTIVE | TKF_CONFIRMHOTKEY |
                                 TKF_HOTKEYSOUND;

class AccessibilityKeys : public testing::Test {
 protected:
  void SetUp() override {
    fake = FakeSystem{};
    fake.sticky.dwFlags = STICKY_DEFAULT;
    fake.filter = FILTERKEYS{sizeof(FILTERKEYS), FILTER_DEFAULT, 1000, 500, 300, 0};
    fake.toggle.dwFlags = TOGGLE_DEFAULT;
    platform::win32::useAccessibilityFunctions({fakeSystemParametersInfo});
  }
  void TearDown() override { platform::win32::useAccessibilityFunctions({}); }

  using Calls = std::vector<std::string>;

  // Whether the fake system holds exactly these settings, byte for byte.
  static bool holds(const FakeSystem& expected) {
    return std::memcmp(&fake.sticky, &expected.sticky, sizeof fake.sticky) == 0 &&
           std::memcmp(&fake.filter, &expected.filter, sizeof fake.filter) == 0 &&
           std::memcmp(&fake.toggle, &expected.toggle, sizeof fake.toggle) == 0;
  }
};

// The player's settings are read once, at the first focus; each shortcut is cleared while the
// game has the focus and given back, exactly as it was, when it goes; giving back twice gives
// back once; the next focus clears them again without reading them anew.
TEST_F(AccessibilityKeys, ShortcutsAreClearedWhileFocusedAndGivenBackOnce) {
  const FakeSystem players = fake;
  quietAccessibilityKeys();
  EXPECT_EQ(fake.calls,
            (Calls{
                "get sticky",
                "get filter",
                "get toggle",
                "set sticky " + hex(STICKY_DEFAULT & ~(SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY)),
                "set filter " + hex(FILTER_DEFAULT & ~(FKF_HOTKEYACTIVE | FKF_CONFIRMHOTKEY)),
                "set toggle " + hex(TOGGLE_DEFAULT & ~(TKF_HOTKEYACTIVE | TKF_CONFIRMHOTKEY)),
            }));
  EXPECT_EQ(fake.filter.iWaitMSec, 1000u) << "Filter Keys' timings are kept";
  EXPECT_EQ(fake.filter.iRepeatMSec, 300u);

  fake.calls.clear();
  quietAccessibilityKeys();  // the focus again, without a loss between: nothing to do
  EXPECT_EQ(fake.calls, Calls{});

  restoreAccessibilityKeys();
  EXPECT_EQ(fake.calls,
            (Calls{"set sticky " + hex(STICKY_DEFAULT), "set filter " + hex(FILTER_DEFAULT),
                   "set toggle " + hex(TOGGLE_DEFAULT)}));
  EXPECT_TRUE(holds(players));
  fake.calls.clear();
  restoreAccessibilityKeys();
  EXPECT_EQ(fake.calls, Calls{}) << "given back once";

  quietAccessibilityKeys();  // the focus back: cleared again from what was saved
  EXPECT_EQ(fake.calls.size(), 3u);
  for (const std::string& call : fake.calls) EXPECT_EQ(call.rfind("set ", 0), 0u) << call;
  restoreAccessibilityKeys();
  EXPECT_TRUE(holds(players));
}

// A feature the player has switched on is left alone, shortcut and all, while the others are
// quieted; one whose shortcut is off already needs nothing; one whose settings cannot be read is
// not touched.
TEST_F(AccessibilityKeys, FeaturesInUseAndUnreadableOnesAreLeftAlone) {
  struct Case {
    const char* name;
    DWORD sticky, filter, toggle;
    bool refuseReads;
    std::vector<std::string> sets;  // the names quieted, in order
  };
  const Case cases[] = {
      {"sticky keys on",
       STICKY_DEFAULT | SKF_STICKYKEYSON,
       FILTER_DEFAULT,
       TOGGLE_DEFAULT,
       false,
       {"filter", "toggle"}},
      {"filter keys on",
       STICKY_DEFAULT,
       FILTER_DEFAULT | FKF_FILTERKEYSON,
       TOGGLE_DEFAULT,
       false,
       {"sticky", "toggle"}},
      {"toggle keys on",
       STICKY_DEFAULT,
       FILTER_DEFAULT,
       TOGGLE_DEFAULT | TKF_TOGGLEKEYSON,
       false,
       {"sticky", "filter"}},
      {"all on",
       STICKY_DEFAULT | SKF_STICKYKEYSON,
       FILTER_DEFAULT | FKF_FILTERKEYSON,
       TOGGLE_DEFAULT | TKF_TOGGLEKEYSON,
       false,
       {}},
      {"shortcuts already off", SKF_AVAILABLE, FKF_AVAILABLE, TKF_AVAILABLE, false, {}},
      {"settings unreadable", STICKY_DEFAULT, FILTER_DEFAULT, TOGGLE_DEFAULT, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::win32::useAccessibilityFunctions({fakeSystemParametersInfo});
    fake = FakeSystem{};
    fake.sticky.dwFlags = c.sticky;
    fake.filter.dwFlags = c.filter;
    fake.toggle.dwFlags = c.toggle;
    fake.refuseReads = c.refuseReads;
    const FakeSystem players = fake;
    quietAccessibilityKeys();
    std::vector<std::string> sets;
    for (const std::string& call : fake.calls) {
      if (call.rfind("set ", 0) == 0) sets.push_back(call.substr(4, call.find(' ', 4) - 4));
    }
    EXPECT_EQ(sets, c.sets);
    if (c.sticky & SKF_STICKYKEYSON) {
      EXPECT_EQ(fake.sticky.dwFlags, c.sticky);
    }
    if (c.filter & FKF_FILTERKEYSON) {
      EXPECT_EQ(fake.filter.dwFlags, c.filter);
    }
    if (c.toggle & TKF_TOGGLEKEYSON) {
      EXPECT_EQ(fake.toggle.dwFlags, c.toggle);
    }
    fake.calls.clear();
    restoreAccessibilityKeys();
    EXPECT_EQ(fake.calls.size(), c.sets.size()) << "only what was changed is given back";
    EXPECT_TRUE(holds(players));
  }
}

// Giving back before anything was saved (the focus lost before it was ever gained, an early
// ending) asks the system nothing.
TEST_F(AccessibilityKeys, GivingBackBeforeAnyFocusDoesNothing) {
  restoreAccessibilityKeys();
  restoreAccessibilityKeys();
  EXPECT_EQ(fake.calls, Calls{});
}

}  // namespace
