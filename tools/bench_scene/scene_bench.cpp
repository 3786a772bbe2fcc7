// scene_bench: a timed run of the real frame, like a timedemo. Renders N frames of renderFrame at
// 1024 x 768 from the generated data in Mesa's offscreen software renderer while a recorded
// input (Up held, a turn now and then) drives the simulation between frames, and times each
// frame to the end of its rasterisation (glFinish). Beside every such frame it draws the same
// geometry, with the same transforms and material changes, from vertex arrays (one
// glDrawArrays per mesh, so one per snow tile, one per shadow model), as the limit of what the
// renderer could do with the same scene; the ratio of the two is the cost of immediate mode.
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
#include <mutex>
#include <string>
#include <vector>

#include "app/viewport.h"
#include "game/game_state.h"
#include "game/scene.h"
#include "game/simulation.h"
#include "game/virtual_keys.h"
#include "model/mesh_model.h"
#include "platform/headless/offscreen_gl.h"
#include "tools/snapshot/scene_setup.h"

#ifndef TARNAVEL_DEFAULT_DATA
#define TARNAVEL_DEFAULT_DATA "data"
#endif

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;
constexpr const char* TOOL = "scene_bench";

// One model's triangles as an interleaved T2F_N3F_V3F array, meshes one after the other.
struct ArrayMesh {
  int materialIndex;
  GLint first;
  GLsizei count;
};
struct ArrayModel {
  const MeshModel* source = nullptr;
  std::vector<float> vertices;  // s, t, nx, ny, nz, x, y, z per corner
  std::vector<ArrayMesh> meshes;
  GLsizei corners = 0;
};

ArrayModel buildArrayModel(const MeshModel& m) {
  ArrayModel a;
  a.source = &m;
  for (int i = 0; i < m.meshCount; ++i) {
    const Mesh& mesh = m.meshes[i];
    ArrayMesh out{mesh.materialIndex, a.corners, 0};
    for (int k = 0; k < mesh.triangleCount; ++k) {
      const int ti = mesh.triangleIndices[k];
      if (ti < 0 || ti >= m.triangleCount) continue;
      const Triangle& t = m.triangles[ti];
      bool inside = true;  // skipped whole, as the model's own drawing does
      for (int vi : t.vertexIndices) inside = inside && vi >= 0 && vi < m.vertexCount;
      if (!inside) continue;
      for (int c = 0; c < 3; ++c) {
        const float* p = m.vertices[t.vertexIndices[c]].position;
        a.vertices.insert(a.vertices.end(), {t.s[c], t.t[c], t.normals[c][0], t.normals[c][1],
                                             t.normals[c][2], p[0], p[1], p[2]});
      }
      out.count += 3;
    }
    a.corners += out.count;
    a.meshes.push_back(out);
  }
  return a;
}

