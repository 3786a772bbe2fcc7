// The display mode on Win32: EnumDisplaySettings for the modes, ChangeDisplaySettings with
// CDS_FULLSCREEN for the game's and with no mode for the restore. A mode changed with
// CDS_FULLSCREEN is temporary: Windows gives the desktop its own mode back when the process ends,
// however it ends, so no guardian is needed here.
#include <vector>

#include "platform/display.h"
#include "platform/win32/win32_internal.h"

namespace platform {
namespace {

bool modeHeld = false;
// While the game is away from the screen (its full-screen window lost the focus), the desktop has
// its own mode back and the game's waits here for its return.
bool modeSuspended = false;
DEVMODEA heldRequest{};

DisplayMode modeOf(const DEVMODEA& native) {
  // Frequencies 0 and 1 both mean the hardware's default rate.
  const int rate = native.dmDisplayFrequency > 1 ? int(native.dmDisplayFrequency) : 0;
  return {int(native.dmPelsWidth), int(native.dmPelsHeight), int(native.dmBitsPerPel), rate};
}

bool desktopDevMode(DEVMODEA& native) {
  native = DEVMODEA{};
  native.dmSize = sizeof native;
  if (EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &native)) return true;
  native = DEVMODEA{};
  native.dmSize = sizeof native;
  return EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &native) != FALSE;
}

}  // namespace

std::vector<DisplayMode> availableDisplayModes() {
  std::vector<DisplayMode> modes;
  DEVMODEA native{};
  native.dmSize = sizeof native;
  for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &native); ++i) {
    modes.push_back(modeOf(native));
    native = DEVMODEA{};
    native.dmSize = sizeof native;
  }
  return modes;
}

bool desktopDisplayMode(DisplayMode& mode) {
  DEVMODEA native{};
  if (!desktopDevMode(native)) return false;
  mode = modeOf(native);
  return true;
}

bool changeDisplayMode(const DisplayMode& mode) {
  if (!displayOffersMode(availableDisplayModes(), mode)) return false;
  DEVMODEA desktop{};
  const bool haveDesktop = desktopDevMode(desktop);
  // The exact mode to ask for: that resolution in the desktop's colour depth (a 16-bit request
  // is drawn in it: Windows 8 and later have no 16-bit modes), at the requested rate, or, for a
  // rate of 0, at the desktop's rate when offered, else the first offered.
  DEVMODEA chosen{};
  bool found = false;
  DEVMODEA candidate{};
  candidate.dmSize = sizeof candidate;
  for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &candidate); ++i) {
    const DisplayMode offered = modeOf(candidate);
    const bool sameSize = offered.width == mode.width && offered.height == mode.height;
    const bool sameDepth = !haveDesktop || candidate.dmBitsPerPel == desktop.dmBitsPerPel;
    if (sameSize && sameDepth) {
      const bool exactRate = mode.refreshRate != 0 && offered.refreshRate == mode.refreshRate;
      const bool desktopRate = mode.refreshRate == 0 && haveDesktop &&
                               candidate.dmDisplayFrequency == desktop.dmDisplayFrequency;
      if (exactRate || desktopRate || !found) {
        chosen = candidate;
        found = true;
        if (exactRate || desktopRate) break;
      }
    }
    candidate = DEVMODEA{};
    candidate.dmSize = sizeof candidate;
  }
  if (!found) return false;

  DEVMODEA request{};
  request.dmSize = sizeof request;
  request.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  request.dmBitsPerPel = chosen.dmBitsPerPel;
  request.dmPelsWidth = chosen.dmPelsWidth;
  request.dmPelsHeight = chosen.dmPelsHeight;
  request.dmDisplayFrequency = chosen.dmDisplayFrequency;
  if (ChangeDisplaySettingsA(&request, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
  heldRequest = request;
  modeHeld = true;
  modeSuspended = false;
  return true;
}

bool restoreDisplayMode() {
  if (!modeHeld) return true;
  modeHeld = false;
  if (modeSuspended) {
    modeSuspended = false;  // the desktop has its mode already
    return true;
  }
  return ChangeDisplaySettingsA(nullptr, 0) == DISP_CHANGE_SUCCESSFUL;
}

int displayRefreshRate() {
  // The rate of the display the game's window is on; before it exists, the main display's.
  int rate = 0;
  const HWND window = win32::ownerWindow();
  if (window != nullptr) {
    if (const HDC surface = GetDC(window)) {
      rate = GetDeviceCaps(surface, VREFRESH);
      ReleaseDC(window, surface);
    }
  }
  if (rate <= 1) {
    DEVMODEA current{};
    current.dmSize = sizeof current;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current)) {
      rate = int(current.dmDisplayFrequency);
    }
  }
  // 0 and 1 both mean the hardware's default rate, which Windows does not tell.
  return rate > 1 ? rate : 0;
}

namespace win32 {

bool displayModeHeld() { return modeHeld; }

bool suspendDisplayMode() {
  if (!modeHeld || modeSuspended) return true;
  modeSuspended = true;
  return ChangeDisplaySettingsA(nullptr, 0) == DISP_CHANGE_SUCCESSFUL;
}

bool resumeDisplayMode() {
  if (!modeHeld || !modeSuspended) return true;
  if (ChangeDisplaySettingsA(&heldRequest, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
  modeSuspended = false;
  return true;
}

}  // namespace win32

}  // namespace platform
