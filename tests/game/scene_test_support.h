// Shared pieces of the scene tests: a real offscreen Mesa context with the window's projection,
// small models of known colours built with the MS3D writer, a scratch working folder with data/,
// and pixel helpers.
//
// Every fixture colour is a material's emission with no ambient, diffuse or specular part, so a
// lit pixel shows exactly that colour whatever the normal or the light, and the shadow pass
// (every material colour black) shows exactly black.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/viewport.h"  // resizeViewport: the projection the window sets
#include "game/game_state.h"
#include "game/scene.h"
#include "model/mesh_model.h"
#include "model/ms3d_model.h"
#include "platform/headless/offscreen_gl.h"
#include "tests/support/files.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/ms3d_writer.h"

namespace scenetest {

using platform::headless::OffscreenGl;

// Fixture colours, 0xRRGGBB. No two are within a few steps of each other in every channel.
inline uint32_t snowColour(int variant) {  // greys 0x60..0xF0
  const uint32_t g = 0x60u + 0x10u * static_cast<uint32_t>(variant);
  return g << 16 | g << 8 | g;
}
inline uint32_t treeColour(int type) {  // dark green-blue, green 0x20..0xF8 by type 1..10
  return (0x20u + 0x18u * static_cast<uint32_t>(type - 1)) << 8 | 0x40u;
}
constexpr uint32_t BODY = 0x0000FF;
constexpr uint32_t HEAD = 0xFF0000;
constexpr uint32_t LEG = 0xFF00FF;
constexpr uint32_t SINGLE = 0xFFFF00;
constexpr uint32_t BLACK = 0x000000;

// Builds an MS3D file of boxes and tiles, each a group with its own emissive material.
class ModelBuilder {
 public:
  // An axis-aligned box from lo to hi, every face wound counter-clockwise seen from outside.
  ModelBuilder& box(std::array<float, 3> lo, std::array<float, 3> hi, uint32_t colour) {
    const int m = material(colour);
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    using V = std::array<float, 3>;
    // origin, u, v with u x v along the outward normal
    face(m, V{hi[0], lo[1], lo[2]}, V{0, dy, 0}, V{0, 0, dz});  // +x
    face(m, V{lo[0], lo[1], lo[2]}, V{0, 0, dz}, V{0, dy, 0});  // -x
    face(m, V{lo[0], hi[1], lo[2]}, V{0, 0, dz}, V{dx, 0, 0});  // +y
    face(m, V{lo[0], lo[1], lo[2]}, V{dx, 0, 0}, V{0, 0, dz});  // -y
    face(m, V{lo[0], lo[1], hi[2]}, V{dx, 0, 0}, V{0, dy, 0});  // +z
    face(m, V{lo[0], lo[1], lo[2]}, V{0, dy, 0}, V{dx, 0, 0});  // -z
    return *this;
  }
  // The unit snow tile: the square [0, 1] x [0, 1] of the plane y = 0, facing up.
  ModelBuilder& tile(uint32_t colour, const std::string& texture = "") {
    const int m = material(colour, texture);
    face(m, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    return *this;
  }

  const writers::Ms3dFile& file() const { return file_; }

  // Parses the file into a new model (no file on disk; loadTextures is left to initScene).
  std::unique_ptr<Ms3dModel> build(const char* textureOverride = nullptr) const {
    const std::vector<uint8_t> bytes = writers::encodeMs3d(file_);
    auto model = std::make_unique<Ms3dModel>();
    EXPECT_TRUE(model->parse(bytes.data(), bytes.size(), textureOverride));
    return model;
  }

 private:
  int material(uint32_t colour, const std::string& texture = "") {
    writers::Ms3dMaterial m;
    m.name = "m" + std::to_string(file_.materials.size());
    for (int i = 0; i < 4; ++i) m.ambient[i] = m.diffuse[i] = m.specular[i] = 0.0f;
    m.ambient[3] = m.diffuse[3] = m.specular[3] = 1.0f;
    m.emissive[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    m.emissive[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    m.emissive[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    m.emissive[3] = 1.0f;
    m.texture = texture;
    file_.materials.push_back(m);
    return static_cast<int>(file_.materials.size()) - 1;
  }

  void face(int materialIndex, std::array<float, 3> o, std::array<float, 3> u,
            std::array<float, 3> v) {
    const uint16_t base = static_cast<uint16_t>(file_.vertices.size());
    for (int k = 0; k < 4; ++k) {
      const float a = (k == 1 || k == 2) ? 1.0f : 0.0f, b = (k >= 2) ? 1.0f : 0.0f;
      writers::Ms3dVertex vertex;
      for (int i = 0; i < 3; ++i) vertex.position[i] = o[i] + a * u[i] + b * v[i];
      file_.vertices.push_back(vertex);
    }
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                        u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float s[4] = {0, 1, 1, 0}, t[4] = {1, 1, 0, 0};
    writers::Ms3dGroup group{
        "g" + std::to_string(file_.groups.size()), {}, static_cast<int8_t>(materialIndex)};
    for (const auto& corners : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
      writers::Ms3dTriangle tri{};
      for (int c = 0; c < 3; ++c) {
        tri.vertexIndices[c] = static_cast<uint16_t>(base + corners[c]);
        for (int i = 0; i < 3; ++i) tri.normals[c][i] = n[i] / length;
        tri.s[c] = s[corners[c]];
        tri.t[c] = t[corners[c]];
      }
      group.triangleIndices.push_back(static_cast<uint16_t>(file_.triangles.size()));
      file_.triangles.push_back(tri);
    }
    file_.groups.push_back(group);
  }

  writers::Ms3dFile file_;
};

// The standard fixture figure and trees, in the model frames the scene expects: tiles span
// [0, 1]² from their origin, trees and the skier stand on y = 0 around their origin.
inline std::unique_ptr<Ms3dModel> standardTile(int variant) {
  char name[32];
  std::snprintf(name, sizeof name, "Snow%d.bmp", variant + 1);
  return ModelBuilder().tile(snowColour(variant), "SnowSquare.bmp").build(name);
}
inline std::unique_ptr<Ms3dModel> standardTree(int type) {
  return ModelBuilder().box({-0.2f, 0, -0.2f}, {0.2f, 1.0f, 0.2f}, treeColour(type)).build();
}
inline std::unique_ptr<Ms3dModel> standardBody() {
  return ModelBuilder().box({-0.15f, 0, -0.1f}, {0.15f, 0.5f, 0.1f}, BODY).build();
}
inline std::unique_ptr<Ms3dModel> standardHead() {
  return ModelBuilder().box({-0.1f, 0, -0.1f}, {0.1f, 0.2f, 0.1f}, HEAD).build();
}
inline std::unique_ptr<Ms3dModel> standardLeg() {
  return ModelBuilder().box({-0.03f, 0, -0.3f}, {0.03f, 0.05f, 0.3f}, LEG).build();
}
inline std::unique_ptr<Ms3dModel> standardSingle() {
  return ModelBuilder().box({-0.15f, 0, -0.1f}, {0.15f, 0.7f, 0.1f}, SINGLE).build();
}
inline std::unique_ptr<Ms3dModel> emptyModel() { return ModelBuilder().build(); }

// Owns the 24 models that the handles point to, for one test.
struct SceneModels {
  std::array<std::unique_ptr<Ms3dModel>, 10> snow, trees;
  std::unique_ptr<Ms3dModel> body, head, leg, single;

  SceneModels() {
    for (int i = 0; i < 10; ++i) {
      snow[i] = standardTile(i);
      trees[i] = standardTree(i + 1);
    }
    body = standardBody();
    head = standardHead();
    leg = standardLeg();
    single = standardSingle();
    install();
  }
  ~SceneModels() {
    for (int i = 0; i < 10; ++i) snowModels[i] = treeModels[i] = nullptr;
    skierBodyModel = skierHeadModel = skierLegModel = skierSingleModel = nullptr;
  }
  // Points the game's handles at these models (again, after one of them was replaced).
  void install() {
    for (int i = 0; i < 10; ++i) {
      snowModels[i] = snow[i].get();
      treeModels[i] = trees[i].get();
    }
    skierBodyModel = body.get();
    skierHeadModel = head.get();
    skierLegModel = leg.get();
    skierSingleModel = single.get();
  }
};

// A scratch working folder with an empty data/ inside, removed with everything written into it.
class DataFolder {
 public:
  DataFolder() {
    std::error_code error;
    ok_ = folder_.enter() && std::filesystem::create_directory("data", error);
  }
  bool ok() const { return ok_; }

  // A 4 x 4 one-colour 24-bit bitmap at data/<name>.
  static bool writeTexture(const std::string& name, uint32_t colour) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16; ++i) {
      rgb.push_back(static_cast<uint8_t>(colour >> 16));
      rgb.push_back(static_cast<uint8_t>(colour >> 8));
      rgb.push_back(static_cast<uint8_t>(colour));
    }
    return writers::writeFileBytes("data/" + name, writers::encodeBmp24(4, 4, rgb.data()));
  }

 private:
  testsupport::ScratchFolder folder_{"scene_test"};
  bool ok_ = false;
};

// OFF_SCREEN stands for a pixel outside the picture; it matches no colour.
constexpr uint32_t OFF_SCREEN = 0xFFFFFFFFu;

inline int channelDistance(uint32_t a, uint32_t b) {
  if (a == OFF_SCREEN || b == OFF_SCREEN) return 255;
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                           static_cast<int>((b >> shift) & 0xFF));
    if (d > worst) worst = d;
  }
  return worst;
}

// One read-back frame: x from the left, y from the bottom.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return OFF_SCREEN;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  int count(uint32_t colour) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += channelDistance(at(x, y), colour) <= 2;
    return n;
  }
  // Mean pixel position of a colour, in pixel-centre coordinates; (-1, -1) when absent.
  std::array<double, 2> centroid(uint32_t colour) const {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (channelDistance(at(x, y), colour) <= 2) {
          sx += x + 0.5;
          sy += y + 0.5;
          ++n;
        }
    if (n == 0) return {-1, -1};
    return {sx / n, sy / n};
  }
  bool operator==(const Picture& o) const { return rgb == o.rgb; }
};

