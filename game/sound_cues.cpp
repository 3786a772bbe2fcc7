/*
 * Defines the single SoundCues record and fills it once per tick: beginSoundCues snapshots heading
 * and crashTimer, then publishSoundCues compares them with the tick's end state to store speed,
 * turn and braking values and count crash and get-up transitions.
 */
#include "game/sound_cues.h"

#include <algorithm>

#include "game/game_state.h"
#include "game/simulation.h"

SoundCues soundCues;

SoundCueTickStart beginSoundCues() { return SoundCueTickStart{heading, crashTimer}; }

void publishSoundCues(const SoundCueTickStart& start, bool braking) {
  constexpr auto relaxed = std::memory_order_relaxed;
  // The net heading change of a held arrow per tick (0.25 - 0.1 = 0.15 degrees), so a full held
  // turn gives a turnShare of 1.
  constexpr float HELD_TURN = TURN_RATE - HEADING_RETURN;
  soundCues.speedShare.store(std::clamp(speed / TOP_SPEED, 0.0f, 1.0f), relaxed);
  soundCues.turnShare.store(std::clamp((heading - start.heading) / HELD_TURN, -1.0f, 1.0f),
                            relaxed);
  // Braking counts only when the skier is moving and not down from a crash.
  soundCues.braking.store(braking && speed > 0.0f && crashTimer == 0 ? 1 : 0, relaxed);
  // A crash sets the crash timer from 0; getting up sets it back to 0.
  if (start.crashTimer == 0 && crashTimer != 0) soundCues.crashes.fetch_add(1, relaxed);
  if (start.crashTimer != 0 && crashTimer == 0) soundCues.getUps.fetch_add(1, relaxed);
}
