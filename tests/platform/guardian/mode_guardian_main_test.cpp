// The display-mode guardian program, run for real on its end of a socket pair, with the words the
// game sends (platform/posix/mode_guardian.cpp). It runs without a display here (DISPLAY
// unset), so every restore it attempts is recorded on its standard error as "no X display to
// restore the mode on" and ends it with code 1: "restored" ends it with 0 and no attempt;
// "crashed" and a socket closed without a word make it restore, also when a word comes in
// pieces, each read on its own; bad arguments are refused.
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"

namespace {

const std::string RESTORE_ATTEMPT = "no X display to restore the mode on";

struct GuardianRun {
  int exitCode = -1;
  std::string err;
  bool waitedForTheWord = false;  // still running, asleep, before the game's end spoke
};

// What the game's end does: the pieces it writes, each read by the guardian before the next is
// written (a word in two pieces arrives in two reads), and whether it then closes its end at
// once or holds it open until the guardian has ended (a crashing game holds it while it dumps
// core, so "crashed" must be acted on without the close).
struct Ending {
  std::vector<std::string> pieces;
  bool holdsOpen = false;
};

// Bytes written on `fd` that the other end has not read yet; -1 when it cannot be told.
int unread(int fd) {
  int bytes = -1;
  return ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

// Starts the guardian with its end of a socket pair as descriptor 3 and the desktop 1024x768 at
// 60 Hz, ends the game's side as `ending` says, and waits for the guardian.
GuardianRun runGuardian(const Ending& ending, const testsupport::ScratchFolder& folder) {
  int ends[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  const std::string errPath = (folder / "guardian.err").string();
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    dup2(ends[1], 3);
    if (ends[1] != 3) close(ends[1]);
    FILE* err = std::freopen(errPath.c_str(), "w", stderr);
    (void)err;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("TARNAVEL_GUARDIAN_LOG", "1", 1);  // it says which word ended its wait
    execl(MODE_GUARDIAN_PATH, MODE_GUARDIAN_PATH, "3", "1024", "768", "60",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  GuardianRun run;
  // It waits in its read for the game's word: asleep, and not ended.
  testsupport::eventually([&] { return testsupport::threadState(pid) == 'S'; }, 20);
  int status = 0;
  run.waitedForTheWord = testsupport::threadState(pid) == 'S' &&
                         waitpid(pid, &status, WNOHANG) == 0;
  for (size_t i = 0; i < ending.pieces.size(); ++i) {
    const std::string& piece = ending.pieces[i];
    EXPECT_EQ(write(ends[0], piece.data(), piece.size()), ssize_t(piece.size()));
    if (i + 1 < ending.pieces.size()) {
      EXPECT_TRUE(testsupport::eventually([&] { return unread(ends[0]) == 0; }, 20))
          << "the guardian never read \"" << piece << "\" (" << unread(ends[0]) << " unread)";
    }
  }
  if (!ending.holdsOpen) close(ends[0]);
  run.exitCode = testsupport::finishProgram(pid, 30);
  if (ending.holdsOpen) close(ends[0]);
  run.err = testsupport::readWhole(errPath);
  return run;
}

struct WordCase {
  const char* name;
  Ending ending;
  int exitCode;
  bool restores;
  const char* heard;  // how the guardian names what ended its wait
};

const char* const RESTORED = "the game said \"restored\"";
const char* const CRASHED = "the game said \"crashed\"";
const char* const CLOSED = "the game closed its end without a word";

const WordCase WORD_CASES[] = {
    {"restored: leaves the display alone", {{"restored\n"}}, 0, false, RESTORED},
    {"restored, in two pieces", {{"rest", "ored\n"}}, 0, false, RESTORED},
    {"crashed: restores without waiting for the socket to close",
     {{"crashed\n"}, true},
     1,
     true,
     CRASHED},
    {"crashed, in two pieces", {{"cras", "hed\n"}, true}, 1, true, CRASHED},
    {"crashed, in three pieces", {{"c", "rashed", "\n"}, true}, 1, true, CRASHED},
    {"closed without a word: restores", {{}}, 1, true, CLOSED},
};

TEST(ModeGuardian, WaitsForTheGamesWordAndRestoresUnlessToldRestored) {
  testsupport::ScratchFolder folder{"mode_guardian"};
  ASSERT_TRUE(folder.made());
  for (const WordCase& c : WORD_CASES) {
    const GuardianRun run = runGuardian(c.ending, folder);
    EXPECT_TRUE(run.waitedForTheWord) << c.name;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find(RESTORE_ATTEMPT) != std::string::npos, c.restores)
        << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.heard), std::string::npos) << c.name << ": " << run.err;
  }
}

TEST(ModeGuardian, RefusesBadArgumentsWithCodeTwo) {
  testsupport::ScratchFolder folder{"mode_guardian_args"};
  ASSERT_TRUE(folder.made());
  const std::vector<std::vector<std::string>> cases = {
      {MODE_GUARDIAN_PATH},
      {MODE_GUARDIAN_PATH, "3", "1024", "768"},
      {MODE_GUARDIAN_PATH, "x", "1024", "768", "60"},
      {MODE_GUARDIAN_PATH, "3", "0", "768", "60"},
      {MODE_GUARDIAN_PATH, "3", "1024", "-1", "60"},
      {MODE_GUARDIAN_PATH, "3", "1024", "768", "60", "extra"},
  };
  for (const auto& arguments : cases) {
    const testsupport::StartedProgram program = testsupport::startProgram(
        arguments, folder.path().string(), "guardian");
    ASSERT_GT(program.pid, 0);
    EXPECT_EQ(testsupport::finishProgram(program.pid, 30), 2) << arguments.size();
    EXPECT_NE(testsupport::readWhole(program.err).find("usage"), std::string::npos);
  }
}

}  // namespace
