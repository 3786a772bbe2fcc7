// loadTexture in a real Mesa context: the uploaded texture holds the picture unskewed at any
// width, and without a current context nothing reaches OpenGL.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/texture.h"
#include "platform/gl_context.h"
#include "platform/headless/headless.h"
#include "platform/headless/offscreen_gl.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/byte_writer.h"

namespace {

// An empty file (the writer is given no bytes to write).
bool writeEmptyFile(const char* path) {
  // Creates or truncates the file; a failed close counts as failure.
  std::FILE* f = std::fopen(path, "wb");
  return f != nullptr && std::fclose(f) == 0;
}

using platform::headless::OffscreenGl;

// A picture whose every pixel differs, so a skewed row shows.
std::vector<uint8_t> pattern(int width, int height) {
  // Byte i of the picture is i * 7 + 3 cut to 8 bits, so pixel 0 is 3, 10, 17 and pixel 1 is 24,
  // 31, 38.
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + 3);
  return rgb;
}

class Texture : public testing::Test {
 protected:
  void SetUp() override {
    platform::headless::setMessagesQuiet(true);
    platform::headless::clearRecordedMessages();
    std::error_code error;
    std::filesystem::create_directories("data/trees", error);
    ASSERT_FALSE(error) << error.message();
    // Widths 1, 2, 3, 5 and 7 give rows of 3, 6, 9, 15 and 21 bytes, not multiples of 4, which is
    // where 4-byte row alignment would skew the picture; widths 4 and 64 give aligned rows.
    for (int width : {1, 2, 3, 4, 5, 7, 64}) {
      const std::vector<uint8_t> rgb = pattern(width, 3);
      ASSERT_TRUE(writers::writeFileBytes("data/w" + std::to_string(width) + ".bmp",
                                          writers::encodeBmp24(width, 3, rgb.data())));
    }
    // The names the tests pass are relative to data, as the message for data/empty.bmp shows;
    // pine.bmp sits one folder further down so a backslash name can be tried.
    ASSERT_TRUE(writers::writeFileBytes("data/trees/pine.bmp",
                                        writers::encodeBmp24(2, 2, pattern(2, 2).data())));
    ASSERT_TRUE(writeEmptyFile("data/empty.bmp"));
    // BM followed by three bytes: a file that opens but holds no readable bitmap.
    ASSERT_TRUE(writers::writeFileBytes("data/garbage.bmp", {'B', 'M', 1, 2, 3}));
  }
  // Shows the context again even if a test failed while it was hidden, so the next test does not
  // inherit the hidden state.
  void TearDown() override { platform::headless::setGlContextHidden(false); }

  // Reads level 0 of the texture back as tightly packed RGB rows by setting the pack alignment to
  // 1, then puts back 4; the texture stays bound afterwards.
  static std::vector<uint8_t> textureImage(GLuint name, int width, int height) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return rgb;
  }
};

TEST_F(Texture, EveryWidthUploadsUnskewed) {
  // An offscreen context for the test; ok() must hold before any GL call.
  OffscreenGl gl(8, 8);
  ASSERT_TRUE(gl.ok());
  for (int width : {1, 2, 3, 4, 5, 7, 64}) {
    SCOPED_TRACE(width);
    const GLuint name = loadTexture(("w" + std::to_string(width) + ".bmp").c_str());
    ASSERT_NE(name, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), name) << "the new texture stays bound";
    GLint w = 0, h = 0, minFilter = 0, magFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    // The read-back must match the source byte for byte, which fails if rows were uploaded with
    // the wrong alignment.
    EXPECT_EQ(textureImage(name, width, 3), pattern(width, 3));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "the unpack alignment is put back";
  }
  // No call in the loop left a GL error, and nothing was reported.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_TRUE(platform::headless::recordedMessages().empty());
}

