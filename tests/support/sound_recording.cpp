/*
 * Reads raw float stereo recordings back and runs a PulseAudio server private to the test, with a
 * null sink whose monitor parec records. start() points this process's PULSE_* environment at the
 * scratch folder, launches pulseaudio and waits until pactl reaches it; startRecording() then
 * launches parec; stop() ends parec before the server and unsets the environment. recordedFrames
 * and recordedMono read only what has been written so far, so they can be called while the
 * recording still grows.
 */
#include "tests/support/sound_recording.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/files.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"

namespace testsupport {

namespace {
// One stereo frame: a left float, then a right one.
constexpr size_t FRAME_BYTES = 2 * sizeof(float);
}  // namespace

size_t recordedFrames(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // A partial frame at the end of a file still being written is not counted, and a missing or
  // unreadable file gives 0.
  return error ? 0 : size_t(size) / FRAME_BYTES;
}

std::vector<float> recordedMono(const std::filesystem::path& path, size_t from, size_t to) {
  std::vector<float> mono;
  std::ifstream file(path, std::ios::binary);
  if (!file || to <= from) return mono;
  file.seekg(std::streamoff(from * FRAME_BYTES));
  std::vector<float> frames(2 * (to - from));
  file.read(reinterpret_cast<char*>(frames.data()), std::streamsize(frames.size() * sizeof(float)));
  // gcount tells how much a short file delivered; frames past the end of the file, and a trailing
  // partial frame, are left out rather than read as zeros.
  const size_t got = size_t(file.gcount()) / FRAME_BYTES;
  mono.reserve(got);
  for (size_t i = 0; i < got; ++i) mono.push_back(0.5f * (frames[2 * i] + frames[2 * i + 1]));
  return mono;
}

PulseServer::PulseServer() = default;

// The scratch folder goes once everything in it has been stopped.
PulseServer::~PulseServer() { stop(); }

bool PulseServer::start() {
  if (!folder_.made()) {
    failure_ = "no scratch folder";
    return false;
  }
  const std::string runtime = (folder_ / "runtime").string();
  std::filesystem::create_directories(runtime);
  // Everything the server and its clients look for lives in the scratch folder: a desktop's
  // own server, if any, is never touched, and nothing is left behind.
  setenv("PULSE_RUNTIME_PATH", runtime.c_str(), 1);
  setenv("PULSE_STATE_PATH", (folder_ / "state").c_str(), 1);
  setenv("PULSE_COOKIE", (folder_ / "cookie").c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + runtime + "/native").c_str(), 1);
  // The server stays in the foreground, so this pid is the server itself; it never exits when
  // idle; and -n loads no default configuration, so only the modules listed here are loaded.
  const StartedProgram server = startProgram(
      {"/usr/bin/pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=no",
       "--use-pid-file=no", "--disallow-exit", "-n", "--log-target=stderr",
       "--load=module-native-protocol-unix socket=" + runtime + "/native",
       "--load=module-null-sink sink_name=tarnavel_test format=float32le rate=" +
           std::to_string(RECORDING_RATE) + " channels=2",
       "--load=module-always-sink"},
      folder_.path().string(), "pulseaudio");
  server_ = server.pid;
  if (server_ <= 0) {
    failure_ = "pulseaudio did not start";
    return false;
  }
  // pactl reaches this server alone, through the PULSE_SERVER set above; the end of the server's
  // error log goes into the failure reason.
  if (!eventually(
          [] { return shell("pactl info 2>/dev/null").find("Server Name") != std::string::npos; },
          20)) {
    failure_ = "pulseaudio does not answer: " + readWhole(folder_ / "pulseaudio.err");
    return false;
  }
  // Clients that name no device then play to the null sink that parec records.
  shell("pactl set-default-sink tarnavel_test");
  return true;
}

bool PulseServer::startRecording(const std::filesystem::path& path) {
  const StartedProgram recorder = startProgram(
      {"/usr/bin/parec", "--device=tarnavel_test.monitor", "--format=float32le",
       "--rate=" + std::to_string(RECORDING_RATE), "--channels=2", "--raw", "--latency-msec=20",
       "--file-format=raw", path.string()},
      folder_.path().string(), "parec");
  recorder_ = recorder.pid;
  if (recorder_ <= 0) return false;
  // Recording once its stream is there.
  return eventually([] { return !shell("pactl list short source-outputs").empty(); }, 20);
}

int PulseServer::streamsPlaying() const {
  const CommandResult listed = runCommand("pactl list short sink-inputs");
  if (listed.status != 0) return -1;
  // One line per sink input, so a listing with no streams gives 0.
  return int(std::count(listed.output.begin(), listed.output.end(), '\n'));
}

void PulseServer::stop() {
  // stopProgram sets each pid to -1, so the destructor's stop() after an explicit stop() does not
  // signal them again.
  if (recorder_ > 0) stopProgram(recorder_, 5);
  if (server_ > 0) stopProgram(server_, 5);
  unsetenv("PULSE_SERVER");
  unsetenv("PULSE_RUNTIME_PATH");
  unsetenv("PULSE_STATE_PATH");
  unsetenv("PULSE_COOKIE");
}

}  // namespace testsupport
