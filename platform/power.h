// The machine's power management, as far as the game asks anything of it: while the player
// plays, the screen saver and the display's power-down are held off; otherwise (minimised,
// paused, the run over) the desktop's own timers count again.
#pragma once

namespace platform {

// Holds the display awake while `playing` is true, and lets it sleep as the desktop would
// otherwise. Cheap when nothing changes, so the main loop calls it on every pass with whether
// the run is being played now (the window active and the game not paused), and once with false
// as the run ends. Main thread.
void keepDisplayAwake(bool playing);

}  // namespace platform
