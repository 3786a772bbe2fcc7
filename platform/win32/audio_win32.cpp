// The audio output on Windows through waveOut: 32-bit float stereo at the game's rate, a few
// buffers of the game's size kept queued by a thread of its own, which renders the next buffer as
// soon as the device hands one back (it signals an event). Windows' mixer converts for the
// hardware.
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <mmreg.h>
#include <mmsystem.h>

namespace platform {
namespace {

// Buffers queued at once: one playing, the others ready, so a late wake of the thread is heard
// as latency, not as a gap.
constexpr int BUFFERS = 3;

HWAVEOUT device = nullptr;
HANDLE bufferDone = nullptr;
std::thread feeder;
std::atomic<bool> feeding{false};
std::vector<float> samples;
WAVEHDR headers[BUFFERS] = {};
AudioRender renderFunction = nullptr;
void* renderUser = nullptr;
int framesPerBuffer = 0;

void fillAndQueue(WAVEHDR& header) {
  renderFunction(renderUser, reinterpret_cast<float*>(header.lpData), framesPerBuffer);
  header.dwFlags &= ~DWORD(WHDR_DONE);
  waveOutWrite(device, &header, sizeof header);
}

// The feeding thread: nothing here allocates or locks.
void feed() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  for (WAVEHDR& header : headers) fillAndQueue(header);
  while (feeding.load()) {
    WaitForSingleObject(bufferDone, INFINITE);
    for (WAVEHDR& header : headers) {
      if (feeding.load() && (header.dwFlags & WHDR_DONE) != 0) fillAndQueue(header);
    }
  }
}

void releaseDevice() {
  for (WAVEHDR& header : headers) {
    if ((header.dwFlags & WHDR_PREPARED) != 0) {
      waveOutUnprepareHeader(device, &header, sizeof header);
    }
    header = WAVEHDR{};
  }
  waveOutClose(device);
  device = nullptr;
  CloseHandle(bufferDone);
  bufferDone = nullptr;
  renderFunction = nullptr;
  samples.clear();
}

}  // namespace

bool openAudioOutput(AudioRender render, void* user, const AudioFormat& format, char* error,
                     size_t errorSize) {
  if (device != nullptr || render == nullptr) {
    std::snprintf(error, errorSize, "the sound output is already open");
    return false;
  }
  if (format.sampleRate <= 0 || format.bufferFrames <= 0) {
    std::snprintf(error, errorSize, "no sample rate or buffer size asked for");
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
  const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, &wave,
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
    waveOutPrepareHeader(device, &header, sizeof header);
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
  waveOutReset(device);                  // hands every queued buffer back
  releaseDevice();
}

}  // namespace platform
