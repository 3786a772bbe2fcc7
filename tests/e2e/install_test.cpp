// The game as installed: cmake --install (what `make install` runs) into a staging folder
// (DESTDIR), laid out as Debian lays out games; the launcher playing from the player's own folder
// under a fresh HOME, with the installed display-mode guardian; the menu entry. The Debian
// package itself is package_test.cpp's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/installed_game.h"
#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readWhole;
using testsupport::shell;

constexpr const char* PREFIX = "/usr";
constexpr int ICON_SIZES[] = {48, 64, 128, 256};

testsupport::XServer xServer({"-br"});
testsupport::ScratchFolder* stage = nullptr;  // DESTDIR: the installation lies below it

// The exit code of a shell command; its output goes to `log` when given.
int run(const std::string& command, const fs::path& log = {}) {
  const std::string redirect = log.empty() ? " >/dev/null 2>&1" : " >'" + log.string() + "' 2>&1";
  const int status = std::system((command + redirect).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path installed(const std::string& path) { return stage->path() / "root" / "usr" / path; }

bool executable(const fs::path& path) { return access(path.c_str(), X_OK) == 0; }

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stage = new testsupport::ScratchFolder("install");
    const fs::path log = stage->path() / "install.log";
    ASSERT_EQ(run("DESTDIR='" + (stage->path() / "root").string() + "' cmake --install '" +
                      BUILD_DIR + "' --prefix " + PREFIX,
                  log),
              0)
        << readWhole(log);
  }

  static void TearDownTestSuite() {
    xServer.stop();
    delete stage;
    stage = nullptr;
  }

  void TearDown() override {
    if (HasFailure()) stage->keep();
  }
};

// Debian's layout for games: public launchers in games/, private programs in lib/games/tarnavel,
// data in share/games/tarnavel, and the desktop's files in their usual places in share/.
struct InstalledFile {
  const char* path;  // below the prefix
  bool executable;
};
const InstalledFile INSTALLED_FILES[] = {
    {"games/tarnavel", true},
    {"games/tarnavel-config", true},
    {"lib/games/tarnavel/tarnavel", true},
    {"lib/games/tarnavel/config", true},
    {"lib/games/tarnavel/tarnavel_mode_guardian", true},
    {"share/games/tarnavel/data/Skier.ms3d", false},
    {"share/games/tarnavel/data/Skier_head.ms3d", false},
    {"share/games/tarnavel/data/SnowSquare.ms3d", false},
    {"share/games/tarnavel/data/Tree10.ms3d", false},
    {"share/games/tarnavel/data/Snow10.bmp", false},
    {"share/applications/org.tarnavel.Tarnavel.desktop", false},
    {"share/metainfo/org.tarnavel.Tarnavel.metainfo.xml", false},
    {"share/man/man6/tarnavel.6.gz", false},
    {"share/man/man6/tarnavel-config.6.gz", false},
    {"share/doc/tarnavel/copyright", false},
    {"share/doc/tarnavel/changelog.gz", false},
};

TEST_F(Installed, EveryPieceIsInItsUsualPlace) {
  for (const InstalledFile& file : INSTALLED_FILES) {
    EXPECT_TRUE(fs::is_regular_file(installed(file.path))) << file.path;
    EXPECT_EQ(executable(installed(file.path)), file.executable) << file.path;
  }
  // Nothing in the places of the layout before Debian's.
  for (const char* old : {"bin", "lib/tarnavel", "share/tarnavel"}) {
    EXPECT_FALSE(fs::exists(installed(old))) << old;
  }
  // Only data: not the build's stamp.
  EXPECT_FALSE(fs::exists(installed("share/games/tarnavel/data/.generated")));
  for (int size : ICON_SIZES) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = installed("share/icons/hicolor/" + name + "/apps/tarnavel.png");
    ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
    // A PNG of that size with an alpha channel (the rounded corners are see-through).
    EXPECT_EQ(shell("identify -format '%m %wx%h %[channels]' '" + icon.string() + "'"),
              "PNG " + name + " srgba")
        << icon;
  }
}

TEST_F(Installed, TheMenuEntryIsValid) {
  const fs::path entry = installed("share/applications/org.tarnavel.Tarnavel.desktop");
  const fs::path log = stage->path() / "validate.log";
  EXPECT_EQ(run("desktop-file-validate '" + entry.string() + "'", log), 0) << readWhole(log);
  EXPECT_EQ(readWhole(log), "");
  const std::string text = readWhole(entry);
  EXPECT_NE(text.find("\nExec=tarnavel\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=tarnavel\n"), std::string::npos) << text;
}

TEST_F(Installed, TheConfigurationLauncherWritesIntoXdgConfigHome) {
  testsupport::ScratchFolder home("install_xdg");
  const fs::path xdg = home / "xdg";
  const fs::path log = home / "config.log";
  ASSERT_EQ(run("cd '" + home.path().string() + "' && HOME='" + home.path().string() +
                    "' XDG_CONFIG_HOME='" + xdg.string() + "' '" +
                    installed("games/tarnavel-config").string() +
                    "' --resolution 800x600 --depth 16 --refresh 60",
                log),
            0)
      << readWhole(log);
  EXPECT_EQ(readWhole(xdg / "tarnavel" / "QVX.cfg").size(), 13u);
  EXPECT_FALSE(fs::exists(home / "QVX.cfg"));
  EXPECT_FALSE(fs::exists(home / ".config"));
}

TEST_F(Installed, TheLauncherPlaysFromThePlayersFolderWithTheInstalledGuardian) {
  ASSERT_TRUE(xServer.start()) << "Xvfb did not start";
  testsupport::ScratchFolder home("install_home");
  // The folder the player starts the launcher in; the game runs in the player's own.
  testsupport::GameFolder elsewhere("install_start");
  const fs::path folder = home / ".config" / "tarnavel";

  // The launcher's environment: this HOME and no XDG_CONFIG_HOME, for the programs it starts.
  const char* home0 = std::getenv("HOME");
  const std::string oldHome = home0 != nullptr ? home0 : "";
  setenv("HOME", home.path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  const bool started = elsewhere.start({installed("games/tarnavel").string()});
  setenv("HOME", oldHome.c_str(), 1);
  ASSERT_TRUE(started);

  installedgame::playFirstRun(elsewhere, installed("lib/games/tarnavel/tarnavel"),
                              installed("lib/games/tarnavel/tarnavel_mode_guardian"));
  if (HasFatalFailure()) return;
  // The dialog's choice is kept in the player's folder, with data/ linked to the installation.
  EXPECT_EQ(readWhole(folder / "QVX.cfg").size(), 13u);
  EXPECT_EQ(fs::read_symlink(folder / "data"), installed("share/games/tarnavel/data"));
  EXPECT_FALSE(fs::exists(elsewhere / "QVX.cfg"));
}

}  // namespace
