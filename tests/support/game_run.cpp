/*
 * Drives the real game from tests. GameFolder prepares a scratch folder with data and settings,
 * starts the game there through startProgram and reaps it through stillRunning. The free helpers
 * run ImageMagick's import, compare and convert, and xdotool and xwininfo, to look at the screen
 * and press keys. GameOnXvfb ties these together per case: the suite's single Xvfb starts once and
 * each case adds data in SetUp. A test then configures, starts the game, waits until it plays and
 * ends with escapeAndFinish, which reads the report the game prints on standard output.
 */
#include "tests/support/game_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace testsupport {

bool GameFolder::addData(const std::string& dataFolder, Data how) {
  // Without the scratch folder there is nowhere to put data/, so nothing is tried.
  if (!made()) return false;
  std::error_code error;
  // Errors land in `error` instead of being thrown, so a missing dataFolder becomes a false
  // return.
  if (how == Data::Linked) {
    std::filesystem::create_directory_symlink(dataFolder, path() / "data", error);
  } else {
    std::filesystem::copy(dataFolder, path() / "data", std::filesystem::copy_options::recursive,
                          error);
  }
  return !error;
}

int GameFolder::configure(const std::string& configProgram, const std::string& arguments) {
  // The program runs from the folder so the settings file it writes lands there; both streams go
  // to config.log, which GameOnXvfb::configure shows when this fails.
  const std::string command = "cd '" + path().string() + "' && '" + configProgram + "' " +
                              arguments + " >config.log 2>&1";
  const int status = std::system(command.c_str());
  // system() returns a wait status: a normal exit gives its code, anything else gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool GameFolder::start(const std::vector<std::string>& arguments, const std::string& name) {
  // A game left from an earlier start is killed and reaped first, so pid_ tracks one process;
  // exitCode_ is reset so finish() cannot return the previous run's code.
  kill();
  name_ = name;
  exitCode_ = -1;
  // The game inherits this process's environment: the state folder is set for its start only.
  const char* old = std::getenv("XDG_STATE_HOME");
  const std::string saved = old != nullptr ? old : "";
  setenv("XDG_STATE_HOME", stateHome_.c_str(), 1);
  pid_ = startProgram(arguments, path().string(), name).pid;
  // A variable that was absent is removed again rather than left set.
  if (old != nullptr) {
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
  // startProgram sets pid to -1 when posix_spawn fails.
  return pid_ > 0;
}

// Once the game has ended, stillRunning reaps it, writes its exit code into exitCode_ and sets
// pid_ to -1, so later calls return false without touching the process.
bool GameFolder::running() { return stillRunning(pid_, &exitCode_); }

int GameFolder::finish(int seconds) {
  // running() is polled so the exit code lands in exitCode_; a game still running at the limit is
  // killed and -1 returned.
  if (!eventually([&] { return !running(); }, seconds)) {
    kill();
    return -1;
  }
  return exitCode_;
}

void GameFolder::kill() {
  // killProgram ignores a pid of -1, so kill() after the game ended or never started does nothing.
  killProgram(pid_);
  pid_ = -1;
}

// Both read the files startProgram made for the last name given to start(), e.g. game.out for the
// default name.
std::string GameFolder::output() const { return readWhole(path() / (name_ + ".out")); }
std::string GameFolder::errors() const { return readWhole(path() / (name_ + ".err")); }

GameReport parseGameReport(const std::string& text) {
  GameReport report;
  const size_t at = text.find("FPS: ");
  // With no "FPS: " anywhere the report stays not found, crashes and rows at -1.
  if (at == std::string::npos) return report;
  // Found only when all three numbers are read: "FPS: 59.9  Offtas: 2  Distance covered: 340"
  // gives fps 59.9, crashes 2, rows 340; spaces in the format match any run of whitespace.
  report.found = std::sscanf(text.c_str() + at, "FPS: %lf  Offtas: %d  Distance covered: %d",
                             &report.fps, &report.crashes, &report.rows) == 3;
  return report;
}

namespace {

// Runs `command` and fails the test, naming it and what it said, when it does not succeed.
bool runOrFail(const std::string& command) {
  const CommandResult ran = runCommand(command);
  // runCommand folds standard error into output, so the failure shows what the program printed.
  if (ran.status == 0) return true;
  ADD_FAILURE() << "`" << command << "` failed (exit " << ran.status << "): " << ran.output;
  return false;
}

// compare's measure: it prints it on standard error and exits 0 (alike) or 1 (different); 2 and
// anything not a number are failures.
bool compareMeasure(const std::string& metric, const std::string& a, const std::string& b,
                    std::string& measure) {
  const std::string command = "compare -metric " + metric + " '" + a + "' '" + b + "' null:";
  const CommandResult compared = runCommand(command);
  measure = compared.output;
  // A status of 0 or 1 with a leading digit is a usable figure; status 2 or an error message fails
  // the test.
  if ((compared.status == 0 || compared.status == 1) && !measure.empty() &&
      (std::isdigit(static_cast<unsigned char>(measure[0])) != 0)) {
    return true;
  }
  ADD_FAILURE() << "`" << command << "` failed (exit " << compared.status << "): " << measure;
  return false;
}

// The "#RRGGBB" in ImageMagick's txt: output; empty (and a failure) when there is none.
std::string pixelIn(const std::string& command) {
  const CommandResult ran = runCommand(command);
  const std::string& text = ran.output;
  const size_t hash = text.find('#');
  // hash + 7 past the end means fewer than six hex digits follow the '#'.
  if (ran.status != 0 || hash == std::string::npos || hash + 7 > text.size()) {
    ADD_FAILURE() << "`" << command << "` failed (exit " << ran.status << "): " << text;
    return {};
  }
  return text.substr(hash, 7);
}

}  // namespace

std::string screenshot(const std::filesystem::path& path, const std::string& window) {
  // The path is returned even when import failed, the failure already recorded.
  runOrFail("import -window " + window + " '" + path.string() + "'");
  return path.string();
}

long differingPixels(const std::string& a, const std::string& b) {
  std::string measure;
  if (!compareMeasure("AE", a, b, measure)) return -1;
  return static_cast<long>(std::atof(measure.c_str()));
}

double pictureDistance(const std::string& a, const std::string& b) {
  // "1234.5 (0.0188)": the normalised figure is in the brackets.
  std::string measure;
  if (!compareMeasure("RMSE", a, b, measure)) return -1.0;
  const size_t open = measure.find('(');
  if (open == std::string::npos) {
    ADD_FAILURE() << "compare -metric RMSE gave no normalised figure: " << measure;
    return -1.0;
  }
  // atof stops at the closing bracket, so "1234.5 (0.0188)" gives 0.0188.
  return std::atof(measure.c_str() + open + 1);
}

std::string pixelOf(const std::string& picture, int x, int y) {
  return pixelIn("convert '" + picture + "' -crop 1x1+" + std::to_string(x) + "+" +
                 std::to_string(y) + " -depth 8 txt:-");
}

bool isDrawnFrame(const std::string& picture) {
  // A standard deviation of zero means every pixel has one value; any spread above zero counts as
  // drawn.
  const std::string command = "convert '" + picture + "' -format '%[fx:standard_deviation]' info:";
  const CommandResult ran = runCommand(command);
  const std::string& deviation = ran.output;
  if (ran.status != 0 || deviation.empty() ||
      std::isdigit(static_cast<unsigned char>(deviation[0])) == 0) {
    ADD_FAILURE() << "`" << command << "` failed (exit " << ran.status << "): " << deviation;
    return false;
  }
  return std::atof(deviation.c_str()) > 0.0;
}

std::string waitForWindow(const std::string& title, int seconds) {
  std::string window;
  // The assignment inside the condition keeps windowWithName's last answer, so the id found is
  // returned, or empty after the limit.
  eventually([&] { return !(window = windowWithName(title)).empty(); }, seconds);
  return window;
}

bool waitForFocus(const std::string& window, int seconds) {
  // xdotool prints the focused window in decimal while the id here is hexadecimal, so both become
  // numbers: "0x200001" and "2097153" match.
  const unsigned long wanted = std::strtoul(window.c_str(), nullptr, 16);
  return eventually(
      [&] {
        const CommandResult focus = runCommand("xdotool getwindowfocus");
        return focus.status == 0 && std::strtoul(focus.output.c_str(), nullptr, 10) == wanted;
      },
      seconds);
}

bool giveFocus(const std::string& window, int seconds) {
  // timeout keeps windowfocus --sync from blocking forever; waitForFocus then checks the focus
  // itself.
  runOrFail("timeout 10 xdotool windowfocus --sync " + window);
  return waitForFocus(window, seconds);
}

std::string waitForDrawnFrame(const std::filesystem::path& picture, const std::string& window,
                              int seconds) {
  bool drawn = false;
  eventually(
      [&] {
        // Returning true on a failed import ends the wait at once, since runOrFail already failed
        // the test; drawn stays false, so empty is returned.
        if (!runOrFail("import -window " + window + " '" + picture.string() + "'")) return true;
        // Each try overwrites the same file, so on success it holds the drawn frame.
        return drawn = isDrawnFrame(picture.string());
      },
      seconds);
  return drawn ? picture.string() : std::string();
}

bool waitForSlopeToMove(const std::filesystem::path& folder, const std::string& before,
                        int seconds) {
  const std::string now = (folder / "moving.png").string();
  long differing = -1;
  const bool moved = eventually(
      [&] {
        if (!runOrFail("import -window root '" + now + "'")) return true;
        differing = differingPixels(before, now);
        // A failed import or compare also stops the wait; differing is then not above the
        // threshold.
        return differing < 0 || differing > SLOPE_MOVED_PIXELS;
      },
      seconds);
  // moved alone is not enough, since those early stops also make eventually return true.
  return moved && differing > SLOPE_MOVED_PIXELS;
}

std::string screenPixel(int x, int y) {
  return pixelIn("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                 " -depth 8 txt:-");
}

bool drawnAt(int x, int y) {
  const std::string pixel = screenPixel(x, y);
  // The root is black, so any other colour was drawn; an unreadable pixel counts as not drawn.
  return !pixel.empty() && pixel != "#000000";
}

void holdKey(const std::string& key, int millis) {
  // Separate keydown and keyup runs keep the key down for millis, long enough for the simulation
  // to read it.
  runOrFail("xdotool keydown " + key);
  pause(millis);
  runOrFail("xdotool keyup " + key);
}

void pressKeys(const std::string& keys) { runOrFail("xdotool key " + keys); }

void closeMessageBox(const std::string& box) {
  runOrFail("timeout 10 xdotool windowfocus --sync " + box);
  runOrFail("xdotool key Return");
}

std::string windowSize(const std::string& window) {
  // shell drops standard error, so an unknown window yields no Width or Height and an empty
  // result.
  const std::string info = shell("xwininfo -id " + window);
  int width = 0, height = 0;
  const size_t w = info.find("Width: ");
  const size_t h = info.find("Height: ");
  if (w == std::string::npos || h == std::string::npos) return {};
  // The offsets skip the labels "Width: " (7 characters) and "Height: " (8).
  width = std::atoi(info.c_str() + w + 7);
  height = std::atoi(info.c_str() + h + 8);
  return std::to_string(width) + "x" + std::to_string(height);
}

namespace {

// The suite's server: one at a time in a test program.
XServer& suiteServer() {
  // A function-local static builds the server on first use and keeps it for the whole test
  // program; the suite hooks start and stop it.
  static XServer server({"-br"});
  return server;
}

}  // namespace

GameOnXvfb::GameOnXvfb(const std::string& folderName, std::string configProgram,
                       std::string dataFolder, GameFolder::Data how)
    : game_(folderName),
      configProgram_(std::move(configProgram)),
      dataFolder_(std::move(dataFolder)),
      how_(how) {}

void GameOnXvfb::SetUpTestSuite() { ASSERT_TRUE(suiteServer().start()) << "Xvfb did not start"; }

void GameOnXvfb::TearDownTestSuite() { suiteServer().stop(); }

// Each case gets its own data/ before the test body; configuring and starting are left to the
// test.
void GameOnXvfb::SetUp() { ASSERT_TRUE(game_.addData(dataFolder_, how_)); }

void GameOnXvfb::TearDown() {
  game_.kill();
  if (HasFailure()) game_.keep();
}

void GameOnXvfb::configure(const std::string& arguments) {
  // The config.log text is read only when the assertion fails.
  ASSERT_EQ(game_.configure(configProgram_, arguments), 0) << readWhole(game_ / "config.log");
}

void GameOnXvfb::waitUntilPlaying() {
  window_ = waitForWindow("Tarnavel 3D");
  ASSERT_FALSE(window_.empty()) << game_.errors();
  ASSERT_TRUE(waitForFocus(window_)) << "the game window never got the keyboard focus";
  // A fatal assertion here returns from this helper only; the test goes on unless it checks
  // HasFatalFailure().
  firstFrame_ = waitForDrawnFrame(game_ / "first_frame.png");
  ASSERT_FALSE(firstFrame_.empty()) << "nothing drawn\n" << game_.errors();
}

void GameOnXvfb::giveFocusAndWaitUntilDrawn() {
  window_ = waitForWindow("Tarnavel 3D");
  ASSERT_FALSE(window_.empty()) << game_.errors();
  ASSERT_TRUE(giveFocus(window_)) << "the game window does not have the keyboard focus";
  ASSERT_TRUE(eventually([] { return drawnAt(512, 80); }, GAME_SECONDS)) << "nothing drawn";
}

GameReport GameOnXvfb::waitForReport() {
  box_ = waitForWindow("FRAMERATE TEST");
  // EXPECT keeps going without a box, so the report line is still waited for and shown.
  EXPECT_FALSE(box_.empty()) << "no report box: the press was lost\n" << game_.errors();
  EXPECT_TRUE(eventually([&] { return parseGameReport(game_.output()).found; }, GAME_SECONDS))
      << game_.output();
  // Parsed again after the wait, so a report that never came returns found false.
  return parseGameReport(game_.output());
}

GameReport GameOnXvfb::escapeAndFinish() {
  holdKey("Escape");
  const GameReport report = waitForReport();
  // The box is closed only if it appeared; the game's exit is expected after that.
  if (!box_.empty()) closeMessageBox(box_);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
  return report;
}

}  // namespace testsupport
