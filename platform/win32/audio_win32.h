// Internal to the Win32 backend: the waveOut calls the sound output makes, replaceable so that
// tests can play the device's part (a buffer refused, a device gone) where there is no sound card.
#pragma once

#include <windows.h>
// After <windows.h>, which it builds on.
#include <mmsystem.h>

namespace platform::win32 {

struct WaveOutFunctions {
  decltype(&::waveOutOpen) open = nullptr;
  decltype(&::waveOutPrepareHeader) prepareHeader = nullptr;
  decltype(&::waveOutWrite) write = nullptr;
  decltype(&::waveOutReset) reset = nullptr;
  decltype(&::waveOutUnprepareHeader) unprepareHeader = nullptr;
  decltype(&::waveOutClose) close = nullptr;
};

// Replaces waveOut's calls (all null: the system's again) for the outputs opened from now on.
// Tests only; main thread, while no output is open.
void useWaveOutFunctions(const WaveOutFunctions& functions);

}  // namespace platform::win32
