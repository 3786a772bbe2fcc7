// Playing the real game under a test's X server: the folder it plays from and its process, its
// shutdown report, the start and end of a case that plays it on Xvfb (GameOnXvfb), screenshots
// and their comparison, keys held through XTEST, the conditions that show the game ready for a
// press (focus, a drawn frame) and that show its effect (the slope moved), and the message box
// at the end. Test thread.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace testsupport {

// The limit of a wait on the game itself: it loads 24 models and draws in software. It only
// keeps a broken game from hanging the suite.
constexpr int GAME_SECONDS = 60;

// A scratch folder (ScratchFolder) that the real game plays from, as a player starts it from the
// folder holding data/ and the settings file, and the game's process: its output, its exit code.
// A game still running when this ends is killed first.
class GameFolder {
 public:
  // How data/ gets into the folder. A link to the generated data is enough to play; a test that
  // removes a file of it or watches with inotify which files the game opens needs a copy (a
  // removal through the link would reach the build's own data, and inotify would watch the
  // build's folder, which other programs read too).
  enum class Data { Linked, Copied };

  // `name` names the folder: "/tmp/tarnavel_<name>_XXXXXX".
  explicit GameFolder(const std::string& name) : folder_(name) {}
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;
  ~GameFolder() { kill(); }

  // False when the folder could not be made.
  bool made() const { return folder_.made(); }
  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }
  // Leaves the folder in place at the end (a failed test's output and screenshots).
  void keep() { folder_.keep(); }

  // Puts the game's data (the folder `dataFolder`) in as data/; false when it cannot.
  bool addData(const std::string& dataFolder, Data how);

  // Writes the settings file the way a player does: runs `configProgram` with `arguments` in the
  // folder, its output in config.log there. Its exit code.
  int configure(const std::string& configProgram, const std::string& arguments);

  // Starts `arguments` (a program's path first: the game, or a launcher of it) in the folder,
  // its output in NAME.out and NAME.err there; output() and errors() read those. Does not wait.
  // False when it could not be started. Its XDG_STATE_HOME is stateHome(), so the game's log
  // never lands in the real home's state folder.
  bool start(const std::vector<std::string>& arguments, const std::string& name = "game");

  // The state folder the game is started with (XDG_STATE_HOME): "state" in the folder unless
  // set otherwise; the game keeps its log in tarnavel/ there.
  const std::filesystem::path& stateHome() const { return stateHome_; }
  void setStateHome(const std::filesystem::path& folder) { stateHome_ = folder; }

  // Whether the game still runs. Once it has ended its exit code is kept for finish().
  bool running();

  // Waits up to `seconds` for the game to end: its exit code, 128 + the signal that ended it, or
  // -1 when it did not end (it is then killed).
  int finish(int seconds = GAME_SECONDS);

  // Ends a game still running, at once.
  void kill();

  // The game's process; -1 when none runs.
  pid_t pid() const { return pid_; }
  std::string output() const;
  std::string errors() const;

 private:
  ScratchFolder folder_;
  std::filesystem::path stateHome_ = folder_ / "state";
  std::string name_ = "game";
  pid_t pid_ = -1;
  int exitCode_ = -1;  // once running() has seen the game end
};

// What the shutdown report said ("FPS: %f  Offtas: %d  Distance covered: %d").
struct GameReport {
  bool found = false;
  double fps = 0;
  int crashes = -1;
  int rows = -1;
};
GameReport parseGameReport(const std::string& text);

// The settings of a full-screen run in the one mode of the tests' Xvfb: 1024 x 768 at 32 bits,
// at the display's own rate (the configuration program's arguments).
constexpr const char* XVFB_MODE_SETTINGS = "--resolution 1024x768 --depth 32 --refresh default";

// The start of every case that plays the real game on Xvfb: one server for the suite, with a
// black root window (-br), so that anything else on screen was drawn; each case a GameFolder
// of its own (game_) with the generated data in it. A game still running at the end of a case
// is killed, and a failed case keeps its folder (output, screenshots) to look at. A fixture that
// sets up more calls these SetUp and TearDown from its own.
class GameOnXvfb : public ::testing::Test {
 protected:
  // `folderName` names the case's folder (GameFolder); `configProgram` is the configuration
  // program configure() runs; `dataFolder` is the generated data, put in the folder `how`.
  GameOnXvfb(const std::string& folderName, std::string configProgram, std::string dataFolder,
             GameFolder::Data how = GameFolder::Data::Linked);

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Writes the settings file with the configuration program and `arguments`, as a player does;
  // a fatal failure, with what the program said, when it fails.
  void configure(const std::string& arguments);

