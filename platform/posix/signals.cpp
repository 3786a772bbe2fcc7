// The POSIX half of platform/signals.h: signal handlers that hand the endings to the rule every
// system shares (common/ending_signals.cpp), tell the guardian of a crash, and end the process
// by the signal's own default action.
#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/common/ending_signals.h"
#include "platform/posix/mode_guardian.h"

namespace platform {
namespace {

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The default action, with the signal unblocked, then the signal again. The process ends here
// unless the default action is to ignore it, which none of ours is.
void raiseWithDefaultAction(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
}

// Recorded while the run defers its endings (common/ending_signals.cpp), else the default action.
void onEndingSignal(int signalNumber) {
  if (!backend::recordEndingIfDeferred(signalNumber)) raiseWithDefaultAction(signalNumber);
}

void onFatalSignal(int signalNumber) {
  posix::modeGuardianCrashed();
  raiseWithDefaultAction(signalNumber);
}

void install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void installSignalHandlers() {
  // SA_RESTART: a recorded signal does not disturb the calls it lands in; the loop looks at the
  // flag at least every few milliseconds anyway.
  for (int signalNumber : ENDING_SIGNALS) install(signalNumber, onEndingSignal, SA_RESTART);
  // SA_NODEFER: the raise inside the handler is delivered at once, with the default action.
  for (int signalNumber : FATAL_SIGNALS) {
    install(signalNumber, onFatalSignal, SA_RESETHAND | SA_NODEFER);
  }
}

void endBySignal(int signalNumber) {
  std::fflush(stdout);
  std::fflush(stderr);
  raiseWithDefaultAction(signalNumber);
  _exit(128 + signalNumber);  // only if the default action somehow did not end the process
}

}  // namespace platform
