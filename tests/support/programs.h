// Programs a test starts and waits for, and shell commands it runs. Test thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// What a shell command ended with: its exit code (-1 when it could not be run or was ended by a
// signal) and what it wrote.
struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs `command` through the shell (against the test's X server, through DISPLAY) and waits for
// it: its exit code and everything it wrote, standard output and error together.
CommandResult runCommand(const std::string& command);

// Runs `command` through the shell with its standard error thrown away; its standard output.
std::string shell(const std::string& command);

// `word` as one word of a shell command: in single quotes, any single quote in it kept.
std::string quoted(const std::string& word);

// A program started by startProgram: its process and the files holding its output.
struct StartedProgram {
  pid_t pid = -1;   // -1 when it could not be started
  std::string out;  // its standard output
  std::string err;  // its standard error
};

// Starts arguments[0] (a path) with `arguments` in the working folder `folder`, standard input
// from /dev/null and its output in `folder`/NAME.out and NAME.err. Does not wait for it.
StartedProgram startProgram(const std::vector<std::string>& arguments, const std::string& folder,
                            const std::string& name);

// Waits up to `seconds` for the program to end: its exit code, 128 + the signal that ended it,
// or -1 when it did not end (it is then killed).
int finishProgram(pid_t pid, int seconds = 60);

// Ends a program that is still running, at once.
void killProgram(pid_t pid);

// Whether the program `pid` still runs. Once it has ended it is reaped: `pid` becomes -1 and
// `exitCode`, when given, gets its exit code as finishProgram gives it (-1 when the program was
// no child of this process).
bool stillRunning(pid_t& pid, int* exitCode = nullptr);

// Ends a server the test started: SIGTERM, then SIGKILL when it has not ended within `seconds`.
// `pid` becomes -1.
void stopProgram(pid_t& pid, int seconds);

// What a running process used over a stretch of time, read from /proc. -1 where unreadable.
struct ProcessUsage {
  // The share of one core (0.1 is 10 %) its threads spent running, from the scheduler's own
  // count (/proc/PID/task/TID/schedstat).
  double cpuShare = -1.0;
  // Times per second its threads were switched out, all of them together: those that went to
  // sleep of their own accord (the kernel's voluntary context switches), which are its
  // wake-ups, and those taken off a core while running (the involuntary ones), which a busy
  // thread adds. Unlike CPU time, near enough the same on any machine.
  double wakeUpsPerSecond = -1.0;
};
// The usage of the process `pid` over the next `millis` milliseconds.
ProcessUsage usageOver(pid_t pid, int millis);

// The voluntary context switches of one thread of `pid` so far; -1 when unreadable.
long threadWakeUps(pid_t pid, pid_t thread);
// All the context switches of one thread of `pid` so far, voluntary and involuntary; -1 when
// unreadable.
long threadContextSwitches(pid_t pid, pid_t thread);

// What /proc/PID/task/TID/stat tells of one thread of a process.
struct ProcessStat {
  // The scheduler's state letter: 'S' while it sleeps (e.g. in a read or a wait), 'R' while it
  // runs, 'Z' once it has ended and is not yet reaped, ...
  char state = '?';
  pid_t parent = 0;  // the process's parent
};

// Reads the stat of thread `thread` of `pid` (0: the process's first thread, whose state is the
// process's) into `stat`; false when unreadable (the thread or process has gone).
bool readProcessStat(pid_t pid, pid_t thread, ProcessStat& stat);

// The scheduler's state letter of one thread of `pid` (ProcessStat::state); '?' when unreadable.
// `thread` defaults to the process's first thread.
char threadState(pid_t pid, pid_t thread = 0);

// The processes whose name (/proc/PID/comm) begins with `commPrefix`. The kernel keeps the first
// 15 characters of a name, so a longer name is found by its first 15.
std::vector<pid_t> processesNamed(const std::string& commPrefix);

// Whether every end-to-end suite must run rather than skip: TARNAVEL_REQUIRE_ALL is set (to
// anything but "" or "0"), as the CI machine sets it (.ci/run), where Xorg's dummy driver and
// Weston are installed and the tests run as root. A suite that cannot start its server then
// fails instead of showing as skipped.
bool everySuiteMustRun();

// The argument vector execv and posix_spawn take: pointers into `arguments`, then a null. Valid
// while `arguments` is.
std::vector<char*> argumentVector(const std::vector<std::string>& arguments);

}  // namespace testsupport
