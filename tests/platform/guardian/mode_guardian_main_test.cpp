// The display-mode guardian program, run for real on its end of a socket pair, with the words the
// game sends (platform/posix/mode_guardian.cpp). It runs without a display here (DISPLAY
// unset), so every restore it attempts is recorded on its standard error as "no X display to
// restore the mode on" and ends it with code 1: "restored" ends it with 0 and no attempt;
// "crashed" and a socket closed without a word make it restore; bad arguments are refused.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

enum class Ending { Restored, Crashed, CrashedThenClosed, Closed };

// Starts the guardian with its end of a socket pair as descriptor 3 and the desktop 1024x768 at
// 60 Hz, ends the game's side as `ending` says, and waits for the guardian.
GuardianRun runGuardian(Ending ending, const testsupport::ScratchFolder& folder) {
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
  switch (ending) {
    case Ending::Restored: EXPECT_EQ(write(ends[0], "restored\n", 9), 9); break;
    case Ending::Crashed: EXPECT_EQ(write(ends[0], "crashed\n", 8), 8); break;
    case Ending::CrashedThenClosed:
      EXPECT_EQ(write(ends[0], "cras", 4), 4);
      EXPECT_EQ(write(ends[0], "hed\n", 4), 4);
      break;
    case Ending::Closed: break;
  }
  // "crashed" must be acted on while the game's end is still open (the game is dumping core);
  // the other endings close it now.
  if (ending != Ending::Crashed) close(ends[0]);
  run.exitCode = testsupport::finishProgram(pid, 30);
  if (ending == Ending::Crashed) close(ends[0]);
  run.err = testsupport::readWhole(errPath);
  return run;
}

struct WordCase {
  const char* name;
  Ending ending;
  int exitCode;
  bool restores;
};

const WordCase WORD_CASES[] = {
    {"restored: leaves the display alone", Ending::Restored, 0, false},
    {"crashed: restores without waiting for the socket to close", Ending::Crashed, 1, true},
    {"crashed, in two pieces", Ending::CrashedThenClosed, 1, true},
    {"closed without a word: restores", Ending::Closed, 1, true},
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
