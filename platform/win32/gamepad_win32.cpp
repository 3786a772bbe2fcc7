#include "platform/common/key_holders.h"
#include "platform/common/pad_rule.h"
#include "platform/window.h"

// After the platform's headers (see win32_internal.h).
#include "platform/win32/gamepad_win32.h"
#include "platform/win32/win32_internal.h"

namespace platform::win32 {
namespace {

constexpr DWORD SLOTS = XUSER_MAX_COUNT;
constexpr uint64_t EMPTY_SLOT_SCAN_MILLIS = 1000;

// XInput's button bit for each of the pad rule's buttons, in PadControl's order.
constexpr WORD BUTTON_BITS[PAD_BUTTONS] = {
    XINPUT_GAMEPAD_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_RIGHT,     XINPUT_GAMEPAD_A,
    XINPUT_GAMEPAD_B,         XINPUT_GAMEPAD_RIGHT_SHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER,
    XINPUT_GAMEPAD_Y,         XINPUT_GAMEPAD_START,          XINPUT_GAMEPAD_BACK,
};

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

// XInput from the system folder, once; without it the functions stay null and there are no pads.
// Only the system folder is searched: the usual search order starts with the game's own folder
// and may include the working folder, where any DLL of that name would be run with the game.
void loadXInput(Pads& p, LibraryLoader loader = LoadLibraryExW) {
  if (p.loaded) return;
  p.loaded = true;
  p.functions.millis = tickCount;
  for (const wchar_t* name : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
    const HMODULE module = loader(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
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

// XInput's trigger (0..255) in SDL's trigger units (0..32767), as SDL scales it.
int triggerUnits(BYTE value) { return int(value) * 65535 / 255 / 2; }

void applyState(DWORD slot, const XINPUT_GAMEPAD& pad, WindowHandle window,
                std::deque<Message>& queue) {
  for (int button = 0; button < PAD_BUTTONS; ++button) {
    setPadButton(int32_t(slot), PadControl(button), (pad.wButtons & BUTTON_BITS[button]) != 0,
                 window, queue);
  }
  setPadStickX(int32_t(slot), pad.sThumbLX, window, queue);
  setPadLeftTrigger(int32_t(slot), triggerUnits(pad.bLeftTrigger), window, queue);
}

// A pulled pad lets go of everything it held.
void pullPad(Pads& p, DWORD slot, WindowHandle window, std::deque<Message>& queue) {
  p.connected[slot] = false;
  releasePadKeys(int32_t(slot), window, queue);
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

bool useSystemXInput(LibraryLoader loader) {
  Pads& p = pads();
  resetPads(p);
  loadXInput(p, loader != nullptr ? loader : LoadLibraryExW);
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

void stopPadRumble() {
  Pads& p = pads();
  if (p.rumbleEnd == 0) return;
  p.rumbleEnd = 0;
  setMotors(p, 0, 0);
}

}  // namespace platform::win32
