#include "platform/sdl/gamepad_sdl.h"

#include <map>

#include "platform/common/key_holders.h"
#include "platform/rumble.h"
#include "platform/sdl/test_pad_sdl.h"
#include "platform/virtual_keys.h"

namespace platform::sdl {
namespace {

// Control numbers of a pad's holders: SDL's button numbers for buttons, and these for the
// directions of the axes.
constexpr int STICK_LEFT = 100;
constexpr int STICK_RIGHT = 101;
constexpr int LEFT_TRIGGER = 102;

struct ButtonKey {
  SDL_GameControllerButton button;
  uint8_t key;
};

constexpr ButtonKey BUTTON_KEYS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_RIGHT},
    {SDL_CONTROLLER_BUTTON_A, VK_UP},
    {SDL_CONTROLLER_BUTTON_B, VK_DOWN},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, VK_ADD},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, VK_SUBTRACT},
    {SDL_CONTROLLER_BUTTON_Y, VK_A},
    {SDL_CONTROLLER_BUTTON_START, VK_ESCAPE},
    {SDL_CONTROLLER_BUTTON_BACK, VK_PAUSE},  // pause and resume, as the Pause key does
};

// The open pads, by joystick instance id.
std::map<SDL_JoystickID, SDL_GameController*> pads;
bool started = false;

void queueKey(WindowHandle window, std::deque<Message>& queue, uint32_t number, uint8_t key,
              bool wasDown) {
  intptr_t flags = 1;  // repeat count
  if (number == WM_KEYUP) flags |= KEY_RELEASED | KEY_WAS_DOWN;
  if (number == WM_KEYDOWN && wasDown) flags |= KEY_WAS_DOWN;
  queue.push_back(Message{window, number, key, flags});
}

// Brings one control of one pad to `down`, queueing a message only when that changes what the
// game sees (a key-down when the control takes it, a key-up when nobody holds it any more).
void setControl(SDL_JoystickID pad, int control, uint8_t key, bool down, WindowHandle window,
                std::deque<Message>& queue) {
  KeyHolders& holders = keyHolders();
  const KeyHolder holder = padControl(pad, control);
  if (down == holders.holds(key, holder)) return;
  if (down) {
    const bool wasDown = holders.press(key, holder);
    queueKey(window, queue, WM_KEYDOWN, key, wasDown);
  } else if (holders.release(key, holder)) {
    queueKey(window, queue, WM_KEYUP, key, true);
  }
}

// Whether an axis control is pressed at `value`, given whether it is pressed now.
bool pastThreshold(int value, bool pressedNow, int press, int release) {
  return pressedNow ? value > release : value > press;
}

void onAxis(const SDL_ControllerAxisEvent& event, WindowHandle window, std::deque<Message>& queue) {
  const KeyHolders& holders = keyHolders();
  const int value = event.value;
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    const bool left = holders.holds(VK_LEFT, padControl(event.which, STICK_LEFT));
    const bool right = holders.holds(VK_RIGHT, padControl(event.which, STICK_RIGHT));
    setControl(event.which, STICK_LEFT, VK_LEFT,
               pastThreshold(-value, left, STICK_PRESS, STICK_RELEASE), window, queue);
    setControl(event.which, STICK_RIGHT, VK_RIGHT,
               pastThreshold(value, right, STICK_PRESS, STICK_RELEASE), window, queue);
  } else if (event.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
    const bool braking = holders.holds(VK_DOWN, padControl(event.which, LEFT_TRIGGER));
    setControl(event.which, LEFT_TRIGGER, VK_DOWN,
               pastThreshold(value, braking, TRIGGER_PRESS, TRIGGER_RELEASE), window, queue);
  }
}

void onButton(const SDL_ControllerButtonEvent& event, WindowHandle window,
              std::deque<Message>& queue) {
  for (const ButtonKey& mapping : BUTTON_KEYS) {
    if (mapping.button == event.button) {
      setControl(event.which, mapping.button, mapping.key, event.state == SDL_PRESSED, window,
                 queue);
    }
  }
}

void openPad(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads.count(id) != 0) {
    SDL_GameControllerClose(controller);  // already open: drop the second reference
    return;
  }
  pads[id] = controller;
}

void closePad(SDL_JoystickID id, WindowHandle window, std::deque<Message>& queue) {
  for (uint8_t key : keyHolders().releasePad(id)) queueKey(window, queue, WM_KEYUP, key, true);
  auto found = pads.find(id);
  if (found == pads.end()) return;
  SDL_GameControllerClose(found->second);
  pads.erase(found);
}

}  // namespace

void startGamepads() {
  if (started) return;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (started) startTestPad();
}

void stopGamepads() {
  if (!started) return;
  stopTestPad();
  for (auto& pad : pads) {
    keyHolders().releasePad(pad.first);
    SDL_GameControllerClose(pad.second);
  }
  pads.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started = false;
}

bool padsNeedPolling() { return started && SDL_NumJoysticks() > 0; }

bool isPadEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: return true;
    default: return false;
  }
}

void translatePadEvent(const SDL_Event& event, WindowHandle window, std::deque<Message>& queue) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      openPad(event.cdevice.which);  // a device index here
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closePad(event.cdevice.which, window, queue);  // an instance id here
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (pads.count(event.cbutton.which) != 0) onButton(event.cbutton, window, queue);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (pads.count(event.caxis.which) != 0) onAxis(event.caxis, window, queue);
      break;
    default: break;
  }
}

}  // namespace platform::sdl

namespace platform {

void rumblePads(uint16_t low, uint16_t high, uint32_t millis) {
  // A pad without motors answers -1: nothing to do there.
  for (auto& pad : sdl::pads) SDL_GameControllerRumble(pad.second, low, high, millis);
}

}  // namespace platform
