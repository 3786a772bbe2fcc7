#include "platform/common/pad_rule.h"

#include "platform/common/key_holders.h"
#include "platform/virtual_keys.h"

namespace platform {
namespace {

// The key of each button, in PadButton's order.
constexpr uint8_t BUTTON_KEYS[PAD_BUTTONS] = {
    VK_LEFT,      // d-pad left
    VK_RIGHT,     // d-pad right
    VK_UP,        // A
    VK_DOWN,      // B
    VK_ADD,       // right shoulder
    VK_SUBTRACT,  // left shoulder
    VK_A,         // Y
    VK_ESCAPE,    // Start
    VK_PAUSE,     // Back: pause and resume, as the Pause key does
};

// Control numbers of a pad's holders: the buttons' PadButton numbers, and these for the
// directions of the analogue controls.
constexpr int STICK_LEFT = 100;
constexpr int STICK_RIGHT = 101;
constexpr int LEFT_TRIGGER = 102;

void queueKey(WindowHandle window, std::deque<Message>& queue, uint32_t number, uint8_t key,
              bool wasDown) {
  intptr_t flags = 1;  // repeat count
  if (number == WM_KEYUP) flags |= KEY_RELEASED | KEY_WAS_DOWN;
  if (number == WM_KEYDOWN && wasDown) flags |= KEY_WAS_DOWN;
  queue.push_back(Message{window, number, key, flags});
}

// Brings one control of one pad to `down`, queueing a message only when that changes what the
// game sees (a key-down when the control takes it, a key-up when nobody holds the key any more).
void setControl(int32_t pad, int control, uint8_t key, bool down, WindowHandle window,
                std::deque<Message>& queue) {
  KeyHolders& holders = keyHolders();
  const KeyHolder holder = padControl(pad, control);
  if (down == holders.holds(key, holder)) return;
  if (down) {
    queueKey(window, queue, WM_KEYDOWN, key, holders.press(key, holder));
  } else if (holders.release(key, holder)) {
    queueKey(window, queue, WM_KEYUP, key, true);
  }
}

// An analogue control that gives `key`, at `value`: pressed past `press`, and, once pressed, until
// it falls to `release`.
void setAnalogue(int32_t pad, int control, uint8_t key, int value, int press, int release,
                 WindowHandle window, std::deque<Message>& queue) {
  const bool pressedNow = keyHolders().holds(key, padControl(pad, control));
  setControl(pad, control, key, pressedNow ? value > release : value > press, window, queue);
}

}  // namespace

void setPadButton(int32_t pad, PadButton button, bool down, WindowHandle window,
                  std::deque<Message>& queue) {
  setControl(pad, int(button), BUTTON_KEYS[int(button)], down, window, queue);
}

void setPadStickX(int32_t pad, int x, WindowHandle window, std::deque<Message>& queue) {
  setAnalogue(pad, STICK_LEFT, VK_LEFT, -x, STICK_PRESS, STICK_RELEASE, window, queue);
  setAnalogue(pad, STICK_RIGHT, VK_RIGHT, x, STICK_PRESS, STICK_RELEASE, window, queue);
}

void setPadLeftTrigger(int32_t pad, int value, WindowHandle window, std::deque<Message>& queue) {
  setAnalogue(pad, LEFT_TRIGGER, VK_DOWN, value, TRIGGER_PRESS, TRIGGER_RELEASE, window, queue);
}

void releasePadKeys(int32_t pad, WindowHandle window, std::deque<Message>& queue) {
  for (uint8_t key : keyHolders().releasePad(pad)) queueKey(window, queue, WM_KEYUP, key, true);
}

}  // namespace platform
