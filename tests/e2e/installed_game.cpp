#include "tests/e2e/installed_game.h"

#include <gtest/gtest.h>

#include <system_error>

#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace installedgame {
namespace {

// How long a step of the run may take on a loaded machine before the test gives up.
constexpr int STEP_SECONDS = 20;

std::string executableOf(pid_t pid) {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? std::string() : exe.string();
}

}  // namespace

std::string guardianBeside(const fs::path& game) {
  for (const pid_t pid : testsupport::processesNamed("tarnavel_mode_g")) {
    testsupport::ProcessStat stat;
    if (testsupport::readProcessStat(pid, 0, stat) && executableOf(stat.parent) == game.string()) {
      return executableOf(pid);
    }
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
