#include "platform/posix/process_posix.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace platform::posix {
namespace {

bool endsWithExe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".exe";
}

}  // namespace

bool isExecutable(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string resolveProgram(const std::string& file) {
  if (file.empty()) return {};
  std::vector<std::string> names{file};
  if (endsWithExe(file) && file.size() > 4) names.push_back(file.substr(0, file.size() - 4));

  std::vector<std::string> candidates;
  if (file.find('/') != std::string::npos) {
    candidates = names;
  } else {
    for (const std::string& name : names) candidates.push_back("./" + name);
    std::string besideUs = executableDirectory();
    if (!besideUs.empty()) {
      for (const std::string& name : names) candidates.push_back(besideUs + "/" + name);
    }
  }
  for (const std::string& candidate : candidates) {
    if (isExecutable(candidate)) return candidate;
  }
  return {};
}

bool spawnProgram(const std::string& path, long& processId) {
  std::vector<char> argument0(path.begin(), path.end());
  argument0.push_back('\0');
  char* arguments[] = {argument0.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn reports a failed exec as its result, so "cannot be started" is known here.
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, arguments, environ) != 0) return false;
  processId = long(pid);
  return true;
}

bool waitForProcess(long processId) {
  if (processId <= 0) return false;
  int status = 0;
  for (;;) {
    pid_t result = waitpid(pid_t(processId), &status, 0);
    if (result == pid_t(processId)) return true;
    if (result < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace platform::posix

namespace platform {

bool launchProgram(const char* verb, const char* file, LaunchedProgram& program) {
  program = LaunchedProgram{};
  if (!backend::programLaunchMayStart()) return false;
  if (verb == nullptr || std::string(verb) != "open" || file == nullptr) return false;
  std::string path = posix::resolveProgram(file);
  if (path.empty()) return false;
  return posix::spawnProgram(path, program.id);
}

bool waitForProgram(LaunchedProgram& program) {
  const bool maySucceed = backend::programWaitMaySucceed();
  // Waited for even when the wait is to fail, so that no program is left a zombie.
  const bool ok = posix::waitForProcess(program.id);
  program = LaunchedProgram{};
  return maySucceed && ok;
}

// CLOCK_PROCESS_CPUTIME_ID counts every thread of the process, user and system time together, to
// the nanosecond (getrusage's are to the microsecond at best and split in two).
double processCpuSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace platform
