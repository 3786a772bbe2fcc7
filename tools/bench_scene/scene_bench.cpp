// scene_bench: a timed run of the real frame, like a timedemo. Renders N frames of renderFrame at
// 1024 x 768 from the generated data in Mesa's offscreen software renderer while a recorded
// input (Up held, a turn now and then) drives the simulation between frames, and times each
// frame to the end of its rasterisation (glFinish). Beside every such frame it draws the same
// frame again through the scene's own drawing (drawScene), with the same transforms and
// material changes, but each model from vertex arrays (one glDrawArrays per mesh, so one per
// snow tile, one per shadow model), as the limit of what the renderer could do with the same
// scene; the ratio of the two is the cost of immediate mode.
//
//   scene_bench [--data FOLDER] [--frames N] [--seed N]
//
// Defaults: the build's data folder, 200 frames, seed 1. Frames of the two kinds alternate, so
// that whatever else the machine is doing weighs on both alike.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/viewport.h"
#include "game/game_state.h"
#include "game/scene.h"
#include "game/simulation.h"
#include "game/virtual_keys.h"
#include "model/mesh_model.h"
#include "model/mesh_walk.h"
#include "platform/headless/offscreen_gl.h"
#include "tools/snapshot/scene_setup.h"

#ifndef TARNAVEL_DEFAULT_DATA
#define TARNAVEL_DEFAULT_DATA "data"
#endif

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;
constexpr const char* TOOL = "scene_bench";

// One model's triangles as an interleaved T2F_N3F_V3F array, meshes one after the other, in
// the order and with the skipping of MeshModel::render (model/mesh_walk.h).
struct ArrayMesh {
  const Material* material;  // null: drawn untextured with the current material
  GLint first;
  GLsizei count;
};
struct ArrayModel {
  std::vector<float> vertices;  // s, t, nx, ny, nz, x, y, z per corner
  std::vector<ArrayMesh> meshes;
  GLsizei corners = 0;
};

// Collects the walk's corners into an ArrayModel.
class ArrayBuilder {
 public:
  explicit ArrayBuilder(ArrayModel& out) : out_(out) {}
  void beginMesh(const Mesh&, const Material* material) {
    out_.meshes.push_back({material, out_.corners, 0});
  }
  void corner(const Triangle& t, int c, const Vertex& v) {
    const float* p = v.position;
    out_.vertices.insert(out_.vertices.end(), {t.s[c], t.t[c], t.normals[c][0], t.normals[c][1],
                                               t.normals[c][2], p[0], p[1], p[2]});
    ++out_.meshes.back().count;
    ++out_.corners;
  }
  void endMesh() {}

 private:
  ArrayModel& out_;
};

ArrayModel buildArrayModel(const MeshModel& m) {
  ArrayModel a;
  ArrayBuilder builder(a);
  meshwalk::walk(m, builder);
  return a;
}

// Lit, with the same material and texture changes as MeshModel::render, one call per mesh.
void drawArrays(const ArrayModel& a) {
  const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
  glInterleavedArrays(GL_T2F_N3F_V3F, 0, a.vertices.data());
  for (const ArrayMesh& mesh : a.meshes) {
    if (mesh.material == nullptr) {
      glDisable(GL_TEXTURE_2D);
    } else {
      const Material& mat = *mesh.material;
      glMaterialfv(GL_FRONT, GL_AMBIENT, mat.ambient);
      glMaterialfv(GL_FRONT, GL_DIFFUSE, mat.diffuse);
      glMaterialfv(GL_FRONT, GL_SPECULAR, mat.specular);
      glMaterialfv(GL_FRONT, GL_EMISSION, mat.emissive);
      glMaterialf(GL_FRONT, GL_SHININESS, mat.shininess);
      if (mat.textureName != 0) {
        glBindTexture(GL_TEXTURE_2D, mat.textureName);
        glEnable(GL_TEXTURE_2D);
      } else {
        glDisable(GL_TEXTURE_2D);
      }
    }
    glDrawArrays(GL_TRIANGLES, mesh.first, mesh.count);
  }
  if (textured)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
}

// Black and untextured, the whole model in one call.
void drawArraysShadow(const ArrayModel& a) {
  static const float black[4] = {0, 0, 0, 0};
  const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_2D);
  glMaterialfv(GL_FRONT, GL_AMBIENT, black);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, black);
  glMaterialfv(GL_FRONT, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT, GL_EMISSION, black);
  glInterleavedArrays(GL_T2F_N3F_V3F, 0, a.vertices.data());
  glDrawArrays(GL_TRIANGLES, 0, a.corners);
  if (textured) glEnable(GL_TEXTURE_2D);
}

// The scene's models as arrays, drawn in place of the model operations: the frame itself, with
// its camera, skier and slope, is the game's own (drawScene).
class ArrayDrawer final : public ModelDrawer {
 public:
  ArrayDrawer() {
    for (const SceneModel& model : sceneModels) {
      arrays_.emplace(*model.handle, buildArrayModel(**model.handle));
    }
  }
  void drawLit(const MeshModel& model) override { drawArrays(arrays_.at(&model)); }
  void drawShadow(const MeshModel& model) override { drawArraysShadow(arrays_.at(&model)); }

