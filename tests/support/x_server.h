// A private X server for end-to-end tests on a display it picks itself (-displayfd), and the
// queries the tests make of the server that DISPLAY names. Test thread.
//
// Two kinds: Xvfb at 1024x768x24, which offers that one mode; and Xorg with the dummy video
// driver (root only, package xserver-xorg-video-dummy), a 1920x1080 desktop that offers real mode
// changes through XRandR: 640x480, 800x600 and 1024x768 at 60 and 75 Hz, 1280x720 and 1280x1024
// at 60 Hz (and the few standard modes Xorg adds that fit in 1920x1080; never 1600x1200).
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

enum class XServerKind { Xvfb, XorgDummy };

class XServer {
 public:
  // `extraArguments` go to the server after the usual ones (e.g. {"-br"} for a black root
  // window).
  explicit XServer(std::vector<std::string> extraArguments = {})
      : XServer(XServerKind::Xvfb, std::move(extraArguments)) {}
  XServer(XServerKind kind, std::vector<std::string> extraArguments);
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { stop(); }

  // Starts the server, waits until it takes clients and names it in DISPLAY, for this process
  // and every program it starts from then on. False, with a line on standard error, when it
  // ended or took no clients in time.
  bool start();

  // Ends the server: SIGTERM, then SIGKILL when it has not ended within a few seconds.
  void stop();

  // ":N" once started.
  const std::string& display() const { return display_; }

 private:
  bool launch();
  bool running();
  std::vector<std::string> serverArguments(int displayFd);
  const char* name() const { return kind_ == XServerKind::Xvfb ? "Xvfb" : "Xorg"; }

  XServerKind kind_;
  std::vector<std::string> extraArguments_;
  std::string folder_;  // Xorg's configuration and log, removed when the server stops
  pid_t pid_ = -1;
  std::string display_;
};

// The id of a viewable top-level window whose title contains `title`; empty when none. (xwininfo
// reads the UTF-8 titles of SDL's message boxes, where xdotool's search does not.)
std::string windowWithName(const std::string& title);

// xdpyinfo's "dimensions:" line for the screen; empty when the server does not answer.
std::string screenSize();

// A mode of the screen's connected outputs as xrandr lists it.
struct OutputMode {
  int width = 0;
  int height = 0;
  double rate = 0;       // Hz
  bool current = false;  // the mode the output shows now
};

// Every mode of the connected outputs; empty when xrandr does not answer.
std::vector<OutputMode> outputModes();

// The mode an output shows now as "WIDTHxHEIGHT@HZ" (the rate rounded), e.g. "1920x1080@60";
// empty when none.
std::string currentMode();

}  // namespace testsupport
