// The game as installed: cmake --install (what `make install` runs) into a staging folder
// (DESTDIR), the launcher playing from the player's own folder under a fresh HOME, the menu
// entry, and the Debian package CPack builds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using testsupport::eventually;
using testsupport::GAME_SECONDS;
using testsupport::readWhole;
using testsupport::shell;
using testsupport::waitForWindow;
using testsupport::windowWithName;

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

TEST_F(Installed, EveryPieceIsInItsUsualPlace) {
  EXPECT_TRUE(executable(installed("bin/tarnavel")));
  EXPECT_TRUE(executable(installed("bin/tarnavel-config")));
  EXPECT_TRUE(executable(installed("lib/tarnavel/tarnavel")));
  EXPECT_TRUE(executable(installed("lib/tarnavel/config")));
  for (const char* file : {"Skier.ms3d", "Skier_head.ms3d", "SnowSquare.ms3d", "Tree10.ms3d",
                           "Snow10.bmp"}) {
    EXPECT_TRUE(fs::is_regular_file(installed("share/tarnavel/data/") / file)) << file;
  }
  EXPECT_TRUE(fs::is_regular_file(installed("share/applications/tarnavel.desktop")));
  for (int size : ICON_SIZES) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = installed("share/icons/hicolor/" + name + "/apps/tarnavel.png");
    ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
    // A PNG of that size with an alpha channel (the rounded corners are see-through).
    EXPECT_EQ(shell("identify -format '%m %wx%h %[channels]' '" + icon.string() + "'"),
              "PNG " + name + " srgba") << icon;
  }
}

TEST_F(Installed, TheMenuEntryIsValid) {
  const fs::path entry = installed("share/applications/tarnavel.desktop");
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
                    installed("bin/tarnavel-config").string() +
                    "' --resolution 800x600 --depth 16 --refresh 60",
                log),
            0)
      << readWhole(log);
  EXPECT_EQ(readWhole(xdg / "tarnavel" / "QVX.cfg").size(), 13u);
  EXPECT_FALSE(fs::exists(home / "QVX.cfg"));
  EXPECT_FALSE(fs::exists(home / ".config"));
}

TEST_F(Installed, TheLauncherPlaysFromThePlayersFolderAndKeepsTheSettingsThere) {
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
  const bool started = elsewhere.start({installed("bin/tarnavel").string()});
  setenv("HOME", oldHome.c_str(), 1);
  ASSERT_TRUE(started);
  const auto err = [&] { return elsewhere.errors(); };
  const auto out = [&] { return elsewhere.output(); };

  // No settings yet: the game runs the installed configuration program; OK takes its choice.
  const std::string dialog = waitForWindow("Display settings");
  ASSERT_FALSE(dialog.empty()) << err();
  shell("xdotool windowfocus --sync " + dialog + " key Return");
  // (The dialog's own title begins with the game's.)
  ASSERT_TRUE(eventually([&] { return windowWithName("Display settings").empty(); }, 20));
  const std::string window = waitForWindow("Tarnavel 3D");
  ASSERT_FALSE(window.empty()) << err();
  EXPECT_EQ(readWhole(folder / "QVX.cfg").size(), 13u);
  EXPECT_EQ(fs::read_symlink(folder / "data"), installed("share/tarnavel/data"));
  EXPECT_FALSE(fs::exists(elsewhere / "QVX.cfg"));

  ASSERT_FALSE(testsupport::waitForDrawnFrame(elsewhere / "first_frame.png").empty())
      << "nothing drawn\n" << err();
  // The dialog had the focus; the game takes it when its window opens.
  ASSERT_TRUE(testsupport::waitForFocus(window)) << "the game window never got the focus";
  testsupport::holdKey("Escape");
  const std::string box = waitForWindow("FRAMERATE TEST");
  ASSERT_FALSE(box.empty()) << "no report box: the press of Escape was lost\n" << err();
  EXPECT_TRUE(eventually([&] { return testsupport::parseGameReport(out()).found; }, 20)) << out();
  testsupport::closeMessageBox(box);
  EXPECT_EQ(elsewhere.finish(), 0) << err();
}

TEST_F(Installed, TheDebianPackageNamesItsDependenciesAndHoldsTheGame) {
  const fs::path out = stage->path() / "package";
  const fs::path log = stage->path() / "cpack.log";
  ASSERT_EQ(run("cpack -G DEB --config '" BUILD_DIR "/CPackConfig.cmake' -B '" + out.string() + "'",
                log),
            0)
      << readWhole(log);
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << readWhole(log);

  const std::string depends = shell("dpkg-deb -f '" + deb.string() + "' Depends");
  // Read from the programs (libOpenGL is what they link for gl*), and libGL, which SDL opens.
  for (const char* library :
       {"libc6", "libsdl2-2.0-0", "libopengl0", "libglu1-mesa", "libstdc++6", "libgl1,"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in: " << depends;
  }
  EXPECT_NE(depends.find("fonts-dejavu-core"), std::string::npos) << depends;
  EXPECT_EQ(shell("dpkg-deb -f '" + deb.string() + "' Package"), "tarnavel\n");

  const std::string files = shell("dpkg-deb -c '" + deb.string() + "'");
  for (const char* file :
       {"./usr/bin/tarnavel", "./usr/bin/tarnavel-config", "./usr/lib/tarnavel/tarnavel",
        "./usr/lib/tarnavel/config", "./usr/share/tarnavel/data/Skier.ms3d",
        "./usr/share/applications/tarnavel.desktop",
        "./usr/share/icons/hicolor/48x48/apps/tarnavel.png",
        "./usr/share/icons/hicolor/256x256/apps/tarnavel.png"}) {
    EXPECT_NE(files.find(std::string(file) + "\n"), std::string::npos) << file;
  }
}

}  // namespace
