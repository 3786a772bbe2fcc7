// Internal to the Win32 backend: game pads through XInput, turned into the key messages the
// keyboard gives by the pad rule every backend shares (common/pad_rule.h).
//
// XInput is loaded when first needed (xinput1_4.dll, else xinput9_1_0.dll), from Windows' own
// system folder only: a DLL of that name beside the game or in the working folder is never
// loaded in its place. Without it there are no pads. Pads may be plugged in and pulled out while
// the game runs: connected pads are read on every pump, empty slots once a second (reading an empty
// slot is slow), and a pad that goes lets go of every key it held. The pads and the keyboard share
// one table of who holds each key (common/key_holders.h): a key comes up only when its last holder
// lets go. Pad input counts while the game is in the background too, so a button let go meanwhile
// is never left held.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/window.h"

// After the platform's headers, whose message and key names <windows.h> defines as macros.
#include <windows.h>
#include <xinput.h>

namespace platform::win32 {

// What the pad code calls: XInput's two functions and a millisecond clock.
struct XInputFunctions {
  DWORD(WINAPI* getState)(DWORD user, XINPUT_STATE* state) = nullptr;
  DWORD(WINAPI* setState)(DWORD user, XINPUT_VIBRATION* vibration) = nullptr;
  uint64_t (*millis)() = nullptr;
};

// Replaces XInput and the clock (tests feed pad states this way), forgetting every pad: the next
// poll reads every slot. Main thread.
void useXInputFunctions(const XInputFunctions& functions);

// What loads XInput's DLL: LoadLibraryExW's signature (tests record what it is asked).
using LibraryLoader = HMODULE(WINAPI*)(LPCWSTR name, HANDLE file, DWORD flags);

// Goes back to the system's XInput, loading it now with `loader` (null: LoadLibraryExW); false
// when it is not there (no pads then). Main thread.
bool useSystemXInput(LibraryLoader loader = nullptr);

// Reads the pads and appends the key messages their changes make for `window` to `queue`; stops
// a rumble whose time is up. Main thread.
void translatePads(WindowHandle window, std::deque<Message>& queue);

// translatePads for the game's window (none: nothing is read). The message pump's call.
void pollPads(std::deque<Message>& queue);

// Rumbles every connected pad, the heavy motor at `low`, the light one at `high`, until `millis`
// from now. Main thread.
void rumbleConnectedPads(uint16_t low, uint16_t high, uint32_t millis);

// Stops the motors of every pad a rumble started, now rather than at the next poll after its
// time is up: the window code's call when the game's window goes, and platform::stopRumble's.
// Does nothing when no rumble runs. Main thread.
void stopPadRumble();

}  // namespace platform::win32
