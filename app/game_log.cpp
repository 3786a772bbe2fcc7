#include "app/game_log.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

// The open log, and the lock that keeps the lines of two threads (the main thread, the
// screenshot writer) whole. The terminal's own line is written under it too, so the log and the
// terminal hold the lines in one order.
std::mutex logLock;
std::ofstream logStream;

void writeTo(std::FILE* terminal, const std::string& line) {
  std::lock_guard<std::mutex> lock(logLock);
  if (terminal != nullptr) {
    std::fputs(line.c_str(), terminal);
    std::fputc('\n', terminal);
    std::fflush(terminal);
  }
  if (logStream.is_open()) {
    logStream << line << '\n';
    logStream.flush();  // a crash or a kill keeps every line written so far
  }
}

}  // namespace

bool startGameLog(const fs::path& path, const std::string& firstLine) {
  std::lock_guard<std::mutex> lock(logLock);
  if (logStream.is_open()) logStream.close();
  if (path.empty()) return false;
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (!error && fs::exists(path, error)) {
    // Kept when it can be; a log that cannot be moved aside is written over instead.
    std::error_code renaming;
    fs::rename(path, path.parent_path() / "tarnavel.old.log", renaming);
  }
  // A filesystem::path opens through the system's own names: UTF-16 on Windows, never narrowed
  // to the ANSI code page. Binary: the lines are UTF-8 and end in "\n" on every system.
  if (!error) logStream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (error || !logStream.is_open()) {
    const std::string why = error ? ": " + error.message() : "";
    std::fprintf(stderr, "tarnavel: cannot write the log %s%s\n", platform::shownPath(path).c_str(),
                 why.c_str());
    std::fflush(stderr);
    logStream.close();
    logStream.clear();
    return false;
  }
  logStream << firstLine << '\n';
  logStream.flush();
  return true;
}

void endGameLog() {
  std::lock_guard<std::mutex> lock(logLock);
  if (logStream.is_open()) logStream.close();
  logStream.clear();
}

void logLine(const std::string& line) { writeTo(nullptr, line); }

void sayOut(const std::string& line) { writeTo(stdout, line); }

void sayError(const std::string& line) { writeTo(stderr, line); }

void showGameMessage(const char* text, const char* title, platform::MessageIcon icon) {
  logLine(std::string(title) + ": " + text);
  platform::showMessageBox(text, title, icon);
}
