// The frame cap's schedule on a made-up clock: the frames a second it lets through, that its
// rate does not drift however late the loop wakes, that a slow frame or a rest is not made up
// with a burst, and that a new cap counts at once.
#include "app/frame_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int64_t SECOND = 1000000000;
constexpr int64_t MILLI = 1000000;

// A loop on the made-up clock that looks at the limiter every `stepNanos` and shows each frame
// it finds due, at once. The times frames were shown.
std::vector<int64_t> framesShown(FrameLimiter& limiter, int64_t from, int64_t until,
                                 int64_t stepNanos) {
  std::vector<int64_t> shown;
  for (int64_t now = from; now < until; now += stepNanos) {
    if (!limiter.frameDue(now)) continue;
    limiter.frameShown(now);
    shown.push_back(now);
  }
  return shown;
}

TEST(FrameLimiter, LetsThroughExactlyTheCapInASecond) {
  for (const int cap : {10, 30, 60, 144, 240, 1000}) {
    FrameLimiter limiter;
    limiter.setRate(cap, 0);
    EXPECT_EQ(framesShown(limiter, 0, SECOND, 10000).size(), size_t(cap)) << cap;
  }
}

TEST(FrameLimiter, WithoutACapEveryPassMayDraw) {
  FrameLimiter limiter;
  EXPECT_EQ(framesShown(limiter, 0, 10 * MILLI, 100000).size(), 100u);
  limiter.setRate(60, 10 * MILLI);
  limiter.setRate(0, 10 * MILLI);
  EXPECT_EQ(framesShown(limiter, 10 * MILLI, 20 * MILLI, 100000).size(), 100u);
}

// A loop that wakes late by up to most of a period for every frame still draws the cap's count:
// the schedule is absolute, the next frame due a period after the last was due, not after it
// was drawn. A loop that slept a period after each frame would lose a frame in every few.
TEST(FrameLimiter, DoesNotDriftOverAnHourOfLateWakes) {
  for (const int cap : {30, 60, 144}) {
    FrameLimiter limiter;
    limiter.setRate(cap, 0);
    const int64_t period = SECOND / cap;
    uint32_t noise = 12345;
    int64_t frames = 0;
    int64_t now = 0;
    const int64_t hour = 3600 * SECOND;
    while (now < hour) {
      ASSERT_TRUE(limiter.frameDue(now));
      limiter.frameShown(now);
      ++frames;
      noise = noise * 1103515245u + 12345u;
      const int64_t lateness = int64_t((noise >> 8) % 1000) * (period * 9 / 10) / 1000;
      now = limiter.nextFrameDue() + lateness;
    }
    EXPECT_EQ(frames, int64_t(cap) * 3600) << cap;
  }
}

// A frame that takes three and a half periods is followed by frames a whole period apart again:
// the missed ones are dropped, not drawn back to back.
TEST(FrameLimiter, ASlowFrameIsNotFollowedByABurst) {
  const int cap = 60;
  const int64_t period = SECOND / cap;
  FrameLimiter limiter;
  limiter.setRate(cap, 0);
  framesShown(limiter, 0, SECOND, 100000);
  const int64_t slowStart = limiter.nextFrameDue();  // on schedule, then drawn slowly
  ASSERT_TRUE(limiter.frameDue(slowStart));
  limiter.frameShown(slowStart);
  const int64_t after = slowStart + period * 7 / 2;
  const std::vector<int64_t> next = framesShown(limiter, after, after + SECOND, 100000);
  ASSERT_GE(next.size(), 2u);
  EXPECT_EQ(next.front(), after);  // the frame due long ago is drawn at once, once
  for (size_t i = 1; i < next.size(); ++i) {
    EXPECT_GE(next[i] - next[i - 1], period - 100000) << "frames " << i - 1 << " and " << i;
  }
  EXPECT_NEAR(double(next.size()), double(cap), 1.0);
}

// The same after a rest (a minimised window): the first frame at once, then the cap's pace.
TEST(FrameLimiter, ARestStartsTheScheduleAgain) {
  FrameLimiter limiter;
  limiter.setRate(30, 0);
  framesShown(limiter, 0, SECOND, 100000);
  const int64_t back = 61 * SECOND;
  EXPECT_EQ(framesShown(limiter, back, back + SECOND, 100000).size(), 30u);
}

TEST(FrameLimiter, ANewCapCountsAtOnce) {
  FrameLimiter limiter;
  limiter.setRate(60, 0);
  const std::vector<int64_t> first = framesShown(limiter, 0, SECOND, 10000);
  ASSERT_EQ(first.size(), 60u);
  limiter.setRate(20, SECOND);
  // The next frame is due a twentieth of a second after the last one begun, not a sixtieth.
  EXPECT_EQ(limiter.nextFrameDue(), first.back() + SECOND / 20);
  EXPECT_EQ(framesShown(limiter, SECOND, 2 * SECOND, 10000).size(), 20u);
  limiter.setRate(500, 2 * SECOND);
  EXPECT_EQ(framesShown(limiter, 2 * SECOND, 3 * SECOND, 10000).size(), 500u);
}

// The capped loop begins each frame its lead before the frame is due and holds the drawn frame
// until then: frames whose drawing takes 5 to 15 ms are shown a whole period apart all the same,
// each a steady short time after it was begun. Begun at their due time instead, they would be
// shown as unevenly as their drawing took.
TEST(FrameLead, FramesDrawnInVaryingTimesAreShownAPeriodApart) {
  const int cap = 30;
  const int64_t period = SECOND / cap;
  FrameLimiter limiter;
  FrameLead lead;
  limiter.setRate(cap, 0);
  uint32_t noise = 99;
  int64_t now = 0;
  std::vector<int64_t> shown;
  int64_t longestWait = 0;
  while (shown.size() < 600) {
    const int64_t begin = std::max(now, limiter.nextFrameDue() - lead.lead());
    noise = noise * 1103515245u + 12345u;
    const int64_t drawing = 5 * MILLI + int64_t((noise >> 8) % 10000) * 1000;
    lead.frameDrawn(drawing);
    const int64_t show = std::max(begin + drawing, limiter.nextFrameDue());
    limiter.frameShown(show);
    shown.push_back(show);
    if (shown.size() > 40) longestWait = std::max(longestWait, show - begin);
    now = show;
  }
  for (size_t i = 41; i < shown.size(); ++i) {
    EXPECT_NEAR(double(shown[i] - shown[i - 1]), double(period), 1.0) << "frame " << i;
  }
  // Never begun further ahead than the longest drawing and the margin.
  EXPECT_LE(longestWait, 15 * MILLI + FrameLead::MARGIN_NANOS);
}

TEST(FrameLead, LearnsTheLongestRecentDrawingAndForgetsAnOldOne) {
  FrameLead lead;
  EXPECT_EQ(lead.lead(), FrameLead::MARGIN_NANOS);
  lead.frameDrawn(40 * MILLI);  // one slow frame, then quick ones
  for (int i = 0; i < 31; ++i) lead.frameDrawn(4 * MILLI);
  EXPECT_EQ(lead.lead(), 40 * MILLI + FrameLead::MARGIN_NANOS);
  lead.frameDrawn(4 * MILLI);
  EXPECT_EQ(lead.lead(), 4 * MILLI + FrameLead::MARGIN_NANOS);
}

}  // namespace
