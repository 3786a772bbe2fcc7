// The scene: the 24 models and their handles, the start of a run, and the drawing of one frame.
// Main thread only, with the rendering context current where drawing is involved.
#pragma once

#include <cstdint>

class MeshModel;

// The model handles. Filled by loadSceneModels before any window exists, never freed.
extern MeshModel* snowModels[10];  // snowModels[v] draws a snow tile of variant v
extern MeshModel* treeModels[10];  // treeModels[t - 1] draws a tree of type t
extern MeshModel* skierBodyModel;
extern MeshModel* skierHeadModel;
extern MeshModel* skierLegModel;
extern MeshModel* skierSingleModel;

// One model of the scene: the handle it goes into, the file it is read from (below the working
// folder, "data/..."), and the texture file that replaces every material's own (null: keep the
// file's own).
struct SceneModel {
  MeshModel** handle;
  const char* fileName;
  const char* textureOverride;
};

constexpr int SCENE_MODEL_COUNT = 24;

// Every model of the scene in the order it is loaded and its textures are made: the ten snow
// tiles (one file, textures "Snow1.bmp".."Snow10.bmp"), the ten trees, then the skier's head,
// leg, body and single-piece figure.
extern const SceneModel sceneModels[SCENE_MODEL_COUNT];

// Creates each model of sceneModels in turn, stores it in its handle and then loads it, so a
// handle holds its model even when the load fails; stops at the first model that will not load.
// Returns null when all 24 loaded, otherwise the entry that failed (its handle holds the empty
// model; the handles after it are left as they were). Main thread. Without a current context
// the textures are only checked; initScene makes them.
const SceneModel* loadSceneModels();

// Makes the textures of all 24 models again (MeshModel::loadTextures), in the order of
// sceneModels. Main thread, context current, every handle holding a model.
void loadSceneTextures();

// Resets the run, generates the slope, reloads every model's textures and sets the fixed GL
// state, with the random generator seeded from the calendar time in whole seconds. Called once,
// as the window is made, with the context current and the projection set, before the simulation
// timer starts. Every handle must hold a model. Returns 1: a texture that cannot be made only
// leaves its material untextured.
int initScene();

// initScene with the generator seeded from `seed` instead of the clock, so that tools and tests
// can start the same run every time. Same thread and preconditions; returns 1.
int initSceneWithSeed(uint32_t seed);

// The fixed OpenGL state every frame relies on: textures, smooth shading, a black clear, depth
// test with GL_LEQUAL, normalised normals, lights 0 and 1 with lighting on, back faces culled.
// Main thread, with the context current.
void setFixedGlState();

// Scrolls the slope when a row is due, then draws the whole scene into the back buffer.
// Main thread, on every idle pass of the main loop while the window is active. Returns 1.
int renderFrame();

// renderFrame's first half alone, for a loop that draws fewer frames than the slope may need rows
// (a frame cap): moves the slope on by a row when one is due, so the slope keeps up with the
// skier however seldom frames are drawn, just as a flat-out loop's frames keep it. Returns the
// ticks before another row can be due (ticksBeforeNextRowMayBeDue): the loop need not call again
// sooner. Main thread; takes gameLock.
int scrollSlopeBetweenFrames();

// Whether the state the last renderFrame (or drawScene) drew had the skier standing at the start,
// before the first Up: not skiing, no crash, the slope not moved. Main thread.
bool lastFrameAtStart();

// The visible part of the slope is a trapezoid: row r shows the columns from
// visibleInset(r) to GRID_COLUMNS - 1 - visibleInset(r), all 39 in the far rows and one fewer
// at each side every three rows nearer, 900 cells in all.
constexpr int visibleInset(int row) { return row / 3; }

// What a frame does with each model once it has set the model's matrix: draw it lit, or draw
// it as the skier's flat black shadow. renderFrame uses MeshModel::render and
// MeshModel::renderShadow; the scene benchmark draws the same triangles from vertex arrays, so
// that both place every model through the same code.
class ModelDrawer {
 public:
  virtual void drawLit(const MeshModel& model) = 0;
  virtual void drawShadow(const MeshModel& model) = 0;

 protected:
  ~ModelDrawer() = default;
};

// How the skier figure stands: its heading, the head's look-around and each leg's swing, in
// degrees as the game state keeps them; `articulated` 0 draws the single-piece model instead.
struct SkierPose {
  float heading;
  float headPitch;
  float headYaw;
  float legYawRight;
  float legYawLeft;
  int16_t articulated;
};

// The skier figure in the current matrix, its feet at the origin: the single-piece model, or
// body, head and both legs at their joints, each handed to `drawer` lit or, with `shadow`, as
// shadow. The frame draws its skier with this; the desktop icon too. Main thread, context
// current, the skier's handles holding models.
void drawSkierFigure(const SkierPose& pose, ModelDrawer& drawer, bool shadow);

// The game's own ModelDrawer: MeshModel::render and MeshModel::renderShadow, straight to OpenGL.
ModelDrawer& immediateDrawer();

// Draws the scene as the game state stands, without scrolling: the frame renderFrame draws
// after its scroll, each model handed to `drawer`. Takes gameLock only to copy the state.
// Main thread, context current and every handle holding a model.
void drawScene(ModelDrawer& drawer);
