#include "platform/sdl/test_pad_sdl.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace platform::sdl {
namespace {

constexpr Uint32 FEED_INTERVAL_MS = 5;

// The mapping of the virtual pad: control n of SDL's controller layout on button or axis n.
// SDL reads a trigger from the whole range of its axis, so a trigger at rest is an axis at
// its minimum, as on many real pads.
constexpr const char* PAD_MAPPING =
    ",Tarnavel virtual pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,"
    "rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,"
    "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";

// The hook's state: the script file, how far it has been read, and its pad.
struct TestPadScript {
  std::string path;
  long offset = 0;
  std::string unread;  // read from the file, not yet played
  Uint32 lastFeed = 0;
  VirtualPad pad;
  bool openReported = false;  // "test pad: opened" written for the pad plugged in now
};
std::unique_ptr<TestPadScript> script;

void runLine(const std::string& line) {
  std::istringstream words(line);
  std::string command, name;
  long value = 0;
  words >> command;
  bool ok = true;
  if (command.empty()) return;
  if (command == "attach") {
    if (!script->pad.attached()) script->openReported = false;
    ok = script->pad.attach();
  } else if (command == "detach") {
    script->pad.detach();
  } else if (command == "button" && (words >> name >> value)) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    ok = button != SDL_CONTROLLER_BUTTON_INVALID && script->pad.setButton(button, value != 0);
  } else if (command == "axis" && (words >> name >> value)) {
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    ok = axis != SDL_CONTROLLER_AXIS_INVALID && script->pad.setAxis(axis, int(value));
  } else {
    ok = false;
  }
  if (!ok) std::fprintf(stderr, "TARNAVEL_TEST_PAD: could not do \"%s\"\n", line.c_str());
}

}  // namespace

bool VirtualPad::attach() {
  if (joystick_ != nullptr) return true;
  SDL_VirtualJoystickDesc description{};
  description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  description.naxes = SDL_CONTROLLER_AXIS_MAX;
  description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  description.userdata = this;
  description.Rumble = onRumble;
  const int index = SDL_JoystickAttachVirtualEx(&description);
  if (index < 0) {
    std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
    return false;
  }
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  if (SDL_GameControllerAddMapping((std::string(guid) + PAD_MAPPING).c_str()) < 0) {
    std::fprintf(stderr, "virtual pad mapping: %s\n", SDL_GetError());
  }
  joystick_ = SDL_JoystickOpen(index);
  if (joystick_ == nullptr) {
    std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
    SDL_JoystickDetachVirtual(index);
    return false;
  }
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  return true;
}

int SDLCALL VirtualPad::onRumble(void* self, Uint16 low, Uint16 high) {
  VirtualPad& pad = *static_cast<VirtualPad*>(self);
  ++pad.rumbleCount_;
  pad.lastLow_ = low;
  pad.lastHigh_ = high;
  if (pad.reportRumble_) std::fprintf(stderr, "test pad: rumble %u %u\n", low, high);
  return 0;
}

void VirtualPad::detach() {
  if (joystick_ == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
}

bool VirtualPad::setButton(SDL_GameControllerButton button, bool down) {
  return joystick_ != nullptr &&
         SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool VirtualPad::setAxis(SDL_GameControllerAxis axis, int value) {
  if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    if (value < 0) value = 0;
    value = value * 2 - 32767;  // 0..32767 over the axis' whole range
  }
  if (value < -32768) value = -32768;
  if (value > 32767) value = 32767;
  return joystick_ != nullptr && SDL_JoystickSetVirtualAxis(joystick_, axis, Sint16(value)) == 0;
}

void startTestPad() {
  const char* path = std::getenv("TARNAVEL_TEST_PAD");
  if (path == nullptr || path[0] == '\0') return;
  script = std::make_unique<TestPadScript>();
  script->path = path;
  script->pad.reportRumble(true);
}

void stopTestPad() { script.reset(); }

// Says once, when the game's pad layer has opened the pad plugged in (the hook itself opens
// only its joystick, never a game controller): from then on the game reads its buttons.
void reportOpen() {
  if (script->openReported || !script->pad.attached()) return;
  if (SDL_GameControllerFromInstanceID(script->pad.instanceId()) == nullptr) return;
  script->openReported = true;
  std::fprintf(stderr, "test pad: opened\n");
}

void feedTestPad() {
  if (!script) return;
  reportOpen();
  const Uint32 now = SDL_GetTicks();
  if (now - script->lastFeed < FEED_INTERVAL_MS) return;
  script->lastFeed = now;
  std::FILE* file = std::fopen(script->path.c_str(), "rb");
  if (file == nullptr) return;
  std::string text;
  if (std::fseek(file, script->offset, SEEK_SET) == 0) {
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  }
  std::fclose(file);
  script->offset += long(text.size());
  // One line a feed: SDL reads the virtual pad's state once a pump, so a press and its release
  // played in one feed would never be seen. An unfinished line waits for its end.
  script->unread += text;
  const size_t newline = script->unread.find('\n');
  if (newline == std::string::npos) return;
  const std::string line = script->unread.substr(0, newline);
  script->unread.erase(0, newline + 1);
  runLine(line);
}

}  // namespace platform::sdl
