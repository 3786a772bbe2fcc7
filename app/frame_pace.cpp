#include "app/frame_pace.h"

#include "app/whole_number.h"

bool parseFrameCap(const std::string& text, int& framesPerSecond) {
  return parseWholeNumber(text, MIN_FRAME_CAP, MAX_FRAME_CAP, framesPerSecond);
}

std::string describePace(const FramePace& pace) {
  switch (pace.kind) {
    case PaceKind::FlatOut: return "as fast as possible";
    case PaceKind::Display: return "in step with the display";
    case PaceKind::Cap: break;
  }
  return "at most " + std::to_string(pace.framesPerSecond) + " frames a second";
}
