#include "app/screenshot.h"

#include <GL/gl.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/game_log.h"
#include "app/png_file.h"
#include "platform/background_thread.h"
#include "platform/folders.h"
#include "platform/pictures.h"

namespace fs = std::filesystem;

namespace {

// One frame read back: RGB rows, bottom row first, as OpenGL gives them.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  std::tm taken{};
};

bool requested = false;  // main thread only

// The writer thread and what waits for it. Its own lock: the game lock is never taken.
std::mutex queueLock;
std::condition_variable queueChanged;
std::deque<Picture> queue;
bool stopping = false;
std::thread writer;

// Where the picture goes: a free name in the Tarnavel folder of the pictures folder, made if
// needed. Empty with `error` set when the folder cannot be made.
fs::path freePath(const std::tm& taken, std::string& error) {
  const fs::path folder = platform::picturesFolder() / "Tarnavel";
  std::error_code code;
  fs::create_directories(folder, code);
  if (code) {
    error = "cannot create " + platform::shownPath(folder) + ": " + code.message();
    return {};
  }
  for (int serial = 1;; ++serial) {
    fs::path path = folder / screenshotFileName(taken, serial);
    if (!fs::exists(path, code)) return path;
  }
}

void writePicture(const Picture& picture) {
  std::string error;
  const fs::path path = freePath(picture.taken, error);
  if (!path.empty()) {
    errno = 0;
    const bool bottomRowFirst = true;  // as OpenGL reads them
    if (writePngFile(path, picture.width, picture.height, 3, picture.rgb, bottomRowFirst)) {
      sayOut("Screenshot saved to " + platform::shownPath(path));
      return;
    }
    error = "cannot write " + platform::shownPath(path) +
            (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
  }
  sayError("Couldn't save the screenshot: " + error);
}

void writeQueued() {
  // Encoding a PNG takes a while; it must never preempt the frame while that holds the game
  // lock, which would hold up the tick waiting for it.
  platform::runThisThreadInTheBackground();
  std::unique_lock<std::mutex> lock(queueLock);
  for (;;) {
    queueChanged.wait(lock, [] { return stopping || !queue.empty(); });
    if (queue.empty()) return;  // stopping, and everything written
    Picture picture = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    writePicture(picture);
    lock.lock();
  }
}

}  // namespace

std::string screenshotFileName(const std::tm& when, int serial) {
  char name[64];
  std::strftime(name, sizeof name, "Tarnavel_%Y-%m-%d_%H-%M-%S", &when);
  std::string file = name;
  if (serial > 1) file += "_" + std::to_string(serial);
  return file + ".png";
}

void requestScreenshot() { requested = true; }

void captureRequestedScreenshot() {
  if (!requested) return;
  requested = false;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  Picture picture;
  picture.width = viewport[2];
  picture.height = viewport[3];
  if (picture.width <= 0 || picture.height <= 0) return;
  picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(viewport[0], viewport[1], picture.width, picture.height, GL_RGB, GL_UNSIGNED_BYTE,
               picture.rgb.data());
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &picture.taken);

  std::lock_guard<std::mutex> lock(queueLock);
  if (!writer.joinable()) {
    stopping = false;
    writer = std::thread(writeQueued);
  }
  queue.push_back(std::move(picture));
  queueChanged.notify_one();
}

void finishScreenshots() {
  {
    std::lock_guard<std::mutex> lock(queueLock);
    if (!writer.joinable()) return;
    stopping = true;
    queueChanged.notify_one();
  }
  writer.join();
  stopping = false;
}
