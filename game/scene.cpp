#include "game/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <ctime>

#include "game/game_state.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/slope.h"
#include "model/mesh_model.h"
#include "model/ms3d_model.h"
#include "platform/window.h"

MeshModel* snowModels[10];
MeshModel* treeModels[10];
MeshModel* skierBodyModel;
MeshModel* skierHeadModel;
MeshModel* skierLegModel;
MeshModel* skierSingleModel;

const SceneModel sceneModels[SCENE_MODEL_COUNT] = {
    {&snowModels[0], "data/SnowSquare.ms3d", "Snow1.bmp"},
    {&snowModels[1], "data/SnowSquare.ms3d", "Snow2.bmp"},
    {&snowModels[2], "data/SnowSquare.ms3d", "Snow3.bmp"},
    {&snowModels[3], "data/SnowSquare.ms3d", "Snow4.bmp"},
    {&snowModels[4], "data/SnowSquare.ms3d", "Snow5.bmp"},
    {&snowModels[5], "data/SnowSquare.ms3d", "Snow6.bmp"},
    {&snowModels[6], "data/SnowSquare.ms3d", "Snow7.bmp"},
    {&snowModels[7], "data/SnowSquare.ms3d", "Snow8.bmp"},
    {&snowModels[8], "data/SnowSquare.ms3d", "Snow9.bmp"},
    {&snowModels[9], "data/SnowSquare.ms3d", "Snow10.bmp"},
    {&treeModels[0], "data/Tree1.ms3d", nullptr},
    {&treeModels[1], "data/Tree2.ms3d", nullptr},
    {&treeModels[2], "data/Tree3.ms3d", nullptr},
    {&treeModels[3], "data/Tree4.ms3d", nullptr},
    {&treeModels[4], "data/Tree5.ms3d", nullptr},
    {&treeModels[5], "data/Tree6.ms3d", nullptr},
    {&treeModels[6], "data/Tree7.ms3d", nullptr},
    {&treeModels[7], "data/Tree8.ms3d", nullptr},
    {&treeModels[8], "data/Tree9.ms3d", nullptr},
    {&treeModels[9], "data/Tree10.ms3d", nullptr},
    {&skierHeadModel, "data/Skier_head.ms3d", nullptr},
    {&skierLegModel, "data/Skier_leg.ms3d", nullptr},
    {&skierBodyModel, "data/Skier.ms3d", nullptr},
    {&skierSingleModel, "data/SkierSingle.ms3d", nullptr},
};

namespace {

// What one frame draws, copied from the game state under the lock so that the drawing, which
// takes far longer than a tick, runs without holding up the simulation.
struct FrameSnapshot {
  float cameraDistance;
  float skierX;
  float heading;
  float crashTilt;
  float headPitch;
  float headYaw;
  float legYawRight;
  float legYawLeft;
  float scrollOffset;
  int16_t crashTimer;
  int16_t articulatedSkier;
  bool atStart;  // the skier stands where the run began: the shell shows the keys (game/hud.h)
  int16_t tileTree[GRID_COLUMNS][GRID_ROWS];
  int16_t tileVariant[GRID_COLUMNS][GRID_ROWS];
};

FrameSnapshot frame;  // main thread only; static so that no frame allocates

void takeSnapshot(FrameSnapshot& s) {
  s.cameraDistance = cameraDistance;
  s.skierX = skierX;
  s.heading = heading;
  s.crashTilt = crashTilt;
  s.headPitch = headPitch;
  s.headYaw = headYaw;
  s.legYawRight = legYawRight;
  s.legYawLeft = legYawLeft;
  s.scrollOffset = scrollOffset;
  s.crashTimer = crashTimer;
  s.articulatedSkier = articulatedSkier;
  s.atStart = skiing == 0 && crashCount == 0 && rowsCovered == 0 && scrollOffset == 0.0f;
  std::memcpy(s.tileTree, tileTree, sizeof s.tileTree);
  std::memcpy(s.tileVariant, tileVariant, sizeof s.tileVariant);
}

// The game's own drawing: the model operations, straight to OpenGL.
class ImmediateDrawer final : public ModelDrawer {
 public:
  void drawLit(const MeshModel& model) override { model.render(); }
  void drawShadow(const MeshModel& model) override { model.renderShadow(); }
};

ImmediateDrawer immediate;

// The skier's pose as the frame copied it.
SkierPose poseOf(const FrameSnapshot& s) {
  return {s.heading, s.headPitch, s.headYaw, s.legYawRight, s.legYawLeft, s.articulatedSkier};
}

// The visible trapezoid of the grid (see visibleInset), far row first.
void drawSlope(const FrameSnapshot& s, ModelDrawer& drawer) {
  glTranslatef(-20.5f, 0.0f, s.scrollOffset * 0.1f - 21.5f);
  for (int g = 0; g < GRID_ROWS; ++g) {
    const int h = visibleInset(g);
    if (h > 0) glTranslatef(static_cast<float>(h), 0.0f, 0.0f);
    for (int c = h; c <= GRID_COLUMNS - 1 - h; ++c) {
      glTranslatef(1.0f, 0.0f, 0.0f);
      drawer.drawLit(*snowModels[s.tileVariant[c][g]]);
      const int tree = s.tileTree[c][g];
      if (tree != 0) {
        glTranslatef(0.5f, 0.0f, 0.5f);
        drawer.drawLit(*treeModels[tree - 1]);
        glTranslatef(-0.5f, 0.0f, -0.5f);
      }
    }
    glTranslatef(-static_cast<float>(GRID_COLUMNS - h), 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, 1.0f);
  }
}

// The camera: a look-at from cameraDistance, lifted and shifted to follow the zoom, then tilted
// so that the slope lies in y = 0 with z running toward the viewer.
void placeCamera(const FrameSnapshot& s) {
  glLoadIdentity();
  gluLookAt(0.0, 0.0, s.cameraDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  glTranslatef(0.0f, (s.cameraDistance - 20.0f) * -1.0f * 0.33333334f, 0.0f);
  glTranslatef((s.skierX + 0.5f) * ((s.cameraDistance - 20.0f) * 0.1f), 0.0f, 0.0f);
  glRotatef(45.0f, 1.0f, 0.0f, 0.0f);
}

// The skier on the slope, lit or as its shadow: turned by its heading, or tipped over by
// crashTilt while crashed (the shadow the other way). The shadow is the same figure flattened
// onto a plane just above the snow.
void drawSkier(const FrameSnapshot& s, ModelDrawer& drawer, bool shadow) {
  glPushMatrix();
  glTranslatef(s.skierX + 0.5f, 0.0f, 6.0f);
  if (s.crashTimer == 0) {
    glRotatef(s.heading, 0.0f, 1.0f, 0.0f);
  } else {
    glRotatef(shadow ? -s.crashTilt : s.crashTilt, 1.0f, 0.0f, 0.0f);
  }
  if (shadow) {
    glTranslatef(0.0f, 0.001f, 0.0f);
    glScalef(1.0f, 0.0f, 1.0f);
  }
  drawSkierFigure(poseOf(s), drawer, shadow);
  glPopMatrix();
}

void drawFrame(const FrameSnapshot& s, ModelDrawer& drawer) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  placeCamera(s);
  drawSkier(s, drawer, false);
  drawSkier(s, drawer, true);
  drawSlope(s, drawer);
}

}  // namespace

