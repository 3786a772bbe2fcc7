// preview: looks at the game's art the way the game draws it. Models are loaded with
// Ms3dModel::load and drawn with MeshModel::render and MeshModel::renderShadow in an offscreen
// Mesa context, under the game's fixed lighting (default light 0 from the viewer, light 1 black,
// no colour material, back faces culled), and written as PNG pictures.
//
//   preview ROOT sheet OUT.png                 all 15 model files, one cell each, labelled
//   preview ROOT model FILE.ms3d OUT.png [TEX] one model from four angles (TEX overrides textures)
//   preview ROOT scene OUT.png                 the first frame of a run (seed 1), drawn by the
//                                              game's own renderFrame
// ROOT is the folder holding data/ (the build folder after a build). The scene's 24 models are
// loaded first, as the game loads them (game/scene.h); the snow under every view is theirs.
#include <unistd.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define STB_EASY_FONT_IMPLEMENTATION
#include <stb/stb_easy_font.h>

#include "app/viewport.h"
#include "game/scene.h"
#include "model/mesh_model.h"
#include "model/ms3d_model.h"
#include "platform/headless/headless.h"
#include "platform/headless/offscreen_gl.h"
#include "tools/snapshot/picture_output.h"
#include "tools/snapshot/scene_setup.h"

namespace {

struct Box {
  float lo[3] = {1e9f, 1e9f, 1e9f};
  float hi[3] = {-1e9f, -1e9f, -1e9f};
  void add(const float p[3]) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
  void add(const Box& b) {
    add(b.lo);
    add(b.hi);
  }
  float radius() const {
    float d = 0;
    for (int i = 0; i < 3; ++i) d += (hi[i] - lo[i]) * (hi[i] - lo[i]);
    return 0.5f * std::sqrt(d);
  }
};

Box boundsOf(const MeshModel& m) {
  Box b;
  for (int i = 0; i < m.vertexCount; ++i) b.add(m.vertices[i].position);
  return b;
}

std::unique_ptr<Ms3dModel> loadModel(const std::string& file, const char* textureOverride) {
  auto m = std::make_unique<Ms3dModel>();
  if (!m->load(file.c_str(), textureOverride)) {
    std::fprintf(stderr, "preview: cannot load %s\n", file.c_str());
    return nullptr;
  }
  return m;  // load() has made the textures: the context is already current
}

// The fixed state the game sets up once before its first frame, the scene's textures, and a
// scissor so that each cell clears only itself (every cell sets its own clear colour).
void setGameState() {
  setFixedGlState();
  loadSceneTextures();
  glEnable(GL_SCISSOR_TEST);
}

// A patch of the game's snow tiles around the origin, with the origin at a tile's centre as
// trees stand.
void drawSnowPatch(int half) {
  for (int z = -half; z <= half; ++z)
    for (int x = -half; x <= half; ++x) {
      glPushMatrix();
      glTranslatef(x - 0.5f, 0, z - 0.5f);
      snowModels[(x * 7 + z * 3 + 100) % 10]->render();
      glPopMatrix();
    }
}

void beginCell(int x, int y, int w, int h, float r, float g, float b) {
  glViewport(x, y, w, h);
  glScissor(x, y, w, h);
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A camera `distance` away, looking down by `elevation` degrees at `centre`, the scene turned
// by `turn` degrees about the vertical. Elevation 45 and turn 0 is how the game sees the slope:
// from behind and above, the skier facing away.
void camera(int w, int h, float distance, float elevation, float turn, const float centre[3]) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(w) / h, 0.05, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -distance);
  glRotatef(elevation, 1, 0, 0);
  glRotatef(turn, 0, 1, 0);
  glTranslatef(-centre[0], -centre[1], -centre[2]);
}

// The shadow as the game casts it: the figure flattened just above the snow.
void drawShadow(const MeshModel& m) {
  glPushMatrix();
  glTranslatef(0, 0.001f, 0);
  glScalef(1, 0, 1);
  m.renderShadow();
  glPopMatrix();
}

void label(int x, int y, int w, int h, const std::string& text) {
  static char buffer[60000];
  int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer,
                                  sizeof buffer);
  glViewport(x, y, w, h);
  glScissor(x, y, w, h);
  scenetools::beginFlatDrawing();
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(6, 6, 0);
  glScalef(2, 2, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 16, buffer);
  glColor3f(0, 0, 0);  // a dark outline keeps the text readable over snow
  glTranslatef(0.5f, 0.5f, 0);
  glDrawArrays(GL_QUADS, 0, quads * 4);
  glTranslatef(-0.5f, -0.5f, 0);
  glColor3f(1, 1, 1);
  glDrawArrays(GL_QUADS, 0, quads * 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  scenetools::endFlatDrawing();
}

bool writePng(const platform::headless::OffscreenGl& gl, const std::string& path) {
  if (!scenetools::writePicture(gl, path, "preview")) return false;
  std::printf("wrote %s\n", path.c_str());
  return true;
}

bool isSkierFile(const std::string& name) { return name.find("Skier") != std::string::npos; }

