// Programs really run in the headless backend too (tests use small stand-in programs); only
// the failures can be forced.
#include <string>

#include "platform/headless/headless_steps.h"
#include "platform/posix/process_posix.h"
#include "platform/process.h"

namespace platform {

bool launchProgram(const char* verb, const char* file, LaunchedProgram& program) {
  program = LaunchedProgram{};
  if (headless::stepFails(headless::Step::LaunchProgram)) return false;
  if (verb == nullptr || std::string(verb) != "open" || file == nullptr) return false;
  std::string path = posix::resolveProgram(file);
  if (path.empty()) return false;
  return posix::spawnProgram(path, program.id);
}

bool waitForProgram(LaunchedProgram& program) {
  if (headless::stepFails(headless::Step::WaitForProgram)) {
    posix::waitForProcess(program.id);  // reaped all the same, so no test leaves a zombie
    program = LaunchedProgram{};
    return false;
  }
  bool ok = posix::waitForProcess(program.id);
  program = LaunchedProgram{};
  return ok;
}

}  // namespace platform
