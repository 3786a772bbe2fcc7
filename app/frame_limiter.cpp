#include "app/frame_limiter.h"

namespace {

constexpr int64_t NANOS_PER_SECOND = 1000000000;

}  // namespace

int64_t FrameLimiter::dueAfter(int64_t frames) const {
  // Whole seconds apart from the remainder, so the product stays far from overflowing in a run
  // of any length.
  const int64_t seconds = frames / framesPerSecond_;
  const int64_t rest = frames % framesPerSecond_;
  return start_ + seconds * NANOS_PER_SECOND + rest * NANOS_PER_SECOND / framesPerSecond_;
}

void FrameLimiter::setRate(int framesPerSecond, int64_t now) {
  framesPerSecond_ = framesPerSecond > 0 ? framesPerSecond : 0;
  if (framesPerSecond_ == 0) return;
  start_ = startedAny_ ? lastStarted_ : now;
  frames_ = startedAny_ ? 1 : 0;
  nextDue_ = dueAfter(frames_);
}

void FrameLimiter::frameStarted(int64_t now) {
  lastStarted_ = now;
  startedAny_ = true;
  if (framesPerSecond_ == 0) return;
  ++frames_;
  nextDue_ = dueAfter(frames_);
  if (nextDue_ <= now) {
    // A whole period behind: the frames missed are not made up, the schedule starts again here.
    start_ = now;
    frames_ = 1;
    nextDue_ = dueAfter(1);
  }
}
