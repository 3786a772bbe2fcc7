// A POSIX program's standard output and error are its terminal's already.
#include "platform/console.h"

namespace platform {

void useParentConsole() {}

}  // namespace platform
