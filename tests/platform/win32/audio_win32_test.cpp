// The Windows sound output's feeding thread against a device played by the test: waveOut's calls
// are replaced by a fake device that queues the buffers written to it, hands one back when the
// test says so (as a device does once it has played it), and refuses writes on request (as a
// device pulled out does). A refused buffer must neither leave the thread stuck nor make it
// write again and again: it says so once and stops feeding, and the output still closes.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/audio.h"

// After the game's headers, whose names <windows.h> would otherwise redefine.
#include "platform/win32/audio_win32.h"

namespace {

struct FakeDevice {
  std::mutex lock;
  std::condition_variable changed;
  HANDLE bufferDone = nullptr;
  int writes = 0;         // waveOutWrite calls, refused ones too
  int writesAllowed = 0;  // writes past this many are refused
  LPWAVEHDR queued[8] = {};
  int queuedCount = 0;
  bool closed = false;
};
FakeDevice* device = nullptr;
const HWAVEOUT HANDLE_OF_FAKE = reinterpret_cast<HWAVEOUT>(uintptr_t{0x77});

MMRESULT WINAPI fakeOpen(LPHWAVEOUT out, UINT, LPCWAVEFORMATEX, DWORD_PTR callback, DWORD_PTR,
                         DWORD) {
  *out = HANDLE_OF_FAKE;
  device->bufferDone = reinterpret_cast<HANDLE>(callback);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakePrepare(HWAVEOUT, LPWAVEHDR header, UINT) {
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeWrite(HWAVEOUT, LPWAVEHDR header, UINT) {
  std::lock_guard<std::mutex> hold(device->lock);
  ++device->writes;
  device->changed.notify_all();
  if (device->writes > device->writesAllowed) return MMSYSERR_NODRIVER;
  header->dwFlags |= WHDR_INQUEUE;
  if (device->queuedCount < 8) device->queued[device->queuedCount++] = header;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeReset(HWAVEOUT) {
  std::lock_guard<std::mutex> hold(device->lock);
  for (int i = 0; i < device->queuedCount; ++i) {
    device->queued[i]->dwFlags = (device->queued[i]->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
  }
  device->queuedCount = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeUnprepare(HWAVEOUT, LPWAVEHDR header, UINT) {
  header->dwFlags &= ~DWORD(WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fakeClose(HWAVEOUT) {
  device->closed = true;
  return MMSYSERR_NOERROR;
}

int renders = 0;
void render(void*, float* stereo, int frames) {
  ++renders;
  for (int i = 0; i < 2 * frames; ++i) stereo[i] = 0.0f;
}

class WaveOutFeeding : public testing::Test {
 protected:
  void SetUp() override {
    device = new FakeDevice;
    renders = 0;
    platform::win32::useWaveOutFunctions(
        {fakeOpen, fakePrepare, fakeWrite, fakeReset, fakeUnprepare, fakeClose});
  }
  void TearDown() override {
    platform::closeAudioOutput();
    platform::win32::useWaveOutFunctions({});
    delete device;
    device = nullptr;
  }

  static void open(int writesAllowed) {
    device->writesAllowed = writesAllowed;
    char error[200] = "";
    platform::AudioFormat format;
    format.sampleRate = 44100;
    ASSERT_TRUE(platform::openAudioOutput(render, nullptr, format, error, sizeof error)) << error;
  }

  // Waits until the thread has made `count` writes (a minute at most, so that a thread that
  // never writes fails the test instead of hanging it).
  static bool waitForWrites(int count) {
    std::unique_lock<std::mutex> hold(device->lock);
    return device->changed.wait_for(hold, std::chrono::minutes(1),
                                    [count] { return device->writes >= count; });
  }

  // The device hands back the oldest buffer queued, as once it has played it.
  static void playOne() {
    std::lock_guard<std::mutex> hold(device->lock);
    ASSERT_GT(device->queuedCount, 0);
    LPWAVEHDR header = device->queued[0];
    for (int i = 1; i < device->queuedCount; ++i) device->queued[i - 1] = device->queued[i];
    --device->queuedCount;
    header->dwFlags = (header->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
    SetEvent(device->bufferDone);
  }
};

// The usual life: the buffers queued at the start, each one handed back rendered and queued
// again, and no word on standard error.
TEST_F(WaveOutFeeding, EachBufferHandedBackIsQueuedAgain) {
  testing::internal::CaptureStderr();
  open(1000);
  ASSERT_TRUE(waitForWrites(3));
  playOne();
  ASSERT_TRUE(waitForWrites(4));
  playOne();
  ASSERT_TRUE(waitForWrites(5));
  platform::closeAudioOutput();
  EXPECT_TRUE(device->closed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A buffer refused, at the start or later in the run: the thread writes nothing more (one write
// for the refused buffer, no retry), the output closes all the same (the thread is not stuck
// waiting for a buffer that never comes back), and the refusal is said once in the process's
// life, however many devices refuse.
TEST_F(WaveOutFeeding, ARefusedBufferIsSaidOnceAndEndsTheFeeding) {
  testing::internal::CaptureStderr();
  open(1);  // the second of the first three buffers is refused
  ASSERT_TRUE(waitForWrites(2));
  platform::closeAudioOutput();
  EXPECT_EQ(device->writes, 2) << "written again after a refusal";
  EXPECT_EQ(renders, 2);
  EXPECT_TRUE(device->closed);

  // Opened afresh, it plays; a buffer handed back and then refused ends the feeding too.
  delete device;
  device = new FakeDevice;
  open(3);
  ASSERT_TRUE(waitForWrites(3));
  playOne();
  ASSERT_TRUE(waitForWrites(4));
  playOne();  // the thread has stopped: this buffer is not written again
  platform::closeAudioOutput();
  EXPECT_EQ(device->writes, 4);
  EXPECT_TRUE(device->closed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tarnavel: the sound device refused a buffer (waveOut error 6); playing silently\n");
}

}  // namespace
