// Controls of the headless backend, for tests and offscreen tools.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform::headless {

// A message box that was asked for. The headless backend never blocks: it records the box and
// writes "TITLE: TEXT" to standard error unless quiet.
struct RecordedMessage {
  std::string title;
  std::string text;
  MessageIcon icon;
  bool padsRumbling = false;  // a pad rumble was on while the box was up (headless_audio.h)
};

const std::vector<RecordedMessage>& recordedMessages();
void clearRecordedMessages();
// Silences the standard-error copy of message boxes (tests that provoke many of them).
void setMessagesQuiet(bool quiet);

// Whether the game holds the display awake now (platform/power.h), and how many times that
// changed. Any thread.
bool displayKeptAwake();
int displayAwakeChanges();

}  // namespace platform::headless
