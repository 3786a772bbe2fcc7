#include "platform/display.h"

namespace platform {

bool displayOffersMode(const std::vector<DisplayMode>& offered, const DisplayMode& requested) {
  // Any of these is drawn in the display's own depth; the GL pixel format asks for the bits.
  if (requested.colourBits != 16 && requested.colourBits != 24 && requested.colourBits != 32) {
    return false;
  }
  for (const DisplayMode& mode : offered) {
    if (mode.width != requested.width || mode.height != requested.height) continue;
    if (requested.refreshRate == 0 || mode.refreshRate == 0) return true;
    if (mode.refreshRate == requested.refreshRate) return true;
  }
  return false;
}

}  // namespace platform
