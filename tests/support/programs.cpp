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
#include <system_error>

#include "tests/support/polling.h"

extern char** environ;

namespace testsupport {

namespace {

// The exit code in a waitpid status, or 128 + the signal that ended the program.
int exitCodeOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// What every thread of a process has used so far: time on a CPU and context switches. -1 where
// unreadable.
struct ThreadTotals {
  long long runNanos = -1;
  long switches = -1;
};

// The numbers after `keys` in a thread's status file, added up; -1 when none is there.
long threadStatusSum(pid_t pid, pid_t thread, const std::vector<std::string>& keys) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) +
                       "/status");
  std::string line;
  long sum = -1;
  while (std::getline(status, line)) {
    for (const std::string& key : keys) {
      if (line.rfind(key, 0) == 0) sum = std::max(sum, 0L) + std::atol(line.c_str() + key.size());
    }
  }
  return sum;
}

// The time a thread has spent on a CPU, in nanoseconds: the first field of its schedstat, the
// scheduler's exact count. (The utime and stime of /proc/PID/stat are sampled at the kernel's
// tick, which charges a whole tick to a thread that happens to run just then: a thread that
// wakes on a millisecond boundary, as the simulation timer does, would be charged many times
// what it uses.)
long long threadRunNanos(pid_t pid, pid_t thread) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) +
                          "/schedstat");
  long long nanos = -1;
  return schedstat >> nanos ? nanos : -1;
}

ThreadTotals processTotals(pid_t pid) {
  ThreadTotals totals;
  auto add = [](auto& total, auto value) {
    if (value >= 0) total = (total < 0 ? 0 : total) + value;
  };
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const auto thread = static_cast<pid_t>(std::atol(task.path().filename().c_str()));
    add(totals.runNanos, threadRunNanos(pid, thread));
    add(totals.switches, threadContextSwitches(pid, thread));
  }
  return totals;
}

}  // namespace

long threadWakeUps(pid_t pid, pid_t thread) {
  return threadStatusSum(pid, thread, {"voluntary_ctxt_switches:"});
}

long threadContextSwitches(pid_t pid, pid_t thread) {
  return threadStatusSum(pid, thread, {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"});
}

bool readProcessStat(pid_t pid, pid_t thread, ProcessStat& stat) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/task/" +
                     std::to_string(thread != 0 ? thread : pid) + "/stat");
  std::string line;
  std::getline(file, line);
  // The state and the parent follow the command name, which is in parentheses and may hold
  // anything.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  char state = '?';
  long parent = 0;
  if (!(rest >> state >> parent)) return false;
  stat.state = state;
  stat.parent = static_cast<pid_t>(parent);
  return true;
}

char threadState(pid_t pid, pid_t thread) {
  ProcessStat stat;
  return readProcessStat(pid, thread, stat) ? stat.state : '?';
}

std::vector<pid_t> processesNamed(const std::string& commPrefix) {
  std::vector<pid_t> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const auto pid = static_cast<pid_t>(std::atol(entry->path().filename().c_str()));
    if (pid <= 0) continue;
    std::ifstream comm(entry->path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.rfind(commPrefix, 0) == 0) found.push_back(pid);
  }
  return found;
}

ProcessUsage usageOver(pid_t pid, int millis) {
  const auto start = std::chrono::steady_clock::now();
  const ThreadTotals before = processTotals(pid);
  pause(millis);
  const ThreadTotals after = processTotals(pid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ProcessUsage usage;
  if (seconds <= 0.0) return usage;
  // A thread that ended meanwhile takes its counts along; the differences are then floors.
  if (before.runNanos >= 0 && after.runNanos >= 0) {
    usage.cpuShare = double(std::max(0LL, after.runNanos - before.runNanos)) / 1e9 / seconds;
  }
  if (before.switches >= 0 && after.switches >= 0) {
    usage.wakeUpsPerSecond = double(std::max(0L, after.switches - before.switches)) / seconds;
  }
  return usage;
}

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string shell(const std::string& command) {
  return runCommand("(" + command + ") 2>/dev/null").output;
}

std::string quoted(const std::string& word) {
  std::string result = "'";
  for (const char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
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
  posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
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

bool everySuiteMustRun() {
  const char* value = std::getenv("TARNAVEL_REQUIRE_ALL");
  return value != nullptr && value[0] != '\0' && std::string(value) != "0";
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
