// The replay driver: script parsing, the dump format, and scenarios that read best as scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/game_test_support.h"
#include "tools/replay/replay_script.h"

namespace {

// Builds the text a dump prints for an all-zero grid: the title line, then one line per row, each
// "NN " (two-digit row number and a space) followed by GRID_COLUMNS zeros. Eight chars hold the
// three and the terminator.
std::string zeroGridRows(const char* title) {
  std::string s = std::string(title) + "\n";
  for (int r = 0; r < GRID_ROWS; ++r) {
    char line[8];
    std::snprintf(line, sizeof line, "%02d ", r);
    s += line + std::string(GRID_COLUMNS, '0') + "\n";
  }
  return s;
}

// An ASSERT inside a helper returns only from the helper: a missing line fails the test and leaves
// the text unchanged, and the caller then goes on.
void replaceLine(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

}  // namespace

// clearGameState first, so every variable the script does not set dumps as 0. tick 0 runs no tick,
// and two dumps in a row differ only in their header, so a dump itself changes nothing.
TEST(ReplayDump, FormatOfAHandBuiltState) {
  clearGameState();
  const std::string output = runReplay(R"(# every other variable stays 0
set skierX 0.781895936
set heading -7.5
set speed 0x3e000000
set crashTimer 299
set rowsCovered 32767
set nextPisteEdge 9
set quitRequested 1
set randSeed 4294967295
set tileTree[0][0] 10
set tileTree[38][29] 1
set tileVariant[1][2] 9
set pisteEdge[0] 22
set pisteEdge[29] 9

tick 0
dump
dump
)");
  // Floats are dumped as their bit pattern in hex, then the decimal. speed was set by its bits
  // 0x3e000000 and comes out as 0.125, while skierX set in decimal comes out as 0x3f482a55.
  std::string dump =
      "skierX=0x3f482a55 0.781895936\n"
      "heading=0xc0f00000 -7.5\n"
      "speed=0x3e000000 0.125\n"
      "skiing=0\n"
      "crashTimer=299\n"
      "crashTilt=0x00000000 0\n"
      "crashCount=0\n"
      "legYawRight=0x00000000 0\n"
      "legYawLeft=0x00000000 0\n"
      "headPitch=0x00000000 0\n"
      "headYaw=0x00000000 0\n"
      "headPitchTarget=0x00000000 0\n"
      "headYawTarget=0x00000000 0\n"
      "lookCountdown=0\n"
      "cameraDistance=0x00000000 0\n"
      "articulatedSkier=0\n"
      "upLatch=0\n"
      "downHold=0\n"
      "articulatedLatch=0\n"
      "brakeShift=0\n"
      "scrollOffset=0x00000000 0\n"
      "rowsCovered=32767\n"
      "nextPisteEdge=9\n"
      "quitRequested=1\n"
      "randSeed=4294967295\n";
  std::string trees = zeroGridRows("tileTree");
  // tileTree[0][0] = 10 shows as the single digit 'a' in row 00, column 0; tileTree[38][29] lands
  // in row 29, last column, so the first index is the column.
  replaceLine(trees, "00 000000000000000000000000000000000000000",
              "00 a00000000000000000000000000000000000000");
  replaceLine(trees, "29 000000000000000000000000000000000000000",
              "29 000000000000000000000000000000000000001");
  std::string variants = zeroGridRows("tileVariant");
  // tileVariant[1][2] = 9 is row 02, column 1.
  replaceLine(variants, "02 000000000000000000000000000000000000000",
              "02 090000000000000000000000000000000000000");
  dump += trees + variants;
  // All 30 pisteEdge entries on one line, index 0 first.
  dump += "pisteEdge=22 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9\n";
  EXPECT_EQ(output, "--- dump 1 tick=0\n" + dump + "--- dump 2 tick=0\n" + dump);
}

// The tick count adds up within a run (5 + 7 = 12); init puts it back to 0 (3 ticks later it reads
// 3) while dumps keep numbering, 1 then 2.
TEST(ReplayDump, InitResetsTheTickCountAndDumpsCountOn) {
  const std::string output = runReplay("init 1\ntick 5\ntick 7\ndump\ninit 2\ntick 3\ndump\n");
  EXPECT_NE(output.find("--- dump 1 tick=12\n"), std::string::npos);
  EXPECT_NE(output.find("--- dump 2 tick=3\n"), std::string::npos);
}

// These are what seed 1 draws, with no tick run. Only the end of pisteEdge is checked: its last
// sixteen entries, all 16.
TEST(ReplayDump, InitDrawsTheHeadTargetsFromTheSeed) {
  const auto values = lastDump(runReplay("init 1\ndump\n"));
  EXPECT_EQ(values.at("headPitchTarget"), "0xc1a00000 -20");
  EXPECT_EQ(values.at("headYawTarget"), "0x41400000 12");
  EXPECT_EQ(values.at("lookCountdown"), "57");
  EXPECT_EQ(values.at("cameraDistance"), "0x41700000 15");
  EXPECT_EQ(values.at("articulatedSkier"), "1");
  EXPECT_EQ(values.at("pisteEdge").substr(42), "16 16 16 16 16 16 16 16 16 16 16 16 16 16 16 16");
}

// The seed wraps modulo 2^32: 4294967297 = 2^32 + 1 acts as 1, -1 as 2^32 - 1, and 2^64, beyond 64
// bits, as 0.
TEST(ReplayDump, InitSeedIsTakenModulo2To32) {
  EXPECT_EQ(runReplay("init 4294967297\ndump\n"), runReplay("init 1\ndump\n"));
  EXPECT_EQ(runReplay("init -1\ndump\n"), runReplay("init 4294967295\ndump\n"));
  EXPECT_EQ(runReplay("init 18446744073709551616\ndump\n"), runReplay("init 0\ndump\n"));
}

// The key set before init survives it: skiing = 1 after one tick shows UP still held, and the quit
// flag set before init stays 1.
TEST(ReplayDump, InitLeavesKeysAndQuitAlone) {
  const auto values = lastDump(runReplay("keys UP\nset quitRequested 1\ninit 9\ntick 1\ndump\n"));
  EXPECT_EQ(values.at("quitRequested"), "1");
  EXPECT_EQ(values.at("skiing"), "1");
}

// Each keys line replaces the whole set of held keys: "keys DOWN" releases UP and SHIFT, so
// upLatch and brakeShift drop to 0, and a bare "keys" releases everything.
TEST(ReplayDump, KeysHoldOnlyTheListedKeys) {
  auto values = lastDump(runReplay("init 1\nkeys UP SHIFT\ntick 3\ndump\n"));
  EXPECT_EQ(values.at("upLatch"), "4");
  EXPECT_EQ(values.at("brakeShift"), "1");
  values = lastDump(runReplay("init 1\nkeys UP SHIFT\ntick 3\nkeys DOWN\ntick 1\ndump\n"));
  EXPECT_EQ(values.at("upLatch"), "0");
  EXPECT_EQ(values.at("brakeShift"), "0");
  EXPECT_EQ(values.at("downHold"), "2");
  values = lastDump(
      runReplay("init 1\nkeys ESC ADD SUBTRACT A LEFT RIGHT\ntick 1\nkeys\ntick 1\ndump\n"));
  EXPECT_EQ(values.at("quitRequested"), "1");
  EXPECT_EQ(values.at("articulatedSkier"), "0");
  EXPECT_EQ(values.at("cameraDistance"), "0x41700000 15");  // + and - cancel
  EXPECT_EQ(values.at("articulatedLatch"), "0");
}

// Only the last dump is read: after scrollOffset is set to 9.5 and scrolled twice, one row is
// counted and the offset ends at -0.5.
TEST(ReplayDump, ScrollMovesOneRow) {
  const auto values = lastDump(
      runReplay("init 1\nset scrollOffset 9\nscroll\ndump\n"
                "set scrollOffset 9.5\nscroll\nscroll\ndump\n"));
  EXPECT_EQ(values.at("rowsCovered"), "1");
  EXPECT_EQ(values.at("scrollOffset"), "0xbf000000 -0.5");
}

TEST(ReplayDump, FloatValues) {
  struct Case {
    const char* text;
    const char* dumped;
  };
  // Decimal text is rounded to the nearest float (0.1 gives 0x3dcccccd). A 0x form with eight hex
  // digits is taken as raw bits, which is the only way to get a NaN; ReplayScriptParse rejects the
  // word nan.
  const Case cases[] = {
      {"0.1", "0x3dcccccd 0.100000001"},  {"-0", "0x80000000 -0"},
      {".25", "0x3e800000 0.25"},         {"1e-3", "0x3a83126f 0.00100000005"},
      {"0x3F800000", "0x3f800000 1"},     {"0x7fc00000", "0x7fc00000 nan"},
      {"+90.4", "0x42b4cccd 90.4000015"},
  };
  for (const Case& c : cases) {
    // Cleared for each case so nothing is carried over from the one before.
    clearGameState();
    const auto values = lastDump(runReplay(std::string("set heading ") + c.text + "\ndump\n"));
    EXPECT_EQ(values.at("heading"), c.dumped) << c.text;
  }
}

TEST(ReplayScriptParse, BadLinesNameTheirLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"init 1\n\n# fine\njump 3\n", "line 4: unknown operation 'jump'"},
      {"init\n", "line 1: 'init' takes one decimal seed"},
      {"init 1 2\n", "line 1: 'init' takes one decimal seed"},
      {"init x1\n", "line 1: 'init' takes one decimal seed"},
      {"keys UP left\n", "line 1: unknown key 'left'"},
      {"tick\n", "line 1: 'tick' takes a count"},
      {"tick -1\n", "line 1: 'tick' takes a count"},
      {"tick 1.5\n", "line 1: 'tick' takes a count"},
      {"tick 99999999999\n", "line 1: 'tick' takes a count"},
      {"scroll now\n", "line 1: 'scroll' takes no arguments"},
      {"dump 1\n", "line 1: 'dump' takes no arguments"},
      {"pause now\n", "line 1: 'pause' takes no arguments"},
      {"set speed\n", "line 1: 'set' takes a variable and a value"},
      {"set speed 1 2\n", "line 1: 'set' takes a variable and a value"},
      {"set keys 1\n", "line 1: unknown variable 'keys'"},
      {"set speed fast\n", "line 1: bad float 'fast'"},
      {"set speed nan\n", "line 1: bad float 'nan'"},
      {"set speed inf\n", "line 1: bad float 'inf'"},
      {"set speed 1e50\n", "line 1: bad float '1e50'"},
      {"set speed 1.2.3\n", "line 1: bad float '1.2.3'"},
      {"set speed 0x3f80000\n", "line 1: bad float '0x3f80000'"},
      {"set speed 0x1p3\n", "line 1: bad float '0x1p3'"},
      {"set skiing 1.0\n", "line 1: bad value '1.0' for skiing"},
      {"set skiing 32768\n", "line 1: bad value '32768' for skiing"},
      {"set randSeed -1\n", "line 1: bad value '-1' for randSeed"},
      {"set randSeed 4294967296\n", "line 1: bad value '4294967296' for randSeed"},
      {"set nextPisteEdge 23\n", "line 1: bad value '23' for nextPisteEdge"},
      {"set tileTree[39][0] 1\n", "line 1: index 39 out of range 0..38"},
      {"set tileTree[0][30] 1\n", "line 1: index 30 out of range 0..29"},
      {"set tileTree[0] 1\n", "line 1: malformed index"},
      {"set tileTree[0][1]x 1\n", "line 1: malformed index"},
      {"set tileTree[-1][0] 1\n", "line 1: malformed index"},
      {"set tileTree[0][0] 11\n", "line 1: bad value '11' for tileTree[0][0]"},
      {"set tileVariant[0][0] 10\n", "line 1: bad value '10' for tileVariant[0][0]"},
      {"set pisteEdge[30] 16\n", "line 1: index 30 out of range 0..29"},
      {"set pisteEdge[3] 8\n", "line 1: bad value '8' for pisteEdge[3]"},
      {"dump\nbad\x01op\n", "line 2: unknown operation 'bad\\x01op'"},
  };
  for (const Case& c : cases) {
    ReplayScript script;
    std::string error;
    EXPECT_FALSE(parseReplayScript(std::string(c.script), script, error)) << c.script;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "script: " << c.script << "\nerror: " << error;
  }
}

