// The frame cap's schedule: frame k after the schedule's start is due at start + k / N seconds,
// an absolute schedule, so the rate never drifts however the waits fall. A frame shown a whole
// period or more behind its schedule starts the schedule again from that frame, so a slow frame,
// a rest while minimised or a stall is not followed by a burst of catch-up frames. The schedule
// counts when frames are begun, so a machine too slow for the cap draws flat out at its own pace
// rather than waiting a period after each slow frame. Times are
// nanoseconds on any monotonic clock: the steady clock in the game, a made-up one in tests.
#pragma once

#include <cstdint>

class FrameLimiter {
 public:
  // No cap: every frame is due at once.
  FrameLimiter() = default;

  // At most `framesPerSecond` frames a second from now on (0: no cap). A new rate takes effect at
  // once: the next frame is due a new period after the last frame begun (or now, when none has
  // been). Main thread.
  void setRate(int framesPerSecond, int64_t now);
  int rate() const { return framesPerSecond_; }

  // Whether the next frame may be drawn at `now`.
  bool frameDue(int64_t now) const { return framesPerSecond_ == 0 || now >= nextDue_; }
  // When the next frame is due (meaningless without a cap).
  int64_t nextFrameDue() const { return nextDue_; }

  // Records a frame begun at `now` (found due, about to be drawn) and moves the schedule on to
  // the next.
  void frameStarted(int64_t now);

 private:
  // The time of frame `frames` after the schedule's start: start + frames * 1e9 / N, exact to
  // the nanosecond, so no rounding of the period adds up.
  int64_t dueAfter(int64_t frames) const;

  int framesPerSecond_ = 0;
  int64_t start_ = 0;   // when the schedule's frame 0 was begun
  int64_t frames_ = 0;  // the number, counted from start_, of the frame due next
  int64_t nextDue_ = 0;
  int64_t lastStarted_ = 0;
  bool startedAny_ = false;
};
