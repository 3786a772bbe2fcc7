// The options file (Options.cfg): what the game takes from a text, from friendly to hostile, and
// what the configuration program writes back over it. The Windows build runs the same test under
// Wine (tests/windows), so both systems are held to the same bytes.
#include "app/options_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tools/config/settings_writer.h"

namespace {

namespace fs = std::filesystem;

// The value-initialised pace is flat-out: paceValue turns it into "flat-out", and every empty or
// faulty text reads back as it.
const FramePace FLAT_OUT{};
// A Display pace with a zero second field; the equality checks below need the parser to give
// exactly this zero for "vsync".
const FramePace VSYNC{PaceKind::Display, 0};

// Binary mode keeps "\r\n" as two bytes on Windows too, so the reader sees the CRLF the test
// wrote; the temporary stream flushes and closes at the end of the statement.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// One text for parseOptions, with the pace and the problem it must give.
struct ParseCase {
  const char* name;
  std::string text;
  FramePace pace;
  const char* problemHas;  // null: no problem; else a piece of the problem line
};

// Faults expect FLAT_OUT even where a later line is valid ("a bad line before a good one"). The
// NUL case is built with an explicit length of 20 because the literal's NULs would otherwise end
// the string. The first NUL follows the 16 bytes of "frame_rate = 60\n", hence offset 16. In the
// invalid UTF-8 case those 16 bytes and "# caf" put \xE9 at offset 21. In the last case the escape
// byte is echoed as '?'.
const ParseCase PARSE_CASES[] = {
    // What a player or the configuration program writes.
    {"an empty file", "", FLAT_OUT, nullptr},
    {"flat-out", "frame_rate = flat-out\n", FLAT_OUT, nullptr},
    {"vsync", "frame_rate = vsync\n", VSYNC, nullptr},
    {"a cap", "frame_rate = 60\n", frameCap(60), nullptr},
    {"the lowest cap", "frame_rate = 10\n", frameCap(10), nullptr},
    {"the highest cap", "frame_rate = 1000\n", frameCap(1000), nullptr},
    {"no spaces, no last end of line", "frame_rate=144", frameCap(144), nullptr},
    {"tabs and spaces around", "\t frame_rate\t=  120 \t\n", frameCap(120), nullptr},
    {"CRLF line ends", "# comment\r\nframe_rate = 30\r\n\r\n", frameCap(30), nullptr},
    {"comments, blank lines and unknown keys",
     "# hi\n\n  # indented\nsound = off\n"
     "frame_rate = vsync\nzoom=2\n",
     VSYNC, nullptr},
    {"Notepad's byte order mark",
     "\xEF\xBB\xBF"
     "frame_rate = 75\n",
     frameCap(75), nullptr},
    {"UTF-8 in a comment",
     "# Pr\xC3\xA9"
     "f\xC3\xA9rences \xE9\x9B\xAA\nframe_rate = 60\n",
     frameCap(60), nullptr},
    {"several frame_rate lines: the last counts", "frame_rate = 30\nframe_rate = vsync\n", VSYNC,
     nullptr},
    {"an unknown key with a strange value", "colour = #ff0000\n", FLAT_OUT, nullptr},
    // Faults: the default, and one line naming the first.
    {"no value", "frame_rate =\n", FLAT_OUT, "line 1: frame_rate has no value"},
    {"below the lowest cap", "\nframe_rate = 9\n", FLAT_OUT, "line 2: frame_rate \"9\" is not"},
    {"above the highest cap", "frame_rate = 1001\n", FLAT_OUT, "\"1001\""},
    {"a unit after the number", "frame_rate = 60fps\n", FLAT_OUT, "\"60fps\""},
    {"a word it does not know", "a = 1\nb = 2\nframe_rate = fast\n", FLAT_OUT,
     "line 3: frame_rate \"fast\" is not flat-out, vsync or a number of frames a second from 10 "
     "to 1000; playing as fast as possible"},
    {"a bad line before a good one", "frame_rate = 0\nframe_rate = 60\n", FLAT_OUT, "line 1"},
    {"a line without '='", "frame_rate = 60\nfullscreen\n", FLAT_OUT,
     "line 2 is neither \"key = value\" nor a # comment"},
    {"a NUL byte", std::string("frame_rate = 60\n\0\0\x01\x02", 20), FLAT_OUT,
     "not a text file (a NUL byte at offset 16)"},
    {"invalid UTF-8", "frame_rate = 60\n# caf\xE9\n", FLAT_OUT,
     "not UTF-8 text (byte at offset 21)"},
    {"a UTF-8 sequence cut off at the end", "frame_rate = 60\n\xE2\x80", FLAT_OUT, "not UTF-8"},
    {"an overlong UTF-8 form", "frame_rate = 60\n\xC0\xAF", FLAT_OUT, "not UTF-8"},
    {"a file over the limit", "frame_rate = 60\n" + std::string(OPTIONS_FILE_LIMIT, '#'), FLAT_OUT,
     "larger than 65536 bytes"},
    {"a control character in the value is not echoed", "frame_rate = 6\x1b[0\n", FLAT_OUT,
     "\"6?[0\""},
};

// Each case checks the pace and the problem. A successful read must leave the problem empty, and a
// fault must give one line that holds the expected piece and ends with the fallback phrase.
TEST(ParseOptions, TakesThePaceOrTheDefaultWithOneLineNamingTheFirstFault) {
  for (const ParseCase& c : PARSE_CASES) {
    const OptionsReading reading = parseOptions(c.text);
    EXPECT_EQ(reading.pace, c.pace) << c.name;
    if (c.problemHas == nullptr) {
      EXPECT_EQ(reading.problem, "") << c.name;
      continue;
    }
    // A substring match, so each case names only the part it is about.
    EXPECT_NE(reading.problem.find(c.problemHas), std::string::npos)
        << c.name << ": " << reading.problem;
    EXPECT_EQ(reading.problem.find('\n'), std::string::npos) << c.name << ": " << reading.problem;
    const std::string tail = "; playing as fast as possible";
    // std::min guards a problem shorter than the tail: size() - tail.size() would wrap around as
    // size_t and substr would throw, while substr(0) compares the whole line and fails cleanly.
    EXPECT_EQ(reading.problem.substr(reading.problem.size() -
                                     std::min(reading.problem.size(), tail.size())),
              tail)
        << c.name;
  }
}

// The value is quoted in the problem line, but a long one must not make the line long.
TEST(ParseOptions, CutsALongValueInTheProblemLine) {
  // 5000 digits are far above the 1000 cap, so this is a fault; a problem line under 200 bytes
  // shows the quoted value is cut.
  const OptionsReading reading = parseOptions("frame_rate = " + std::string(5000, '7') + "\n");
  EXPECT_EQ(reading.pace, FLAT_OUT);
  EXPECT_LT(reading.problem.size(), 200u) << reading.problem;
}

// Exactly at the limit is still read.
TEST(ParseOptions, ReadsAFileOfExactlyTheLimit) {
  std::string text = "frame_rate = vsync\n";
  // 19 bytes of "frame_rate = vsync\n", then LIMIT - 19 - 1 '#' and a final "\n", which makes the
  // text exactly OPTIONS_FILE_LIMIT bytes.
  text += std::string(OPTIONS_FILE_LIMIT - text.size() - 1, '#') + "\n";
  // Stops here if the fill arithmetic is off, before the claims about the limit mean anything.
  ASSERT_EQ(text.size(), OPTIONS_FILE_LIMIT);
  EXPECT_EQ(parseOptions(text).pace, VSYNC);
  EXPECT_EQ(parseOptions(text).problem, "");
}

// paceValue gives the text that follows "frame_rate = " in the file, the same words parseOptions
// accepts.
TEST(PaceValue, IsWhatTheFileHolds) {
  EXPECT_EQ(paceValue(FLAT_OUT), "flat-out");
  EXPECT_EQ(paceValue(VSYNC), "vsync");
  EXPECT_EQ(paceValue(frameCap(60)), "60");
}

// What optionsWithPace writes for a cap of 60 when there is nothing to keep or the old text cannot
// be read.
const std::string NEW_FILE_60 =
    "# Tarnavel 3D options: one \"key = value\" a line; a line that starts with # is a comment.\n"
    "# frame_rate: flat-out (as fast as possible), vsync (in step with the display),\n"
    "#             or at most this many frames a second, 10 to 1000.\n"
    "frame_rate = 60\n";

struct RewriteCase {
  const char* name;
  std::string oldText;
  std::string expected;  // for a cap of 60
};

// Binary, non-UTF-8 and over-limit text are replaced whole by NEW_FILE_60; over-limit here is
// OPTIONS_FILE_LIMIT + 1 bytes, one past what ReadsAFileOfExactlyTheLimit accepts. In a kept file,
// trailing blanks after the old value go ("30  " becomes "60"), and earlier frame_rate lines are
// dropped rather than rewritten.
const RewriteCase REWRITE_CASES[] = {
    {"no file before", "", NEW_FILE_60},
    {"a binary file", std::string("\0\x01garbage", 9), NEW_FILE_60},
    {"a file that is not UTF-8", "frame_rate = 30\n\xFF\n", NEW_FILE_60},
    {"a file over the limit", std::string(OPTIONS_FILE_LIMIT + 1, '#'), NEW_FILE_60},
    {"only the value changes; comments and unknown keys stay in their places",
     "# mine\nsound = off\n\nframe_rate=vsync\nzoom = 2 # two\n",
     "# mine\nsound = off\n\nframe_rate=60\nzoom = 2 # two\n"},
    {"the value's spacing is kept", "  frame_rate =\t 30  \n", "  frame_rate =\t 60\n"},
    {"an empty value", "frame_rate =\n", "frame_rate = 60\n"},
    {"CRLF becomes LF, as every system writes it", "# a\r\nframe_rate = 30\r\n",
     "# a\nframe_rate = 60\n"},
    {"no frame_rate line: one at the end", "# a\nsound = off",
     "# a\nsound = off\nframe_rate = 60\n"},
    {"several frame_rate lines: the last stays, alone",
     "frame_rate = 30\n# x\nframe_rate = vsync\nk = v\nframe_rate = 9\n",
     "# x\nk = v\nframe_rate = 60\n"},
    {"a line without '=' becomes a comment", "fullscreen\nframe_rate = 30\n",
     "# fullscreen\nframe_rate = 60\n"},
    {"the byte order mark stays first",
     "\xEF\xBB\xBF"
     "frame_rate = 30\n",
     "\xEF\xBB\xBF"
     "frame_rate = 60\n"},
};

// Every rewritten text must also parse back to a cap of 60 with no problem, so the writer never
// leaves a file the reader would fault.
TEST(OptionsWithPace, ChangesOnlyTheValueOrWritesANewFile) {
  for (const RewriteCase& c : REWRITE_CASES) {
    const std::string text = optionsWithPace(c.oldText, frameCap(60));
    EXPECT_EQ(text, c.expected) << c.name;
    const OptionsReading reading = parseOptions(text);
    EXPECT_EQ(reading.pace, frameCap(60)) << c.name;
    EXPECT_EQ(reading.problem, "") << c.name;
  }
}

// A file that does not exist yet is the normal first run: the default, with nothing to report.
TEST(OptionsFile, AMissingFileIsTheDefaultWithoutAProblem) {
  const testsupport::ScratchFolder folder("options");
  ASSERT_TRUE(folder.made());
  const OptionsReading reading = readOptionsFile(folder.path() / OPTIONS_FILE_NAME);
  EXPECT_EQ(reading.pace, FLAT_OUT);
  EXPECT_EQ(reading.problem, "");
}

// A directory at the file's path: reading falls back to flat-out but reports it, and writing fails
// with a non-empty reason instead of throwing.
TEST(OptionsFile, AFolderInItsPlaceIsAProblemNotACrash) {
  const testsupport::ScratchFolder folder("options");
  ASSERT_TRUE(folder.made());
  fs::create_directories(folder.path() / OPTIONS_FILE_NAME);
  const OptionsReading reading = readOptionsFile(folder.path() / OPTIONS_FILE_NAME);
  EXPECT_EQ(reading.pace, FLAT_OUT);
  EXPECT_NE(reading.problem, "");
  std::string error;
  EXPECT_FALSE(writeOptionsFile(folder.path() / OPTIONS_FILE_NAME, VSYNC, error));
  EXPECT_NE(error, "");
}

TEST(OptionsFile, WrittenThenReadGivesTheSamePaceForEveryKind) {
  const testsupport::ScratchFolder folder("options");
  ASSERT_TRUE(folder.made());
  // The folder does not exist yet: a player's first choice.
  const fs::path path = folder.path() / "Tarnavel" / OPTIONS_FILE_NAME;
  // The same path is written each pass, so the first write also makes the folder, and the later
  // passes rewrite an existing file.
  for (const FramePace& pace : {FLAT_OUT, VSYNC, frameCap(10), frameCap(60), frameCap(1000)}) {
    std::string error;
    ASSERT_TRUE(writeOptionsFile(path, pace, error)) << error;
    const OptionsReading reading = readOptionsFile(path);
    EXPECT_EQ(reading.pace, pace) << paceValue(pace);
    EXPECT_EQ(reading.problem, "") << paceValue(pace);
  }
  // Only the last write (a cap of 1000) is checked for LF-only line ends.
  EXPECT_EQ(testsupport::readWhole(path).find('\r'), std::string::npos);
  // Only the file itself is left: no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

// Starts from a CRLF file with a comment and an unknown key; the rewrite keeps both in place,
// changes only the value and turns every line end into LF.
TEST(OptionsFile, RewritingKeepsThePlayersLines) {
  const testsupport::ScratchFolder folder("options");
  ASSERT_TRUE(folder.made());
  const fs::path path = folder.path() / OPTIONS_FILE_NAME;
  writeBytes(path, "# my settings\r\nframe_rate = vsync\r\nsound = off\r\n");
  std::string error;
  ASSERT_TRUE(writeOptionsFile(path, frameCap(144), error)) << error;
  EXPECT_EQ(testsupport::readWhole(path), "# my settings\nframe_rate = 144\nsound = off\n");
}

}  // namespace
