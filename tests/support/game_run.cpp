#include "tests/support/game_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace testsupport {

bool GameFolder::addData(const std::string& dataFolder, Data how) {
  if (!made()) return false;
  std::error_code error;
  if (how == Data::Linked) {
    std::filesystem::create_directory_symlink(dataFolder, path() / "data", error);
  } else {
    std::filesystem::copy(dataFolder, path() / "data", std::filesystem::copy_options::recursive,
                          error);
  }
  return !error;
}

int GameFolder::configure(const std::string& configProgram, const std::string& arguments) {
  const std::string command = "cd '" + path().string() + "' && '" + configProgram + "' " +
                              arguments + " >config.log 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool GameFolder::start(const std::vector<std::string>& arguments, const std::string& name) {
  kill();
  name_ = name;
  exitCode_ = -1;
  pid_ = startProgram(arguments, path().string(), name).pid;
  return pid_ > 0;
}

bool GameFolder::running() { return stillRunning(pid_, &exitCode_); }

int GameFolder::finish(int seconds) {
  if (!eventually([&] { return !running(); }, seconds)) {
    kill();
    return -1;
  }
  return exitCode_;
}

void GameFolder::kill() {
  killProgram(pid_);
  pid_ = -1;
}

std::string GameFolder::output() const { return readWhole(path() / (name_ + ".out")); }
std::string GameFolder::errors() const { return readWhole(path() / (name_ + ".err")); }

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

std::string waitForWindow(const std::string& title, int seconds) {
  std::string window;
  eventually([&] { return !(window = windowWithName(title)).empty(); }, seconds);
  return window;
}

std::string screenPixel(int x, int y) {
  const std::string text = shell("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                 std::to_string(y) + " -depth 8 txt:-");
  const size_t hash = text.find('#');
  return hash == std::string::npos ? std::string() : text.substr(hash, 7);
}

bool drawnAt(int x, int y) {
  const std::string pixel = screenPixel(x, y);
  return !pixel.empty() && pixel != "#000000";
}

bool pressUntil(const std::function<void()>& press, const std::function<bool()>& done,
                const std::string& what, int seconds) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    press();
    if (eventually(done, seconds)) return true;
    std::printf("%s was not taken; pressing it again\n", what.c_str());
  }
  return false;
}

bool pressUntilMoving(const std::filesystem::path& folder, const std::function<void()>& press,
                      const std::string& what) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string before = screenshot(folder / "standing.png");
    press();
    pause(1500);
    if (differingPixels(before, screenshot(folder / "moving.png")) > 10000) return true;
    std::printf("%s was not taken; pressing it again\n", what.c_str());
  }
  return false;
}

void holdKey(const std::string& key, int millis) {
  shell("xdotool keydown " + key);
  pause(millis);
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
