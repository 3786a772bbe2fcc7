// replay: drives the deterministic core from a script on standard input and prints its dumps
// on standard output. A bad line is reported with its number and nothing runs; exit code 1.
#include <iostream>
#include <string>

#include "tools/replay/replay_script.h"

int main() {
  std::ios::sync_with_stdio(false);
  ReplayScript script;
  std::string error;
  if (!parseReplayScript(std::cin, script, error)) {
    std::cerr << "replay: " << error << '\n';
    return 1;
  }
  ReplayRunner runner;
  runner.run(script, std::cout);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "replay: could not write the output\n";
    return 1;
  }
  return 0;
}
