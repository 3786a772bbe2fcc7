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

int64_t FrameLimiter::period() const {
  return framesPerSecond_ == 0 ? 0 : NANOS_PER_SECOND / framesPerSecond_;
}

void FrameLimiter::setRate(int framesPerSecond, int64_t now) {
  framesPerSecond_ = framesPerSecond > 0 ? framesPerSecond : 0;
  if (framesPerSecond_ == 0) return;
  start_ = shownAny_ ? lastShown_ : now;
  frames_ = shownAny_ ? 1 : 0;
  nextDue_ = dueAfter(frames_);
}

void FrameLimiter::frameShown(int64_t now) {
  lastShown_ = now;
  shownAny_ = true;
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

void FrameLead::frameDrawn(int64_t nanos) {
  drawn_[next_] = nanos > 0 ? nanos : 0;
  next_ = (next_ + 1) % FRAMES;
}

int64_t FrameLead::lead() const {
  int64_t longest = 0;
  for (const int64_t nanos : drawn_) longest = nanos > longest ? nanos : longest;
  return longest + MARGIN_NANOS;
}
