// How the main loop paces the frames it draws: flat out (as fast as the driver allows, the
// game's own way and the default), in step with the display's vertical retrace, or capped at a
// number of frames a second. Only the drawing is paced: the 1 ms tick, the sound and the input
// keep their own schedule whatever the pace.
#pragma once

#include <string>

enum class PaceKind {
  FlatOut,  // no wait: draw and swap whenever the message queue is empty
  Display,  // each swap waits for the display's retrace (vertical sync)
  Cap,      // at most framesPerSecond frames a second, on an absolute schedule
};

struct FramePace {
  PaceKind kind = PaceKind::FlatOut;
  int framesPerSecond = 0;  // Cap only: MIN_FRAME_CAP..MAX_FRAME_CAP

  bool operator==(const FramePace& other) const {
    return kind == other.kind &&
           (kind != PaceKind::Cap || framesPerSecond == other.framesPerSecond);
  }
};

// The caps a player may ask for, in frames a second.
constexpr int MIN_FRAME_CAP = 10;
constexpr int MAX_FRAME_CAP = 1000;

// A cap of `framesPerSecond` (which the caller has checked is in range).
constexpr FramePace frameCap(int framesPerSecond) { return {PaceKind::Cap, framesPerSecond}; }

// Reads a cap as the player writes it: a whole decimal number MIN_FRAME_CAP..MAX_FRAME_CAP, with
// nothing around it. False, leaving `framesPerSecond` alone, for anything else.
bool parseFrameCap(const std::string& text, int& framesPerSecond);

// The pace as a sentence's end names it: "as fast as possible", "in step with the display" or
// "at most 60 frames a second".
std::string describePace(const FramePace& pace);
