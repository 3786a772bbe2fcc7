#include "tests/support/game_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/programs.h"

namespace testsupport {

GameReport parseGameReport(const std::string& text) {
  GameReport report;
  const size_t at = text.find("FPS: ");
  if (at == std::string::npos) return report;
  report.found = std::sscanf(text.c_str() + at, "FPS: %lf  Offtas: %d  Distance covered: %d",
                             &report.fps, &report.crashes, &report.rows) == 3;
  return report;
}

std::string screenshot(const std::filesystem::path& path, const std::string& window) {
  shell("import -window " + window + " '" + path.string() + "'");
  return path.string();
}

long differingPixels(const std::string& a, const std::string& b) {
  // compare prints its measure on standard error.
  const std::string count = shell("(compare -metric AE '" + a + "' '" + b + "' null: 2>&1)");
  return count.empty() ? -1 : static_cast<long>(std::atof(count.c_str()));
}

double pictureDistance(const std::string& a, const std::string& b) {
  // "RMSE: 1234.5 (0.0188)": the normalised figure is in the brackets.
  const std::string text = shell("(compare -metric RMSE '" + a + "' '" + b + "' null: 2>&1)");
  const size_t open = text.find('(');
  return open == std::string::npos ? -1.0 : std::atof(text.c_str() + open + 1);
}

std::string pixelOf(const std::string& picture, int x, int y) {
  const std::string text = shell("convert '" + picture + "' -crop 1x1+" + std::to_string(x) +
                                 "+" + std::to_string(y) + " -depth 8 txt:-");
  const size_t hash = text.find('#');
  return hash == std::string::npos ? std::string() : text.substr(hash, 7);
}

void holdKey(const std::string& key, int millis) {
  shell("xdotool keydown " + key);
  std::this_thread::sleep_for(std::chrono::milliseconds(millis));
  shell("xdotool keyup " + key);
}

void closeMessageBox(const std::string& box) {
  shell("timeout 10 xdotool windowfocus --sync " + box);
  shell("xdotool key Return");
}

std::string windowSize(const std::string& window) {
  const std::string info = shell("xwininfo -id " + window);
  int width = 0, height = 0;
  const size_t w = info.find("Width: ");
  const size_t h = info.find("Height: ");
  if (w == std::string::npos || h == std::string::npos) return {};
  width = std::atoi(info.c_str() + w + 7);
  height = std::atoi(info.c_str() + h + 8);
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace testsupport