  // Waits for the game window (window_), for it to hold the keyboard focus (the game takes it
  // itself) and for a drawn frame on screen, kept as firstFrame_ (first_frame.png): from then
  // on the game sees every press, and the frame is the "before" picture of the slope standing
  // still. A fatal failure when any of them does not come.
  void waitUntilPlaying();

  // Waits for the game window (window_), gives it the keyboard focus and waits until the game
  // has drawn at the top of the screen (the root is black): from then on a key pressed once is
  // taken. A fatal failure when any of them does not come.
  void giveFocusAndWaitUntilDrawn();

  // Waits for the report box (box_) and for the report's line on standard output, and returns
  // the report; a failure for each that does not come (the press that ends the run was lost).
  GameReport waitForReport();

  // Escape, the report, its box closed and the game's end with exit code 0 (each a failure
  // when it does not come); the report.
  GameReport escapeAndFinish();

  GameFolder game_;
  std::string window_;
  std::string firstFrame_;
  std::string box_;

 private:
  std::string configProgram_;
  std::string dataFolder_;
  GameFolder::Data how_;
};

// Every helper below that runs a program (import, compare, convert, xdotool, xwininfo) fails the
// running test, with what it ran, when the program fails or says nothing it can read: a broken
// tool never looks like a picture that did not change or a key that was pressed.

// A screenshot of the whole screen (window "root") or of one window, as PNG; returns the path.
std::string screenshot(const std::filesystem::path& path, const std::string& window = "root");

// How many pixels two pictures of one size differ in; -1 (and a failure) when they cannot be
// compared.
long differingPixels(const std::string& a, const std::string& b);

// The root-mean-square difference of two pictures of one size, 0 (same) to 1; -1 (and a
// failure) when they cannot be compared.
double pictureDistance(const std::string& a, const std::string& b);

// One pixel of a picture file as "#RRGGBB"; empty (and a failure) when it cannot be read.
std::string pixelOf(const std::string& picture, int x, int y);

// Whether a picture shows more than one colour: a frame the game drew, where a black root
// window, a cleared window or a screen not yet drawn is one colour. False (and a failure) when
// it cannot be read.
bool isDrawnFrame(const std::string& picture);

// Holds a key (an X key name such as "Up") for `millis`, once, through XTEST: the simulation
// reads the key table once a millisecond. The game sees every press made once its window holds
// the focus (waitForFocus) and a frame is on screen (waitForDrawnFrame); a lost press fails the
// test where its effect is waited for.
void holdKey(const std::string& key, int millis = 100);

// Presses `keys` (xdotool key syntax, e.g. "alt+F4"), once.
void pressKeys(const std::string& keys);

// The id of a viewable window whose title contains `title`, once there is one; empty when none
// came within `seconds`.
std::string waitForWindow(const std::string& title, int seconds = GAME_SECONDS);

// Waits until the X server gives `window` the keyboard focus (the game takes it itself; without
// a window manager nothing else moves it). False when it did not within `seconds`.
bool waitForFocus(const std::string& window, int seconds = 20);

// Gives `window` the keyboard focus (xdotool windowfocus, once) and waits until it has it.
bool giveFocus(const std::string& window, int seconds = 20);

// Takes screenshots of `window` into `picture` until one is a drawn frame (isDrawnFrame); the
// picture's path, or empty when none came within `seconds`. The "before" picture a test
// compares with is one of these.
std::string waitForDrawnFrame(const std::filesystem::path& picture,
                              const std::string& window = "root", int seconds = GAME_SECONDS);

// The pixels that differ between two frames of a moving slope: a skier standing still differs
// only in its head looking around (a few thousand pixels at 1024 x 768), a scrolling slope in
// most of the screen.
constexpr long SLOPE_MOVED_PIXELS = 10000;

// Takes screenshots (into `folder`, moving.png) until the screen differs from the drawn frame
// `before` in more than SLOPE_MOVED_PIXELS: the slope moved. False when it did not within
// `seconds`.
bool waitForSlopeToMove(const std::filesystem::path& folder, const std::string& before,
                        int seconds = 20);

// One pixel of the screen as "#RRGGBB"; empty (and a failure) when it cannot be read.
std::string screenPixel(int x, int y);

// Whether the pixel (x, y) of the screen shows something drawn: the tests' X servers start with
// a black root window (-br).
bool drawnAt(int x, int y);

// Gives the message box the focus and presses Return, as a player closes it.
void closeMessageBox(const std::string& box);

// The client size of a window as "WIDTHxHEIGHT" (from xwininfo); empty when it has none.
std::string windowSize(const std::string& window);

}  // namespace testsupport
