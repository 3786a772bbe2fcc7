#include "platform/posix/mode_guardian.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/posix/process_posix.h"

extern char** environ;

namespace platform::posix {
namespace {

// The game's end of the socket pair; read by the fatal-signal handler, hence an atomic.
std::atomic<int> gameEnd{-1};
pid_t guardianPid = -1;

// The guardian's end is always this descriptor in the guardian.
constexpr int GUARDIAN_FD = 3;

std::string besideExecutable(const char* name) {
  const std::string folder = executableDirectory();
  return folder.empty() ? std::string() : folder + "/" + name;
}

// Only beside the game: the build puts it there and so does the installation, and looking
// nowhere else keeps a missing install rule from hiding behind the build tree's copy.
std::string guardianProgram() {
  std::string beside = besideExecutable(MODE_GUARDIAN_NAME);
  if (isExecutable(beside)) return beside;
  return {};
}

// Sends a word; never raises SIGPIPE when the guardian has gone.
void say(int fd, const char* word, size_t length) {
  if (fd >= 0) (void)send(fd, word, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void closeGameEnd() {
  const int fd = gameEnd.exchange(-1);
  if (fd >= 0) close(fd);
  // The guardian leaves at once; reap it if it already has (else it is reaped once the game
  // has gone). Never waited for: a normal ending does not wait on it.
  if (guardianPid > 0) waitpid(guardianPid, nullptr, WNOHANG);
  guardianPid = -1;
}

}  // namespace

bool startModeGuardian(const DesktopMode& desktop) {
  if (gameEnd.load() >= 0) return true;
  const std::string program = guardianProgram();
  if (program.empty()) return false;

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;

  std::vector<std::string> arguments = {
      program, std::to_string(GUARDIAN_FD), std::to_string(desktop.width),
      std::to_string(desktop.height), std::to_string(desktop.refreshRate)};
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], GUARDIAN_FD);  // clears close-on-exec
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: Ctrl+C and a hang-up at the terminal reach the game, not the guardian,
  // which must outlive the game by the moment it takes to restore.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                                 environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failed != 0) {
    close(ends[0]);
    return false;
  }
  guardianPid = pid;
  gameEnd.store(ends[0]);
  return true;
}

void modeGuardianRestored() {
  static constexpr char WORD[] = "restored\n";
  say(gameEnd.load(), WORD, sizeof WORD - 1);
  closeGameEnd();
}

void abandonModeGuardian() { closeGameEnd(); }

void modeGuardianCrashed() {
  static constexpr char WORD[] = "crashed\n";
  say(gameEnd.load(), WORD, sizeof WORD - 1);
}

}  // namespace platform::posix
