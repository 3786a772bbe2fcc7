#include <string>

#include "platform/posix/process_posix.h"
#include "platform/process.h"

namespace platform {

bool launchProgram(const char* verb, const char* file, LaunchedProgram& program) {
  program = LaunchedProgram{};
  if (verb == nullptr || std::string(verb) != "open" || file == nullptr) return false;
  std::string path = posix::resolveProgram(file);
  if (path.empty()) return false;
  return posix::spawnProgram(path, program.id);
}

bool waitForProgram(LaunchedProgram& program) {
  bool ok = posix::waitForProcess(program.id);
  program = LaunchedProgram{};
  return ok;
}

}  // namespace platform