// Drawn one texel per pixel, a 5-pixel-wide texture shows its rows straight.
TEST_F(Texture, FivePixelTextureDrawsStraight) {
  OffscreenGl gl(5, 3);
  ASSERT_TRUE(gl.ok());
  const GLuint name = loadTexture("w5.bmp");
  ASSERT_NE(name, 0u);
  // A 5×3 viewport with identity matrices makes the quad cover every pixel, one texel per pixel;
  // nearest filtering and replace mode put each texel's colour unchanged into its pixel.
  glViewport(0, 0, 5, 3);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  EXPECT_EQ(gl.readRgb(), pattern(5, 3)) << "bottom row first, as the picture";
}

TEST_F(Texture, WindowsNameUnderData) {
  OffscreenGl gl(4, 4);
  ASSERT_TRUE(gl.ok());
  // A backslash name under data is found and uploaded like a slash name.
  const GLuint name = loadTexture("trees\\pine.bmp");
  ASSERT_NE(name, 0u);
  EXPECT_EQ(textureImage(name, 2, 2), pattern(2, 2));
}

TEST_F(Texture, EachCallMakesItsOwnTexture) {
  OffscreenGl gl(4, 4);
  ASSERT_TRUE(gl.ok());
  const GLuint first = loadTexture("w2.bmp");
  const GLuint second = loadTexture("w2.bmp");
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  // Two loads of the same file give two different texture names; nothing is cached.
  EXPECT_NE(first, second);
}

struct FailureCase {
  const char* name;
  const char* file;
  std::vector<std::string> messages;
};

class TextureFailure : public Texture, public testing::WithParamInterface<FailureCase> {};

// No texture object is made for a file that gives no picture: the next generated name is the
// first one of the context.
TEST_P(TextureFailure, GivesZeroAndMakesNoTexture) {
  OffscreenGl gl(4, 4);
  ASSERT_TRUE(gl.ok());
  // Each case gets a fresh context, so a 1 from glGenTextures below means loadTexture took no
  // name.
  EXPECT_EQ(loadTexture(GetParam().file), 0u);
  std::vector<std::string> texts;
  for (const auto& m : platform::headless::recordedMessages()) texts.push_back(m.text);
  EXPECT_EQ(texts, GetParam().messages);
  GLuint next = 0;
  glGenTextures(1, &next);
  EXPECT_EQ(next, 1u);
}

// A missing file gives zero with no message, an empty file is reported with its path under data,
// and a garbage file as an unknown format.
INSTANTIATE_TEST_SUITE_P(
    Files, TextureFailure,
    testing::Values(FailureCase{"Missing", "missing.bmp", {}},
                    FailureCase{
                        "Empty", "empty.bmp", {"Failed to open DIB file data/empty.bmp.\n"}},
                    FailureCase{"Garbage", "garbage.bmp", {"Unknown DIB file format."}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// With a context that is not current, the file is still decoded (and a broken one reported)
// but nothing reaches OpenGL.
TEST_F(Texture, NoCurrentContextGivesZeroAndNoGlCall) {
  OffscreenGl gl(4, 4);
  ASSERT_TRUE(gl.ok());
  // The context exists but is hidden, so loadTexture must not touch GL.
  platform::headless::setGlContextHidden(true);
  EXPECT_EQ(loadTexture("w5.bmp"), 0u);
  EXPECT_EQ(loadTexture("garbage.bmp"), 0u);
  platform::headless::setGlContextHidden(false);
  // Only the garbage file is reported: w5.bmp decoded without error and simply gave 0.
  ASSERT_EQ(platform::headless::recordedMessages().size(), 1u);
  EXPECT_EQ(platform::headless::recordedMessages()[0].text, "Unknown DIB file format.");
  GLuint next = 0;
  glGenTextures(1, &next);
  EXPECT_EQ(next, 1u) << "no texture name was generated";
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  // No texture was left bound either.
  EXPECT_EQ(bound, 0);
}

TEST_F(Texture, NoContextAtAllGivesZero) {
  // No OffscreenGl here, so no context is current at all; both calls give 0, and the missing file
  // still reports nothing.
  ASSERT_FALSE(platform::glContextIsCurrent());
  EXPECT_EQ(loadTexture("w5.bmp"), 0u);
  EXPECT_EQ(loadTexture("missing.bmp"), 0u);
  EXPECT_TRUE(platform::headless::recordedMessages().empty());
}

}  // namespace
