#include "platform/common/pad_rule.h"

#include "platform/common/key_holders.h"

namespace platform {
namespace {

// The key each control gives, as the game set them (setPadKeys); none until then.
PadKeys controlKeys{};

void queueKey(WindowHandle window, std::deque<Message>& queue, uint32_t number, uint8_t key,
              bool wasDown) {
  intptr_t flags = 1;  // repeat count
  if (number == WM_KEYUP) flags |= KEY_RELEASED | KEY_WAS_DOWN;
  if (number == WM_KEYDOWN && wasDown) flags |= KEY_WAS_DOWN;
  queue.push_back(Message{window, number, key, flags});
}

// Brings one control of one pad to `down`, queueing a message only when that changes what the
// game sees (a key-down when the control takes it, a key-up when nobody holds the key any more).
void setControl(int32_t pad, PadControl control, bool down, WindowHandle window,
                std::deque<Message>& queue) {
  const uint8_t key = controlKeys[size_t(control)];
  if (key == 0) return;
  KeyHolders& holders = keyHolders();
  const KeyHolder holder = padControl(pad, int(control));
  if (down == holders.holds(key, holder)) return;
  if (down) {
    queueKey(window, queue, WM_KEYDOWN, key, holders.press(key, holder));
  } else if (holders.release(key, holder)) {
    queueKey(window, queue, WM_KEYUP, key, true);
  }
}

// An analogue control at `value`: pressed past `press`, and, once pressed, until it falls to
// `release`.
void setAnalogue(int32_t pad, PadControl control, int value, int press, int release,
                 WindowHandle window, std::deque<Message>& queue) {
  const uint8_t key = controlKeys[size_t(control)];
  const bool pressedNow = key != 0 && keyHolders().holds(key, padControl(pad, int(control)));
  setControl(pad, control, pressedNow ? value > release : value > press, window, queue);
}

}  // namespace

void setPadKeys(const PadKeys& keys) { controlKeys = keys; }

void setPadButton(int32_t pad, PadControl button, bool down, WindowHandle window,
                  std::deque<Message>& queue) {
  setControl(pad, button, down, window, queue);
}

void setPadStickX(int32_t pad, int x, WindowHandle window, std::deque<Message>& queue) {
  setAnalogue(pad, PadControl::STICK_LEFT, -x, STICK_PRESS, STICK_RELEASE, window, queue);
  setAnalogue(pad, PadControl::STICK_RIGHT, x, STICK_PRESS, STICK_RELEASE, window, queue);
}

void setPadLeftTrigger(int32_t pad, int value, WindowHandle window, std::deque<Message>& queue) {
  setAnalogue(pad, PadControl::LEFT_TRIGGER, value, TRIGGER_PRESS, TRIGGER_RELEASE, window, queue);
}

void releasePadKeys(int32_t pad, WindowHandle window, std::deque<Message>& queue) {
  for (uint8_t key : keyHolders().releasePad(pad)) queueKey(window, queue, WM_KEYUP, key, true);
}

}  // namespace platform
