#include <cstdio>

#include "platform/dialogs.h"
#include "platform/win32/win32_internal.h"

namespace platform {

void showMessageBox(const char* text, const char* title, MessageIcon icon) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
  UINT style = MB_OK;
  if (icon == MessageIcon::Information) style |= MB_ICONINFORMATION;
  if (icon == MessageIcon::Error) style |= MB_ICONERROR;
  // Owned by the game's window while it exists, so that a box shown while the full-screen
  // window is up opens in front of it rather than behind it.
  MessageBoxA(win32::ownerWindow(), text, title, style);
}

}  // namespace platform
