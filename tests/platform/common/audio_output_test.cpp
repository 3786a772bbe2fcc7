// The sound output's contract (platform/audio.h), run as one table against whichever backend the
// test is linked with: a format with a sample rate and a buffer size opens the device; a format
// asking for no rate or no buffer size (zero or negative) is refused with that reason, and leaves
// nothing held, so that the game's own format opens right after. Each backend's tests make a
// device ready their own way (audio_output_device.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "platform/audio.h"
#include "sound/ski_synth.h"
#include "tests/platform/common/audio_output_device.h"

namespace {

using platform::AudioFormat;

constexpr int GAME_RATE = sound::DEFAULT_SAMPLE_RATE;
constexpr int GAME_BUFFER = AudioFormat{}.bufferFrames;

struct FormatCase {
  const char* name;
  int sampleRate;
  int bufferFrames;
  bool opens;
};

// How a failing case names its row.
void PrintTo(const FormatCase& row, std::ostream* out) {
  *out << row.sampleRate << " Hz, " << row.bufferFrames << " frames a buffer";
}

constexpr FormatCase FORMATS[] = {
    {"TheGamesFormat", GAME_RATE, GAME_BUFFER, true},
    {"CdRateSmallBuffers", 44100, 256, true},        // another common rate, shorter buffers
    {"LowRateLargeBuffers", 22050, 2048, true},      // a low rate, long buffers
    {"NoRate", 0, GAME_BUFFER, false},               // SDL would pick a rate of its own
    {"NegativeRate", -44100, GAME_BUFFER, false},    // nonsense in the rate
    {"NoBufferSize", GAME_RATE, 0, false},           // SDL would pick a size of its own
    {"NegativeBufferSize", GAME_RATE, -512, false},  // nonsense in the size
    {"NothingAskedFor", 0, 0, false},                // neither
};

constexpr char REFUSED[] = "no sample rate or buffer size asked for";

// Silence, on the backend's audio thread (or the test's, for the headless output).
void renderSilence(void*, float* stereo, int frames) {
  for (int i = 0; i < 2 * frames; ++i) stereo[i] = 0.0f;
}

AudioFormat formatOf(int sampleRate, int bufferFrames) {
  AudioFormat format;
  format.sampleRate = sampleRate;
  format.bufferFrames = bufferFrames;
  return format;
}

class AudioFormats : public testing::TestWithParam<FormatCase> {
 protected:
  static void SetUpTestSuite() {
    std::printf("sound device: %s\n", testsupport::readyAudioDevice().c_str());
  }
  static void TearDownTestSuite() { testsupport::releaseAudioDevice(); }
  void TearDown() override { platform::closeAudioOutput(); }

  static bool open(const AudioFormat& format, std::string& error) {
    char text[256] = "";
    const bool opened = platform::openAudioOutput(renderSilence, nullptr, format, text,
                                                  sizeof text);
    error = text;
    return opened;
  }
};

TEST_P(AudioFormats, OpensOrIsRefusedAsTheContractSays) {
  const FormatCase& row = GetParam();
  std::string error;
  const bool opened = open(formatOf(row.sampleRate, row.bufferFrames), error);
  if (row.opens) {
    EXPECT_TRUE(opened) << error;
    platform::closeAudioOutput();
    return;
  }
  EXPECT_FALSE(opened) << "opened";
  EXPECT_EQ(error, REFUSED);
  // Nothing is held after a refusal: the game's own format opens next.
  platform::closeAudioOutput();
  EXPECT_TRUE(open(formatOf(GAME_RATE, GAME_BUFFER), error)) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, AudioFormats, testing::ValuesIn(FORMATS),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
