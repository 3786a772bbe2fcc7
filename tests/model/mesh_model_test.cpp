// MeshModel::render, renderShadow and loadTextures in Mesa's software renderer, checked by
// reading pixels and GL state back. Models are built with the MS3D writer and parsed from memory;
// textures are real bitmap files under data/ in a scratch working folder.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/mesh_model.h"
#include "model/ms3d_model.h"
#include "platform/headless/offscreen_gl.h"
#include "tests/support/corpora.h"
#include "tests/support/files.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/ms3d_writer.h"

namespace {

using platform::headless::OffscreenGl;

constexpr int SIZE = 64;
constexpr uint32_t CLEAR = 0x404040;
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, BLACK = 0x000000;

// An axis-aligned quad facing the viewer (normal +z), as one group of two triangles. The file's
// t is 0 along the top edge and 1 along the bottom, as MilkShape writes an upright picture.
void addQuad(writers::Ms3dFile& f, float x0, float y0, float x1, float y1, int8_t material) {
  const uint16_t base = static_cast<uint16_t>(f.vertices.size());
  f.vertices.push_back({{x0, y0, 0}, -1});
  f.vertices.push_back({{x1, y0, 0}, -1});
  f.vertices.push_back({{x1, y1, 0}, -1});
  f.vertices.push_back({{x0, y1, 0}, -1});
  const float s[4] = {0, 1, 1, 0}, t[4] = {1, 1, 0, 0};
  const uint16_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
  writers::Ms3dGroup group{"quad", {}, material};
  for (const auto& tri : corners) {
    writers::Ms3dTriangle out{};
    for (int c = 0; c < 3; ++c) {
      out.vertexIndices[c] = static_cast<uint16_t>(base + tri[c]);
      out.normals[c][0] = out.normals[c][1] = 0.0f;
      out.normals[c][2] = 1.0f;
      out.s[c] = s[tri[c]];
      out.t[c] = t[tri[c]];
    }
    group.triangleIndices.push_back(static_cast<uint16_t>(f.triangles.size()));
    f.triangles.push_back(out);
  }
  f.groups.push_back(group);
}

// A material lit only by its diffuse colour (no ambient, specular or emission).
writers::Ms3dMaterial diffuse(float r, float g, float b, const std::string& texture = "") {
  writers::Ms3dMaterial m;
  m.name = "m";
  const float black[4] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) m.ambient[i] = m.specular[i] = m.emissive[i] = black[i];
  m.diffuse[0] = r;
  m.diffuse[1] = g;
  m.diffuse[2] = b;
  m.diffuse[3] = 1.0f;
  m.shininess = 17.0f;
  m.texture = texture;
  return m;
}

void build(Ms3dModel& model, const writers::Ms3dFile& f) {
  const std::vector<uint8_t> bytes = writers::encodeMs3d(f);
  ASSERT_TRUE(model.parse(bytes.data(), bytes.size(), nullptr));
}

uint32_t channelDistance(uint32_t a, uint32_t b) {
  uint32_t worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(d)));
  }
  return worst;
}

#define EXPECT_PIXEL(gl, x, y, colour)                                                            \
  do {                                                                                            \
    const uint32_t got_ = (gl).pixelRgb((x), (y));                                                \
    EXPECT_LE(channelDistance(got_, (colour)), 3u)                                                \
        << "pixel (" << (x) << ", " << (y) << ") is " << std::hex << got_ << " not " << (colour); \
  } while (0)

std::vector<float> materialParameter(GLenum name) {
  std::vector<float> v(4, -1.0f);
  glGetMaterialfv(GL_FRONT, name, v.data());
  return v;
}

// A current offscreen context with identity matrices, lighting from the default light 0 (white,
// shining down -z), no culling, and a grey background; a scratch working folder with data/.
class ModelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.ok());
    glViewport(0, 0, SIZE, SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    ASSERT_TRUE(scratch_.enter());
    std::error_code error;
    ASSERT_TRUE(std::filesystem::create_directory("data", error)) << error.message();
  }

  // A 4×4 24-bit bitmap under data/: the top two rows `top`, the bottom two `bottom`.
  void writeTexture(const std::string& name, uint32_t top, uint32_t bottom) {
    std::vector<uint8_t> rgb;
    for (int row = 0; row < 4; ++row)  // bottom row first
      for (int x = 0; x < 4; ++x) {
        const uint32_t c = row < 2 ? bottom : top;
        rgb.push_back(static_cast<uint8_t>(c >> 16));
        rgb.push_back(static_cast<uint8_t>(c >> 8));
        rgb.push_back(static_cast<uint8_t>(c));
      }
    const std::string path = "data/" + name;
    ASSERT_TRUE(writers::writeFileBytes(path, writers::encodeBmp24(4, 4, rgb.data())));
  }

  OffscreenGl gl_{SIZE, SIZE};
  testsupport::ScratchFolder scratch_{"model_render"};
};

