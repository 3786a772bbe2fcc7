#include "tests/support/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/files.h"
#include "tests/support/polling.h"

extern char** environ;

namespace testsupport {

namespace {

// The exit code in a waitpid status, or 128 + the signal that ended the program.
int exitCodeOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// User plus system CPU time of a process, in clock ticks; -1 when it cannot be read.
long cpuTicks(pid_t pid) {
  const std::string stat = readWhole("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = -1;
  long stime = -1;
  // After the name: state is field 3 of the file; utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::atol(field.c_str());
    if (number == 15) stime = std::atol(field.c_str());
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

// The voluntary context switches of every thread of a process so far; -1 when unreadable.
long processWakeUps(pid_t pid) {
  std::error_code error;
  long total = -1;
  for (const auto& task : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/task", error)) {
    const long thread = threadWakeUps(pid, std::atol(task.path().filename().c_str()));
    if (thread >= 0) total = (total < 0 ? 0 : total) + thread;
  }
  return total;
}

}  // namespace

long threadWakeUps(pid_t pid, pid_t thread) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) +
                       "/status");
  std::string line;
  const std::string key = "voluntary_ctxt_switches:";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

ProcessUsage usageOver(pid_t pid, int millis) {
  const auto start = std::chrono::steady_clock::now();
  const long ticksBefore = cpuTicks(pid);
  const long wakeUpsBefore = processWakeUps(pid);
  pause(millis);
  const long ticksAfter = cpuTicks(pid);
  const long wakeUpsAfter = processWakeUps(pid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ProcessUsage usage;
  if (seconds <= 0.0) return usage;
  if (ticksBefore >= 0 && ticksAfter >= ticksBefore) {
    usage.cpuShare = double(ticksAfter - ticksBefore) / double(sysconf(_SC_CLK_TCK)) / seconds;
  }
  if (wakeUpsBefore >= 0 && wakeUpsAfter >= 0) {
    // A thread that ended meanwhile takes its count along; the difference is then a floor.
    usage.wakeUpsPerSecond = double(std::max(0L, wakeUpsAfter - wakeUpsBefore)) / seconds;
  }
  return usage;
}

std::string shell(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}

StartedProgram startProgram(const std::vector<std::string>& arguments, const std::string& folder,
                            const std::string& name) {
  StartedProgram started;
  started.out = folder + "/" + name + ".out";
  started.err = folder + "/" + name + ".err";
  if (arguments.empty()) return started;
  const std::vector<char*> argv = argumentVector(arguments);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The programs read and write their files in the working folder; the test's own stays.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    started.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

int finishProgram(pid_t pid, int seconds) {
  if (pid <= 0) return -1;
  int status = 0;
  if (!eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
    killProgram(pid);
    return -1;
  }
  return exitCodeOf(status);
}

void killProgram(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool stillRunning(pid_t& pid, int* exitCode) {
  if (pid <= 0) return false;
  int status = 0;
  const pid_t reaped = waitpid(pid, &status, WNOHANG);
  if (reaped == 0) return true;
  if (exitCode != nullptr) *exitCode = reaped == pid ? exitCodeOf(status) : -1;
  pid = -1;
  return false;
}

void stopProgram(pid_t& pid, int seconds) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!eventually([&] { return waitpid(pid, nullptr, WNOHANG) != 0; }, seconds)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The exec functions take char* for historical reasons and do not write through them.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace testsupport