// The name of a model file without its folder and extension ("data/Tree1.ms3d" gives "Tree1").
std::string baseName(const std::string& file) {
  const size_t slash = file.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return file.substr(start, file.rfind('.') - start);
}

// One cell per model file of the scene, in the order the game loads them; a file loaded more
// than once (the snow tile) shows its first model.
int contactSheet(const std::string& out) {
  const int cell = 256, columns = 5;
  std::vector<std::string> names;
  std::vector<const MeshModel*> models;
  for (const SceneModel& entry : sceneModels) {
    const std::string name = baseName(entry.fileName);
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    models.push_back(*entry.handle);
  }
  const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
  platform::headless::OffscreenGl gl(cell * columns, cell * rows);
  if (!gl.ok()) return 1;
  setGameState();

  // Trees share one framing so their sizes compare; so do the skier's pieces.
  Box trees, skier;
  for (size_t i = 0; i < names.size(); ++i)
    (isSkierFile(names[i]) ? skier : trees).add(boundsOf(*models[i]));

  for (size_t i = 0; i < names.size(); ++i) {
    int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    int x = col * cell, y = (rows - 1 - row) * cell;
    beginCell(x, y, cell, cell, 0.16f, 0.2f, 0.27f);
    const MeshModel& m = *models[i];
    if (&m == snowModels[0]) {
      const float centre[3] = {0.5f, 0, 0.5f};
      camera(cell, cell, 2.4f, 45, 0, centre);
      m.render();
    } else {
      const Box& frame = isSkierFile(names[i]) ? skier : trees;
      const float centre[3] = {0, 0.45f * frame.hi[1], 0};
      camera(cell, cell, frame.radius() * 2.5f, 45, 0, centre);
      drawSnowPatch(1);
      m.render();
      if (isSkierFile(names[i])) drawShadow(m);
    }
    label(x, y, cell, cell, names[i] + " " + std::to_string(m.triangleCount) + " tri");
  }
  return writePng(gl, out) ? 0 : 1;
}

int modelViews(const std::string& file, const std::string& out, const char* textureOverride) {
  const int cell = 320;
  platform::headless::OffscreenGl gl(cell * 2, cell * 2);
  if (!gl.ok()) return 1;
  setGameState();
  std::unique_ptr<Ms3dModel> m = loadModel(file, textureOverride);
  if (!m) return 1;
  Box b = boundsOf(*m);
  const float centre[3] = {0.5f * (b.lo[0] + b.hi[0]), 0.5f * (b.lo[1] + b.hi[1]),
                           0.5f * (b.lo[2] + b.hi[2])};
  struct View {
    const char* name;
    float elevation, turn;
  };
  const View views[4] = {{"game view: behind, 45 above", 45, 0},
                         {"the skier's left, 20 above", 20, -90},
                         {"from the front, 15 above", 15, 180},
                         {"three quarters, 70 above", 70, 35}};
  for (int i = 0; i < 4; ++i) {
    int x = (i % 2) * cell, y = (1 - i / 2) * cell;
    beginCell(x, y, cell, cell, 0.16f, 0.2f, 0.27f);
    camera(cell, cell, std::max(b.radius(), 0.3f) * 2.7f, views[i].elevation, views[i].turn,
           centre);
    drawSnowPatch(1);
    m->render();
    drawShadow(*m);
    label(x, y, cell, cell, views[i].name);
  }
  return writePng(gl, out) ? 0 : 1;
}

// The first frame of a run, exactly as the game draws it: initScene with seed 1 under the
// window's projection, then renderFrame.
int scene(const std::string& out) {
  platform::headless::OffscreenGl gl(800, 600);
  if (!gl.ok()) return 1;
  resizeViewport(800, 600);
  initSceneWithSeed(1);
  renderFrame();
  return writePng(gl, out) ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: preview ROOT sheet OUT.png\n"
               "       preview ROOT model FILE.ms3d OUT.png [TEXTURE.bmp]\n"
               "       preview ROOT scene OUT.png\n"
               "ROOT is the folder that holds data/.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  // Output paths are taken before moving into ROOT, where the models find data/.
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return 1;
  auto outPath = [&cwd](const std::string& p) {
    return p.empty() || p[0] == '/' ? p : std::string(cwd) + "/" + p;
  };
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "preview: cannot enter %s\n", argv[1]);
    return 1;
  }
  const std::string mode = argv[2];
  const bool known = ((mode == "sheet" || mode == "scene") && argc == 4) ||
                     (mode == "model" && (argc == 5 || argc == 6));
  if (!known) return usage();
  // As in the game, the models are loaded before there is a context; each mode makes the
  // textures once its context is current.
  if (!scenetools::loadSceneModels("preview")) return 1;
  if (mode == "sheet" && argc == 4) return contactSheet(outPath(argv[3]));
  if (mode == "scene" && argc == 4) return scene(outPath(argv[3]));
  if (mode == "model" && (argc == 5 || argc == 6)) {
    std::string file = argv[3];
    if (file.find('/') == std::string::npos) file = "data/" + file;
    return modelViews(file, outPath(argv[4]), argc == 6 ? argv[5] : nullptr);
  }
  return usage();
}
