// A device for the sound output to open in the cases every backend passes
// (audio_output_test.cpp). Each backend's tests make it ready in their own way, in a file beside
// their other tests.
#pragma once

#include <string>

namespace testsupport {

// Makes a device ready to be opened before the first case; returns what plays, for the log.
// Test thread, once.
std::string readyAudioDevice();

// Takes the device down after the last case. Test thread, once.
void releaseAudioDevice();

}  // namespace testsupport
