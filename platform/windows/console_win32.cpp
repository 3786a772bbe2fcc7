// A Windows-subsystem program started from a console has no standard output of its own unless
// it was redirected: it writes to its parent's console then.
#include <cstdio>

#include "platform/console.h"

#include <windows.h>

namespace platform {

void useParentConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::FILE* ignored = nullptr;
  ignored = std::freopen("CONOUT$", "w", stdout);
  ignored = std::freopen("CONOUT$", "w", stderr);
  (void)ignored;
}

}  // namespace platform
