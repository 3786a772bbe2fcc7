// The display-mode guardian (see platform/posix/mode_guardian.h): started by the game before its
// first mode change with its end of a socket pair and the desktop's mode,
//
//   tarnavel_mode_guardian FD WIDTH HEIGHT REFRESH_HZ
//
// it waits, holding no display connection, until the game says "restored" (it leaves), says
// "crashed" or closes its end without a word (it restores the desktop mode through XRandR on a
// connection of its own, then leaves). Exit codes: 0 nothing to do or restored, 1 the restore
// failed, 2 bad arguments. With TARNAVEL_GUARDIAN_LOG set (tests), it says on standard error
// which word ended its wait.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* NAME = "tarnavel_mode_guardian";

struct Desktop {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
};

bool parseNumber(const char* text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || number < 0 || number > 100000) return false;
  value = int(number);
  return true;
}

enum class Word { Restored, Crashed, Closed };

// Reads until the game's word or the end of its socket.
Word waitForTheGame(int fd) {
  std::string received;
  char buffer[64];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Word::Closed;
    received.append(buffer, size_t(n));
    if (received.find("restored\n") != std::string::npos) return Word::Restored;
    if (received.find("crashed\n") != std::string::npos) return Word::Crashed;
    if (received.size() > 1024) received.erase(0, received.size() - 16);
  }
}

double refreshOf(const XRRModeInfo& mode) {
  if (mode.hTotal == 0 || mode.vTotal == 0) return 0.0;
  double lines = mode.vTotal;
  if ((mode.modeFlags & RR_DoubleScan) != 0) lines *= 2;
  if ((mode.modeFlags & RR_Interlace) != 0) lines /= 2;
  return double(mode.dotClock) / (double(mode.hTotal) * lines);
}

const XRRModeInfo* modeById(const XRRScreenResources* resources, RRMode id) {
  for (int i = 0; i < resources->nmode; ++i) {
    if (resources->modes[i].id == id) return &resources->modes[i];
  }
  return nullptr;
}

// The output the desktop shows on: the primary one, else the first with a CRTC.
RROutput mainOutput(Display* display, Window root, XRRScreenResources* resources) {
  RROutput primary = XRRGetOutputPrimary(display, root);
  if (primary != None) return primary;
  for (int i = 0; i < resources->noutput; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    const bool used = info != nullptr && info->crtc != None;
    if (info != nullptr) XRRFreeOutputInfo(info);
    if (used) return resources->outputs[i];
  }
  return None;
}

// What XRandR says of the main output: the screen's resources, the output and its CRTC (null
// where there is none, or the output shows nothing). Freed however the restore ends.
struct MainOutput {
  XRRScreenResources* resources = nullptr;
  XRROutputInfo* output = nullptr;
  XRRCrtcInfo* crtc = nullptr;

  MainOutput(Display* display, Window root) {
    resources = XRRGetScreenResourcesCurrent(display, root);
    const RROutput outputId = resources != nullptr ? mainOutput(display, root, resources) : None;
    if (outputId != None) output = XRRGetOutputInfo(display, resources, outputId);
    if (output != nullptr && output->crtc != None) {
      crtc = XRRGetCrtcInfo(display, resources, output->crtc);
    }
  }
  ~MainOutput() {
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    if (output != nullptr) XRRFreeOutputInfo(output);
    if (resources != nullptr) XRRFreeScreenResources(resources);
  }
  MainOutput(const MainOutput&) = delete;
  MainOutput& operator=(const MainOutput&) = delete;
};

// The output's mode with the desktop's size and the rate nearest the desktop's; null when the
// output offers none of that size.
const XRRModeInfo* nearestDesktopMode(const MainOutput& main, const Desktop& desktop) {
  const XRRModeInfo* wanted = nullptr;
  for (int i = 0; i < main.output->nmode; ++i) {
    const XRRModeInfo* mode = modeById(main.resources, main.output->modes[i]);
    if (mode == nullptr || int(mode->width) != desktop.width ||
        int(mode->height) != desktop.height) {
      continue;
    }
    if (wanted == nullptr || std::fabs(refreshOf(*mode) - desktop.refreshRate) <
                                 std::fabs(refreshOf(*wanted) - desktop.refreshRate)) {
      wanted = mode;
    }
  }
  return wanted;
}

