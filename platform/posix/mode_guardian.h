// The display-mode guardian, from the game's side: a small separate process started before the
// first mode change that puts the desktop's mode back when the game ends without having done so
// itself, whatever ended it (SIGKILL, a crash, the out-of-memory killer). Internal to platform/.
//
// The game holds one end of a socket pair, the guardian the other. The game sends "restored"
// once it has put the mode back itself, and the guardian then leaves without touching the
// display; a fatal-signal handler sends "crashed" so the mode comes back without waiting for a
// core dump to finish; and when the game's end closes without a word, the guardian restores.
// The guardian opens its own display connection, and only when it has to restore.
#pragma once

namespace platform::posix {

// What the desktop ran in before the game changed anything.
struct DesktopMode {
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz, 0 when unknown
};

// Starts the guardian holding `desktop`, unless one is already running. False when it cannot be
// started (the helper program is missing): the game then runs without it. Main thread.
bool startModeGuardian(const DesktopMode& desktop);

// The game has put the desktop mode back: the guardian leaves without touching the display.
// Main thread; nothing happens when no guardian runs.
void modeGuardianRestored();

// Closes the game's end without a word: the guardian restores now. Main thread.
void abandonModeGuardian();

// From a fatal-signal handler: asks the guardian to restore at once. Async-signal-safe.
void modeGuardianCrashed();

// The helper program's file name. It is looked for only beside the running executable, where
// both the build and the installation put it.
constexpr const char* MODE_GUARDIAN_NAME = "tarnavel_mode_guardian";

}  // namespace platform::posix
