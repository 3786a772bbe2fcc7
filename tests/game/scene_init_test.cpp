// initScene in a real offscreen context: the start values of a run, the order of its random
// draws, the seeding from the clock, the texture reload of the 24 models and the fixed GL state.

#include <cstring>
#include <ctime>

#include "game/random.h"
#include "game/slope.h"
#include "game/virtual_keys.h"
#include "platform/headless/window_headless.h"
#include "tests/game/scene_test_support.h"

namespace scenetest {
namespace {

constexpr int W = 160, H = 120;

class SceneInit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.ok());
    ASSERT_TRUE(scratch_.ok());
    resizeViewport(W, H);
  }

  OffscreenGl gl_{W, H};
  DataFolder scratch_;
  SceneModels models_;
};

// Everything initScene resets, set to something else first.
void scribbleOverState() {
  upLatch = downHold = articulatedLatch = brakeShift = 1;
  skierX = 3.5f;
  heading = -40.0f;
  speed = 0.1f;
  crashTimer = 77;
  crashTilt = 12.0f;
  skiing = 1;
  legYawRight = 5.0f;
  legYawLeft = -5.0f;
  headPitch = 9.0f;
  headYaw = -9.0f;
  headPitchTarget = 100.0f;
  headYawTarget = 100.0f;
  lookCountdown = 999;
  articulatedSkier = 0;
  cameraDistance = 11.0f;
  crashCount = 12;
  rowsCovered = 400;
  scrollOffset = 7.5f;
  nextPisteEdge = 3;
}

TEST_F(SceneInit, PutsTheRunIntoItsStartValues) {
  scribbleOverState();
  keys[KEY_LEFT].store(1);
  platform::headless::resetWindowSystem();

  ASSERT_EQ(initSceneWithSeed(20240611u), 1);

  EXPECT_EQ(upLatch, 0);
  EXPECT_EQ(downHold, 0);
  EXPECT_EQ(articulatedLatch, 0);
  EXPECT_EQ(brakeShift, 0);
  for (float v : {skierX, heading, speed, crashTilt, legYawRight, legYawLeft, headPitch, headYaw,
                  scrollOffset})
    EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(crashTimer, 0);
  EXPECT_EQ(skiing, 0);
  EXPECT_EQ(crashCount, 0);
  EXPECT_EQ(rowsCovered, 0);
  EXPECT_EQ(articulatedSkier, 1);
  EXPECT_EQ(cameraDistance, 15.0f);
  EXPECT_GE(headPitchTarget, -20.0f);
  EXPECT_LE(headPitchTarget, 20.0f);
  EXPECT_EQ(headPitchTarget, std::trunc(headPitchTarget));
  EXPECT_GE(headYawTarget, -90.0f);
  EXPECT_LE(headYawTarget, 90.0f);
  EXPECT_EQ(headYawTarget, std::trunc(headYawTarget));
  EXPECT_GE(lookCountdown, 0);
  EXPECT_LE(lookCountdown, 299);
  EXPECT_GE(nextPisteEdge, 9);
  EXPECT_LE(nextPisteEdge, 22);
  for (int r = 14; r < GRID_ROWS; ++r) EXPECT_EQ(pisteEdge[r], 16) << "row " << r;

  // The key table is the window's, not the run's.
  EXPECT_EQ(keys[KEY_LEFT].load(), 1);
  keys[KEY_LEFT].store(0);

  const auto desk = platform::headless::windowSystemState();
  EXPECT_EQ(desk.cursorX, 320);
  EXPECT_EQ(desk.cursorY, 240);
}

