/*
 * Puts the skier, its latches, pose, camera and counters back to their start-of-run values, then
 * generates the slope. The head's random draws run before the slope's, so one seed gives one run.
 */
#include "game/run_state.h"

#include "game/game_state.h"
#include "game/random.h"
#include "game/slope.h"

void resetRunState() {
  upLatch = 0;
  downHold = 0;
  articulatedLatch = 0;
  brakeShift = 0;
  skierX = 0.0f;
  heading = 0.0f;
  speed = 0.0f;
  crashTimer = 0;
  crashTilt = 0.0f;
  skiing = 0;
  legYawRight = 0.0f;
  legYawLeft = 0.0f;
  headPitch = 0.0f;
  headYaw = 0.0f;

  // The head's first targets come before the slope in the random stream.
  headPitchTarget = static_cast<float>(randomBelow(41) - 20);
  // randomBelow(181) - 90 gives -90..90 degrees, as the pitch above gives -20..20.
  headYawTarget = static_cast<float>(randomBelow(181) - 90);
  lookCountdown = static_cast<int16_t>(randomBelow(300));

  articulatedSkier = 1;
  cameraDistance = 15.0f;
  crashCount = 0;
  rowsCovered = 0;

  generateSlope();
  scrollOffset = 0.0f;
}
