// icon_render: the game's desktop icon, drawn from the game's own models (the four-piece skier in a
// turn on a patch of snow, two trees behind) in Mesa's offscreen renderer under the game's
// lighting, on a rounded square of evening sky with transparent corners.
//
//   icon_render ROOT OUTDIR SIZE...
//
// ROOT is the folder holding data/ (the build folder). For each SIZE it writes
// OUTDIR/SIZExSIZE/apps/tarnavel.png, the layout of the freedesktop "hicolor" icon theme. The
// picture is drawn once, large, and each size is averaged down from it, so small icons are
// smooth rather than aliased. Exit code 0, or 1 with a message on standard error.
#include <unistd.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scene.h"
#include "model/mesh_model.h"
#include "platform/headless/offscreen_gl.h"
#include "tools/snapshot/picture_output.h"

namespace {

constexpr int DRAWN_SIZE = 768;  // the picture every size is averaged down from

// The sky: a vertical gradient over the whole picture, drawn without depth.
void drawSky() {
  scenetools::beginFlatDrawing();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_QUADS);
  glColor3f(0.55f, 0.75f, 0.95f);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glColor3f(0.12f, 0.28f, 0.55f);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  scenetools::endFlatDrawing();
  glColor3f(1, 1, 1);
}

// The skier as the game draws it, in a turn: heading into it, legs swung into it.
constexpr int ICON_SNOW[3] = {0, 3, 6};  // snow tiles with Snow1, Snow4 and Snow7
constexpr int ICON_TREES[2] = {0, 2};    // trees of types 1 and 3
constexpr SkierPose ICON_POSE = {20.0f, 0.0f, 0.0f, 18.0f, 12.0f, 1};

// The skier turned by its heading, lit or as its shadow.
void drawSkier(bool shadow) {
  glPushMatrix();
  glRotatef(ICON_POSE.heading, 0, 1, 0);
  drawSkierFigure(ICON_POSE, immediateDrawer(), shadow);
  glPopMatrix();
}

void drawIconScene() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawSky();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, 1.0, 0.1, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // From in front of the skier, a little to its left and above.
  glTranslatef(0, 0, -3.5f);
  glRotatef(32, 1, 0, 0);
  glRotatef(200, 0, 1, 0);
  glTranslatef(0, -0.5f, 0);

  for (int z = -4; z <= 3; ++z) {
    for (int x = -4; x <= 4; ++x) {
      glPushMatrix();
      glTranslatef(x - 0.5f, 0, z - 0.5f);
      snowModels[ICON_SNOW[(x * 7 + z * 3 + 99) % 3]]->render();
      glPopMatrix();
    }
  }
  const float treeAt[2][3] = {{0.75f, 0, 1.1f}, {-0.85f, 0, 1.6f}};
  for (int i = 0; i < 2; ++i) {
    glPushMatrix();
    glTranslatef(treeAt[i][0], treeAt[i][1], treeAt[i][2]);
    glScalef(0.55f, 0.55f, 0.55f);
    treeModels[ICON_TREES[i]]->render();
    glPopMatrix();
  }
  drawSkier(false);
  glPushMatrix();
  glTranslatef(0, 0.002f, 0);
  glScalef(1, 0, 1);
  drawSkier(true);
  glPopMatrix();
  glFinish();
}

// Coverage of pixel (x, y) of a size x size rounded square with corner radius r (supersampled
// 4 x 4), for the alpha channel.
float roundedSquareCoverage(int x, int y, int size, float r) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
      const float cx = std::clamp(px, r, size - r), cy = std::clamp(py, r, size - r);
      if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r) ++inside;
    }
  }
  return inside / 16.0f;
}

// The drawn picture (RGBA, bottom row first) averaged down to size x size, top row first, with
// the rounded square as its alpha.
std::vector<uint8_t> iconOfSize(const std::vector<uint8_t>& drawn, int size) {
  std::vector<uint8_t> icon(static_cast<size_t>(size) * size * 4);
  const double scale = double(DRAWN_SIZE) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int x0 = int(x * scale), x1 = std::max(x0 + 1, int((x + 1) * scale));
      const int y0 = int(y * scale), y1 = std::max(y0 + 1, int((y + 1) * scale));
      double sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const int row = DRAWN_SIZE - 1 - sy;  // drawn bottom row first
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = &drawn[(static_cast<size_t>(row) * DRAWN_SIZE + sx) * 4];
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      const double n = double(x1 - x0) * (y1 - y0);
      uint8_t* out = &icon[(static_cast<size_t>(y) * size + x) * 4];
      for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::lround(sum[c] / n));
      out[3] = uint8_t(std::lround(255 * roundedSquareCoverage(x, y, size, size * 0.18f)));
    }
  }
  return icon;
}

int usage() {
  std::fprintf(stderr,
               "usage: icon_render ROOT OUTDIR SIZE...\n"
               "ROOT is the folder that holds data/; sizes 16 to 768.\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || size < 16 || size > DRAWN_SIZE) return usage();
    sizes.push_back(int(size));
  }
  namespace fs = std::filesystem;
  const fs::path outDir = fs::absolute(argv[2]);
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "icon_render: cannot enter %s\n", argv[1]);
    return 1;
  }

  platform::headless::OffscreenGl gl(DRAWN_SIZE, DRAWN_SIZE);
  if (!gl.ok()) {
    std::fprintf(stderr, "icon_render: no offscreen OpenGL context\n");
    return 1;
  }
  if (const SceneModel* failed = loadSceneModels()) {
    std::fprintf(stderr, "icon_render: cannot load %s\n", failed->fileName);
    return 1;
  }
  setFixedGlState();
  drawIconScene();
  const std::vector<uint8_t> drawn = gl.readRgba();

  for (int size : sizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const fs::path folder = outDir / name / "apps";
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string file = (folder / "tarnavel.png").string();
    const std::vector<uint8_t> icon = iconOfSize(drawn, size);
    if (!scenetools::writePng(file, size, size, 4, icon, false, "icon_render")) return 1;
  }
  return 0;
}