TEST_F(SceneInit, SetsTheFixedGlState) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDepthFunc(GL_ALWAYS);
  ASSERT_EQ(initSceneWithSeed(1u), 1);

  for (GLenum cap : {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_NORMALIZE, GL_LIGHT0, GL_LIGHT1, GL_LIGHTING,
                     GL_CULL_FACE})
    EXPECT_TRUE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
  GLint value = 0;
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_SMOOTH);
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(value, GL_BACK);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
  EXPECT_EQ(value, GL_NICEST);
  GLfloat clear[4] = {-1, -1, -1, -1}, depth = -1;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{0, 0, 0, 0.5f}));
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_EQ(depth, 1.0f);
  // No light, light-model or colour-material parameter is touched: light 1 stays black.
  GLfloat diffuse1[4] = {-1, -1, -1, -1};
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
  EXPECT_EQ(std::vector<float>(diffuse1, diffuse1 + 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The three head draws come first in the random stream and the slope is generated from what
// follows them.
class SeededRun : public SceneInit, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SeededRun, HeadDrawsPrecedeTheSlope) {
  const uint32_t seed = GetParam();
  seedRandom(seed);
  const float pitch = static_cast<float>(randomBelow(41) - 20);
  const float yaw = static_cast<float>(randomBelow(181) - 90);
  const int16_t rest = static_cast<int16_t>(randomBelow(300));
  generateSlope();
  int16_t trees[GRID_COLUMNS][GRID_ROWS], variants[GRID_COLUMNS][GRID_ROWS];
  std::memcpy(trees, tileTree, sizeof trees);
  std::memcpy(variants, tileVariant, sizeof variants);
  const int16_t edge = nextPisteEdge;
  const uint32_t after = randSeed;

  ASSERT_EQ(initSceneWithSeed(seed), 1);
  EXPECT_EQ(headPitchTarget, pitch);
  EXPECT_EQ(headYawTarget, yaw);
  EXPECT_EQ(lookCountdown, rest);
  EXPECT_EQ(std::memcmp(trees, tileTree, sizeof trees), 0);
  EXPECT_EQ(std::memcmp(variants, tileVariant, sizeof variants), 0);
  EXPECT_EQ(nextPisteEdge, edge);
  EXPECT_EQ(randSeed, after) << "initScene draws nothing after the slope";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededRun, ::testing::Values(0u, 1u, 1718000000u, 0xFFFFFFFFu));

// What initScene leaves that a run depends on.
struct RunStart {
  float pitch, yaw;
  int16_t rest, edge;
  std::vector<int16_t> trees, variants, edges;
  bool operator==(const RunStart& o) const {
    return pitch == o.pitch && yaw == o.yaw && rest == o.rest && edge == o.edge &&
           trees == o.trees && variants == o.variants && edges == o.edges;
  }
};
RunStart runStart() {
  RunStart s{headPitchTarget, headYawTarget, lookCountdown, nextPisteEdge, {}, {}, {}};
  s.trees.assign(&tileTree[0][0], &tileTree[0][0] + size_t(GRID_COLUMNS) * GRID_ROWS);
  s.variants.assign(&tileVariant[0][0], &tileVariant[0][0] + size_t(GRID_COLUMNS) * GRID_ROWS);
  s.edges.assign(pisteEdge, pisteEdge + GRID_ROWS);
  return s;
}

// initScene seeds from the calendar time in whole seconds: a run starts exactly as a run seeded
// with the second it started in, so two runs started within one second start alike. The same
// seed starts alike every time, and the next second starts differently.
TEST_F(SceneInit, RunsStartedInTheSameSecondStartAlike) {
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(initScene(), 1);
  const RunStart started = runStart();
  const std::time_t after = std::time(nullptr);

  // The second initScene read lies between the two readings of the clock: one of those seeds
  // (nearly always both readings are the same second) starts the same run.
  bool seededAlike = false;
  for (std::time_t second = before; second <= after && !seededAlike; ++second) {
    ASSERT_EQ(initSceneWithSeed(static_cast<uint32_t>(second)), 1);
    seededAlike = runStart() == started;
  }
  EXPECT_TRUE(seededAlike) << "initScene started unlike every run seeded with a second from "
                           << before << " to " << after;

  ASSERT_EQ(initSceneWithSeed(static_cast<uint32_t>(before)), 1);
  const RunStart seeded = runStart();
  ASSERT_EQ(initSceneWithSeed(static_cast<uint32_t>(before)), 1);
  EXPECT_TRUE(runStart() == seeded);
  ASSERT_EQ(initSceneWithSeed(static_cast<uint32_t>(before) + 1), 1);
  EXPECT_FALSE(runStart() == seeded);
}

// Every model's textures are made again, now that a context is current, in the order snow
// tiles 0..9, trees 0..9, head, leg, body, single: texture names come out in that order.
TEST_F(SceneInit, ReloadsTheTexturesOfAll24ModelsInOrder) {
  std::vector<MeshModel*> order;
  std::vector<std::unique_ptr<Ms3dModel>> owned;
  auto textured = [&](const std::string& file) {
    ASSERT_TRUE(scratch_.writeTexture(file, 0x808080));
    owned.push_back(ModelBuilder().tile(0xFFFFFF, file).build());
    order.push_back(owned.back().get());
  };
  for (int i = 0; i < 24; ++i) textured("T" + std::to_string(i) + ".bmp");
  for (int i = 0; i < 10; ++i) {
    snowModels[i] = order[i];
    treeModels[i] = order[10 + i];
  }
  skierHeadModel = order[20];
  skierLegModel = order[21];
  skierBodyModel = order[22];
  skierSingleModel = order[23];
  for (MeshModel* m : order) ASSERT_EQ(m->materials[0].textureName, 0u);

  ASSERT_EQ(initSceneWithSeed(5u), 1);
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_NE(order[i]->materials[0].textureName, 0u) << "model " << i;
    if (i > 0) {
      EXPECT_GT(order[i]->materials[0].textureName, order[i - 1]->materials[0].textureName);
    }
    EXPECT_TRUE(glIsTexture(order[i]->materials[0].textureName));
  }
}