// Lit, with the same material and texture changes as MeshModel::render, one call per mesh.
void drawArrays(const ArrayModel& a) {
  const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
  glInterleavedArrays(GL_T2F_N3F_V3F, 0, a.vertices.data());
  for (const ArrayMesh& mesh : a.meshes) {
    if (mesh.materialIndex < 0 || mesh.materialIndex >= a.source->materialCount) {
      glDisable(GL_TEXTURE_2D);
    } else {
      const Material& mat = a.source->materials[mesh.materialIndex];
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
  if (textured) glEnable(GL_TEXTURE_2D); else glDisable(GL_TEXTURE_2D);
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

struct ArrayScene {
  ArrayModel snow[10], trees[10], body, head, leg, single;
};

using ArrayDraw = void (*)(const ArrayModel&);

void drawFigure(const ArrayScene& s, ArrayDraw draw) {
  if (articulatedSkier == 0) {
    draw(s.single);
    return;
  }
  draw(s.body);
  glPushMatrix();
  glTranslatef(0.0f, 0.54f, -0.175f);
  glRotatef(-25.0f, 1.0f, 0.0f, 0.0f);
  if (headPitch != 0.0f) glRotatef(headPitch, 1.0f, 0.0f, 0.0f);
  glRotatef(-heading, 0.0f, 1.0f, 0.0f);
  if (headYaw != 0.0f) glRotatef(headYaw, 0.0f, 1.0f, 0.0f);
  draw(s.head);
  glPopMatrix();
  for (int side = 0; side < 2; ++side) {
    glPushMatrix();
    glTranslatef(side == 0 ? 0.063f : -0.063f, 0.0f, -0.089f);
    glRotatef(side == 0 ? legYawRight : legYawLeft, 0.0f, 1.0f, 0.0f);
    draw(s.leg);
    glPopMatrix();
  }
}

// The frame of renderFrame, with the same transforms, from the arrays. Single thread: reads the
// state directly.
void drawArrayFrame(const ArrayScene& s) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  gluLookAt(0.0, 0.0, cameraDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  glTranslatef((skierX + 0.5f) * ((cameraDistance - 20.0f) * 0.1f),
               (cameraDistance - 20.0f) * -1.0f * 0.33333334f, 0.0f);
  glRotatef(45.0f, 1.0f, 0.0f, 0.0f);
  for (int pass = 0; pass < 2; ++pass) {
    glPushMatrix();
    glTranslatef(skierX + 0.5f, 0.0f, 6.0f);
    if (crashTimer == 0) {
      glRotatef(heading, 0.0f, 1.0f, 0.0f);
    } else {
      glRotatef(pass == 0 ? crashTilt : -crashTilt, 1.0f, 0.0f, 0.0f);
    }
    if (pass == 1) {
      glTranslatef(0.0f, 0.001f, 0.0f);
      glScalef(1.0f, 0.0f, 1.0f);
    }
    drawFigure(s, pass == 0 ? drawArrays : drawArraysShadow);
    glPopMatrix();
  }
  glTranslatef(-20.5f, 0.0f, scrollOffset * 0.1f - 21.5f);
  for (int g = 0; g < GRID_ROWS; ++g) {
    const int h = g / 3;
    if (h > 0) glTranslatef(static_cast<float>(h), 0.0f, 0.0f);
    for (int c = h; c <= GRID_COLUMNS - 1 - h; ++c) {
      glTranslatef(1.0f, 0.0f, 0.0f);
      drawArrays(s.snow[tileVariant[c][g]]);
      if (tileTree[c][g] != 0) {
        glTranslatef(0.5f, 0.0f, 0.5f);
        drawArrays(s.trees[tileTree[c][g] - 1]);
        glTranslatef(-0.5f, 0.0f, -0.5f);
      }
    }
    glTranslatef(-static_cast<float>(GRID_COLUMNS - h), 0.0f, 1.0f);
  }
}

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
    for (int c = g / 3; c <= GRID_COLUMNS - 1 - g / 3; ++c) n += tileTree[c][g] != 0;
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
                   "usage: %s [--data FOLDER] [--frames 1..100000] [--seed 0..4294967295]\n",
                   TOOL);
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

  ArrayScene arrays;
  for (int i = 0; i < 10; ++i) {
    arrays.snow[i] = buildArrayModel(*snowModels[i]);
    arrays.trees[i] = buildArrayModel(*treeModels[i]);
  }
  arrays.body = buildArrayModel(*skierBodyModel);
  arrays.head = buildArrayModel(*skierHeadModel);
  arrays.leg = buildArrayModel(*skierLegModel);
  arrays.single = buildArrayModel(*skierSingleModel);

  std::vector<double> immediate(frames), limit(frames);
  long trees = 0;
  using Clock = std::chrono::steady_clock;
  for (int warm = 0; warm < 5; ++warm) {  // textures resident, caches and JIT warm
    renderFrame();
    drawArrayFrame(arrays);
    glFinish();
  }
  // Both kinds must draw the same picture for the comparison to mean anything.
  renderFrame();
  const std::vector<uint8_t> first = gl.readRgb();
  drawArrayFrame(arrays);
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
    drawArrayFrame(arrays);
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
  std::printf("  scene per frame: 900 snow tiles, %.0f trees on average, skier lit and shadow; "
              "%d rows scrolled, %d crashes\n",
              double(trees) / frames, rowsCovered, crashCount);
  std::printf("  %-34s %8.1f fps   p50 %7.2f ms   p99 %7.2f ms\n",
              "renderFrame (immediate mode)", a.fps, a.p50, a.p99);
  std::printf("  %-34s %8.1f fps   p50 %7.2f ms   p99 %7.2f ms\n",
              "same geometry from vertex arrays", b.fps, b.p50, b.p99);
  std::printf("  ratio immediate / arrays: %.2f at p50 (%.2f in mean frame time); the two "
              "pictures differ in %zu of %d pixels\n",
              a.p50 / b.p50, b.fps / a.fps, differing, WIDTH * HEIGHT);
  return 0;
}
