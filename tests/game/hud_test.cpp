// The text over the frame: drawHud in Mesa's software renderer with the generated glyphs (their
// file's reader is font_metrics_test.cpp's): nothing when there is nothing to show, the line of
// keys at the bottom at the start, the scene dimmed and the words in the middle while paused, both
// growing with the viewport, and the GL state left as it was.
#include "game/hud.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/headless/offscreen_gl.h"

namespace {

using platform::headless::OffscreenGl;

// A white picture standing for the snow, then the overlay over it.
class HudDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The game's own generated glyphs, read from below the build folder as the game reads them.
    std::error_code error;
    std::filesystem::current_path(GAME_DATA_DIR "/..", error);
    ASSERT_FALSE(error) << error.message();
  }

  struct Shot {
    int width, height;
    std::vector<uint8_t> rgb;
    int grey(int x, int y) const {
      return rgb[(size_t(y) * width + x) * 3 + 1];
    }  // y from the bottom
    // Pixels of row y darker than `below` / brighter than `above`.
    int countInRow(int y, int below, int above) const {
      int n = 0;
      for (int x = 0; x < width; ++x) n += grey(x, y) < below || grey(x, y) > above;
      return n;
    }
  };

  static Shot draw(int width, int height, const HudView& view) {
    OffscreenGl gl(width, height);
    EXPECT_TRUE(gl.ok());
    std::string error;
    EXPECT_TRUE(loadHudFont(error)) << error;
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 3, -2, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    drawHud(view);

    // The scene's state is as it was.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], projection[i]);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], modelview[i]);
    return {width, height, gl.readRgb()};
  }

  // The rows at the bottom that the hint's dark band covers, at the left edge (no text there).
  static int bandHeight(const Shot& shot) {
    int rows = 0;
    while (rows < shot.height && shot.grey(1, rows) < 200) ++rows;
    return rows;
  }
};

TEST_F(HudDrawing, NothingToShowDrawsNothing) {
  const Shot shot = draw(320, 240, HudView{});
  for (uint8_t value : shot.rgb) ASSERT_EQ(value, 255);
}

TEST_F(HudDrawing, AtTheStartALineOfKeysLiesAtTheBottom) {
  const Shot shot = draw(320, 240, HudView{true, false});
  const int band = bandHeight(shot);
  EXPECT_GE(band, 240 / 34);
  EXPECT_LE(band, 240 / 8);
  // The band is dimmed, not black, with white text in it; above it the picture is untouched.
  EXPECT_NEAR(shot.grey(1, 0), 128, 10);
  int text = 0;
  for (int y = 0; y < band; ++y) text += shot.countInRow(y, 0, 200);
  EXPECT_GT(text, 100) << "no text in the band";
  for (int y = band + 1; y < 240; ++y) ASSERT_EQ(shot.countInRow(y, 255, 255), 0) << "row " << y;
}

TEST_F(HudDrawing, PausedTheSceneIsDimmedWithTheWordsInTheMiddle) {
  const Shot shot = draw(320, 240, HudView{false, true});
  // Every corner dimmed to under half.
  for (const auto& corner : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}}) {
    EXPECT_NEAR(shot.grey(corner.first, corner.second), 115, 10);
  }
  // White words across the middle, none at the bottom (the start line is not drawn too).
  int middle = 0;
  for (int y = 80; y < 180; ++y) middle += shot.countInRow(y, 0, 200);
  EXPECT_GT(middle, 300);
  for (int y = 0; y < 30; ++y) EXPECT_EQ(shot.countInRow(y, 0, 200), 0) << "row " << y;
  // The start line gives way to the pause overlay.
  EXPECT_EQ(draw(320, 240, HudView{true, true}).rgb, shot.rgb);
}

TEST_F(HudDrawing, TheTextGrowsWithTheWindow) {
  const int small = bandHeight(draw(320, 240, HudView{true, false}));
  const int large = bandHeight(draw(640, 480, HudView{true, false}));
  EXPECT_NEAR(large, 2 * small, 2) << small << " and " << large;
}

}  // namespace