// A missing texture file leaves that material untextured; initScene still returns 1, and the
// frame draws the model in its material colour while a textured one shows its picture.
TEST_F(SceneInit, MissingTextureLeavesTheModelUntextured) {
  constexpr uint32_t PICTURE = 0x30C060;
  ASSERT_TRUE(scratch_.writeTexture("Snow1.bmp", PICTURE));  // Snow2.bmp .. Snow10.bmp missing
  ASSERT_TRUE(scratch_.writeTexture("Bark.bmp", PICTURE));
  // The snow tiles come from one file loaded ten times with textures Snow1..Snow10.
  for (int i = 0; i < 10; ++i) {
    models_.snow[i] = ModelBuilder()
                          .tile(0xFFFFFF, "SnowSquare.bmp")
                          .build(("Snow" + std::to_string(i + 1) + ".bmp").c_str());
  }
  models_.trees[0] = ModelBuilder().tile(0xFFFFFF, "Bark.bmp").build();
  models_.trees[1] = ModelBuilder().tile(0xFFFFFF, "NoSuchBark.bmp").build();
  models_.install();

  ASSERT_EQ(initSceneWithSeed(3u), 1);
  EXPECT_NE(snowModels[0]->materials[0].textureName, 0u);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(snowModels[i]->materials[0].textureName, 0u) << i;
  EXPECT_NE(treeModels[0]->materials[0].textureName, 0u);
  EXPECT_EQ(treeModels[1]->materials[0].textureName, 0u);

  // Left half of the slope variant 0 (textured), right half variant 1 (untextured).
  plainSlope(1);
  for (int c = 0; c < 20; ++c)
    for (int r = 0; r < GRID_ROWS; ++r) tileVariant[c][r] = 0;
  cameraDistance = 20.0f;
  ASSERT_EQ(renderFrame(), 1);
  const Picture p = readPicture(gl_);
  const auto left = projectSlopePoint(20.0f, skierX, -4.0, 0.0, 0.0);
  const auto right = projectSlopePoint(20.0f, skierX, 4.0, 0.0, 0.0);
  EXPECT_LE(channelDistance(p.at(int(left[0]), int(left[1])), PICTURE), 2);
  EXPECT_LE(channelDistance(p.at(int(right[0]), int(right[1])), 0xFFFFFF), 2);
}

}  // namespace
}  // namespace scenetest