// Pixel coordinates: the quad [-0.5, 0.5]² covers 16..48; TOP and BOTTOM are a quarter of the
// way in from its top and bottom edges; LEFT and RIGHT lie in the halves [-0.8, 0] and [0, 0.8].
constexpr int INSIDE = 32, OUTSIDE = 2, LEFT = 16, RIGHT = 48, TOP = 40, BOTTOM = 24;

TEST_F(ModelRender, LitMeshShowsItsMaterialColour) {
  writers::Ms3dFile f;
  addQuad(f, -0.5f, -0.5f, 0.5f, 0.5f, 0);
  f.materials = {diffuse(1, 0, 0)};
  Ms3dModel model;
  build(model, f);
  model.render();
  EXPECT_PIXEL(gl_, INSIDE, INSIDE, RED);
  EXPECT_PIXEL(gl_, OUTSIDE, OUTSIDE, CLEAR);
  EXPECT_FLOAT_EQ(materialParameter(GL_SHININESS)[0], 17.0f);
  EXPECT_EQ(materialParameter(GL_DIFFUSE), (std::vector<float>{1, 0, 0, 1}));
}

TEST_F(ModelRender, TexturedMeshShowsItsPictureUpright) {
  writeTexture("Picture.bmp", GREEN, BLUE);
  writers::Ms3dFile f;
  addQuad(f, -0.5f, -0.5f, 0.5f, 0.5f, 0);
  f.materials = {diffuse(1, 1, 1, "Picture.bmp")};
  Ms3dModel model;
  build(model, f);
  model.loadTextures();
  ASSERT_NE(model.materials[0].textureName, 0u);

  glDisable(GL_TEXTURE_2D);
  model.render();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // The picture's top rows at the top of the quad: t is flipped on load.
  EXPECT_PIXEL(gl_, INSIDE, TOP, GREEN);
  EXPECT_PIXEL(gl_, INSIDE, BOTTOM, BLUE);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), model.materials[0].textureName);
}

TEST_F(ModelRender, MaterialWithoutTextureDrawsUntexturedInItsColour) {
  writeTexture("Other.bmp", GREEN, GREEN);
  writers::Ms3dFile f;
  addQuad(f, -0.8f, -0.5f, 0.0f, 0.5f, 0);
  addQuad(f, 0.0f, -0.5f, 0.8f, 0.5f, 1);
  f.materials = {diffuse(1, 1, 1, "Other.bmp"), diffuse(0, 0, 1, "Missing.bmp")};
  Ms3dModel model;
  build(model, f);
  model.loadTextures();
  ASSERT_NE(model.materials[0].textureName, 0u);
  EXPECT_EQ(model.materials[1].textureName, 0u);  // no such file: no texture, no message
  model.render();
  EXPECT_PIXEL(gl_, LEFT, INSIDE, GREEN);
  EXPECT_PIXEL(gl_, RIGHT, INSIDE, BLUE);
}

TEST_F(ModelRender, MeshWithoutMaterialTakesThePreviousColours) {
  writers::Ms3dFile f;
  addQuad(f, -0.8f, -0.5f, 0.0f, 0.5f, 0);
  addQuad(f, 0.0f, -0.5f, 0.8f, 0.5f, -1);
  f.materials = {diffuse(1, 0, 0)};
  Ms3dModel model;
  build(model, f);
  model.render();
  EXPECT_PIXEL(gl_, LEFT, INSIDE, RED);
  EXPECT_PIXEL(gl_, RIGHT, INSIDE, RED);

  // After a shadow, a model whose only mesh has no material comes out black.
  writers::Ms3dFile bare;
  addQuad(bare, -0.5f, -0.5f, 0.5f, 0.5f, -1);
  Ms3dModel plain;
  build(plain, bare);
  model.renderShadow();
  glClear(GL_COLOR_BUFFER_BIT);
  plain.render();
  EXPECT_PIXEL(gl_, INSIDE, INSIDE, BLACK);
}

