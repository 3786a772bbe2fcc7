/*
 * Holds the refusals a backend's openAudioOutput can make before touching any device. Each writes
 * its reason with snprintf, so the text is cut to fit errorSize. One message covers both an output
 * already open and a missing render function.
 */
#include "platform/common/audio_format.h"

#include <cstdio>

namespace platform::backend {

bool audioOutputMayOpen(bool outputOpen, AudioRender render, char* error, size_t errorSize) {
  if (!outputOpen && render != nullptr) return true;
  std::snprintf(error, errorSize, "the sound output is already open");
  return false;
}

bool audioFormatUsable(const AudioFormat& format, char* error, size_t errorSize) {
  if (format.sampleRate > 0 && format.bufferFrames > 0) return true;
  std::snprintf(error, errorSize, "no sample rate or buffer size asked for");
  return false;
}

}  // namespace platform::backend
