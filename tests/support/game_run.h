// Playing the real game under a test's X server: its shutdown report, screenshots and their
// comparison, keys held through XTEST, and the message box at the end. Test thread.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// What the shutdown report said ("FPS: %f  Offtas: %d  Distance covered: %d").
struct GameReport {
  bool found = false;
  double fps = 0;
  int crashes = -1;
  int rows = -1;
};
GameReport parseGameReport(const std::string& text);

// A screenshot of the whole screen (window "root") or of one window, as PNG; returns the path.
std::string screenshot(const std::filesystem::path& path, const std::string& window = "root");

// How many pixels two pictures of one size differ in; -1 when they cannot be compared.
long differingPixels(const std::string& a, const std::string& b);

// The root-mean-square difference of two pictures of one size, 0 (same) to 1; -1 when they
// cannot be compared.
double pictureDistance(const std::string& a, const std::string& b);

// One pixel of a picture file as "#RRGGBB"; empty when it cannot be read.
std::string pixelOf(const std::string& picture, int x, int y);

// Holds a key (an X key name such as "Up") for `millis`: the simulation reads the key table
// once a millisecond, so a press and release that arrive together can fall between two ticks.
void holdKey(const std::string& key, int millis = 100);

// Gives the message box the focus and presses Return, as a player closes it.
void closeMessageBox(const std::string& box);

// The client size of a window as "WIDTHxHEIGHT" (from xwininfo); empty when it has none.
std::string windowSize(const std::string& window);

}  // namespace testsupport
