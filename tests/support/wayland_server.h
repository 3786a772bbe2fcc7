// A private Wayland compositor for end-to-end tests: Weston nested in the X server that DISPLAY
// names (its x11 backend draws the compositor's output into one X window there, and takes its
// keyboard and pointer from that window), optionally with XWayland for X clients. Test thread.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class WaylandServer {
 public:
  // `xwayland`: also serve X clients through XWayland, on a display Weston picks itself.
  explicit WaylandServer(bool xwayland) : xwayland_(xwayland) {}
  WaylandServer(const WaylandServer&) = delete;
  WaylandServer& operator=(const WaylandServer&) = delete;
  ~WaylandServer() { stop(); }

  // Starts Weston at 1024x768 in a private runtime folder (mode 0700) with a socket name of
  // its own, and waits until it takes clients and, with XWayland, until it names its X display.
  // False when it did not; failure() then says why.
  bool start();

  // Ends Weston (SIGTERM, then SIGKILL after a few seconds), which ends the clients it started
  // (its shell, XWayland), and removes the runtime folder.
  void stop();

  // What a client needs in its environment: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
  const std::string& socket() const { return socket_; }
  const std::string& runtimeFolder() const { return runtimeFolder_; }
  // ":N", the display XWayland serves; empty without XWayland.
  const std::string& xwaylandDisplay() const { return xwaylandDisplay_; }
  // The id of the X window that shows Weston's output on the outer X server; keys sent there
  // (xdotool) reach Weston's keyboard, and from it the Wayland client that has the focus.
  const std::string& outputWindow() const { return outputWindow_; }
  // Why start() failed, in one line (the end of Weston's log goes to standard error).
  const std::string& failure() const { return failure_; }

 private:
  bool launch();
  bool running();
  bool fail(const std::string& reason);

  bool xwayland_;
  pid_t pid_ = -1;
  int exitCode_ = -1;  // once Weston has ended
  std::string runtimeFolder_;
  std::string socket_;
  std::string log_;
  std::string xwaylandDisplay_;
  std::string outputWindow_;
  std::string failure_;
};

}  // namespace testsupport
