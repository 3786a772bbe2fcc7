// The Windows game's pads: there is no pad here, so XInput is replaced by four fake slots whose
// states the tests set, and a clock they move. What the pad code queues is what the game's
// window procedure is handed; what it asks XInputSetState for is the rumble.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "game/controls.h"
#include "platform/pad_keys.h"
#include "platform/rumble.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

// After the game's headers, whose names <windows.h> would otherwise redefine.
#include "platform/win32/gamepad_win32.h"

namespace {

using platform::Message;
using platform::WindowHandle;

struct FakeSlot {
  bool plugged = false;
  XINPUT_STATE state{};
};

FakeSlot slots[4];
uint64_t clockMillis = 0;
struct Rumble {
  DWORD slot;
  WORD low;
  WORD high;
  bool operator==(const Rumble& o) const {
    return slot == o.slot && low == o.low && high == o.high;
  }
};
std::vector<Rumble> rumbles;
int reads = 0;

DWORD WINAPI fakeGetState(DWORD user, XINPUT_STATE* state) {
  ++reads;
  if (user >= 4 || !slots[user].plugged) return ERROR_DEVICE_NOT_CONNECTED;
  *state = slots[user].state;
  return ERROR_SUCCESS;
}

DWORD WINAPI fakeSetState(DWORD user, XINPUT_VIBRATION* vibration) {
  if (user >= 4 || !slots[user].plugged) return ERROR_DEVICE_NOT_CONNECTED;
  rumbles.push_back({user, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed});
  return ERROR_SUCCESS;
}

uint64_t fakeMillis() { return clockMillis; }

const WindowHandle WINDOW = reinterpret_cast<WindowHandle>(uintptr_t{0x5000});

// A key message as the game's procedure gets it, in a form that reads well in a failure.
std::string text(const Message& m) {
  std::string out = m.number == WM_KEYDOWN ? "down " : m.number == WM_KEYUP ? "up " : "other ";
  out += std::to_string(m.wParam);
  if (m.lParam & platform::KEY_WAS_DOWN) out += " was-down";
  if (m.lParam & platform::KEY_RELEASED) out += " released";
  if ((m.lParam & 0xFFFF) != 1) out += " repeat " + std::to_string(m.lParam & 0xFFFF);
  if (m.window != WINDOW) out += " to another window";
  return out;
}
std::string down(uint8_t key) { return "down " + std::to_string(key); }
std::string downAgain(uint8_t key) { return "down " + std::to_string(key) + " was-down"; }
std::string up(uint8_t key) { return "up " + std::to_string(key) + " was-down released"; }

class XInputPads : public testing::Test {
 protected:
  void SetUp() override {
    for (FakeSlot& s : slots) s = FakeSlot{};
    clockMillis = 1000;
    rumbles.clear();
    reads = 0;
    platform::setPadKeys(padKeys());  // the game's keys for the pads, as it hands them over
    platform::win32::useXInputFunctions({fakeGetState, fakeSetState, fakeMillis});
  }
  void TearDown() override { platform::win32::useXInputFunctions({}); }

  // Sets a pad's state as XInput reports a change: with a new packet number.
  static void setPad(DWORD slot, WORD buttons, SHORT stickX = 0, BYTE leftTrigger = 0) {
    FakeSlot& s = slots[slot];
    s.plugged = true;
    s.state.dwPacketNumber += 1;
    s.state.Gamepad.wButtons = buttons;
    s.state.Gamepad.sThumbLX = stickX;
    s.state.Gamepad.bLeftTrigger = leftTrigger;
  }

  // One pump's worth of pad messages.
  static std::vector<std::string> poll() {
    std::deque<Message> queue;
    platform::win32::translatePads(WINDOW, queue);
    std::vector<std::string> out;
    for (const Message& m : queue) out.push_back(text(m));
    return out;
  }
  using Keys = std::vector<std::string>;
};

TEST_F(XInputPads, EachButtonIsItsKey) {
  struct Case {
    WORD button;
    uint8_t key;
  };
  const Case cases[] = {
      {XINPUT_GAMEPAD_DPAD_LEFT, VK_LEFT},
      {XINPUT_GAMEPAD_DPAD_RIGHT, VK_RIGHT},
      {XINPUT_GAMEPAD_A, VK_UP},
      {XINPUT_GAMEPAD_B, VK_DOWN},
      {XINPUT_GAMEPAD_RIGHT_SHOULDER, VK_ADD},
      {XINPUT_GAMEPAD_LEFT_SHOULDER, VK_SUBTRACT},
      {XINPUT_GAMEPAD_Y, platform::VK_A},
      {XINPUT_GAMEPAD_START, VK_ESCAPE},
      {XINPUT_GAMEPAD_BACK, VK_PAUSE},
  };
  setPad(0, 0);
  EXPECT_EQ(poll(), Keys{});
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.button));
    setPad(0, c.button);
    EXPECT_EQ(poll(), Keys{down(c.key)});
    EXPECT_EQ(poll(), Keys{}) << "an unchanged pad gives nothing";
    setPad(0, 0);
    EXPECT_EQ(poll(), Keys{up(c.key)});
  }
  // The buttons no key belongs to give nothing.
  setPad(0, XINPUT_GAMEPAD_X | XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN |
                XINPUT_GAMEPAD_LEFT_THUMB | XINPUT_GAMEPAD_RIGHT_THUMB);
  EXPECT_EQ(poll(), Keys{});
}

