// The offscreen context the render tests stand on: real drawing, GLU included, and pixels back.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "platform/gl_context.h"
#include "platform/headless/offscreen_gl.h"

namespace {

using platform::headless::OffscreenGl;

// setGlContextHidden(true) makes glContextIsCurrent report false while gl still lives, and
// setGlContextHidden(false) makes it report true again; leaving the scope destroys gl, after which
// no context is current.
TEST(OffscreenGl, IsCurrentWhileItLivesAndNotAfter) {
  EXPECT_FALSE(platform::glContextIsCurrent());
  {
    OffscreenGl gl(8, 8);
    ASSERT_TRUE(gl.ok());
    EXPECT_TRUE(platform::glContextIsCurrent());
    platform::headless::setGlContextHidden(true);
    EXPECT_FALSE(platform::glContextIsCurrent());
    platform::headless::setGlContextHidden(false);
    EXPECT_TRUE(platform::glContextIsCurrent());
  }
  EXPECT_FALSE(platform::glContextIsCurrent());
}

TEST(OffscreenGl, ClearColourReadsBackAsRgbaAndRgb) {
  // A 5 by 3 context holds 15 pixels, so the reads must be 60 bytes as RGBA and 45 as RGB.
  OffscreenGl gl(5, 3);
  ASSERT_TRUE(gl.ok());
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<uint8_t> rgba = gl.readRgba();
  const std::vector<uint8_t> rgb = gl.readRgb();
  ASSERT_EQ(rgba.size(), 5u * 3u * 4u);
  ASSERT_EQ(rgb.size(), 5u * 3u * 3u);
  // Each of the 15 pixels is checked at its own offset, four bytes apart in the RGBA read and
  // three apart in the RGB read.
  for (size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(rgba[i * 4 + 0], 255);
    EXPECT_EQ(rgba[i * 4 + 1], 0);
    EXPECT_EQ(rgba[i * 4 + 3], 255);
    EXPECT_EQ(rgb[i * 3 + 0], 255);
    EXPECT_EQ(rgb[i * 3 + 2], 0);
  }
}

// The scene sets its camera with gluPerspective and gluLookAt: they must reach this context.
TEST(OffscreenGl, GluCameraDrawsWhereExpected) {
  OffscreenGl gl(64, 64);
  ASSERT_TRUE(gl.ok());
  glViewport(0, 0, 64, 64);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90.0, 1.0, 0.1, 100.0);
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  EXPECT_NEAR(projection[0], 1.0, 1e-6);  // cot(45 degrees) / aspect
  EXPECT_NEAR(projection[5], 1.0, 1e-6);
  // In the matrix gluPerspective builds, this element is -1, so the divide by w gives the depth
  // perspective.
  EXPECT_NEAR(projection[11], -1.0, 1e-6);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  GLdouble modelview[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  // gluLookAt from z = 5 toward the origin puts a translation of -5 along z in this element.
  EXPECT_NEAR(modelview[14], -5.0, 1e-6);

  // A green square one unit wide, five units away, covers the middle fifth of the view.
  glColor3f(0.0f, 1.0f, 0.0f);
  glBegin(GL_QUADS);
  glVertex3f(-0.5f, -0.5f, 0.0f);
  glVertex3f(0.5f, -0.5f, 0.0f);
  glVertex3f(0.5f, 0.5f, 0.0f);
  glVertex3f(-0.5f, 0.5f, 0.0f);
  glEnd();
  // At 90 degrees the view at distance 5 spans 10 units over 64 pixels, so the unit square is
  // about 6.4 pixels wide, roughly 29 to 35 around the centre; pixels 2 and 61 lie well outside
  // it.
  EXPECT_EQ(gl.pixelRgb(32, 32), 0x00FF00u);
  EXPECT_EQ(gl.pixelRgb(2, 2), 0x000000u);
  EXPECT_EQ(gl.pixelRgb(61, 32), 0x000000u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(OffscreenGl, SecondContextCanBeMadeCurrentInTurn) {
  OffscreenGl a(4, 4);
  ASSERT_TRUE(a.ok());
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Constructing b makes b current, so this clear fills b white and leaves a's buffer blue.
  OffscreenGl b(4, 4);
  ASSERT_TRUE(b.ok());
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(b.pixelRgb(1, 1), 0xFFFFFFu);
  // a is made current again so that its own buffer, still blue, is the one read.
  ASSERT_TRUE(a.makeCurrent());
  EXPECT_EQ(a.pixelRgb(1, 1), 0x0000FFu);
}

}  // namespace
