// The game's command line: the window option and its size, help, and what is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/files.h"

namespace {

// parseCommandLine on "tarnavel" followed by `arguments`.
CommandLineResult parse(const std::vector<std::string>& arguments, GameOptions& options,
                        std::string& error) {
  // The program name comes first, so the parser sees argv[0] as a real launch gives it and the
  // case's arguments from argv[1] on.
  std::vector<std::string> words = {"tarnavel"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // One slot more than the words, for the null pointer that ends argv as main receives it.
  argv.reserve(words.size() + 1);
  // data() gives a writable char* into each string; the pointers stay valid because words is not
  // changed again and outlives the call.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // argc counts the words only, not the closing null; for a case with no arguments it is 1.
  return parseCommandLine(int(words.size()), argv.data(), options, error);
}

// One row: the arguments, the result expected and the options expected afterwards, also after an
// error, which shows how far the parser got before it stopped.
struct CommandLineCase {
  std::vector<std::string> arguments;  // after the program name
  CommandLineResult result;
  bool windowed;
  int width, height;
};

// The defaults are fullscreen at 1024x768. The size follows --window as its own word or after '=',
// with 'x' or 'X'; the rows keep sides between 64 and 16384, refusing 63 wide and 16385 high. A
// refused size leaves windowed set and the size at its default. A following option is not taken as
// the size, and an earlier --window 800x600 stays in the options when the result is Help or
// Version.
const CommandLineCase CASES[] = {
    {{}, CommandLineResult::Play, false, 1024, 768},
    {{"--window"}, CommandLineResult::Play, true, 1024, 768},
    {{"--window", "800x600"}, CommandLineResult::Play, true, 800, 600},
    {{"--window=640x480"}, CommandLineResult::Play, true, 640, 480},
    {{"--window", "1920X1080"}, CommandLineResult::Play, true, 1920, 1080},
    {{"--window", "64x16384"}, CommandLineResult::Play, true, 64, 16384},
    {{"--help"}, CommandLineResult::Help, false, 1024, 768},
    {{"-h"}, CommandLineResult::Help, false, 1024, 768},
    {{"--window", "800x600", "--help"}, CommandLineResult::Help, true, 800, 600},
    {{"--fullscreen"}, CommandLineResult::Error, false, 1024, 768},
    {{"800x600"}, CommandLineResult::Error, false, 1024, 768},
    {{"--window", "800"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "800x"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "x600"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "0x0"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "63x600"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "800x16385"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "99999999999x600"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "+800x600"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "800x600x32"}, CommandLineResult::Error, true, 1024, 768},
    {{"--window="}, CommandLineResult::Error, true, 1024, 768},
    {{"--window", "--help"}, CommandLineResult::Help, true, 1024, 768},
    {{"--version"}, CommandLineResult::Version, false, 1024, 768},
    {{"--window", "800x600", "--version"}, CommandLineResult::Version, true, 800, 600},
    {{"-v"}, CommandLineResult::Error, false, 1024, 768},
    {{"--window", "-1x600"}, CommandLineResult::Error, true, 1024, 768},
    {{""}, CommandLineResult::Error, false, 1024, 768},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// A fresh GameOptions per row, so every value checked is either a default or what this parse set.
TEST_P(CommandLineTest, ReadsTheOptions) {
  const CommandLineCase& c = GetParam();
  GameOptions options;
  std::string error;
  EXPECT_EQ(parse(c.arguments, options, error), c.result);
  EXPECT_EQ(options.windowed, c.windowed);
  EXPECT_EQ(options.windowWidth, c.width);
  EXPECT_EQ(options.windowHeight, c.height);
  // The error text is filled exactly when the result is Error: Help and Version leave it empty; on
  // a mismatch the text is printed.
  EXPECT_EQ(error.empty(), c.result != CommandLineResult::Error) << error;
}

// One test per row of CASES, numbered in the order of the array.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(CASES));

// --mute, alone or beside the window option, in either order.
struct MuteCase {
  std::vector<std::string> arguments;
  CommandLineResult result;
  bool muted;
  bool windowed;
};

// The option must match whole and takes no value: --muted and --mute=1 are refused and leave muted
// false.
TEST(CommandLineMuteTest, MuteStartsWithoutSound) {
  const MuteCase cases[] = {
      {{}, CommandLineResult::Play, false, false},
      {{"--mute"}, CommandLineResult::Play, true, false},
      {{"--window", "--mute"}, CommandLineResult::Play, true, true},
      {{"--mute", "--window", "800x600"}, CommandLineResult::Play, true, true},
      {{"--muted"}, CommandLineResult::Error, false, false},
      {{"--mute=1"}, CommandLineResult::Error, false, false},
  };
  for (const MuteCase& c : cases) {
    // The cases run in one loop, so the trace names the arguments of the row that failed.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    GameOptions options;
    std::string error;
    EXPECT_EQ(parse(c.arguments, options, error), c.result);
    EXPECT_EQ(options.muted, c.muted);
    EXPECT_EQ(options.windowed, c.windowed);
  }
}

// The usage as printUsage writes it, through a file in `dir` and read back (open_memstream is
// POSIX's, and this test runs on Windows too); empty, with the test failed, when it cannot be.
std::string usageIn(const testsupport::ScratchFolder& dir) {
  const std::string path = (dir / "usage.txt").string();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value; the
  // return below keeps a null FILE away from printUsage.
  EXPECT_NE(out, nullptr);
  if (out == nullptr) return "";
  printUsage(out);
  // Closing flushes what printUsage wrote; it must succeed before the file is read back.
  EXPECT_EQ(std::fclose(out), 0);
  return testsupport::readWhole(path);
}

// --flat-out, --vsync and --max-fps N: the last one given counts; a cap outside 10..1000, or not
// a plain number, is refused with a message naming the range.
struct PaceCase {
  std::vector<std::string> arguments;
  CommandLineResult result;
  bool given;
  FramePace pace;
};

// In these rows an empty FramePace{} is both what --flat-out sets and the pace when none is given;
// only paceGiven tells them apart. Of --vsync and --max-fps the later one wins. 10 and 1000 are
// kept; every refused value, a missing one included, leaves paceGiven false and the pace at its
// default.
TEST(CommandLinePaceTest, ReadsTheFramePace) {
  const PaceCase cases[] = {
      {{}, CommandLineResult::Play, false, {}},
      {{"--flat-out"}, CommandLineResult::Play, true, {}},
      {{"--vsync"}, CommandLineResult::Play, true, {PaceKind::Display, 0}},
      {{"--max-fps", "60"}, CommandLineResult::Play, true, frameCap(60)},
      {{"--max-fps=144"}, CommandLineResult::Play, true, frameCap(144)},
      {{"--max-fps", "10"}, CommandLineResult::Play, true, frameCap(10)},
      {{"--max-fps", "1000"}, CommandLineResult::Play, true, frameCap(1000)},
      {{"--vsync", "--max-fps", "30"}, CommandLineResult::Play, true, frameCap(30)},
      {{"--max-fps", "30", "--vsync"}, CommandLineResult::Play, true, {PaceKind::Display, 0}},
      {{"--window", "800x600", "--max-fps", "75", "--mute"}, CommandLineResult::Play, true,
       frameCap(75)},
      {{"--max-fps", "9"}, CommandLineResult::Error, false, {}},
      {{"--max-fps", "1001"}, CommandLineResult::Error, false, {}},
      {{"--max-fps", "0"}, CommandLineResult::Error, false, {}},
      {{"--max-fps", "-60"}, CommandLineResult::Error, false, {}},
      {{"--max-fps", "60fps"}, CommandLineResult::Error, false, {}},
      {{"--max-fps", "6O"}, CommandLineResult::Error, false, {}},
      {{"--max-fps", "99999999999"}, CommandLineResult::Error, false, {}},
      {{"--max-fps", ""}, CommandLineResult::Error, false, {}},
      {{"--max-fps="}, CommandLineResult::Error, false, {}},
      {{"--max-fps"}, CommandLineResult::Error, false, {}},
      {{"--vsync=1"}, CommandLineResult::Error, false, {}},
  };
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    GameOptions options;
    std::string error;
    EXPECT_EQ(parse(c.arguments, options, error), c.result);
    EXPECT_EQ(options.paceGiven, c.given);
    // FramePace is compared with ==; describePace prints the pace read when it differs.
    EXPECT_TRUE(options.pace == c.pace) << describePace(options.pace);
    // rfind at position 0 is a prefix test, so rows starting with --max-fps or --max-fps= must
    // name the range in their error, while --vsync=1 need not.
    if (c.result == CommandLineResult::Error && !c.arguments.empty() &&
        c.arguments[0].rfind("--max-fps", 0) == 0) {
      EXPECT_NE(error.find("10 to 1000"), std::string::npos) << error;
    }
  }
}

TEST(CommandLineUsageTest, NamesEveryOption) {
  testsupport::ScratchFolder dir("usage");
  ASSERT_TRUE(dir.made());
  const std::string usage = usageIn(dir);
  // rfind from 0 returning 0 means the usage begins with this line rather than merely containing
  // it.
  EXPECT_EQ(usage.rfind("Usage: tarnavel [--window [WIDTHxHEIGHT]]", 0), 0u) << usage;
  // Besides the options, the usage must name both settings files, the default size and the keys
  // used in play.
  for (const char* option : {"--window", "--help", "--version", "--mute", "--flat-out", "--vsync",
                             "--max-fps N", "QVX.cfg", "Options.cfg", "1024x768", "M sound",
                             "P or Pause pause", "F12 save a screenshot", "Escape end the run"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

// The usage names the settings file the game reads by its whole path, so a player can find it:
// here (the tests' backend keeps it in the working folder) the scratch folder's QVX.cfg.
TEST(CommandLineUsageTest, NamesWhereTheSettingsAre) {
  testsupport::ScratchFolder dir("usage-settings");
  ASSERT_TRUE(dir.made());
  ASSERT_TRUE(dir.enter());
  const std::string usage = usageIn(dir);
  // Built from current_path after the folder was entered; the trailing newline requires the path
  // to end its line.
  const std::string expected = "The display settings: " +
                               (std::filesystem::current_path() / "QVX.cfg").string() + "\n";
  EXPECT_NE(usage.find(expected), std::string::npos) << usage;
}

}  // namespace
