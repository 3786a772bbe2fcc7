// renderFrame in Mesa's software renderer with the window's projection, checked by reading the
// pixels back: which cells of the slope are drawn and with which models, where the camera looks,
// the skier's poses and its shadow.

#include <cmath>

#include "tests/game/scene_test_support.h"

namespace scenetest {
namespace {

constexpr int W = 320, H = 240;
constexpr float PI = 3.14159265358979f;

// A current context with the window's projection, the fixture models in the handles and a run
// started by initScene on a bare slope of variant 0 with the skier at its start.
class SceneRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.ok());
    ASSERT_TRUE(scratch_.ok());
    resizeViewport(W, H);
    ASSERT_EQ(initSceneWithSeed(7), 1);
    plainSlope(0);
  }

  Picture frame() {
    EXPECT_EQ(renderFrame(), 1);
    return readPicture(gl_);
  }
  // The window position of a point of the slope frame under the current camera.
  std::array<double, 2> project(double x, double y, double z) const {
    return projectSlopePoint(cameraDistance, skierX, x, y, z);
  }
  static bool inside(const Picture& p, const std::array<double, 2>& w) {
    return w[0] >= 0 && w[1] >= 0 && w[0] < p.width && w[1] < p.height;
  }
  static uint32_t at(const Picture& p, const std::array<double, 2>& w) {
    return p.at(static_cast<int>(w[0]), static_cast<int>(w[1]));
  }

  OffscreenGl gl_{W, H};
  DataFolder scratch_;
  SceneModels models_;
};

#define EXPECT_COLOUR(picture, where, colour)                                                 \
  do {                                                                                        \
    const auto w_ = (where);                                                                  \
    ASSERT_TRUE(inside((picture), w_)) << "(" << w_[0] << ", " << w_[1] << ") is off screen"; \
    const uint32_t got_ = at((picture), w_);                                                  \
    EXPECT_LE(channelDistance(got_, (colour)), 2)                                             \
        << "pixel (" << int(w_[0]) << ", " << int(w_[1]) << ") is " << std::hex << got_       \
        << ", expected " << (colour);                                                         \
  } while (0)

bool inTrapezoid(int column, int row) {
  const int h = row / 3;
  return column >= h && column <= GRID_COLUMNS - 1 - h;
}

// Seen through a lens wide enough for the whole grid (an orthographic view along the game's own
// camera), every cell's snow tile and tree are either visible or absent: exactly the 900 cells
// of the trapezoid show, the 270 at the near corners never do (column 0 of row 3 among them).
TEST_F(SceneRender, OnlyTheTrapezoidOf900CellsIsDrawn) {
  cameraDistance = 20.0f;  // the view does not follow the skier, who is moved out of the way
  skierX = 100.0f;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-24.0, 24.0, -10.0, 26.0, -100.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  // The sample points of the trees and tiles, taken with the same lens.
  auto sample = [&](double x, double y, double z) {
    return projectSlopePoint(cameraDistance, skierX, x, y, z);
  };

  // Snow: variant by column parity, so each tile's centre shows its own grey.
  for (int c = 0; c < GRID_COLUMNS; ++c)
    for (int r = 0; r < GRID_ROWS; ++r) tileVariant[c][r] = static_cast<int16_t>(1 + c % 2);
  const Picture tiles = frame();
  // Trees everywhere, type 3.
  for (auto& column : tileTree)
    for (auto& cell : column) cell = 3;
  const Picture trees = frame();

  int tilesShown = 0, treesShown = 0;
  for (int c = 0; c < GRID_COLUMNS; ++c) {
    for (int r = 0; r < GRID_ROWS; ++r) {
      const auto centre = sample(c - 19.0, 0.0, r - 21.0);
      const auto treeFront = sample(c - 19.0, 0.5, r - 21.0 + 0.2);
      const bool tileShows = channelDistance(at(tiles, centre), snowColour(1 + c % 2)) <= 2;
      const bool treeShows = channelDistance(at(trees, treeFront), treeColour(3)) <= 2;
      EXPECT_EQ(tileShows, inTrapezoid(c, r)) << "tile of column " << c << ", row " << r;
      EXPECT_EQ(treeShows, inTrapezoid(c, r)) << "tree of column " << c << ", row " << r;
      tilesShown += tileShows;
      treesShown += treeShows;
    }
  }
  EXPECT_EQ(tilesShown, 900);
  EXPECT_EQ(treesShown, 900);
  EXPECT_FALSE(inTrapezoid(0, 3));
  EXPECT_TRUE(inTrapezoid(0, 2));
}

