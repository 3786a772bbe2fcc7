// The configuration dialog's title as a window manager reads it: the UTF-8 title (_NET_WM_NAME)
// that window managers show, and the older WM_NAME, each read back from the X server with
// xprop, whatever locale the player runs in. And the dialog's OK: the files it writes for a
// choice made with the keys (QVX.cfg and Options.cfg) are those the command line writes for that
// choice.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace {

using testsupport::eventually;
using testsupport::readWhole;
using testsupport::shell;
using testsupport::windowWithName;

// "Tarnavel 3D", an en dash, "Display settings", in UTF-8.
const std::string TITLE = "Tarnavel 3D \xE2\x80\x93 Display settings";

testsupport::XServer xServer;

// The quoted value of one property as xprop prints it in a UTF-8 locale, where it shows
// every text type (STRING, UTF8_STRING, the locale's own) in UTF-8; "(none)" when the window
// lacks it.
std::string titleProperty(const std::string& window, const std::string& property) {
  const std::string line = shell("LC_ALL=C.UTF-8 xprop -id " + window + " " + property);
  const size_t open = line.find(" = \"");
  const size_t close = line.rfind('"');
  if (open == std::string::npos || close <= open + 3) return "(none): " + line;
  return line.substr(open + 4, close - open - 4);
}

struct LocaleCase {
  const char* name;
  std::vector<std::string> environment;  // for env(1): settings and -u NAME
};

void PrintTo(const LocaleCase& locale, std::ostream* out) { *out << locale.name; }

// The locale the player runs in must not matter: a desktop's UTF-8 one, none at all (the C
// locale, where the title used to come out as "Tarnavel 3D â"), an explicit C, and one this
// machine does not have.
const LocaleCase LOCALES[] = {
    {"a UTF-8 locale", {"-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=C.UTF-8"}},
    {"no locale set", {"-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG"}},
    {"the C locale", {"LC_ALL=C"}},
    {"a missing Latin-1 locale", {"-u", "LC_CTYPE", "LC_ALL=xx_XX.ISO-8859-1"}},
};

// The dialog on the suite's own Xvfb, run in a scratch folder of its own (kept when the test
// fails); a dialog the test left running is ended.
class ConfigDialog : public ::testing::Test {
 protected:
  explicit ConfigDialog(const char* folder) : dir_(folder) {}
  static void SetUpTestSuite() { ASSERT_TRUE(xServer.start()) << "Xvfb did not start"; }
  static void TearDownTestSuite() { xServer.stop(); }

  void TearDown() override {
    testsupport::killProgram(pid_);
    if (HasFailure()) dir_.keep();
  }

  testsupport::ScratchFolder dir_;
  pid_t pid_ = -1;
};

class ConfigDialogTitle : public ConfigDialog, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  ConfigDialogTitle() : ConfigDialog("config_dialog") {}
};

TEST_P(ConfigDialogTitle, ReadsTheSameUtf8TitleInEveryProperty) {
  ASSERT_TRUE(dir_.made());
  std::vector<std::string> arguments = {"/usr/bin/env"};
  arguments.insert(arguments.end(), GetParam().environment.begin(), GetParam().environment.end());
  arguments.push_back(CONFIG_PROGRAM_PATH);
  const testsupport::StartedProgram config = testsupport::startProgram(
      arguments, dir_.path().string(), "config");
  pid_ = config.pid;
  ASSERT_GT(pid_, 0);

  std::string window;
  ASSERT_TRUE(eventually([&] { return !(window = windowWithName("Display settings")).empty(); }))
      << readWhole(config.err);
  EXPECT_EQ(titleProperty(window, "_NET_WM_NAME"), TITLE);
  EXPECT_EQ(titleProperty(window, "WM_NAME"), TITLE);

  // Escape, pressed once the dialog has the focus, cancels: exit code 1 and no settings file.
  // (With no window manager the focus is given by hand.)
  ASSERT_TRUE(testsupport::giveFocus(window)) << "the dialog does not have the keyboard focus";
  testsupport::pressKeys("Escape");
  int status = -1;
  eventually([&] {
    int ended = 0;
    if (waitpid(pid_, &ended, WNOHANG) != pid_) return false;
    status = ended;
    return true;
  });
  ASSERT_NE(status, -1) << "Escape did not end the dialog";
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << readWhole(config.err);
  EXPECT_EQ(readWhole(dir_ / "QVX.cfg"), "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Options.cfg"));
}

