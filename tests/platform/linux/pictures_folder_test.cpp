// The pictures folder as `xdg-user-dir PICTURES` gives it: the user-dirs.dirs line, else the
// environment, else ~/Pictures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "platform/pictures.h"
#include "tests/support/files.h"

namespace {

// A single table row: dirsFile is the text given as user-dirs.dirs, environment the value tried
// after the file, and expected the folder picturesFolderFrom must return.
struct FolderCase {
  const char* name;
  const char* dirsFile;
  const char* environment;  // null: unset
  const char* expected;
};

// Each row passes "/home/ski" as the home folder, so $HOME and ${HOME} expand to it and every
// fallback is /home/ski/Pictures; an escaped quote becomes a plain quote and a \r\n ending is
// dropped.
const FolderCase FOLDER_CASES[] = {
    {"NoFileNoVariable", "", nullptr, "/home/ski/Pictures"},
    {"HomeRelative",
     "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
     nullptr, "/home/ski/Bilder"},
    {"BracedHome", "XDG_PICTURES_DIR=\"${HOME}/Photos\"\n", nullptr, "/home/ski/Photos"},
    {"Absolute", "XDG_PICTURES_DIR=\"/srv/pictures\"\n", nullptr, "/srv/pictures"},
    {"EscapedQuoteAndSpaces", "XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Pictures\"\r\n", nullptr,
     "/home/ski/My \"Best\" Pictures"},
    {"CommentedOutLineIsSkipped", "#XDG_PICTURES_DIR=\"$HOME/Old\"\n", nullptr,
     "/home/ski/Pictures"},
    {"TheLastLineWins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", nullptr,
     "/home/ski/B"},
    {"OtherFoldersOnly", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", nullptr, "/home/ski/Pictures"},
    {"TheVariableWhenTheFileSaysNothing", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/data/shots",
     "/data/shots"},
    {"TheFileOverTheVariable", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/data/shots",
     "/home/ski/Bilder"},
    {"AnEmptyVariableCountsAsUnset", "", "", "/home/ski/Pictures"},
    {"IndentedLine", "   XDG_PICTURES_DIR=\"$HOME/Pics\"  \n", nullptr, "/home/ski/Pics"},
};

class PicturesFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PicturesFolder, IsWhatXdgUserDirGives) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(platform::picturesFolderFrom(c.dirsFile, c.environment, "/home/ski"), c.expected);
}

// The lambda names each instance after its row, so row names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PicturesFolder, ::testing::ValuesIn(FOLDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The player's own: the file below $XDG_CONFIG_HOME, $HOME expanded.
TEST(PicturesFolderOfThePlayer, ReadsUserDirsBelowTheConfigFolder) {
  testsupport::ScratchFolder home("pictures_home");
  ASSERT_TRUE(home.made());
  // The scratch folder is both HOME and XDG_CONFIG_HOME, so the file lies directly below the
  // config folder and $HOME expands to the scratch folder.
  std::ofstream(home / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
  const char* oldHome = getenv("HOME");
  // HOME is copied into a string before setenv changes it; an unset HOME is restored as an empty
  // one.
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(platform::picturesFolder(), (home / "Shots").string());
  unsetenv("XDG_CONFIG_HOME");  // then ~/.config, which has none here
  // No user-dirs.dirs is found there, so the result falls back to HOME followed by Pictures.
  EXPECT_EQ(platform::picturesFolder(), (home / "Pictures").string());
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
