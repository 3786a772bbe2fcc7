// The frame cap's schedule: frame k after the schedule's start is due at start + k / N seconds,
// an absolute schedule, so the rate never drifts however the waits fall. A frame shown a whole
// period or more behind its schedule starts the schedule again from that frame, so a slow frame,
// a rest while minimised or a stall is not followed by a burst of catch-up frames, and a machine
// too slow for the cap draws as fast as it can rather than waiting a period after each frame. Times
// are nanoseconds on any monotonic clock: the steady clock in the game, a made-up one in tests.
#pragma once

#include <cstdint>

class FrameLimiter {
 public:
  // No cap: every frame is due at once.
  FrameLimiter() = default;

  // At most `framesPerSecond` frames a second from now on (0: no cap). A new rate takes effect at
  // once: the next frame is due a new period after the last frame shown (or now, when none has
  // been). Main thread.
  void setRate(int framesPerSecond, int64_t now);
  // The time between two frames, in nanoseconds (0 without a cap).
  int64_t period() const;

  // Whether the next frame may be drawn at `now`.
  bool frameDue(int64_t now) const { return framesPerSecond_ == 0 || now >= nextDue_; }
  // When the next frame is due (meaningless without a cap).
  int64_t nextFrameDue() const { return nextDue_; }

  // Records a frame shown at `now` and moves the schedule on to the next.
  void frameShown(int64_t now);

 private:
  // The time of frame `frames` after the schedule's start: start + frames * 1e9 / N, exact to
  // the nanosecond, so no rounding of the period adds up.
  int64_t dueAfter(int64_t frames) const;

  int framesPerSecond_ = 0;
  int64_t start_ = 0;   // when the schedule's frame 0 was shown
  int64_t frames_ = 0;  // the number, counted from start_, of the frame due next
  int64_t nextDue_ = 0;
  int64_t lastShown_ = 0;
  bool shownAny_ = false;
};

// How long before its due time a capped frame is begun, so that it is drawn by then and shown on
// time: the longest of the last few frames' work (drawing and swap, not the wait between), plus
// a margin for the wake. A lead of a whole period or more says the machine cannot keep the cap.
// Drawing is begun that much early and the drawn frame held until it is due, so the frames are
// shown a whole period apart even when the drawing's time varies, and each shows the game as it
// stood a steady time before. Learnt as the run goes; nanoseconds.
class FrameLead {
 public:
  // The margin beyond the longest drawing time.
  static constexpr int64_t MARGIN_NANOS = 1000000;

  // Records how long a frame took to draw and swap (from its beginning until it was shown, less
  // any time it was held).
  void frameDrawn(int64_t nanos);
  // How long before its due time the next frame should be begun.
  int64_t lead() const;

 private:
  static constexpr int FRAMES = 32;  // about a second at 30 frames a second
  int64_t drawn_[FRAMES] = {};
  int next_ = 0;
};
