#include "platform/common/key_holders.h"
#include "platform/common/pad_rule.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

// After the platform's headers (see win32_internal.h).
#include "platform/win32/gamepad_win32.h"
#include "platform/win32/win32_internal.h"

namespace platform::win32 {
namespace {

constexpr DWORD SLOTS = XUSER_MAX_COUNT;
constexpr uint64_t EMPTY_SLOT_SCAN_MILLIS = 1000;

// Control numbers of a pad's holders: XInput's button bits for buttons, and these for the
// directions of the analogue controls.
constexpr unsigned STICK_LEFT = 0x10000;
constexpr unsigned STICK_RIGHT = 0x10001;
constexpr unsigned LEFT_TRIGGER = 0x10002;

struct ButtonKey {
  WORD button;
  uint8_t key;
};

constexpr ButtonKey BUTTON_KEYS[] = {
    {XINPUT_GAMEPAD_DPAD_LEFT, VK_LEFT},
    {XINPUT_GAMEPAD_DPAD_RIGHT, VK_RIGHT},
    {XINPUT_GAMEPAD_A, VK_UP},
    {XINPUT_GAMEPAD_B, VK_DOWN},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, VK_ADD},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, VK_SUBTRACT},
    {XINPUT_GAMEPAD_Y, VK_A},
    {XINPUT_GAMEPAD_START, VK_ESCAPE},
    {XINPUT_GAMEPAD_BACK, VK_PAUSE},  // pause and resume, as the Pause key does
};

// A pad's holders in the key table it shares with the keyboard (common/key_holders.h): one per
// control of the pad in each slot. A key stays down while any control of any pad, or the
// keyboard, holds it.
KeyHolder holderOf(DWORD slot, unsigned control) { return padControl(int32_t(slot), int(control)); }

struct Pads {
  XInputFunctions functions;
  bool loaded = false;
  bool connected[SLOTS] = {};
  DWORD packet[SLOTS] = {};
  uint64_t nextScan = 0;   // when the empty slots are read next
  uint64_t rumbleEnd = 0;  // when the motors stop; 0: they are still
};

Pads& pads() {
  static Pads state;
  return state;
}

uint64_t tickCount() { return GetTickCount64(); }

// XInput from the system, once; without it the functions stay null and there are no pads.
void loadXInput(Pads& p) {
  if (p.loaded) return;
  p.loaded = true;
  p.functions.millis = tickCount;
  for (const char* name : {"xinput1_4.dll", "xinput9_1_0.dll"}) {
    const HMODULE module = LoadLibraryA(name);
    if (module == nullptr) continue;
    p.functions.getState = reinterpret_cast<decltype(p.functions.getState)>(
        reinterpret_cast<void*>(GetProcAddress(module, "XInputGetState")));
    p.functions.setState = reinterpret_cast<decltype(p.functions.setState)>(
        reinterpret_cast<void*>(GetProcAddress(module, "XInputSetState")));
    if (p.functions.getState != nullptr) return;
    FreeLibrary(module);
  }
  p.functions.getState = nullptr;
  p.functions.setState = nullptr;
}

void queueKey(WindowHandle window, std::deque<Message>& queue, uint32_t number, uint8_t key,
              bool wasDown) {
  intptr_t flags = 1;  // repeat count
  if (number == WM_KEYUP) flags |= KEY_RELEASED | KEY_WAS_DOWN;
  if (number == WM_KEYDOWN && wasDown) flags |= KEY_WAS_DOWN;
  queue.push_back(Message{window, number, key, flags});
}

// Brings one control of one pad to `down`, queueing a message only when that changes what the
// game sees (a key-down when the control takes it, a key-up when nobody holds the key any more).
void setControl(DWORD slot, unsigned control, uint8_t key, bool down, WindowHandle window,
                std::deque<Message>& queue) {
  KeyHolders& holders = keyHolders();
  const KeyHolder holder = holderOf(slot, control);
  if (down == holders.holds(key, holder)) return;
  if (down) {
    queueKey(window, queue, WM_KEYDOWN, key, holders.press(key, holder));
  } else if (holders.release(key, holder)) {
    queueKey(window, queue, WM_KEYUP, key, true);
  }
}

bool holds(DWORD slot, unsigned control, uint8_t key) {
  return keyHolders().holds(key, holderOf(slot, control));
}

// Whether an analogue control is pressed at `value`, given whether it is pressed now.
bool pastThreshold(int value, bool pressedNow, int press, int release) {
  return pressedNow ? value > release : value > press;
}