inline Picture readPicture(const OffscreenGl& gl) {
  return Picture{gl.width(), gl.height(), gl.readRgb()};
}

// Where a point of the slope frame lands in the window, worked out from the camera as the game
// describes it: eye at (0, 0, d) looking at the origin, lifted by (20 - d) / 3, shifted sideways
// by (skierX + 0.5)(d - 20) / 10, tipped 45 degrees about x. Uses the current projection and
// viewport. Leaves the model-view matrix as it was. Kept on purpose although game/scene.cpp sets
// the same camera: it is written from the camera's description above, not taken from the
// drawing code, and the tests compare where the drawn frame puts a thing with where this says
// it must be, so a slip in the game's camera shows as a picture in the wrong place.
inline std::array<double, 2> projectSlopePoint(float distance, float x, double px, double py,
                                               double pz) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  gluLookAt(0.0, 0.0, distance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  glTranslatef(0.0f, (distance - 20.0f) * -1.0f * 0.33333334f, 0.0f);
  glTranslatef((x + 0.5f) * ((distance - 20.0f) * 0.1f), 0.0f, 0.0f);
  glRotatef(45.0f, 1.0f, 0.0f, 0.0f);
  GLdouble modelview[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glPopMatrix();
  GLdouble wx = 0, wy = 0, wz = 0;
  gluProject(px, py, pz, modelview, projection, viewport, &wx, &wy, &wz);
  return {wx, wy};
}

// Clears every tree and gives every cell one snow variant; no scroll progress.
inline void plainSlope(int variant) {
  for (int c = 0; c < GRID_COLUMNS; ++c)
    for (int r = 0; r < GRID_ROWS; ++r) {
      tileTree[c][r] = 0;
      tileVariant[c][r] = static_cast<int16_t>(variant);
    }
  scrollOffset = 0.0f;
}

}  // namespace scenetest
