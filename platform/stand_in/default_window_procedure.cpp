// The default handling of a message no window procedure takes, for the backends that stand in
// for Windows (SDL, headless): Alt+F4 and the close command end in WM_CLOSE, as DefWindowProc
// does. The Win32 backend hands such messages to DefWindowProc itself.
#include "platform/common/window_backend.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace platform {

MessageResult defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
  WindowProcedure procedure = backend::procedureOf(window);
  if (procedure == nullptr) return 0;
  if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & KEY_ALT_DOWN) != 0) {
    return procedure(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    return procedure(window, WM_CLOSE, 0, 0);
  }
  return 0;
}

}  // namespace platform
