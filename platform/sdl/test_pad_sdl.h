// Internal to the SDL backend, for tests only: a game pad made in software with SDL's virtual
// joystick, so pad input can be tested on a machine without one.
//
// The game itself attaches one only when the environment variable TARNAVEL_TEST_PAD names a
// file: a test appends lines to that file while the game runs, and the game plays them on the
// pad as they come, one line an event pump (and every few milliseconds at most), so that SDL
// reads the pad in every state a line gives it, also a press and its release written together:
//
//   attach                  plug the pad in
//   detach                  pull it out
//   button NAME 1|0         press / let go: a b x y back guide start leftstick rightstick
//                           leftshoulder rightshoulder dpup dpdown dpleft dpright
//   axis NAME VALUE         leftx lefty rightx righty (-32768..32767), lefttrigger
//                           righttrigger (0..32767)
//
// When the game has opened the pad plugged in (SDL reported it and the game's pad layer took
// it, so its buttons count from then on), "test pad: opened" is written to standard error, once
// each time the pad is attached. The game's rumbles on that pad are written there as
// "test pad: rumble LOW HIGH".
//
// Without the variable none of this runs.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// One virtual pad with the standard controller layout: its buttons and axes are numbered as
// SDL numbers the controller's (SDL_CONTROLLER_BUTTON_*, SDL_CONTROLLER_AXIS_*), and a mapping
// saying so is registered for it, which is what makes SDL take it as a game controller.
// Needs the game-controller layer started. Main thread.
class VirtualPad {
 public:
  VirtualPad() = default;
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  ~VirtualPad() { detach(); }

  // Plugs the pad in; false, with SDL's reason on standard error, when it cannot.
  bool attach();
  // Pulls it out (nothing when it is not in).
  void detach();
  bool attached() const { return joystick_ != nullptr; }
  // SDL's instance id of the plugged-in pad (-1 when not attached).
  SDL_JoystickID instanceId() const {
    return joystick_ != nullptr ? SDL_JoystickInstanceID(joystick_) : -1;
  }

  // The new state shows up as events at the next event pump. False when not attached. Axes
  // take SDL's controller values: sticks -32768..32767, triggers 0..32767.
  bool setButton(SDL_GameControllerButton button, bool down);
  bool setAxis(SDL_GameControllerAxis axis, int value);

  // The pad has rumble motors: SDL hands each rumble to it (on the thread that asked for it),
  // which counts it and keeps its strengths, and with `reportRumble` writes it to stderr.
  int rumbleCount() const { return rumbleCount_; }
  Uint16 lastLowRumble() const { return lastLow_; }
  Uint16 lastHighRumble() const { return lastHigh_; }
  void reportRumble(bool report) { reportRumble_ = report; }

 private:
  static int SDLCALL onRumble(void* self, Uint16 low, Uint16 high);

  SDL_Joystick* joystick_ = nullptr;
  int rumbleCount_ = 0;
  Uint16 lastLow_ = 0;
  Uint16 lastHigh_ = 0;
  bool reportRumble_ = false;
};

// The TARNAVEL_TEST_PAD hook: started and stopped with the game-controller layer, fed from
// the event pump.
void startTestPad();
void stopTestPad();
void feedTestPad();

}  // namespace platform::sdl
