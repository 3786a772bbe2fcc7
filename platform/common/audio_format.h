// The checks platform/audio.h promises of every backend's openAudioOutput, made before any
// device is touched; each backend then opens its own device. Internal to platform/.
#pragma once

#include <cstddef>

#include "platform/audio.h"

namespace platform::backend {

// Refuses a second output while one is open (`outputOpen`), and a request without a render
// function, with "the sound output is already open" in `error`. True when the request may go
// on. Main thread.
bool audioOutputMayOpen(bool outputOpen, AudioRender render, char* error, size_t errorSize);

// Refuses a format that asks for no sample rate or no buffer size (zero or negative), with the
// reason in `error`. True when the device may be asked for it. Main thread.
bool audioFormatUsable(const AudioFormat& format, char* error, size_t errorSize);

}  // namespace platform::backend