TEST(ReplayScriptParse, SkipsBlankAndCommentLinesAndCarriageReturns) {
  ReplayScript script;
  std::string error;
  ASSERT_TRUE(parseReplayScript(std::string("# start\r\n\r\n   \n  # indented\ninit 5\r\n"
                                            "keys\ttab\n"),
                                script, error) == false);
  EXPECT_EQ(error.rfind("line 6: unknown key 'tab'", 0), 0u) << error;
  // Reset before the second parse so nothing from the failed one remains in ops.
  script = ReplayScript();
  ASSERT_TRUE(parseReplayScript(std::string("# start\r\n\r\ninit 5\r\ntick\t2 \r\ndump\r\n"),
                                script, error))
      << error;
  ASSERT_EQ(script.ops.size(), 3u);
  EXPECT_EQ(script.ops[0].line, 3);
  EXPECT_EQ(script.ops[1].count, 2u);
}

// The stated heading range is -90..90, yet a get-up beyond the right limit (pisteEdge[27] = 22,
// columns 26..28 blocked, so the skier stands at 9) with the heading held near 90 leaves the
// first skiing tick at 90.4: the left-limit clamp runs after the braking clamp.
TEST(ReplayScenario, HeadingReaches90Point4AfterAGetUpBeyondTheRightLimit) {
  const std::string output = runReplay(R"(init 7
set pisteEdge[27] 22
set tileTree[26][25] 1
set tileTree[27][25] 1
set tileTree[28][25] 1
set tileTree[29][25] 0
set tileTree[29][26] 0
set tileTree[29][27] 0
set tileTree[26][26] 0
set tileTree[26][27] 0
set crashTimer 1
set crashTilt 90
set heading 89.9
# get up at x0 + 3 = 9, beyond the right limit
keys UP LEFT SHIFT
tick 1
dump
keys LEFT SHIFT
tick 1
# a new press of Up starts skiing; the skier is put back at 6.5 and turned by 0.5
keys UP LEFT SHIFT
tick 1
dump
)");
  // Only the text before the second header, so lastDump reads the first dump's values.
  const auto first = lastDump(output.substr(0, output.find("--- dump 2")));
  EXPECT_EQ(first.at("skierX"), "0x41100000 9");
  EXPECT_EQ(first.at("crashTimer"), "0");
  EXPECT_EQ(first.at("crashTilt"), "0x00000000 0");
  const auto last = lastDump(output);
  EXPECT_EQ(last.at("skiing"), "1");
  EXPECT_EQ(last.at("skierX"), "0x40d00000 6.5");
  EXPECT_EQ(last.at("heading"), "0x42b4cccd 90.4000015");
  EXPECT_EQ(last.at("crashCount"), "0");
}

