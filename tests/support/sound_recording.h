// Sound the game played, as the tests hear it: a raw recording of 32-bit float stereo frames
// (SDL's disk audio driver, or parec on a private PulseAudio's null sink) read back by stretches,
// with the levels the tests judge. Test thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/sound_levels.h"

namespace testsupport {

// How many whole stereo frames the recording at `path` holds so far (0 when it is missing): the
// position "now" while the game or parec writes it.
size_t recordedFrames(const std::filesystem::path& path);

// Frames [from, to) of the recording as mono (the mean of left and right); fewer when the file
// is shorter.
std::vector<float> recordedMono(const std::filesystem::path& path, size_t from, size_t to);

// A PulseAudio server of the test's own: its runtime folder, cookie and socket in a scratch
// folder, one null sink ("tarnavel_test", float stereo at RECORDING_RATE) and nothing else loaded,
// and parec recording that sink's monitor to a raw file. Programs started after start() with the
// environment it sets (PULSE_SERVER, PULSE_RUNTIME_PATH) play to it.
class PulseServer {
 public:
  PulseServer();
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Starts the server and waits until it answers (pactl info); false, with the reason in
  // failure(), when it does not. Sets PULSE_SERVER and PULSE_RUNTIME_PATH in this process.
  bool start();
  // Starts parec on the sink's monitor writing `path`; false when it does not run.
  bool startRecording(const std::filesystem::path& path);
  // How many streams play to the server now (its sink inputs): 0 while no program has a sound
  // device open on it, -1 when the server does not answer. parec's recording is not one of them.
  int streamsPlaying() const;
  // Stops parec, then the server, and takes back the environment.
  void stop();
  const std::string& failure() const { return failure_; }

 private:
  ScratchFolder folder_{"pulse"};  // /tmp/tarnavel_pulse_XXXXXX, removed at the end
  pid_t server_ = -1;
  pid_t recorder_ = -1;
  std::string failure_;
};

}  // namespace testsupport