class ConfigDialogChoice : public ConfigDialog {
 protected:
  ConfigDialogChoice() : ConfigDialog("config_dialog_choice") {}
};

// Xvfb's one mode, 1024x768 at no reported rate: the dialog offers that resolution, both depths
// and, with the file's 75 Hz (which the display may take), 75 Hz and the display's default.
// The frame rates: as fast as possible, the display's, 30, 60, 120 and 144, and the file's own
// cap among them when it is another.
// Keys: Tab to the next group, Left and Right through a group's options, Enter for OK.
struct ChoiceCase {
  const char* name;
  std::string start;  // the command line writing the file the dialog starts from ("" for none)
  std::string keys;
  std::string same;  // the command line of the same choice
};

const ChoiceCase CHOICES[] = {
    {"no file: the display's mode, 16 bits chosen", "", "Tab Left Return",
     "--resolution 1024x768 --depth 16 --refresh default --flat-out"},
    {"an unoffered resolution falls to 1024x768, the file's rate kept",
     "--resolution 640x480 --depth 16 --refresh 75", "Return",
     "--resolution 1024x768 --depth 16 --refresh 75 --flat-out"},
    {"the file's rate, then the default", "--resolution 1024x768 --depth 32 --refresh 75",
     "Tab Tab Right Return", "--resolution 1024x768 --depth 32 --refresh default --flat-out"},
    {"the file's own cap is kept", "--resolution 1024x768 --depth 32 --refresh 75 --max-fps 75",
     "Return", "--resolution 1024x768 --depth 32 --refresh 75 --max-fps 75"},
    {"the next frame rate after the file's cap", "--max-fps 75", "Tab Tab Tab Right Return",
     "--resolution 1024x768 --depth 32 --refresh default --max-fps 120"},
    {"from the display's pace back to as fast as possible", "--vsync", "Up Left Return",
     "--resolution 1024x768 --depth 32 --refresh default --flat-out"},
};

TEST_F(ConfigDialogChoice, OkWritesWhatTheCommandLineWritesForTheSameChoice) {
  ASSERT_TRUE(dir_.made());
  for (const ChoiceCase& c : CHOICES) {
    SCOPED_TRACE(c.name);
    const std::string folder = (dir_ / "dialog").string();
    const std::string reference = (dir_ / "command_line").string();
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(reference);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(reference);
    const std::string program = CONFIG_PROGRAM_PATH;
    if (!c.start.empty()) {
      ASSERT_EQ(testsupport::runCommand("cd " + folder + " && " + program + " " + c.start).status,
                0);
    }
    ASSERT_EQ(testsupport::runCommand("cd " + reference + " && " + program + " " + c.same).status,
              0);

    const testsupport::StartedProgram config = testsupport::startProgram({program}, folder,
                                                                         "config");
    pid_ = config.pid;
    ASSERT_GT(pid_, 0);
    std::string window;
    ASSERT_TRUE(eventually([&] { return !(window = windowWithName("Display settings")).empty(); }))
        << readWhole(config.err);
    ASSERT_TRUE(testsupport::giveFocus(window)) << "the dialog does not have the keyboard focus";
    testsupport::pressKeys(c.keys);
    const int status = testsupport::finishProgram(pid_);
    pid_ = -1;
    EXPECT_EQ(status, 0) << readWhole(config.err);
    EXPECT_EQ(readWhole(std::filesystem::path(folder) / "QVX.cfg"),
              readWhole(std::filesystem::path(reference) / "QVX.cfg"));
    EXPECT_EQ(readWhole(std::filesystem::path(folder) / "QVX.cfg").size(), 13u);
    EXPECT_EQ(readWhole(std::filesystem::path(folder) / "Options.cfg"),
              readWhole(std::filesystem::path(reference) / "Options.cfg"));
    EXPECT_NE(readWhole(std::filesystem::path(folder) / "Options.cfg"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ConfigDialogTitle, ::testing::ValuesIn(LOCALES),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
