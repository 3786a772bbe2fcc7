#include <cstdio>

#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"

namespace platform {
namespace {

std::vector<headless::RecordedMessage> messages;
bool quiet = false;

}  // namespace

void showMessageBox(const char* text, const char* title, MessageIcon icon) {
  messages.push_back({title, text, icon, headless::padsRumbling()});
  if (!quiet) std::fprintf(stderr, "%s: %s\n", title, text);
}

namespace headless {

const std::vector<RecordedMessage>& recordedMessages() { return messages; }
void clearRecordedMessages() { messages.clear(); }
void setMessagesQuiet(bool q) { quiet = q; }

}  // namespace headless
}  // namespace platform
