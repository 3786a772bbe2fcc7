#include "tests/support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>

#include "tests/support/polling.h"
#include "tests/support/programs.h"

namespace testsupport {

namespace {

constexpr int START_ATTEMPTS = 3;
constexpr int NUMBER_SECONDS = 20;  // for the display number to arrive
constexpr int CLIENT_SECONDS = 20;  // for the server to take clients after that
constexpr int STOP_SECONDS = 10;    // for SIGTERM to end it

}  // namespace

XServer::XServer(std::vector<std::string> extraArguments)
    : extraArguments_(std::move(extraArguments)) {}

bool XServer::start() {
  for (int attempt = 1; attempt <= START_ATTEMPTS; ++attempt) {
    if (startOnce()) {
      setenv("DISPLAY", display_.c_str(), 1);
      return true;
    }
    std::fprintf(stderr, "Xvfb did not start (attempt %d of %d)\n", attempt, START_ATTEMPTS);
    stop();
    display_.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
  }
  return false;
}

// Xvfb picks a free display and writes its number, then a newline, to the descriptor it is
// given: here a fresh pipe, read until the newline has come. (Closing the pipe after a first
// read that caught the number without its newline makes the server's second write fail, and
// the server exits with "Cannot write display number to fd N".)
bool XServer::startOnce() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                        "-screen",   "0",          "1024x768x24",
                                        "-nolisten", "tcp",
                                        // No reset between clients: a client connecting just as
                                        // the last one left would otherwise find the server
                                        // regenerating.
                                        "-noreset"};
  arguments.insert(arguments.end(), extraArguments_.begin(), extraArguments_.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    fcntl(fds[1], F_SETFD, 0);  // the one descriptor the server keeps
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return false;
  }

  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(NUMBER_SECONDS);
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{fds[0], POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the server ended without a number
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  const size_t newline = number.find('\n');
  if (newline == std::string::npos || newline == 0) return false;
  display_ = ":" + number.substr(0, newline);

  // The number comes a moment before the server takes clients.
  const std::string probe = "xdpyinfo -display " + display_ + " >/dev/null 2>&1";
  bool answered = false;
  eventually(
      [&] {
        if (!running()) return true;  // no use waiting for a server that has gone
        answered = std::system(probe.c_str()) == 0;
        return answered;
      },
      CLIENT_SECONDS);
  return answered;
}

bool XServer::running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  pid_ = -1;  // ended (and reaped)
  return false;
}

void XServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!eventually([&] { return waitpid(pid_, nullptr, WNOHANG) != 0; }, STOP_SECONDS)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

std::string windowWithName(const std::string& title) {
  std::istringstream tree(shell("xwininfo -root -children"));
  std::string line;
  while (std::getline(tree, line)) {
    const size_t open = line.find('"');
    if (open == std::string::npos) continue;
    const size_t close = line.find("\":", open + 1);
    if (close == std::string::npos) continue;
    if (line.substr(open + 1, close - open - 1).find(title) == std::string::npos) continue;
    std::istringstream fields(line);
    std::string id;
    fields >> id;
    if (shell("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
  }
  return {};
}

std::string screenSize() {
  const std::string info = shell("xdpyinfo");
  const size_t at = info.find("dimensions:");
  return at == std::string::npos ? std::string() : info.substr(at, info.find('\n', at) - at);
}

}  // namespace testsupport