 private:
  std::unordered_map<const MeshModel*, ArrayModel> arrays_;
};

// The recorded input between two frames: twenty ticks (a frame every 20 ms of game time) with Up
// held, and Left or Right held in alternating stretches so the skier weaves down the slope.
void advanceGame(int frame) {
  const int stretch = (frame / 40) % 4;
  keys[KEY_UP].store(1);
  keys[KEY_LEFT].store(stretch == 1 ? 1 : 0);
  keys[KEY_RIGHT].store(stretch == 3 ? 1 : 0);
  for (int i = 0; i < 20; ++i) runLockedTick();
}

struct Summary {
  double fps, p50, p99;
};

Summary summarise(std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  double total = 0;
  for (double v : ms) total += v;
  auto pick = [&](double q) {
    const size_t i = std::min(ms.size() - 1, static_cast<size_t>(std::lround(q * (ms.size() - 1))));
    return ms[i];
  };
  return {1000.0 * ms.size() / total, pick(0.50), pick(0.99)};
}

int countTrees() {
  int n = 0;
  for (int g = 0; g < GRID_ROWS; ++g)
    for (int c = visibleInset(g); c <= GRID_COLUMNS - 1 - visibleInset(g); ++c)
      n += tileTree[c][g] != 0;
  return n;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string data = TARNAVEL_DEFAULT_DATA;
  int frames = 200;
  uint32_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s: %s needs a value\n", TOOL, arg.c_str());
      return 1;
    }
    const std::string value = argv[++i];
    char* end = nullptr;
    const unsigned long n = std::strtoul(value.c_str(), &end, 10);
    const bool number = !value.empty() && *end == '\0' && value[0] != '-';
    if (arg == "--data") {
      data = value;
    } else if (arg == "--frames" && number && n >= 1 && n <= 100000) {
      frames = static_cast<int>(n);
    } else if (arg == "--seed" && number && n <= 0xFFFFFFFFul) {
      seed = static_cast<uint32_t>(n);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--data FOLDER] [--frames 1..100000] [--seed 0..4294967295]\n", TOOL);
      return 1;
    }
  }

  scenetools::DataFolder folder;
  if (!folder.enter(data, TOOL) || !scenetools::loadSceneModels(TOOL)) return 1;
  platform::headless::OffscreenGl gl(WIDTH, HEIGHT);
  if (!gl.ok()) {
    std::fprintf(stderr, "%s: no offscreen OpenGL context\n", TOOL);
    return 1;
  }
  resizeViewport(WIDTH, HEIGHT);
  initSceneWithSeed(seed);

  ArrayDrawer arrays;

  std::vector<double> immediate(frames), limit(frames);
  long trees = 0;
  using Clock = std::chrono::steady_clock;
  for (int warm = 0; warm < 5; ++warm) {  // textures resident, caches and JIT warm
    renderFrame();
    drawScene(arrays);
    glFinish();
  }
  // Both kinds must draw the same picture for the comparison to mean anything.
  renderFrame();
  const std::vector<uint8_t> first = gl.readRgb();
  drawScene(arrays);
  const std::vector<uint8_t> second = gl.readRgb();
  size_t differing = 0;
  for (size_t i = 0; i < first.size(); i += 3) {
    for (size_t k = 0; k < 3; ++k) {
      if (std::abs(int(first[i + k]) - int(second[i + k])) > 2) {
        ++differing;
        break;
      }
    }
  }

  for (int f = 0; f < frames; ++f) {
    advanceGame(f);
    const auto t0 = Clock::now();
    renderFrame();
    glFinish();
    const auto t1 = Clock::now();
    drawScene(arrays);
    glFinish();
    const auto t2 = Clock::now();
    immediate[f] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    limit[f] = std::chrono::duration<double, std::milli>(t2 - t1).count();
    trees += countTrees();
  }
  keys[KEY_UP].store(0);
  keys[KEY_LEFT].store(0);
  keys[KEY_RIGHT].store(0);

  const Summary a = summarise(immediate), b = summarise(limit);
  std::printf("scene_bench: %dx%d, %d frames of each kind, %s\n", WIDTH, HEIGHT, frames,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf(
      "  scene per frame: 900 snow tiles, %.0f trees on average, skier lit and shadow; "
      "%d rows scrolled, %d crashes\n",
      double(trees) / frames, rowsCovered, crashCount);
  std::printf("  %-34s %8.1f fps   p50 %7.2f ms   p99 %7.2f ms\n", "renderFrame (immediate mode)",
              a.fps, a.p50, a.p99);
  std::printf("  %-34s %8.1f fps   p50 %7.2f ms   p99 %7.2f ms\n",
              "same geometry from vertex arrays", b.fps, b.p50, b.p99);
  std::printf(
      "  ratio immediate / arrays: %.2f at p50 (%.2f in mean frame time); the two "
      "pictures differ in %zu of %d pixels\n",
      a.p50 / b.p50, b.fps / a.fps, differing, WIDTH * HEIGHT);
  return 0;
}
