#include "platform/sdl/gamepad_sdl.h"

#include <map>

#include "platform/common/key_holders.h"
#include "platform/common/pad_rule.h"
#include "platform/rumble.h"
#include "platform/sdl/test_pad_sdl.h"

namespace platform::sdl {
namespace {

// SDL's button for each of the pad rule's buttons, in PadControl's order.
constexpr SDL_GameControllerButton BUTTONS[PAD_BUTTONS] = {
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,
};

// The open pads, by joystick instance id.
std::map<SDL_JoystickID, SDL_GameController*> pads;
bool started = false;

void onAxis(const SDL_ControllerAxisEvent& event, WindowHandle window, std::deque<Message>& queue) {
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    setPadStickX(event.which, event.value, window, queue);
  } else if (event.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
    setPadLeftTrigger(event.which, event.value, window, queue);
  }
}

void onButton(const SDL_ControllerButtonEvent& event, WindowHandle window,
              std::deque<Message>& queue) {
  for (int button = 0; button < PAD_BUTTONS; ++button) {
    if (BUTTONS[button] == event.button) {
      setPadButton(event.which, PadControl(button), event.state == SDL_PRESSED, window, queue);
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
  releasePadKeys(id, window, queue);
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

void stopRumble() {
  // SDL's rumble of nothing for no time stops the motors at once.
  for (auto& pad : sdl::pads) SDL_GameControllerRumble(pad.second, 0, 0, 0);
}

}  // namespace platform
