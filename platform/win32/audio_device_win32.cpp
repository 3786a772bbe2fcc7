// The name of the device waveOut plays through: audio_win32.cpp opens WAVE_MAPPER, the default
// device as Windows' sound settings choose it, whose own name is the mapper's.
#include "platform/audio.h"

#include <windows.h>
// After <windows.h>, which it builds on.
#include <mmsystem.h>

namespace platform {

std::string audioDeviceName() {
  std::string name = "waveOut default device";
  WAVEOUTCAPSW caps{};
  if (waveOutGetDevCapsW(WAVE_MAPPER, &caps, sizeof caps) != MMSYSERR_NOERROR) return name;
  char utf8[4 * MAXPNAMELEN] = "";
  const int length = WideCharToMultiByte(CP_UTF8, 0, caps.szPname, -1, utf8, int(sizeof utf8),
                                         nullptr, nullptr);
  if (length > 1) name += std::string(" (") + utf8 + ")";
  return name;
}

}  // namespace platform
