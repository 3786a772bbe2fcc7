// The terminal a program was started from.
#pragma once

namespace platform {

// Makes standard output and error reach the console the program was started from, when they
// lead nowhere. Windows: a program of the Windows subsystem (the game, config.exe) gets no console
// of its own, so started from cmd.exe or PowerShell its lines would be lost; it attaches to its
// parent's console, unless its output was redirected (to a file or a pipe), which stays so.
// Double-clicked, with no parent console, nothing changes. Linux: the terminal is already there;
// nothing to do. Main thread, before the first line is written.
void useParentConsole();

}  // namespace platform