// XInput's trigger (0..255) in SDL's trigger units (0..32767), as SDL scales it.
int triggerUnits(BYTE value) { return int(value) * 65535 / 255 / 2; }

void applyState(DWORD slot, const XINPUT_GAMEPAD& pad, WindowHandle window,
                std::deque<Message>& queue) {
  for (const ButtonKey& mapping : BUTTON_KEYS) {
    setControl(slot, mapping.button, mapping.key, (pad.wButtons & mapping.button) != 0, window,
               queue);
  }
  const int x = pad.sThumbLX;
  const bool left = holds(slot, STICK_LEFT, VK_LEFT);
  const bool right = holds(slot, STICK_RIGHT, VK_RIGHT);
  setControl(slot, STICK_LEFT, VK_LEFT, pastThreshold(-x, left, STICK_PRESS, STICK_RELEASE), window,
             queue);
  setControl(slot, STICK_RIGHT, VK_RIGHT, pastThreshold(x, right, STICK_PRESS, STICK_RELEASE),
             window, queue);
  const bool braking = holds(slot, LEFT_TRIGGER, VK_DOWN);
  setControl(slot, LEFT_TRIGGER, VK_DOWN,
             pastThreshold(triggerUnits(pad.bLeftTrigger), braking, TRIGGER_PRESS, TRIGGER_RELEASE),
             window, queue);
}

// A pulled pad lets go of everything it held; the keys nobody else holds come up, in key order.
void pullPad(Pads& p, DWORD slot, WindowHandle window, std::deque<Message>& queue) {
  p.connected[slot] = false;
  for (uint8_t key : keyHolders().releasePad(int32_t(slot))) {
    queueKey(window, queue, WM_KEYUP, key, true);
  }
}

// Starts the pads afresh: no slot known, and nothing a pad held is held any more (without a
// message: the pads that held it are no longer read). What the keyboard holds stays.
void resetPads(Pads& p) {
  p = Pads{};
  for (DWORD slot = 0; slot < SLOTS; ++slot) keyHolders().releasePad(int32_t(slot));
}

void setMotors(Pads& p, uint16_t low, uint16_t high) {
  if (p.functions.setState == nullptr) return;
  for (DWORD slot = 0; slot < SLOTS; ++slot) {
    if (!p.connected[slot]) continue;
    XINPUT_VIBRATION vibration{low, high};
    p.functions.setState(slot, &vibration);
  }
}

}  // namespace

void useXInputFunctions(const XInputFunctions& functions) {
  Pads& p = pads();
  resetPads(p);
  p.loaded = true;
  p.functions = functions;
  if (p.functions.millis == nullptr) p.functions.millis = tickCount;
}

bool useSystemXInput() {
  Pads& p = pads();
  resetPads(p);
  loadXInput(p);
  return p.functions.getState != nullptr;
}

void translatePads(WindowHandle window, std::deque<Message>& queue) {
  Pads& p = pads();
  loadXInput(p);
  if (p.functions.getState == nullptr) return;
  const uint64_t now = p.functions.millis();
  const bool scan = now >= p.nextScan;
  if (scan) p.nextScan = now + EMPTY_SLOT_SCAN_MILLIS;
  for (DWORD slot = 0; slot < SLOTS; ++slot) {
    if (!p.connected[slot] && !scan) continue;
    XINPUT_STATE state{};
    if (p.functions.getState(slot, &state) != ERROR_SUCCESS) {
      if (p.connected[slot]) pullPad(p, slot, window, queue);
      continue;
    }
    const bool fresh = !p.connected[slot];
    p.connected[slot] = true;
    // The packet number changes with every change of the pad's state.
    if (!fresh && state.dwPacketNumber == p.packet[slot]) continue;
    p.packet[slot] = state.dwPacketNumber;
    applyState(slot, state.Gamepad, window, queue);
  }
  if (p.rumbleEnd != 0 && now >= p.rumbleEnd) {
    p.rumbleEnd = 0;
    setMotors(p, 0, 0);
  }
}

void pollPads(std::deque<Message>& queue) {
  const HWND window = ownerWindow();
  if (window == nullptr) return;
  translatePads(reinterpret_cast<WindowHandle>(GetWindowLongPtrA(window, GWLP_USERDATA)), queue);
}

void rumbleConnectedPads(uint16_t low, uint16_t high, uint32_t millis) {
  Pads& p = pads();
  loadXInput(p);
  if (p.functions.getState == nullptr) return;
  setMotors(p, low, high);
  const uint64_t end = p.functions.millis() + millis;
  p.rumbleEnd = end == 0 ? 1 : end;
}

}  // namespace platform::win32