// Top speed, then a tree, then the long slide with crashTimer held at 2.
TEST(ReplayScenario, CrashAtTopSpeed) {
  const std::string script = R"(init 3
set tileTree[20][25] 0
set tileTree[20][26] 0
set tileTree[20][27] 0
keys UP
tick 1
keys
tick 1249
dump
set tileTree[20][27] 4
tick 1
dump
tick 1249
dump
tick 1
dump
)";
  const std::string output = runReplay(script);
  std::istringstream in(output);
  std::vector<std::map<std::string, std::string>> dumps;
  size_t at = 0;
  // Splits the output at each "--- dump" header. For the last one next is npos, which substr takes
  // as "to the end"; otherwise the length is the distance to the next header.
  while ((at = output.find("--- dump", at)) != std::string::npos) {
    const size_t next = output.find("--- dump", at + 1);
    dumps.push_back(lastDump(output.substr(at, next == std::string::npos ? next : next - at)));
    at = next == std::string::npos ? output.size() : next;
  }
  // Four dump lines in the script, so four dumps.
  ASSERT_EQ(dumps.size(), 4u);
  EXPECT_EQ(dumps[0].at("speed"), "0x3e000000 0.125");
  EXPECT_EQ(dumps[1].at("crashTimer"), "299");
  EXPECT_EQ(dumps[1].at("crashCount"), "1");
  EXPECT_EQ(dumps[1].at("crashTilt"), "0x3f800000 1");
  EXPECT_EQ(dumps[1].at("skiing"), "0");
  // After 1249 more ticks the timer is still 2 and the skier still sliding. One tick more takes it
  // to 1 with speed 0, and crashCount stays 1 throughout.
  EXPECT_EQ(dumps[2].at("crashTimer"), "2");
  EXPECT_EQ(dumps[2].at("crashTilt"), "0x42b40000 90");
  EXPECT_NE(dumps[2].at("speed"), "0x00000000 0");
  EXPECT_EQ(dumps[3].at("crashTimer"), "1");
  EXPECT_EQ(dumps[3].at("speed"), "0x00000000 0");
  EXPECT_EQ(dumps[3].at("crashCount"), "1");
}