// Whether the CRTC shows the desktop's mode already (at its rate, when the desktop's is known).
bool showsDesktopMode(const MainOutput& main, const Desktop& desktop) {
  const XRRModeInfo* current = modeById(main.resources, main.crtc->mode);
  return current != nullptr && int(current->width) == desktop.width &&
         int(current->height) == desktop.height &&
         (desktop.refreshRate == 0 || std::lround(refreshOf(*current)) == desktop.refreshRate);
}

// Sets `mode` on the main output's CRTC at its place and rotation, growing the screen first when
// it is too small to hold the mode, and says on standard error how that went.
bool setDesktopMode(Display* display, Window root, const MainOutput& main, const XRRModeInfo& mode,
                    const Desktop& desktop) {
  const int screen = DefaultScreen(display);
  if (DisplayWidth(display, screen) < desktop.width ||
      DisplayHeight(display, screen) < desktop.height) {
    XRRSetScreenSize(display, root, desktop.width, desktop.height, DisplayWidthMM(display, screen),
                     DisplayHeightMM(display, screen));
  }
  const XRRCrtcInfo& crtc = *main.crtc;
  const bool ok = XRRSetCrtcConfig(display, main.resources, main.output->crtc, CurrentTime, crtc.x,
                                   crtc.y, mode.id, crtc.rotation, crtc.outputs,
                                   crtc.noutput) == RRSetConfigSuccess;
  if (ok) {
    std::fprintf(stderr, "%s: the game ended without restoring the display mode; %dx%d is back\n",
                 NAME, desktop.width, desktop.height);
  } else {
    std::fprintf(stderr, "%s: the display refused %dx%d\n", NAME, desktop.width, desktop.height);
  }
  return ok;
}

// Puts the desktop mode back on an XRandR display's main output. True when it is there
// afterwards.
bool restoreOn(Display* display, const Desktop& desktop) {
  const Window root = DefaultRootWindow(display);
  const MainOutput main(display, root);
  if (main.crtc == nullptr) {
    std::fprintf(stderr, "%s: no active output to restore the mode on\n", NAME);
    return false;
  }
  if (showsDesktopMode(main, desktop)) return true;
  const XRRModeInfo* wanted = nearestDesktopMode(main, desktop);
  if (wanted == nullptr) {
    std::fprintf(stderr, "%s: the display no longer offers %dx%d\n", NAME, desktop.width,
                 desktop.height);
    return false;
  }
  return setDesktopMode(display, root, main, *wanted, desktop);
}

// Puts the desktop mode back on the main output's CRTC. True when it is there afterwards (or was
// there already, or there is no XRandR display to restore, as under Wayland).
bool restore(const Desktop& desktop) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: no X display to restore the mode on\n", NAME);
    return false;
  }
  int eventBase = 0, errorBase = 0;
  // Without the extension there is no mode switching on this display: nothing was changed.
  const bool ok = !XRRQueryExtension(display, &eventBase, &errorBase) ||
                  restoreOn(display, desktop);
  XCloseDisplay(display);
  return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
  int fd = -1;
  Desktop desktop;
  if (argc != 5 || !parseNumber(argv[1], fd) || !parseNumber(argv[2], desktop.width) ||
      !parseNumber(argv[3], desktop.height) || !parseNumber(argv[4], desktop.refreshRate) ||
      desktop.width == 0 || desktop.height == 0) {
    std::fprintf(stderr, "usage: %s FD WIDTH HEIGHT REFRESH_HZ (started by the game)\n", NAME);
    return 2;
  }
  const Word word = waitForTheGame(fd);
  close(fd);
  // For tests: which word ended the wait, so that a test can tell a game that put the mode back
  // itself from one whose guardian did it.
  if (const char* log = std::getenv("TARNAVEL_GUARDIAN_LOG"); log != nullptr && log[0] != '\0') {
    std::fprintf(stderr, "%s: the game %s\n", NAME,
                 word == Word::Restored  ? "said \"restored\""
                 : word == Word::Crashed ? "said \"crashed\""
                                         : "closed its end without a word");
  }
  if (word == Word::Restored) return 0;
  return restore(desktop) ? 0 : 1;
}
