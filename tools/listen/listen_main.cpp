// listen: plays a replay script (tools/replay/replay_script.h) through the real simulation tick
// and renders what the sound makes of it, offline: after every tick the synth renders one
// millisecond from the cues the tick published, and the slope scrolls as a frame at 1000 frames
// a second would. Writes 32-bit float stereo at the game's rate, raw, to OUTPUT; the run and the
// recording are the same for the same script. Prints the time of each crash.
// Usage: listen OUTPUT < script
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/sound_input.h"
#include "game/game_state.h"
#include "game/slope.h"
#include "game/sound_cues.h"
#include "sound/ski_synth.h"
#include "tools/replay/replay_script.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: listen OUTPUT < script\n";
    return 2;
  }
  const char* outputPath = argv[1];
  ReplayScript script;
  std::string error;
  if (!parseReplayScript(std::cin, script, error)) {
    std::cerr << "listen: " << error << '\n';
    return 1;
  }
  std::FILE* out = std::fopen(outputPath, "wb");
  if (out == nullptr) {
    std::cerr << "listen: cannot write " << outputPath << '\n';
    return 1;
  }
  constexpr int FRAMES_PER_TICK = sound::DEFAULT_SAMPLE_RATE / 1000;
  sound::SkiSynth synth;
  std::vector<float> buffer(size_t{2} * FRAMES_PER_TICK);
  ReplayRunner runner;
  std::ostringstream dumps;
  ReplayOp oneTick;
  oneTick.kind = ReplayOp::Kind::Tick;
  oneTick.count = 1;
  bool ok = true;
  uint64_t tick = 0;
  uint32_t crashesSeen = soundCues.crashes.load();
  for (const ReplayOp& op : script.ops) {
    if (op.kind != ReplayOp::Kind::Tick) {
      runner.run(op, dumps);
      continue;
    }
    for (uint64_t i = 0; i < op.count && ok; ++i) {
      runner.run(oneTick, dumps);
      scrollSlope();
      ++tick;
      if (soundCues.crashes.load() != crashesSeen) {
        crashesSeen = soundCues.crashes.load();
        std::printf("crash at %.3f s\n", double(tick) / 1000.0);
      }
      synth.render(soundInputOf(soundCues), buffer.data(), FRAMES_PER_TICK);
      ok = std::fwrite(buffer.data(), sizeof(float), buffer.size(), out) == buffer.size();
    }
  }
  if (std::fclose(out) != 0 || !ok) {
    std::cerr << "listen: could not write " << outputPath << '\n';
    return 1;
  }
  std::printf("crashes %d, rows %d\n", int(crashCount), int(rowsCovered));
  return 0;
}