// The executable itself: reads standard input, prints dumps, reports a bad line and fails.
class ReplayExecutable : public ::testing::Test {
 protected:
  // Writes the script to a file in gtest's temporary folder and runs the executable through the
  // shell with stdin, stdout and stderr redirected to files. It reads the output files back and
  // removes all three. The return value is std::system's status, 0 for a clean exit. The quotes
  // keep paths with spaces whole.
  static int run(const std::string& script, std::string& out, std::string& err) {
    const std::string base = ::testing::TempDir() + "replay_exe_test";
    std::ofstream(base + ".in", std::ios::binary) << script;
    const std::string command = std::string("'") + REPLAY_EXECUTABLE + "' < '" + base + ".in' > '" +
                                base + ".out' 2> '" + base + ".err'";
    const int status = std::system(command.c_str());
    std::stringstream o, e;
    o << std::ifstream(base + ".out").rdbuf();
    e << std::ifstream(base + ".err").rdbuf();
    out = o.str();
    err = e.str();
    std::remove((base + ".in").c_str());
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return status;
  }
};

TEST_F(ReplayExecutable, GoodScript) {
  std::string out, err;
  EXPECT_EQ(run("init 1\nkeys UP\ntick 10\ndump\n", out, err), 0);
  // Standard output begins with the first dump's header and its first line.
  EXPECT_EQ(out.rfind("--- dump 1 tick=10\nskierX=0x00000000 0\n", 0), 0u) << out;
  EXPECT_NE(out.find("\nskiing=1\n"), std::string::npos);
  EXPECT_EQ(err, "");
}

TEST_F(ReplayExecutable, BadLineFailsAndRunsNothing) {
  std::string out, err;
  EXPECT_NE(run("init 1\ndump\nset speed quick\ndump\n", out, err), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err.rfind("replay: line 3: bad float 'quick'", 0), 0u) << err;
}