TEST_F(ModelRender, ShadowIsBlackAndLeavesShininessAlone) {
  writeTexture("Picture.bmp", GREEN, BLUE);
  writers::Ms3dFile f;
  addQuad(f, -0.5f, -0.5f, 0.5f, 0.5f, 0);
  f.materials = {diffuse(1, 1, 1, "Picture.bmp")};
  f.materials[0].emissive[0] = 0.5f;
  f.materials[0].ambient[1] = 1.0f;
  f.materials[0].specular[2] = 1.0f;
  Ms3dModel model;
  build(model, f);
  model.loadTextures();

  glMaterialf(GL_FRONT, GL_SHININESS, 37.0f);
  glEnable(GL_TEXTURE_2D);
  model.renderShadow();
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_PIXEL(gl_, INSIDE, INSIDE, BLACK);
  EXPECT_PIXEL(gl_, INSIDE, TOP, BLACK);
  EXPECT_PIXEL(gl_, OUTSIDE, OUTSIDE, CLEAR);
  EXPECT_FLOAT_EQ(materialParameter(GL_SHININESS)[0], 37.0f);
  const std::vector<float> zero(4, 0.0f);
  for (GLenum name : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION})
    EXPECT_EQ(materialParameter(name), zero) << name;
}

TEST_F(ModelRender, TextureEnableStateIsRestored) {
  writeTexture("Picture.bmp", GREEN, BLUE);
  writers::Ms3dFile textured, untextured, withoutMaterial, empty;
  addQuad(textured, -0.5f, -0.5f, 0.5f, 0.5f, 0);
  textured.materials = {diffuse(1, 1, 1, "Picture.bmp")};
  addQuad(untextured, -0.5f, -0.5f, 0.5f, 0.5f, 0);
  untextured.materials = {diffuse(1, 0, 0)};
  addQuad(withoutMaterial, -0.5f, -0.5f, 0.5f, 0.5f, -1);
  struct Case {
    const char* what;
    const writers::Ms3dFile* file;
  };
  const Case cases[] = {{"textured", &textured},
                        {"untextured", &untextured},
                        {"no material", &withoutMaterial},
                        {"no meshes", &empty}};
  for (const Case& c : cases) {
    Ms3dModel model;
    build(model, *c.file);
    model.loadTextures();
    for (bool enabled : {false, true}) {
      for (bool shadow : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (enabled ? ", entered enabled" : ", entered disabled") +
                     (shadow ? ", shadow" : ", lit"));
        if (enabled)
          glEnable(GL_TEXTURE_2D);
        else
          glDisable(GL_TEXTURE_2D);
        if (shadow)
          model.renderShadow();
        else
          model.render();
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, enabled);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      }
    }
  }
}

TEST_F(ModelRender, ModelWithoutMeshesDrawsNothingAndSetsNoMaterial) {
  writers::Ms3dFile f;
  f.materials = {diffuse(1, 0, 0)};
  Ms3dModel model;
  build(model, f);
  const float before[4] = {0.1f, 0.2f, 0.3f, 1.0f};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, before);
  model.render();
  EXPECT_EQ(materialParameter(GL_DIFFUSE), std::vector<float>(before, before + 4));
  EXPECT_PIXEL(gl_, INSIDE, INSIDE, CLEAR);
}

TEST_F(ModelRender, TwoMaterialsNamingOneFileGetTwoTextures) {
  writeTexture("Bark.bmp", GREEN, BLUE);
  writers::Ms3dFile f;
  f.materials = {diffuse(1, 1, 1, "Bark.bmp"), diffuse(1, 1, 1, "Bark.bmp"), diffuse(1, 1, 1)};
  Ms3dModel model;
  build(model, f);
  model.materials[2].textureName = 99;
  model.loadTextures();
  EXPECT_NE(model.materials[0].textureName, 0u);
  EXPECT_NE(model.materials[1].textureName, 0u);
  EXPECT_NE(model.materials[0].textureName, model.materials[1].textureName);
  EXPECT_EQ(model.materials[2].textureName, 0u);  // empty file name

  // Again (as the scene set-up does): new names, the old ones are left alone.
  const uint32_t first = model.materials[0].textureName;
  model.loadTextures();
  EXPECT_NE(model.materials[0].textureName, first);
  EXPECT_TRUE(glIsTexture(first));
}

