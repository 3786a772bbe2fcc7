#include "app/frame_pace.h"

#include <cctype>

bool parseFrameCap(const std::string& text, int& framesPerSecond) {
  if (text.empty() || text.size() > 4) return false;
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  if (value < MIN_FRAME_CAP || value > MAX_FRAME_CAP) return false;
  framesPerSecond = value;
  return true;
}

std::string describePace(const FramePace& pace) {
  switch (pace.kind) {
    case PaceKind::FlatOut: return "as fast as possible";
    case PaceKind::Display: return "in step with the display";
    case PaceKind::Cap: break;
  }
  return "at most " + std::to_string(pace.framesPerSecond) + " frames a second";
}