// A tree in column 0 of row 3, alone on the slope, leaves no pixel of its colour, while the
// same tree one row further away (column 0 of row 2) does show.
TEST_F(SceneRender, TreeOutsideTheTrapezoidNeverShows) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-24.0, 24.0, -10.0, 26.0, -100.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  tileTree[0][3] = 5;
  EXPECT_EQ(frame().count(treeColour(5)), 0);
  tileTree[0][3] = 0;
  tileTree[0][2] = 5;
  EXPECT_GT(frame().count(treeColour(5)), 0);
}

// A cell with tree type t shows treeModels[t - 1] standing on snowModels[variant], at the tree
// and tile positions of the slope frame.
struct TreeCase {
  int type, variant;
};
class TreeOnTile : public SceneRender, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeOnTile, DrawsTreeModelOfItsTypeOverSnowModelOfItsVariant) {
  const TreeCase k = GetParam();
  const int c = 22, r = 24, other = (k.variant + 5) % 10;
  plainSlope(other);
  tileVariant[c][r] = static_cast<int16_t>(k.variant);
  tileTree[c][r] = static_cast<int16_t>(k.type);
  const Picture p = frame();
  // The tree stands half a tile in from the tile's origin; the tile's near edge is in front of it.
  EXPECT_COLOUR(p, project(c - 19.0, 0.5, r - 21.0), treeColour(k.type));
  EXPECT_COLOUR(p, project(c - 19.0, 0.0, r - 21.5 + 0.9), snowColour(k.variant));
  EXPECT_COLOUR(p, project(c - 19.0, 0.0, r - 21.5 + 1.5), snowColour(other));
  for (int t = 1; t <= 10; ++t) {
    if (t != k.type) {
      EXPECT_EQ(p.count(treeColour(t)), 0) << "tree type " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryType, TreeOnTile,
                         ::testing::Values(TreeCase{1, 0}, TreeCase{2, 9}, TreeCase{3, 4},
                                           TreeCase{4, 7}, TreeCase{5, 1}, TreeCase{6, 6},
                                           TreeCase{7, 3}, TreeCase{8, 8}, TreeCase{9, 2},
                                           TreeCase{10, 5}));

// The slope frame follows the camera of the game at every zoom and skier position: a tree and
// the scroll progress land where the look-at camera, lifted and shifted by the zoom and tilted
// by 45 degrees, puts them.
struct CameraCase {
  float distance, skierX, scroll;
};
class SlopeFrame : public SceneRender, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(SlopeFrame, TreeLandsWhereTheCameraPutsIt) {
  const CameraCase k = GetParam();
  cameraDistance = k.distance;
  skierX = k.skierX;
  scrollOffset = k.scroll;
  // A cell a little ahead of the skier and one column to its right, in view at every zoom.
  const int c = static_cast<int>(k.skierX + 20.0f) + 1, r = 24;
  tileTree[c][r] = 2;
  const Picture p = frame();
  const double z = r - 21.0 + 0.1 * k.scroll;
  EXPECT_COLOUR(p, project(c - 19.0, 0.5, z), treeColour(2));
  EXPECT_COLOUR(p, project(c - 19.0, 0.0, z + 0.4), snowColour(0));
}

INSTANTIATE_TEST_SUITE_P(ZoomAndPosition, SlopeFrame,
                         ::testing::Values(CameraCase{15, 0, 0}, CameraCase{10, -3, 0},
                                           CameraCase{10, 4.5f, 5}, CameraCase{20, 6.5f, 9},
                                           CameraCase{12.5f, -7.5f, -0.5f}));

// At distance 20 the slope stays put whatever the skier's position and only the skier moves.
TEST_F(SceneRender, AtDistance20TheViewDoesNotFollowTheSkier) {
  cameraDistance = 20.0f;
  tileTree[12][10] = 4;
  tileTree[26][12] = 6;
  skierX = -5.0f;
  const Picture left = frame();
  skierX = 5.0f;
  const Picture right = frame();
  EXPECT_EQ(left.centroid(treeColour(4)), right.centroid(treeColour(4)));
  EXPECT_EQ(left.centroid(treeColour(6)), right.centroid(treeColour(6)));
  EXPECT_EQ(left.count(treeColour(4)), right.count(treeColour(4)));
  EXPECT_GT(right.centroid(BODY)[0], left.centroid(BODY)[0] + 20.0);
}

// At distance 10 the skier stands at the horizontal middle of the view wherever it is.
class CentredSkier : public SceneRender, public ::testing::WithParamInterface<float> {};

TEST_P(CentredSkier, AtDistance10TheSkierIsCentred) {
  cameraDistance = 10.0f;
  skierX = GetParam();
  const Picture p = frame();
  ASSERT_GT(p.count(BODY), 20);
  EXPECT_NEAR(p.centroid(BODY)[0], W / 2.0, 0.75);
}

INSTANTIATE_TEST_SUITE_P(AcrossTheSlope, CentredSkier,
                         ::testing::Values(-7.5f, -2.0f, 0.0f, 3.25f, 6.5f));

// The shadow: a plank held out to the side at head height casts a black patch on the snow right
// under it, turned with the skier's heading; next to the patch the snow shows.
class FlatShadow : public SceneRender, public ::testing::WithParamInterface<float> {};

TEST_P(FlatShadow, IsBlackAndLiesOnTheSnowUnderTheFigure) {
  models_.body = ModelBuilder().box({0.3f, 0.9f, -0.2f}, {1.3f, 1.0f, 0.2f}, BODY).build();
  models_.head = emptyModel();
  models_.leg = emptyModel();
  models_.install();
  plainSlope(9);
  cameraDistance = 10.0f;
  skierX = 1.0f;
  heading = GetParam();
  const Picture p = frame();
  // Model point (0.8, y, 0) turned by heading about y, at the skier's place (skierX + 0.5, 0, 6).
  const double a = heading * PI / 180.0;
  const double x = skierX + 0.5 + 0.8 * std::cos(a), z = 6.0 - 0.8 * std::sin(a);
  EXPECT_COLOUR(p, project(x, 0.0, z), BLACK);
  EXPECT_COLOUR(p, project(x, 1.0, z), BODY);
  // Half a tile beside the plank's footprint, on the model's +z side, the snow is untouched.
  EXPECT_COLOUR(p, project(x + 0.5 * std::sin(a), 0.0, z + 0.5 * std::cos(a)), snowColour(9));
}

INSTANTIATE_TEST_SUITE_P(Headings, FlatShadow, ::testing::Values(0.0f, 30.0f, -90.0f));

// While crashed, the lit figure tips towards the viewer by crashTilt, the shadow by -crashTilt:
// a ski lying along +z rises out of the snow in the shadow pass (black) while the lit ski sinks
// below it, and a mast tips towards the viewer. The heading plays no part.
struct CrashCase {
  float tilt, heading;
};
class CrashShadow : public SceneRender, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashShadow, FollowsCrashTiltWithTheOppositeSign) {
  const CrashCase k = GetParam();
  models_.body = ModelBuilder()
                     .box({-0.1f, 0.0f, 0.0f}, {0.1f, 0.05f, 1.2f}, BODY)    // ski
                     .box({0.3f, 0.0f, -0.06f}, {0.42f, 1.2f, 0.06f}, BODY)  // mast to the side
                     .build();
  models_.head = emptyModel();
  models_.leg = emptyModel();
  models_.install();
  plainSlope(9);
  cameraDistance = 10.0f;
  const double a = k.tilt * PI / 180.0, x = skierX + 0.5;
  // Shadow: the ski point (0, 0, 0.9) is flattened to y = 0.001, then turned by -tilt about x,
  // which lifts it out of the snow towards the viewer.
  const auto shadow = project(x, 0.001 * std::cos(a) + 0.9 * std::sin(a),
                              6.0 - 0.001 * std::sin(a) + 0.9 * std::cos(a));
  // Lit: the mast point (0.36, 1, 0) turned by +tilt about x, also towards the viewer.
  const auto mast = project(x + 0.36, std::cos(a), 6.0 + std::sin(a));

