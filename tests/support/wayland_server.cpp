/*
 * Runs a Weston compositor private to the test, nested in the current X server. start() calls
 * launch(), which makes a 0700 runtime folder, forks and execs weston with a socket name of its
 * own, and polls until the socket accepts connections, until XWayland's display number appears in
 * Weston's log when XWayland is asked for, and until Weston's output window is viewable on the X
 * server. On failure, fail() keeps the reason and prints the end of the log, and start() then
 * stops everything. stop() ends Weston and removes the runtime folder, clearing its name so that a
 * later stop() does not remove it again.
 */
#include "tests/support/wayland_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace testsupport {

namespace {

constexpr int READY_SECONDS = 60;  // Weston, its shell and its output window on a busy machine
constexpr int STOP_SECONDS = 10;
// The child's exit code when execvp fails, which launch() reports as weston not being installed.
constexpr int EXEC_FAILED = 127;

// Whether a client can connect to the socket at `path`.
bool acceptsClients(const std::string& path) {
  sockaddr_un address{};
  // sun_path has to hold the path and its terminating null; a path that does not fit counts as not
  // accepting clients.
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                         0;
  close(fd);
  return connected;
}

// The display number in Weston's log line "xserver listening on display :N"; empty before it.
std::string xwaylandDisplayIn(const std::string& log) {
  const std::string marker = "listening on display :";
  const size_t at = log.find(marker);
  if (at == std::string::npos) return {};
  // start points at the colon, so the result keeps it: "listening on display :1" gives ":1", while
  // a colon with no digit after it gives an empty string.
  const size_t start = at + marker.size() - 1;
  size_t end = start + 1;
  while (end < log.size() && log[end] >= '0' && log[end] <= '9') ++end;
  return end > start + 1 ? log.substr(start, end - start) : std::string();
}

// Walks back count + 1 newlines, so text ending in a newline yields its last `count` lines:
// "a\nb\nc\n" with 1 gives "c\n". Text with fewer lines comes back whole.
std::string lastLines(const std::string& text, int count) {
  size_t at = text.size();
  for (int i = 0; i <= count && at != std::string::npos && at > 0; ++i)
    at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

bool WaylandServer::start() {
  if (launch()) return true;
  std::fprintf(stderr, "Weston did not start: %s\n", failure_.c_str());
  stop();
  return false;
}

bool WaylandServer::fail(const std::string& reason) {
  failure_ = reason;
  const std::string log = readWhole(log_);
  if (!log.empty()) {
    std::fprintf(stderr, "--- the end of Weston's log ---\n%s\n", lastLines(log, 12).c_str());
  }
  return false;
}

// Its socket has a name of its own in a folder of its own, so no other compositor can hold it.
bool WaylandServer::launch() {
  failure_.clear();
  xwaylandDisplay_.clear();
  outputWindow_.clear();
  char folder[] = "/tmp/tarnavel_weston_XXXXXX";  // mkdtemp makes it 0700, as Wayland wants
  if (mkdtemp(folder) == nullptr) return fail("no runtime folder could be made");
  runtimeFolder_ = folder;
  static std::atomic<int> serial{0};
  // The pid, together with a counter in this process, keeps socket names apart between test
  // processes and between servers started one after another.
  socket_ = "tarnavel-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  log_ = runtimeFolder_ + "/weston.log";

  std::vector<std::string> arguments = {"weston", "--backend=x11-backend.so", "--socket=" + socket_,
                                        "--no-config", "--width=1024", "--height=768",
                                        // No screen lock or fade while a slow test runs.
                                        "--idle-time=0", "--log=" + log_};
  if (xwayland_) arguments.push_back("--xwayland");
  const std::vector<char*> argv = argumentVector(arguments);

  pid_ = fork();
  if (pid_ == 0) {
    // Only in the child: Weston makes its socket in XDG_RUNTIME_DIR, and an inherited
    // WAYLAND_DISPLAY is dropped from its environment.
    setenv("XDG_RUNTIME_DIR", runtimeFolder_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    execvp("weston", argv.data());
    _exit(EXEC_FAILED);
  }
  if (pid_ < 0) return fail("fork failed");

  const std::string socketPath = runtimeFolder_ + "/" + socket_;
  const bool ready = eventually(
      [&] {
        // A Weston that has ended stops the wait at once, and the checks after it tell that case
        // apart. The assignments in the conditions keep the XWayland display and output window
        // found on the last try.
        if (!running()) return true;
        if (!acceptsClients(socketPath)) return false;
        if (xwayland_ && (xwaylandDisplay_ = xwaylandDisplayIn(readWhole(log_))).empty()) {
          return false;
        }
        return !(outputWindow_ = windowWithName("Weston Compositor")).empty();
      },
      READY_SECONDS);
  // running() reaps an ended Weston into exitCode_, so EXEC_FAILED here means that execvp found no
  // weston.
  if (!running()) {
    return fail(exitCode_ == EXEC_FAILED ? "weston is not installed (package weston)"
                                         : "Weston ended while starting");
  }
  // A timeout that came after the socket accepted clients is reported as the missing XWayland
  // display when that was never found.
  if (!ready || outputWindow_.empty()) {
    return fail(xwayland_ && xwaylandDisplay_.empty()
                    ? "Weston named no XWayland display (package xwayland)"
                    : "Weston took no clients or showed no output window");
  }
  return true;
}

bool WaylandServer::running() { return stillRunning(pid_, &exitCode_); }

void WaylandServer::stop() {
  stopProgram(pid_, STOP_SECONDS);
  if (!runtimeFolder_.empty()) {
    std::error_code ignored;
    // Errors are ignored, so stop() goes on even when the folder is already gone.
    std::filesystem::remove_all(runtimeFolder_, ignored);
    runtimeFolder_.clear();
  }
}

}  // namespace testsupport
