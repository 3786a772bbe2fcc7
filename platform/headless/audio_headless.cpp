// The headless audio output: no device, no thread. It keeps the render callback and calls it
// when a test pulls samples, collecting what it renders.
#include <cstdio>
#include <vector>

#include "platform/audio.h"
#include "platform/common/audio_format.h"
#include "platform/headless/headless_audio.h"

namespace platform {

namespace {

AudioRender renderFunction = nullptr;
void* renderUser = nullptr;
const char* failure = nullptr;
std::vector<float> collected;

}  // namespace

bool openAudioOutput(AudioRender render, void* user, const AudioFormat& format, char* error,
                     size_t errorSize) {
  if (!backend::audioOutputMayOpen(renderFunction != nullptr, render, error, errorSize)) {
    return false;
  }
  if (failure != nullptr) {
    std::snprintf(error, errorSize, "%s", failure);
    return false;
  }
  if (!backend::audioFormatUsable(format, error, errorSize)) return false;
  renderFunction = render;
  renderUser = user;
  return true;
}

void closeAudioOutput() {
  renderFunction = nullptr;
  renderUser = nullptr;
}

std::string audioDeviceName() { return "headless output (samples pulled by the test)"; }

namespace headless {

void failAudioOutput(const char* reason) { failure = reason; }

bool audioOutputOpen() { return renderFunction != nullptr; }

void pullAudio(int frames) {
  if (renderFunction == nullptr || frames <= 0) return;
  const size_t start = collected.size();
  collected.resize(start + 2 * static_cast<size_t>(frames));
  renderFunction(renderUser, collected.data() + start, frames);
}

const std::vector<float>& collectedAudio() { return collected; }

void clearCollectedAudio() { collected.clear(); }

}  // namespace headless

}  // namespace platform
