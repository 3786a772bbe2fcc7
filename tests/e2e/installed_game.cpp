#include "tests/e2e/installed_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace installedgame {
namespace {

// How long a step of the run may take on a loaded machine before the test gives up.
constexpr int STEP_SECONDS = 20;

// The parent of process `pid` (the fourth field of /proc/PID/stat); 0 when unreadable.
pid_t parentOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  long parent = 0;
  rest >> state >> parent;
  return pid_t(parent);
}

std::string executableOf(pid_t pid) {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? std::string() : exe.string();
}

}  // namespace

std::string guardianBeside(const fs::path& game) {
  std::error_code error;
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const pid_t pid = pid_t(std::atol(entry->path().filename().c_str()));
    if (pid <= 0) continue;
    std::ifstream comm(entry->path() / "comm");
    std::string name;
    std::getline(comm, name);
    // The kernel keeps the first 15 characters of the name.
    if (name.rfind("tarnavel_mode_g", 0) != 0) continue;
    if (executableOf(parentOf(pid)) == game.string()) return executableOf(pid);
  }
  return {};
}

void playFirstRun(testsupport::GameFolder& game, const fs::path& program,
                  const fs::path& guardian) {
  using testsupport::eventually;
  using testsupport::windowWithName;
  const auto err = [&] { return game.errors(); };

  // No settings yet: the game runs the installed configuration program. Once the dialog holds
  // the focus and is drawn, one Return takes its choice.
  const std::string dialog = testsupport::waitForWindow("Display settings");
  ASSERT_FALSE(dialog.empty()) << err();
  ASSERT_TRUE(testsupport::giveFocus(dialog, STEP_SECONDS)) << "dialog unfocused";
  ASSERT_FALSE(testsupport::waitForDrawnFrame(game / "dialog.png", dialog, STEP_SECONDS).empty())
      << "the dialog was never drawn";
  testsupport::pressKeys("Return");
  // (The dialog's own title begins with the game's.)
  ASSERT_TRUE(eventually([&] { return windowWithName("Display settings").empty(); }, STEP_SECONDS))
      << "the dialog did not take Return";

  const std::string window = testsupport::waitForWindow("Tarnavel 3D");
  ASSERT_FALSE(window.empty()) << err();
  // The guardian is started before the mode changes, from beside the installed game.
  std::string found;
  ASSERT_TRUE(eventually([&] { return !(found = guardianBeside(program)).empty(); }, STEP_SECONDS))
      << "no display-mode guardian beside " << program << "\n"
      << err();
  EXPECT_EQ(found, guardian.string());

  // Ready for a key: the game's window holds the focus and a drawn frame is on the screen (the
  // server's root window is black).
  ASSERT_FALSE(testsupport::waitForDrawnFrame(game / "first_frame.png").empty())
      << "nothing drawn\n"
      << err();
  ASSERT_TRUE(testsupport::giveFocus(window, STEP_SECONDS)) << "game unfocused";
  testsupport::holdKey("Escape");
  std::string box;
  ASSERT_TRUE(
      eventually([&] { return !(box = windowWithName("FRAMERATE TEST")).empty(); }, STEP_SECONDS))
      << "Escape was lost: no report box\n"
      << err();
  EXPECT_TRUE(
      eventually([&] { return testsupport::parseGameReport(game.output()).found; }, STEP_SECONDS))
      << game.output();
  testsupport::closeMessageBox(box);
  EXPECT_EQ(game.finish(), 0) << err();
}

}  // namespace installedgame
