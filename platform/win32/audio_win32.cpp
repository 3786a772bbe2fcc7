// The audio output on Windows through waveOut: 32-bit float stereo at the game's rate, a few
// buffers of the game's size kept queued by a thread of its own, which renders the next buffer as
// soon as the device hands one back (it signals an event). Windows' mixer converts for the
// hardware.
//
// A buffer the device refuses (waveOutWrite fails: a headset pulled out, the driver gone) is
// never handed back, so nothing would wake the thread for it again; writing it once more at
// once would only spin. The thread says so once on standard error and stops feeding: the game
// plays on silently until the output is next opened (on resume or restore, or when M turns the
// sound on), which opens the device afresh.
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/common/audio_format.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <mmreg.h>
#include <mmsystem.h>

#include "platform/win32/audio_win32.h"

namespace platform {
namespace {

using win32::WaveOutFunctions;

// Buffers queued at once: one playing, the others ready, so a late wake of the thread is heard
// as latency, not as a gap.
constexpr int BUFFERS = 3;

WaveOutFunctions systemWaveOut() {
  return {waveOutOpen,  waveOutPrepareHeader,   waveOutWrite,
          waveOutReset, waveOutUnprepareHeader, waveOutClose};
}

WaveOutFunctions waveOut = systemWaveOut();
HWAVEOUT device = nullptr;
HANDLE bufferDone = nullptr;
std::thread feeder;
std::atomic<bool> feeding{false};
std::vector<float> samples;
WAVEHDR headers[BUFFERS] = {};
AudioRender renderFunction = nullptr;
void* renderUser = nullptr;
int framesPerBuffer = 0;

// Said once in the process's life, however often a device refuses a buffer.
std::atomic<bool> refusalReported{false};

void reportRefusal(MMRESULT result) {
  if (refusalReported.exchange(true)) return;
  // waveOutGetErrorText is not asked: the thread stays with the calls it already makes.
  std::fprintf(stderr,
               "tarnavel: the sound device refused a buffer (waveOut error %u); "
               "playing silently\n",
               unsigned(result));
}

// Renders the next buffer into `header` and queues it; false when the device refuses it.
bool fillAndQueue(WAVEHDR& header) {
  renderFunction(renderUser, reinterpret_cast<float*>(header.lpData), framesPerBuffer);
  header.dwFlags &= ~DWORD(WHDR_DONE);
  const MMRESULT written = waveOut.write(device, &header, sizeof header);
  if (written == MMSYSERR_NOERROR) return true;
  reportRefusal(written);
  return false;
}

// Queues every buffer the device has handed back; false as soon as it refuses one.
bool queueReturnedBuffers() {
  for (WAVEHDR& header : headers) {
    if (!feeding.load()) return true;
    if ((header.dwFlags & WHDR_DONE) != 0 && !fillAndQueue(header)) return false;
  }
  return true;
}

// The feeding thread: nothing here allocates or locks. It ends when the output closes, or
// early when the device refuses a buffer (closeAudioOutput then finds it ended).
void feed() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  for (WAVEHDR& header : headers) {
    if (!fillAndQueue(header)) return;
  }
  while (feeding.load()) {
    WaitForSingleObject(bufferDone, INFINITE);
    if (!queueReturnedBuffers()) return;
  }
}

void releaseDevice() {
  for (WAVEHDR& header : headers) {
    if ((header.dwFlags & WHDR_PREPARED) != 0) {
      waveOut.unprepareHeader(device, &header, sizeof header);
    }
    header = WAVEHDR{};
  }
  waveOut.close(device);
  device = nullptr;
  CloseHandle(bufferDone);
  bufferDone = nullptr;
  renderFunction = nullptr;
  samples.clear();
}

}  // namespace

bool openAudioOutput(AudioRender render, void* user, const AudioFormat& format, char* error,
                     size_t errorSize) {
  if (!backend::audioOutputMayOpen(device != nullptr, render, error, errorSize) ||
      !backend::audioFormatUsable(format, error, errorSize)) {
    return false;
  }
  WAVEFORMATEX wave{};
  wave.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  wave.nChannels = 2;
  wave.nSamplesPerSec = DWORD(format.sampleRate);
  wave.wBitsPerSample = 32;
  wave.nBlockAlign = WORD(wave.nChannels * wave.wBitsPerSample / 8);
  wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
  bufferDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (bufferDone == nullptr) {
    std::snprintf(error, errorSize, "no event for the sound output");
    return false;
  }
  const MMRESULT opened = waveOut.open(&device, WAVE_MAPPER, &wave,
                                       reinterpret_cast<DWORD_PTR>(bufferDone), 0, CALLBACK_EVENT);
  if (opened != MMSYSERR_NOERROR) {
    char text[MAXERRORLENGTH] = {};
    waveOutGetErrorTextA(opened, text, sizeof text);
    std::snprintf(error, errorSize, "no sound device (waveOut: %s)",
                  text[0] != '\0' ? text : "refused");
    device = nullptr;
    CloseHandle(bufferDone);
    bufferDone = nullptr;
    return false;
  }
  renderFunction = render;
  renderUser = user;
  framesPerBuffer = format.bufferFrames;
  samples.assign(size_t(BUFFERS) * size_t(framesPerBuffer) * 2, 0.0f);
  for (int i = 0; i < BUFFERS; ++i) {
    WAVEHDR& header = headers[i];
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(&samples[size_t(i) * size_t(framesPerBuffer) * 2]);
    header.dwBufferLength = DWORD(size_t(framesPerBuffer) * 2 * sizeof(float));
    waveOut.prepareHeader(device, &header, sizeof header);
  }
  feeding.store(true);
  try {
    feeder = std::thread(feed);
  } catch (const std::system_error&) {
    feeding.store(false);
    releaseDevice();
    std::snprintf(error, errorSize, "no thread for the sound output");
    return false;
  }
  return true;
}

void closeAudioOutput() {
  if (device == nullptr) return;
  feeding.store(false);
  SetEvent(bufferDone);
  if (feeder.joinable()) feeder.join();  // no render call after this
  waveOut.reset(device);                 // hands every queued buffer back
  releaseDevice();
}

namespace win32 {

void useWaveOutFunctions(const WaveOutFunctions& functions) {
  waveOut = functions.open != nullptr ? functions : systemWaveOut();
}

}  // namespace win32
}  // namespace platform