void drawSkierFigure(const SkierPose& pose, ModelDrawer& drawer, bool shadow) {
  const auto draw = [&drawer, shadow](const MeshModel& model) {
    shadow ? drawer.drawShadow(model) : drawer.drawLit(model);
  };
  if (pose.articulated == 0) {
    draw(*skierSingleModel);
    return;
  }
  draw(*skierBodyModel);

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -0.175f);
  glTranslatef(0.0f, 0.54f, 0.0f);
  glRotatef(-25.0f, 1.0f, 0.0f, 0.0f);
  if (pose.headPitch != 0.0f) glRotatef(pose.headPitch, 1.0f, 0.0f, 0.0f);
  glRotatef(-pose.heading, 0.0f, 1.0f, 0.0f);  // in every pose, crashed or not
  if (pose.headYaw != 0.0f) glRotatef(pose.headYaw, 0.0f, 1.0f, 0.0f);
  draw(*skierHeadModel);
  glPopMatrix();

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -0.089f);
  glTranslatef(0.063f, 0.0f, 0.0f);
  glRotatef(pose.legYawRight, 0.0f, 1.0f, 0.0f);
  draw(*skierLegModel);
  glPopMatrix();

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -0.089f);
  glTranslatef(-0.063f, 0.0f, 0.0f);
  glRotatef(pose.legYawLeft, 0.0f, 1.0f, 0.0f);
  draw(*skierLegModel);
  glPopMatrix();
}

ModelDrawer& immediateDrawer() { return immediate; }

const SceneModel* loadSceneModels() {
  for (const SceneModel& model : sceneModels) {
    *model.handle = new Ms3dModel();
    if (!(*model.handle)->load(model.fileName, model.textureOverride)) return &model;
  }
  return nullptr;
}

void loadSceneTextures() {
  for (const SceneModel& model : sceneModels) (*model.handle)->loadTextures();
}

int initScene() { return initSceneWithSeed(static_cast<uint32_t>(std::time(nullptr))); }

int initSceneWithSeed(uint32_t seed) {
  {
    // The timer is not running yet; the lock only keeps the rule that the state is touched
    // under it. The head's three draws precede the slope in the random stream.
    std::lock_guard<std::mutex> lock(gameLock);
    seedRandom(seed);
    platform::moveCursorTo(320, 240);
    resetRunState();
  }

  // Textures need the context, which did not exist when the models were loaded.
  loadSceneTextures();

  setFixedGlState();
  return 1;
}

void setFixedGlState() {
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHT1);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}

int renderFrame() {
  {
    std::lock_guard<std::mutex> lock(gameLock);
    scrollSlope();
    takeSnapshot(frame);
  }
  drawFrame(frame, immediate);
  return 1;
}

int scrollSlopeBetweenFrames() {
  std::lock_guard<std::mutex> lock(gameLock);
  scrollSlope();
  return ticksBeforeNextRowMayBeDue();
}

bool lastFrameAtStart() { return frame.atStart; }

void drawScene(ModelDrawer& drawer) {
  {
    std::lock_guard<std::mutex> lock(gameLock);
    takeSnapshot(frame);
  }
  drawFrame(frame, drawer);
}