// The left stick, with the SDL pads' dead zone: pressed past 12000, let go only at 9000 or less.
TEST_F(XInputPads, StickPressesPastTheDeadZoneAndLetsGoBelowIt) {
  struct Step {
    SHORT x;
    Keys keys;
  };
  const std::vector<Step> steps = {
      {11999, {}},
      {12000, {}},
      {12001, {down(VK_RIGHT)}},
      {9001, {}},  // inside the dead zone's margin: still held
      {9000, {up(VK_RIGHT)}},
      {11000, {}},  // not past the press point again
      {-12001, {down(VK_LEFT)}},
      {-9001, {}},
      {12500, {up(VK_LEFT), down(VK_RIGHT)}},  // straight across
      {32767, {}},
      {-32768, {down(VK_LEFT), up(VK_RIGHT)}},
      {0, {up(VK_LEFT)}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    setPad(0, 0, s.x);
    EXPECT_EQ(poll(), s.keys);
  }
}

// The left trigger brakes: 0..255 in SDL's units (v * 65535 / 255 / 2), pressed past 10000
// (78 and up), let go at 7000 or less (54 and down). The right trigger does nothing.
TEST_F(XInputPads, LeftTriggerBrakesWithTheSdlThreshold) {
  struct Step {
    BYTE trigger;
    Keys keys;
  };
  const std::vector<Step> steps = {
      {77, {}},
      {78, {down(VK_DOWN)}},
      {55, {}},
      {54, {up(VK_DOWN)}},
      {255, {down(VK_DOWN)}},
      {0, {up(VK_DOWN)}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(int(s.trigger));
    setPad(0, 0, 0, s.trigger);
    EXPECT_EQ(poll(), s.keys);
  }
  slots[0].state.dwPacketNumber += 1;
  slots[0].state.Gamepad.bRightTrigger = 255;
  EXPECT_EQ(poll(), Keys{});
}

// Two controls on one key (the d-pad and the stick, B and the trigger, or two pads): the key
// goes down once, a second holder repeats it as already down, and it comes up when the last lets
// go.
TEST_F(XInputPads, AKeyIsUpOnlyWhenEveryControlLetsGo) {
  setPad(0, XINPUT_GAMEPAD_DPAD_LEFT);
  EXPECT_EQ(poll(), Keys{down(VK_LEFT)});
  setPad(0, XINPUT_GAMEPAD_DPAD_LEFT, -20000);
  EXPECT_EQ(poll(), Keys{downAgain(VK_LEFT)});
  setPad(0, 0, -20000);
  EXPECT_EQ(poll(), Keys{});
  setPad(1, XINPUT_GAMEPAD_B);
  setPad(0, 0, -20000, 200);
  clockMillis += 1000;  // the second pad is found at the next scan of the empty slots
  EXPECT_EQ(poll(), (Keys{down(VK_DOWN), downAgain(VK_DOWN)}));
  setPad(0, 0);
  EXPECT_EQ(poll(), Keys{up(VK_LEFT)});
  setPad(1, 0);
  EXPECT_EQ(poll(), Keys{up(VK_DOWN)});
}

// Plugged while playing: an empty slot is read once a second, so a pad plugged in with a button
// held is seen within a second; pulled: every key it held comes up at once, in key order, and
// keys another pad still holds stay down.
TEST_F(XInputPads, PadsArePluggedAndPulledWhilePlaying) {
  EXPECT_EQ(poll(), Keys{});
  EXPECT_EQ(reads, 4) << "the first poll reads every slot";
  reads = 0;
  clockMillis += 500;
  EXPECT_EQ(poll(), Keys{});
  EXPECT_EQ(reads, 0) << "empty slots are not read again before a second has passed";
  setPad(2, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_RIGHT);
  clockMillis += 499;
  EXPECT_EQ(poll(), Keys{});
  clockMillis += 1;
  EXPECT_EQ(poll(), (Keys{down(VK_RIGHT), down(VK_UP)}));
  reads = 0;
  clockMillis += 10;
  EXPECT_EQ(poll(), Keys{});
  EXPECT_EQ(reads, 1) << "a connected pad is read at every poll";

  setPad(3, XINPUT_GAMEPAD_A);
  clockMillis += 1000;
  EXPECT_EQ(poll(), Keys{downAgain(VK_UP)});
  slots[2].plugged = false;
  EXPECT_EQ(poll(), Keys{up(VK_RIGHT)}) << "Up is still held by the pad in slot 3";
  slots[3].plugged = false;
  EXPECT_EQ(poll(), Keys{up(VK_UP)});
  // Plugged back in: a fresh pad, its held button goes down again.
  setPad(2, XINPUT_GAMEPAD_START);
  clockMillis += 1000;
  EXPECT_EQ(poll(), Keys{down(VK_ESCAPE)});
}

// A crash rumbles every connected pad, both motors as asked, and the pad code stops them when
// the time is up (XInput has no duration of its own).
TEST_F(XInputPads, CrashRumbleStartsAndStopsOnTime) {
  setPad(0, 0);
  setPad(3, 0);
  EXPECT_EQ(poll(), Keys{});
  platform::rumblePads(0xC000, 0x4000, 300);
  EXPECT_EQ(rumbles, (std::vector<Rumble>{{0, 0xC000, 0x4000}, {3, 0xC000, 0x4000}}));
  rumbles.clear();
  clockMillis += 299;
  poll();
  EXPECT_TRUE(rumbles.empty());
  clockMillis += 1;
  poll();
  EXPECT_EQ(rumbles, (std::vector<Rumble>{{0, 0, 0}, {3, 0, 0}}));
  rumbles.clear();
  clockMillis += 1000;
  poll();
  EXPECT_TRUE(rumbles.empty()) << "stopped once";

  // A pad pulled meanwhile is not asked to stop; one plugged after the crash is not started,
  // only told to keep still.
  platform::rumblePads(0xFFFF, 0xFFFF, 200);
  slots[3].plugged = false;
  setPad(1, 0);
  clockMillis += 1000;
  poll();
  EXPECT_EQ(rumbles,
            (std::vector<Rumble>{{0, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}, {0, 0, 0}, {1, 0, 0}}));
}

// A rumble stopped before its time (the pause, the window going, the end of the run) stops the
// motors of every pad it started at once, not at the next poll; stopping again asks nothing,
// and the time the stopped rumble had left stops nothing later.
TEST_F(XInputPads, AStoppedRumbleStopsTheMotorsAtOnce) {
  setPad(0, 0);
  setPad(2, 0);
  EXPECT_EQ(poll(), Keys{});
  platform::rumblePads(0xC000, 0x6000, 250);
  rumbles.clear();
  clockMillis += 10;
  platform::win32::stopPadRumble();
  EXPECT_EQ(rumbles, (std::vector<Rumble>{{0, 0, 0}, {2, 0, 0}}));
  rumbles.clear();
  platform::win32::stopPadRumble();
  platform::stopRumble();
  clockMillis += 1000;
  poll();
  EXPECT_TRUE(rumbles.empty()) << "stopped once";

  // platform::stopRumble, the game's own call, is the same stop.
  platform::rumblePads(0xC000, 0x6000, 250);
  rumbles.clear();
  platform::stopRumble();
  EXPECT_EQ(rumbles, (std::vector<Rumble>{{0, 0, 0}, {2, 0, 0}}));
}

// Without XInput there are no pads: nothing is read, nothing queued, a rumble asks nothing.
TEST(XInputMissing, NoPadsAndNoRumble) {
  platform::win32::useXInputFunctions({nullptr, nullptr, fakeMillis});
  std::deque<Message> queue;
  platform::win32::translatePads(WINDOW, queue);
  platform::rumblePads(1, 1, 10);
  EXPECT_TRUE(queue.empty());
  platform::win32::useXInputFunctions({});
}

// XInput's DLLs are looked for in the system folder only, never beside the game or in the
// working folder, where a DLL of the same name could stand in for them: each is asked of
// LoadLibraryExW with LOAD_LIBRARY_SEARCH_SYSTEM32, the newer first.
// Each request as "NAME FLAGS", the flags in hexadecimal.
std::vector<std::string> loadRequests;

HMODULE WINAPI refusingLoader(LPCWSTR name, HANDLE, DWORD flags) {
  std::string text;
  for (const wchar_t* c = name; *c != 0; ++c) text += char(*c);
  char hex[16];
  std::snprintf(hex, sizeof hex, " %#lx", static_cast<unsigned long>(flags));
  loadRequests.push_back(text + hex);
  return nullptr;
}

TEST(XInputFromTheSystem, IsLookedForInTheSystemFolderOnly) {
  loadRequests.clear();
  EXPECT_FALSE(platform::win32::useSystemXInput(refusingLoader));
  static_assert(LOAD_LIBRARY_SEARCH_SYSTEM32 == 0x800);
  EXPECT_EQ(loadRequests,
            (std::vector<std::string>{"xinput1_4.dll 0x800", "xinput9_1_0.dll 0x800"}));
  platform::win32::useXInputFunctions({});
}

// The system's XInput is found (Wine has xinput1_4.dll, as Windows 10 and 11 do) and read; this
// machine has no pad, so nothing comes of it.
TEST(XInputFromTheSystem, LoadsAndReadsEverySlot) {
  ASSERT_TRUE(platform::win32::useSystemXInput());
  std::deque<Message> queue;
  platform::win32::translatePads(WINDOW, queue);
  platform::rumblePads(0x8000, 0x8000, 10);
  EXPECT_TRUE(queue.empty());
  platform::win32::useXInputFunctions({});
}

}  // namespace
