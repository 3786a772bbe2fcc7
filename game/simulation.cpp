#include "game/simulation.h"

#include <cmath>

#include "game/game_state.h"
#include "game/random.h"
#include "game/sound_cues.h"
#include "game/virtual_keys.h"

namespace {

constexpr float ACCELERATION = 0.0001f;
constexpr float BRAKING = 0.00012f;
constexpr float CAMERA_STEP = 0.01f;
constexpr float HEAD_RATE = 0.05f;
constexpr float LEG_RELAX = 0.05f;
constexpr float LEFT_LIMIT = -7.5f;
constexpr float RIGHT_LIMIT = 6.5f;
constexpr int16_t CRASH_TICKS = 300;
constexpr int KEY_REPEAT_TICKS = 250;

// The presses this tick has taken from keyPressed: each counts as down for this one tick.
uint8_t pressesTaken[256] = {};
bool anyPressTaken = false;

// Takes the presses made since the last tick (keyPressed), and forgets those of the last tick.
void takeKeyPresses() {
  if (anyPressTaken) {
    for (uint8_t& taken : pressesTaken) taken = 0;
    anyPressTaken = false;
  }
  if (!keyPressWaiting.exchange(false)) return;
  for (int key = 0; key < 256; ++key) {
    if (keyPressed[key].load(std::memory_order_relaxed) == 0) continue;
    pressesTaken[key] = keyPressed[key].exchange(0);
    anyPressTaken = true;
  }
}

bool isDown(uint8_t key) {
  return keys[key].load(std::memory_order_relaxed) != 0 || pressesTaken[key] != 0;
}

// The column under a skier at lateral position x: x + 20 truncated toward zero, worked out
// in double so that no rounding of the sum to single precision moves the skier a column.
// Returns -1 for a position off the grid (only a damaged state gets there).
int columnAt(float x) {
  const double column = std::trunc(static_cast<double>(x) + 20.0);
  if (!(column >= 0.0 && column < GRID_COLUMNS)) return -1;
  return static_cast<int>(column);
}

bool treeAt(int column, int row) { return column >= 0 && tileTree[column][row] != 0; }

// A get-up position is free when its column holds no tree in the skier's row and the two rows
// ahead of it.
bool isFree(float x) {
  const int column = columnAt(x);
  return !treeAt(column, SKIER_ROW - 2) && !treeAt(column, SKIER_ROW - 1) &&
         !treeAt(column, SKIER_ROW);
}

// Counts a held key's ticks: 2 at the end of the tick its press was taken, wrapping to 0
// after 250 so that the held key is taken again.
void countHeld(int16_t& counter) {
  if (counter > 0) {
    int next = counter + 1;
    if (next > KEY_REPEAT_TICKS) next = 0;
    counter = static_cast<int16_t>(next);
  }
}

// Moves an angle toward its target by one step, ending exactly on the target.
void approach(float& angle, float target) {
  if (angle < target) {
    angle += HEAD_RATE;
    if (angle > target) angle = target;
  }
  if (angle > target) {
    angle -= HEAD_RATE;
    if (angle < target) angle = target;
  }
}

// Moves a value toward 0 by one step, ending exactly on 0.
void moveTowardZero(float& value, float step) {
  if (value > 0.0f) {
    value -= step;
    if (value < 0.0f) value = 0.0f;
  } else if (value < 0.0f) {
    value += step;
    if (value > 0.0f) value = 0.0f;
  }
}

// Puts a skier who is ready to get up back on its feet, on the piste of the skier's row:
// tries the fourth piste column, then the three to its right, then steps back once.
void getUp() {
  crashTilt = 0.0f;
  legYawRight = 0.0f;
  legYawLeft = 0.0f;
  crashTimer = 0;
  const float x0 = static_cast<float>(pisteEdge[SKIER_ROW] - 16);
  skierX = x0;
  int step = 0;
  while (!isFree(skierX)) {
    if (step >= 0) {
      skierX += 1.0f;
      ++step;
      if (step == 3) step = -1;
    } else {
      skierX -= 1.0f;
      --step;
      if (step == -3) break;  // five tries, none free: stay one column right of the first
    }
  }
}

// Escape ends the game; Shift brakes in every tick it is down.
void readQuitAndShift() {
  watchQuitKey();
  brakeShift = isDown(KEY_SHIFT) ? 1 : 0;
}

// Numeric-pad + brings the camera closer, down to 10; numeric-pad - takes it farther, up to 20.
void zoomCamera() {
  if (isDown(KEY_ADD)) {
    cameraDistance -= CAMERA_STEP;
    if (cameraDistance < 10.0f) cameraDistance = 10.0f;
  }
  if (isDown(KEY_SUBTRACT)) {
    cameraDistance += CAMERA_STEP;
    if (cameraDistance > 20.0f) cameraDistance = 20.0f;
  }
}

// The skier model switches once per press of A.
void switchSkierModel() {
  if (isDown(KEY_A)) {
    if (articulatedLatch == 0) {
      articulatedLatch = 1;
      articulatedSkier = articulatedSkier == 0 ? 1 : 0;
    }
  } else {
    articulatedLatch = 0;
  }
}

// Turning, unless crashed, swings both legs into the turn, the outer one faster and further.
// With both arrows down both turns run.
void steer() {
  if (isDown(KEY_RIGHT) && crashTimer == 0) {
    heading -= TURN_RATE;
    if (legYawRight > -20.0f) legYawRight -= 0.1f;
    if (legYawLeft > -30.0f) legYawLeft -= 0.125f;
  }
  if (isDown(KEY_LEFT) && crashTimer == 0) {
    heading += TURN_RATE;
    if (legYawRight < 30.0f) legYawRight += 0.125f;
    if (legYawLeft < 20.0f) legYawLeft += 0.1f;
  }
}

// Up is taken once per press, and again whenever its held counter wraps: it gets a skier who
// is ready up, or starts a standing one; while crashed the press is spent.
void takeUpPress() {
  if (!isDown(KEY_UP)) {
    upLatch = 0;
  } else if (upLatch == 0) {
    if (crashTimer == 1) {
      getUp();
    } else if (crashTimer == 0 && skiing == 0 && speed == 0.0f) {
      skiing = 1;
    }
    upLatch = 1;
  }
}

// Down brakes while held, except in the one tick in 250 where its counter wraps. Counts both
// held keys, Up first, and tells whether the skier brakes in this tick.
bool readBrake() {
  if (!isDown(KEY_DOWN)) {
    downHold = 0;
  } else if (downHold == 0) {
    downHold = 1;
  }
  countHeld(upLatch);
  countHeld(downHold);
  return brakeShift == 1 || downHold != 0;
}

// A crashed skier slows down; a skiing one speeds up, or snowploughs and slows down while
// braking; a standing one keeps its speed.
void changeSpeed(bool braking) {
  if (crashTimer > 0) {
    speed -= ACCELERATION;
    if (speed < 0.0f) speed = 0.0f;
  } else if (skiing == 1 && !braking) {
    speed += ACCELERATION;
    if (speed > TOP_SPEED) speed = TOP_SPEED;
  } else if (skiing == 1) {
    if (heading > -30.0f && heading < 30.0f) {  // snowplough: the legs turn inward
      if (legYawRight < 25.0f) legYawRight += 0.25f;
      if (legYawLeft > -25.0f) legYawLeft -= 0.25f;
    }
    speed -= BRAKING;
    if (speed < 0.0f) speed = 0.0f;
  }
}

// Without braking a heading beyond 45 degrees either way is turned back by a turn step; while
// braking it is only held within 90. Then, always, the pull back toward straight down the slope.
void limitAndStraightenHeading(bool braking) {
  if (!braking) {
    if (heading > 45.0f) {
      heading -= TURN_RATE;
    } else if (heading < -45.0f) {
      heading += TURN_RATE;
    }
  } else {
    if (heading > 90.0f) heading = 90.0f;
    if (heading < -90.0f) heading = -90.0f;
  }
  moveTowardZero(heading, HEADING_RETURN);
}

// The head turns toward its targets in every state; once it rests on both it waits out the
// countdown, then draws new targets and a new countdown, in that order.
void lookAround() {
  approach(headPitch, headPitchTarget);
  approach(headYaw, headYawTarget);
  if (headPitch == headPitchTarget && headYaw == headYawTarget) {
    if (lookCountdown > 0) {
      --lookCountdown;
    } else {
      headPitchTarget = static_cast<float>(randomBelow(41) - 20);
      headYawTarget = static_cast<float>(randomBelow(181) - 90);
      lookCountdown = static_cast<int16_t>(randomBelow(300));
    }
  }
}

// A crashed skier's legs splay, every leg relaxes toward straight, and a fallen skier tips
// further over, to lying flat at 90 degrees.
void moveLegsAndFall() {
  if (crashTimer != 0) {
    if (legYawRight > -60.0f) legYawRight -= 0.25f;
    if (legYawLeft < 60.0f) legYawLeft += 0.25f;
  }
  moveTowardZero(legYawRight, LEG_RELAX);
  moveTowardZero(legYawLeft, LEG_RELAX);
  if (crashTilt > 0.0f) {
    crashTilt += 0.25f;
    if (crashTilt > 90.0f) crashTilt = 90.0f;
  }
}

// A skiing skier drifts sideways by a share of its speed set by the heading, and is stopped at
// either side of the slope with the heading pushed back a little.
void slideSideways() {
  if (skiing != 1) return;
  // One expression in double, rounded once to single when stored; the constants are the
  // single-precision values of 1/45 and 0.0075.
  const double share = static_cast<double>(speed) * 8.0 * static_cast<double>(heading) *
                       static_cast<double>(1.0f / 45.0f) * static_cast<double>(0.0075f);
  skierX = static_cast<float>(static_cast<double>(skierX) - share);
  if (skierX < LEFT_LIMIT) {
    skierX = LEFT_LIMIT;
    heading -= 0.5f;
  }
  if (skierX > RIGHT_LIMIT) {
    skierX = RIGHT_LIMIT;
    heading += 0.5f;
  }
}

// A tree in the skier's cell knocks over a skier who is not already down, standing or not.
void hitTree() {
  if (treeAt(columnAt(skierX), SKIER_ROW) && crashTimer == 0) {
    incrementSaturating(crashCount);
    crashTimer = CRASH_TICKS;
    skiing = 0;
    crashTilt = 1.0f;
  }
}

// The crash runs down to 1, ready to get up, but a skier still sliding is held at 2.
void runDownCrash() {
  if (crashTimer > 1) {
    --crashTimer;
    if (crashTimer == 1 && speed > 0.0f) crashTimer = 2;
  }
}

}  // namespace

void runPausedTick() {
  takeKeyPresses();
  watchQuitKey();
}

void watchQuitKey() {
  if (isDown(KEY_ESCAPE)) quitRequested.store(1);
}

void simulationTick() {
  const SoundCueTickStart cueStart = beginSoundCues();
  takeKeyPresses();
  readQuitAndShift();
  zoomCamera();
  switchSkierModel();
  steer();
  takeUpPress();
  const bool braking = readBrake();
  changeSpeed(braking);
  limitAndStraightenHeading(braking);
  lookAround();
  moveLegsAndFall();
  slideSideways();
  hitTree();
  runDownCrash();
  scrollOffset += speed;  // the slope moves on by the speed; the frame scrolls whole rows
  publishSoundCues(cueStart, braking);
}

void runLockedTick() {
  std::lock_guard<std::mutex> lock(gameLock);
  simulationTick();
}
