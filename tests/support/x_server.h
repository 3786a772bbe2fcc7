// A private X server for end-to-end tests: Xvfb at 1024x768x24 on a display it picks itself
// (-displayfd), and the queries the tests make of the server that DISPLAY names. Test thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class XServer {
 public:
  // `extraArguments` go to Xvfb after the usual ones (e.g. {"-br"} for a black root window).
  explicit XServer(std::vector<std::string> extraArguments = {});
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { stop(); }

  // Starts the server, waits until it takes clients and names it in DISPLAY, for this process
  // and every program it starts from then on. A server that fails to start (two
  // started at the same moment have been seen to) is tried again a few times. False when no
  // attempt gave a server that takes clients.
  bool start();

  // Ends the server: SIGTERM, then SIGKILL when it has not ended within a few seconds.
  void stop();

  // ":N" once started.
  const std::string& display() const { return display_; }

 private:
  bool startOnce();
  bool running();

  std::vector<std::string> extraArguments_;
  pid_t pid_ = -1;
  std::string display_;
};

// The id of a viewable top-level window whose title contains `title`; empty when none. (xwininfo
// reads the UTF-8 titles of SDL's message boxes, where xdotool's search does not.)
std::string windowWithName(const std::string& title);

// xdpyinfo's "dimensions:" line for the screen; empty when the server does not answer.
std::string screenSize();

}  // namespace testsupport
