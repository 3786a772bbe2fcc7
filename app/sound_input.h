// The tick's cues (game/sound_cues.h) as the synth's input (sound/ski_synth.h): what the game's
// audio callback and the offline listen tool feed the synth. Each cue is read on its own with a
// relaxed load (the synth eases every input in, so cues of two ticks side by side do no harm).
// Any thread.
#pragma once

#include <atomic>

#include "game/sound_cues.h"
#include "sound/ski_synth.h"

inline sound::SkiSoundInput soundInputOf(const SoundCues& cues) {
  constexpr auto relaxed = std::memory_order_relaxed;
  sound::SkiSoundInput input;
  input.speedShare = cues.speedShare.load(relaxed);
  input.turnShare = cues.turnShare.load(relaxed);
  input.braking = cues.braking.load(relaxed) != 0;
  input.crashes = cues.crashes.load(relaxed);
  input.getUps = cues.getUps.load(relaxed);
  return input;
}
