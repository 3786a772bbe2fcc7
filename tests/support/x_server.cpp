#include "tests/support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include "tests/support/polling.h"
#include "tests/support/programs.h"

namespace testsupport {

namespace {

constexpr int NUMBER_SECONDS = 20;  // for the display number to arrive
constexpr int CLIENT_SECONDS = 20;  // for the server to take clients after that
constexpr int STOP_SECONDS = 10;    // for SIGTERM to end it

// The dummy driver's screen: a 1920x1080 desktop and the modes the game's table names, each with
// its standard timings. Xorg adds a few standard modes of its own that fit; 1600x1200 never
// fits the 1920x1080 virtual screen.
constexpr const char* XORG_DUMMY_CONFIG = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Option "DefaultModes" "false"
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
  Modeline "1024x768_75" 78.75 1024 1040 1136 1312 768 769 772 800 +hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "800x600_75" 49.50 800 816 896 1056 600 601 604 625 +hsync +vsync
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
  Modeline "640x480_75" 31.50 640 656 720 840 480 481 484 500 -hsync -vsync
  Modeline "640x480" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1920 1080
    Modes "1920x1080" "1280x1024" "1280x720" "1024x768_75" "1024x768" "800x600_75" "800x600" "640x480_75" "640x480"
  EndSubSection
EndSection
)";

}  // namespace

XServer::XServer(XServerKind kind, std::vector<std::string> extraArguments)
    : kind_(kind), extraArguments_(std::move(extraArguments)) {}

bool XServer::start() {
  if (!launch()) {
    std::fprintf(stderr, "%s did not start\n", name());
    stop();
    display_.clear();
    return false;
  }
  setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

// The server picks a free display and writes its number, then a newline, to the descriptor it is
// given: here a fresh pipe, read until the newline has come. Servers started at the same moment
// never share a number: each claims its display by binding the display's socket, which only one
// can do, and moves on to the next number when it cannot. (Closing the pipe after a first
// read that caught the number without its newline makes the server's second write fail, and
// the server exits with "Cannot write display number to fd N".)
bool XServer::launch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> arguments = serverArguments(fds[1]);
  if (arguments.empty()) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  const std::vector<char*> argv = argumentVector(arguments);

  pid_ = fork();
  if (pid_ == 0) {
    fcntl(fds[1], F_SETFD, 0);  // the one descriptor the server keeps
    if (kind_ == XServerKind::XorgDummy) {
      // Its chatter goes to its log file.
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, 2);
    }
    execvp(argv[0], argv.data());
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

std::vector<std::string> XServer::serverArguments(int displayFd) {
  // No reset between clients: a client connecting just as the last one left would otherwise find
  // the server regenerating.
  std::vector<std::string> arguments;
  if (kind_ == XServerKind::Xvfb) {
    arguments = {"Xvfb",      "-displayfd", std::to_string(displayFd),
                 "-screen",   "0",          "1024x768x24",
                 "-nolisten", "tcp",        "-noreset"};
  } else {
    if (folder_.empty()) {
      char name[] = "/tmp/tarnavel_xorg_XXXXXX";
      if (mkdtemp(name) == nullptr) return {};
      folder_ = name;
    }
    const std::string config = folder_ + "/xorg.conf";
    if (FILE* file = std::fopen(config.c_str(), "w")) {
      std::fputs(XORG_DUMMY_CONFIG, file);
      std::fclose(file);
    } else {
      return {};
    }
    // An absolute -config path is accepted from root only: elsewhere Xorg refuses to start,
    // and the tests that need it say they were skipped.
    arguments = {"Xorg",
                 "-config",
                 config,
                 "-logfile",
                 folder_ + "/xorg.log",
                 "-displayfd",
                 std::to_string(displayFd),
                 "-nolisten",
                 "tcp",
                 "-noreset"};
  }
  arguments.insert(arguments.end(), extraArguments_.begin(), extraArguments_.end());
  return arguments;
}

bool XServer::running() { return stillRunning(pid_); }

void XServer::stop() {
  if (pid_ <= 0) return;
  stopProgram(pid_, STOP_SECONDS);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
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

std::vector<OutputMode> outputModes() {
  std::istringstream listing(shell("xrandr --query"));
  std::vector<OutputMode> modes;
  std::string line;
  bool inConnectedOutput = false;
  while (std::getline(listing, line)) {
    if (line.empty()) continue;
    if (line[0] != ' ') {
      inConnectedOutput = line.find(" connected") != std::string::npos;
      continue;
    }
    if (!inConnectedOutput) continue;
    // "   1024x768_75   75.03  " or "   1920x1080     60.00*+": a name, then its rates.
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    OutputMode mode;
    if (std::sscanf(name.c_str(), "%dx%d", &mode.width, &mode.height) != 2) continue;
    std::string rate;
    while (fields >> rate) {
      OutputMode withRate = mode;
      withRate.rate = std::atof(rate.c_str());
      withRate.current = rate.find('*') != std::string::npos;
      if (withRate.rate > 0) modes.push_back(withRate);
    }
  }
  return modes;
}

std::string currentMode() {
  for (const OutputMode& mode : outputModes()) {
    if (mode.current) {
      return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "@" +
             std::to_string(std::lround(mode.rate));
    }
  }
  return {};
}

}  // namespace testsupport