TEST_F(ModelRender, WithoutACurrentContextEveryTextureNameIsZero) {
  writeTexture("Bark.bmp", GREEN, BLUE);
  writers::Ms3dFile f;
  f.materials = {diffuse(1, 1, 1, "Bark.bmp")};
  const std::vector<uint8_t> bytes = writers::encodeMs3d(f);
  ASSERT_TRUE(writers::writeFileBytes("data/Tree.ms3d", bytes));
  platform::headless::setGlContextHidden(true);
  Ms3dModel model;
  const bool loaded = model.load("data/Tree.ms3d", nullptr);
  platform::headless::setGlContextHidden(false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(model.materials[0].textureName, 0u);
  // Once the context is there, the same model gets a texture.
  model.loadTextures();
  EXPECT_NE(model.materials[0].textureName, 0u);
}

// Indices past their arrays: the bad triangles are skipped, the good one drawn, a group naming
// a missing material draws without one.
TEST_F(ModelRender, IndicesPastTheirArraysAreSkipped) {
  writers::Ms3dFile f;
  addQuad(f, -0.8f, -0.5f, 0.0f, 0.5f, 0);   // red, good
  addQuad(f, 0.0f, -0.5f, 0.8f, 0.5f, 5);    // material 5 of 1: no material, so still red
  f.triangles[2].vertexIndices[1] = 8;       // vertex 8 of 8: that triangle is skipped
  f.groups[1].triangleIndices.push_back(4);  // triangle 4 of 4
  f.groups[1].triangleIndices.push_back(65535);
  f.materials = {diffuse(1, 0, 0)};
  Ms3dModel model;
  build(model, f);
  model.render();
  EXPECT_PIXEL(gl_, LEFT, INSIDE, RED);
  // The right quad's triangle (0, 2, 3) covers its upper left; (0, 1, 2) was dropped.
  EXPECT_PIXEL(gl_, SIZE / 2 + 4, SIZE / 2 + 12, RED);
  EXPECT_PIXEL(gl_, SIZE / 2 + 20, SIZE / 2 - 12, CLEAR);
  model.renderShadow();
  EXPECT_PIXEL(gl_, LEFT, INSIDE, BLACK);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Real files from other programs draw without a GL error and cover some pixels (the file with
// the missing material has a single triangle whose corners are all one vertex: nothing shows).
TEST_F(ModelRender, CorpusModelsDraw) {
  SKIP_WITHOUT_CORPUS(MS3D_CORPUS);
  struct Case {
    const char* name;
    bool covers;
  };
  for (const Case& c : {Case{"assimp-InvalidMaterialIndex.ms3d", false},
                        Case{"assimp-jeep1.ms3d", true}, Case{"h3dview-human.ms3d", true},
                        Case{"s3dw-dwarf2.ms3d", true}, Case{"soulsheng-tortoise.ms3d", true}}) {
    const char* name = c.name;
    SCOPED_TRACE(name);
    Ms3dModel model;
    ASSERT_TRUE(model.load((std::string(MS3D_CORPUS) + "/" + name).c_str(), nullptr));
    model.loadTextures();
    // Fit the model into the view from its vertices.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < model.vertexCount; ++i)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], model.vertices[i].position[k]);
        hi[k] = std::max(hi[k], model.vertices[i].position[k]);
      }
    float extent = 1e-3f;
    for (int k = 0; k < 3; ++k) extent = std::max(extent, hi[k] - lo[k]);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glScalef(1.6f / extent, 1.6f / extent, 1.6f / extent);
    glTranslatef(-(lo[0] + hi[0]) / 2, -(lo[1] + hi[1]) / 2, -(lo[2] + hi[2]) / 2);
    model.render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> rgb = gl_.readRgb();
    size_t covered = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
      covered += !(rgb[i] == 0x40 && rgb[i + 1] == 0x40 && rgb[i + 2] == 0x40);
    if (c.covers) {
      EXPECT_GT(covered, 20u);
    } else {
      EXPECT_EQ(covered, 0u);
    }
    glLoadIdentity();
  }
}

}  // namespace