  ASSERT_TRUE(inside(frame(), shadow));
  EXPECT_GT(channelDistance(at(frame(), shadow), BLACK), 2) << "black before the crash";

  crashTimer = 150;
  crashTilt = k.tilt;
  heading = k.heading;
  const Picture crashed = frame();
  EXPECT_COLOUR(crashed, shadow, BLACK);
  EXPECT_COLOUR(crashed, mast, BODY);
}

// Tilts away from 45 degrees, where the two poses would overlap and the flattened shadow is
// seen edge on.
INSTANTIATE_TEST_SUITE_P(Tilts, CrashShadow,
                         ::testing::Values(CrashCase{20, 0}, CrashCase{30, 60},
                                           CrashCase{70, -30}));

// While crashed the body ignores heading, and the head still turns by -heading: crashed with
// heading h draws exactly what crashed with heading 0 and the head's own yaw at -h draws.
TEST_F(SceneRender, CrashedBodyIgnoresHeadingButTheHeadTurns) {
  // Body and head with arms to one side, so that any turn shows.
  models_.body = ModelBuilder()
                     .box({-0.15f, 0, -0.1f}, {0.15f, 0.5f, 0.1f}, BODY)
                     .box({0.15f, 0.35f, -0.05f}, {0.6f, 0.45f, 0.05f}, BODY)
                     .build();
  models_.head = ModelBuilder()
                     .box({-0.1f, 0, -0.1f}, {0.1f, 0.2f, 0.1f}, HEAD)
                     .box({0.1f, 0.05f, -0.03f}, {0.45f, 0.15f, 0.03f}, HEAD)
                     .build();
  models_.install();
  cameraDistance = 10.0f;
  crashTimer = 200;
  crashTilt = 35.0f;

  heading = 50.0f;
  const Picture turned = frame();
  heading = 0.0f;
  headYaw = -50.0f;
  const Picture headOnly = frame();
  headYaw = 0.0f;
  const Picture straight = frame();

  EXPECT_TRUE(turned == headOnly);
  EXPECT_FALSE(turned == straight);
  EXPECT_NE(turned.centroid(HEAD), straight.centroid(HEAD));

  // Standing, the same heading does turn the body.
  crashTimer = 0;
  crashTilt = 0.0f;
  const Picture standingStraight = frame();
  heading = 50.0f;
  EXPECT_NE(frame().centroid(BODY), standingStraight.centroid(BODY));
}

// With articulatedSkier 0 only the single-piece model is drawn (lit and as shadow), and the
// head and leg angles change nothing; with 1 the four pieces are drawn instead.
TEST_F(SceneRender, SinglePieceSkierReplacesTheFourPieces) {
  cameraDistance = 10.0f;
  heading = 20.0f;
  const Picture four = frame();
  EXPECT_GT(four.count(BODY), 0);
  EXPECT_GT(four.count(HEAD), 0);
  EXPECT_GT(four.count(LEG), 0);
  EXPECT_EQ(four.count(SINGLE), 0);

  articulatedSkier = 0;
  const Picture single = frame();
  EXPECT_GT(single.count(SINGLE), 0);
  EXPECT_EQ(single.count(BODY), 0);
  EXPECT_EQ(single.count(HEAD), 0);
  EXPECT_EQ(single.count(LEG), 0);

  headPitch = 15.0f;
  headYaw = -60.0f;
  legYawLeft = 30.0f;
  legYawRight = -30.0f;
  EXPECT_TRUE(frame() == single);
}

// The single-piece skier casts its own shadow: crashed, the ski-like model rises black.
TEST_F(SceneRender, SinglePieceSkierCastsTheShadow) {
  models_.single = ModelBuilder().box({-0.1f, 0.0f, 0.0f}, {0.1f, 0.05f, 1.2f}, SINGLE).build();
  models_.install();
  plainSlope(9);
  articulatedSkier = 0;
  cameraDistance = 10.0f;
  crashTimer = 10;
  crashTilt = 45.0f;
  const Picture p = frame();
  const double a = 45.0 * PI / 180.0;
  EXPECT_COLOUR(p, project(skierX + 0.5, 0.9 * std::sin(a), 6.0 + 0.9 * std::cos(a)), BLACK);
}

// The four-piece figure's joints: the head sits at (0, 0.54, -0.175), turned by -25 degrees about
// x (the skier faces -z, down the slope, so its face tips down); the legs sit at
// (+-0.063, 0, -0.089), each turned by its own yaw.
TEST_F(SceneRender, HeadAndLegsSitAtTheirJoints) {
  models_.body = emptyModel();
  // A head that is a long bar along its own +z, and legs that are long bars along +z.
  models_.head = ModelBuilder().box({-0.03f, -0.03f, 0.0f}, {0.03f, 0.03f, 1.0f}, HEAD).build();
  models_.leg = ModelBuilder().box({-0.02f, 0.0f, 0.0f}, {0.02f, 0.04f, 1.0f}, LEG).build();
  models_.install();
  plainSlope(9);
  cameraDistance = 10.0f;
  legYawRight = 90.0f;  // the right leg's bar turns from +z to +x; the left one stays along +z
  const Picture p = frame();
  const double x = skierX + 0.5, tip = 25.0 * PI / 180.0;
  // Head bar point at 0.8 along +z, turned by -25 degrees about x: +z tips up.
  EXPECT_COLOUR(p, project(x, 0.54 + 0.8 * std::sin(tip), 6.0 - 0.175 + 0.8 * std::cos(tip)), HEAD);
  // Left leg: along +z from (-0.063, 0, 6 - 0.089).
  EXPECT_COLOUR(p, project(x - 0.063, 0.02, 6.0 - 0.089 + 0.8), LEG);
  // Right leg: turned by +90 about y, its bar runs along +x from (0.063, 0, 6 - 0.089).
  EXPECT_COLOUR(p, project(x + 0.063 + 0.8, 0.02, 6.0 - 0.089), LEG);
}

// Every frame ends with the model-view stack as deep as it was, in every pose.
struct StackCase {
  int16_t articulated, crashTimer;
  float headPitch, headYaw;
};
class MatrixStack : public SceneRender, public ::testing::WithParamInterface<StackCase> {};

TEST_P(MatrixStack, EndsEachFrameAtTheDepthItBegan) {
  const StackCase k = GetParam();
  articulatedSkier = k.articulated;
  crashTimer = k.crashTimer;
  crashTilt = k.crashTimer != 0 ? 40.0f : 0.0f;
  headPitch = k.headPitch;
  headYaw = k.headYaw;
  for (int extra = 0; extra < 2; ++extra) {
    GLint before = 0, after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    for (int i = 0; i < 3; ++i) renderFrame();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    EXPECT_EQ(after, before);
    glPushMatrix();  // the second round starts one deeper
  }
  glPopMatrix();
  glPopMatrix();
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Poses, MatrixStack,
                         ::testing::Values(StackCase{1, 0, 0, 0}, StackCase{1, 0, 10, -40},
                                           StackCase{1, 120, 5, 5}, StackCase{0, 0, 0, 0},
                                           StackCase{0, 300, 0, 0}));

// A frame moves the slope on by a row once the scroll progress passes 9, before drawing: the
// tree that was in row 20 is drawn in row 21.
TEST_F(SceneRender, FrameScrollsTheSlopeBeforeDrawing) {
  tileTree[17][20] = 2;
  scrollOffset = 9.5f;
  const Picture p = frame();
  EXPECT_EQ(rowsCovered, 1);
  EXPECT_EQ(tileTree[17][21], 2);
  const double z = 21 - 21.0 + 0.1 * scrollOffset;
  EXPECT_COLOUR(p, project(17 - 19.0, 0.5, z), treeColour(2));
}

// The frame tells the shell whether the skier stands at the start (the line of keys shows):
// only before the first Up, never again after a crash or once the slope has moved.
TEST_F(SceneRender, TheStartIsTheStandingSkierBeforeTheFirstUp) {
  struct Case {
    const char* name;
    int16_t skiing, crashCount, rowsCovered;
    float scrollOffset;
    bool atStart;
  };
  const Case cases[] = {
      {"JustStarted", 0, 0, 0, 0.0f, true},        {"Skiing", 1, 0, 0, 0.0f, false},
      {"StoppedAfterAFall", 0, 1, 0, 0.0f, false}, {"SlopeMovedThisRow", 0, 0, 0, 0.5f, false},
      {"RowsCovered", 0, 0, 3, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skiing = c.skiing;
    crashCount = c.crashCount;
    rowsCovered = c.rowsCovered;
    scrollOffset = c.scrollOffset;
    frame();
    EXPECT_EQ(lastFrameAtStart(), c.atStart);
  }
}

}  // namespace
}  // namespace scenetest
