// snapshot: renders the game's scene offscreen, in Mesa's software renderer, with the real
// initScene and renderFrame, and writes the picture as a PNG.
//
//   snapshot --data FOLDER [--seed N] [--size WxH] [--script FILE] [--frames N] --out FILE.png
//
// The models and textures come from FOLDER (the game's data/ folder), loaded as the game loads
// them. The run starts with initScene seeded with N (default 1); the script, in the replay
// driver's language (see tools/replay/replay_script.h), then runs against the game state, so a
// crash pose, a zoomed camera, the single-piece skier or a scrolled slope can be shown. Then
// N frames are drawn (default 1; each one may scroll the slope by a row) and the last one is
// written. Exit code 0 on success, 1 on any error, with a message on standard error.

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/viewport.h"
#include "game/game_state.h"
#include "game/scene.h"
#include "platform/headless/offscreen_gl.h"
#include "tools/replay/replay_script.h"
#include "tools/snapshot/picture_output.h"
#include "tools/snapshot/scene_setup.h"

namespace {

struct Options {
  std::string data;
  std::string out;
  std::string script;
  uint32_t seed = 1;
  int width = 1024;
  int height = 768;
  int frames = 1;
};

void usage() {
  std::cerr << "usage: snapshot --data FOLDER [--seed N] [--size WxH] [--script FILE] "
               "[--frames N] --out FILE.png\n";
}

bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& value) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0 && value <= max;
}

bool parseOptions(int argc, char* argv[], Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "snapshot: " << arg << " needs a value\n";
      return false;
    }
    const std::string value = argv[++i];
    unsigned long long n = 0;
    if (arg == "--data") {
      o.data = value;
    } else if (arg == "--out") {
      o.out = value;
    } else if (arg == "--script") {
      o.script = value;
    } else if (arg == "--seed") {
      if (!parseUnsigned(value, 0xFFFFFFFFull, n)) {
        std::cerr << "snapshot: --seed wants a whole number 0..4294967295, not \"" << value
                  << "\"\n";
        return false;
      }
      o.seed = static_cast<uint32_t>(n);
    } else if (arg == "--frames") {
      if (!parseUnsigned(value, 100000, n) || n == 0) {
        std::cerr << "snapshot: --frames wants a whole number 1..100000, not \"" << value << "\"\n";
        return false;
      }
      o.frames = static_cast<int>(n);
    } else if (arg == "--size") {
      const size_t x = value.find('x');
      unsigned long long w = 0, h = 0;
      if (x == std::string::npos || !parseUnsigned(value.substr(0, x), 8192, w) ||
          !parseUnsigned(value.substr(x + 1), 8192, h) || w == 0 || h == 0) {
        std::cerr << "snapshot: --size wants WIDTHxHEIGHT, each 1..8192, not \"" << value << "\"\n";
        return false;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else {
      std::cerr << "snapshot: unknown option " << arg << '\n';
      return false;
    }
  }
  if (o.data.empty() || o.out.empty()) {
    usage();
    return false;
  }
  return true;
}

// A script may `set` grid cells to anything; the frame indexes models with them.
bool gridIsDrawable() {
  for (int c = 0; c < GRID_COLUMNS; ++c)
    for (int r = 0; r < GRID_ROWS; ++r) {
      if (tileTree[c][r] < 0 || tileTree[c][r] > 10) {
        std::cerr << "snapshot: tileTree[" << c << "][" << r << "] is " << tileTree[c][r]
                  << "; a tree type is 0..10\n";
        return false;
      }
      if (tileVariant[c][r] < 0 || tileVariant[c][r] > 9) {
        std::cerr << "snapshot: tileVariant[" << c << "][" << r << "] is " << tileVariant[c][r]
                  << "; a snow variant is 0..9\n";
        return false;
      }
    }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  Options o;
  if (!parseOptions(argc, argv, o)) return 1;
  const std::string out = scenetools::absolutePath(o.out);

  ReplayScript script;
  if (!o.script.empty()) {
    std::ifstream in(o.script);
    if (!in) {
      std::cerr << "snapshot: cannot read " << o.script << '\n';
      return 1;
    }
    std::string error;
    if (!parseReplayScript(in, script, error)) {
      std::cerr << "snapshot: " << o.script << ": " << error << '\n';
      return 1;
    }
  }

  scenetools::DataFolder data;
  if (!data.enter(o.data, "snapshot")) return 1;
  // As in the game, the models are loaded before there is a context. Bitmap errors are message
  // boxes, which the headless backend prints on standard error.
  if (!scenetools::loadSceneModels("snapshot")) return 1;

  platform::headless::OffscreenGl gl(o.width, o.height);
  if (!gl.ok()) {
    std::cerr << "snapshot: no offscreen OpenGL context of " << o.width << "x" << o.height << '\n';
    return 1;
  }
  resizeViewport(o.width, o.height);  // the projection the window sets
  initSceneWithSeed(o.seed);

  ReplayRunner runner;
  runner.run(script, std::cout);
  if (!gridIsDrawable()) return 1;
  for (int i = 0; i < o.frames; ++i) renderFrame();

  return scenetools::writePicture(gl, out, "snapshot") ? 0 : 1;
}
