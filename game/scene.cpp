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
#include "platform/window.h"

MeshModel* snowModels[10];
MeshModel* treeModels[10];
MeshModel* skierBodyModel;
MeshModel* skierHeadModel;
MeshModel* skierLegModel;
MeshModel* skierSingleModel;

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
  std::memcpy(s.tileTree, tileTree, sizeof s.tileTree);
  std::memcpy(s.tileVariant, tileVariant, sizeof s.tileVariant);
}

using DrawOperation = void (MeshModel::*)() const;

// The skier in the current matrix: the single-piece model, or body, head and both legs.
void drawSkierFigure(const FrameSnapshot& s, DrawOperation draw) {
  if (s.articulatedSkier == 0) {
    (skierSingleModel->*draw)();
    return;
  }
  (skierBodyModel->*draw)();

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -0.175f);
  glTranslatef(0.0f, 0.54f, 0.0f);
  glRotatef(-25.0f, 1.0f, 0.0f, 0.0f);
  if (s.headPitch != 0.0f) glRotatef(s.headPitch, 1.0f, 0.0f, 0.0f);
  glRotatef(-s.heading, 0.0f, 1.0f, 0.0f);  // in every pose, crashed or not
  if (s.headYaw != 0.0f) glRotatef(s.headYaw, 0.0f, 1.0f, 0.0f);
  (skierHeadModel->*draw)();
  glPopMatrix();

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -0.089f);
  glTranslatef(0.063f, 0.0f, 0.0f);
  glRotatef(s.legYawRight, 0.0f, 1.0f, 0.0f);
  (skierLegModel->*draw)();
  glPopMatrix();

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -0.089f);
  glTranslatef(-0.063f, 0.0f, 0.0f);
  glRotatef(s.legYawLeft, 0.0f, 1.0f, 0.0f);
  (skierLegModel->*draw)();
  glPopMatrix();
}

// The visible trapezoid of the grid: all 39 columns in the far rows, one fewer at each side
// every three rows nearer, 900 cells in all.
void drawSlope(const FrameSnapshot& s) {
  glTranslatef(-20.5f, 0.0f, s.scrollOffset * 0.1f - 21.5f);
  for (int g = 0; g < GRID_ROWS; ++g) {
    const int h = g / 3;
    if (h > 0) glTranslatef(static_cast<float>(h), 0.0f, 0.0f);
    for (int c = h; c <= GRID_COLUMNS - 1 - h; ++c) {
      glTranslatef(1.0f, 0.0f, 0.0f);
      snowModels[s.tileVariant[c][g]]->render();
      const int tree = s.tileTree[c][g];
      if (tree != 0) {
        glTranslatef(0.5f, 0.0f, 0.5f);
        treeModels[tree - 1]->render();
        glTranslatef(-0.5f, 0.0f, -0.5f);
      }
    }
    glTranslatef(-static_cast<float>(GRID_COLUMNS - h), 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, 1.0f);
  }
}

}  // namespace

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
  for (MeshModel* m : snowModels) m->loadTextures();
  for (MeshModel* m : treeModels) m->loadTextures();
  skierHeadModel->loadTextures();
  skierLegModel->loadTextures();
  skierBodyModel->loadTextures();
  skierSingleModel->loadTextures();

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
  const FrameSnapshot& s = frame;

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  gluLookAt(0.0, 0.0, s.cameraDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  glTranslatef(0.0f, (s.cameraDistance - 20.0f) * -1.0f * 0.33333334f, 0.0f);
  glTranslatef((s.skierX + 0.5f) * ((s.cameraDistance - 20.0f) * 0.1f), 0.0f, 0.0f);
  glRotatef(45.0f, 1.0f, 0.0f, 0.0f);

  // The skier, lit: turned by its heading, or tipped over while crashed.
  glPushMatrix();
  glTranslatef(s.skierX + 0.5f, 0.0f, 6.0f);
  if (s.crashTimer == 0) {
    glRotatef(s.heading, 0.0f, 1.0f, 0.0f);
  } else {
    glRotatef(s.crashTilt, 1.0f, 0.0f, 0.0f);
  }
  drawSkierFigure(s, &MeshModel::render);
  glPopMatrix();

  // Its shadow: the same figure flattened onto a plane just above the snow.
  glPushMatrix();
  glTranslatef(s.skierX + 0.5f, 0.0f, 6.0f);
  if (s.crashTimer == 0) {
    glRotatef(s.heading, 0.0f, 1.0f, 0.0f);
  } else {
    glRotatef(-s.crashTilt, 1.0f, 0.0f, 0.0f);
  }
  glTranslatef(0.0f, 0.001f, 0.0f);
  glScalef(1.0f, 0.0f, 1.0f);
  drawSkierFigure(s, &MeshModel::renderShadow);
  glPopMatrix();

  drawSlope(s);
  return 1;
}
