// The game's signal handlers, installed for real in a child process of the test: SIGTERM,
// SIGINT and SIGHUP end the process at once unless deferred; deferred, they are recorded for the
// run to end itself, and endBySignal then ends the process by that signal (the status a shell
// reads as 128 + N) with standard output flushed; a fatal signal keeps its own status.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

enum class Child { Undeferred, Deferred, PendingAtUndefer, Fatal };

// In the child: installs the handlers as the game does, says "ready" on `report`, then waits for
// the signal the parent sends. Never returns.
[[noreturn]] void runChild(Child kind, int report) {
  dup2(report, STDOUT_FILENO);
  platform::installSignalHandlers();
  if (kind != Child::Undeferred) platform::deferEndingSignals(true);
  std::printf("ready\n");
  std::fflush(stdout);
  if (kind == Child::Fatal) {
    // The parent's SIGABRT ends the process in the handler, through the guardian's word.
    for (;;) pause();
  }
  // The game's loop looks at the flag between messages; a safety net ends a broken child.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (platform::endingSignal() == 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int recorded = platform::endingSignal();
  // Not flushed here: endBySignal must flush it, as the game's report line relies on.
  std::printf("recorded %d", recorded);
  if (kind == Child::PendingAtUndefer) platform::deferEndingSignals(false);
  if (recorded != 0) platform::endBySignal(recorded);
  _exit(0);
}

struct Outcome {
  std::string output;
  int status = -1;  // as waitpid gives it
};

// Starts a child of `kind`, sends it `signalNumber` once it is ready, and collects its output
// and how it ended.
Outcome signalChild(Child kind, int signalNumber) {
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    runChild(kind, pipeEnds[1]);
  }
  close(pipeEnds[1]);
  Outcome outcome;
  char buffer[256];
  // Ready once "ready\n" has come: the handlers are installed by then.
  while (outcome.output.find("ready\n") == std::string::npos) {
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.output.append(buffer, size_t(n));
  }
  kill(child, signalNumber);
  for (;;) {
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.output.append(buffer, size_t(n));
  }
  close(pipeEnds[0]);
  waitpid(child, &outcome.status, 0);
  return outcome;
}

struct EndingCase {
  const char* name;
  int signalNumber;
};

const EndingCase ENDING_CASES[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

TEST(Signals, AnEndingSignalNotDeferredEndsTheProcessAtOnce) {
  for (const EndingCase& c : ENDING_CASES) {
    const Outcome outcome = signalChild(Child::Undeferred, c.signalNumber);
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << c.name << " status " << outcome.status;
    EXPECT_EQ(WTERMSIG(outcome.status), c.signalNumber) << c.name;
    EXPECT_EQ(outcome.output, "ready\n") << c.name;  // the loop never saw it
  }
}

TEST(Signals, ADeferredEndingSignalIsRecordedAndEndBySignalEndsByItWithOutputFlushed) {
  for (const EndingCase& c : ENDING_CASES) {
    const Outcome outcome = signalChild(Child::Deferred, c.signalNumber);
    EXPECT_EQ(outcome.output, "ready\nrecorded " + std::to_string(c.signalNumber)) << c.name;
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << c.name << " status " << outcome.status;
    EXPECT_EQ(WTERMSIG(outcome.status), c.signalNumber) << c.name;  // 143, 130, 129 in a shell
  }
}

TEST(Signals, ASignalRecordedWhileDeferredEndsTheProcessWhenDeferringStops) {
  const Outcome outcome = signalChild(Child::PendingAtUndefer, SIGTERM);
  EXPECT_EQ(outcome.output, "ready\nrecorded 15");
  ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.status;
  EXPECT_EQ(WTERMSIG(outcome.status), SIGTERM);
}

TEST(Signals, AFatalSignalKeepsItsOwnStatus) {
  const Outcome outcome = signalChild(Child::Fatal, SIGABRT);
  ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.status;
  EXPECT_EQ(WTERMSIG(outcome.status), SIGABRT);
}

}  // namespace
