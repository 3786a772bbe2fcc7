// Writes MilkShape 3D (.ms3d) model files: the game's models, and test fixtures of any shape,
// broken ones included. Values are written as given: a triangle's t is the file's value (the
// loader stores 1 - t), indices are not checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct Ms3dVertex {
  float position[3];
  int8_t boneId = -1;
};

struct Ms3dTriangle {
  uint16_t vertexIndices[3];
  float normals[3][3];
  float s[3];
  float t[3];
  uint8_t smoothingGroup = 1;
  uint8_t groupIndex = 0;
};

struct Ms3dGroup {
  std::string name;
  std::vector<uint16_t> triangleIndices;
  int8_t materialIndex = -1;  // -1 = no material
};

struct Ms3dMaterial {
  std::string name;
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float emissive[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float shininess = 0.0f;
  float transparency = 1.0f;
  std::string texture;  // file name relative to data/, empty = none
  std::string alphaMap;
};

struct Ms3dFile {
  char identifier[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};
  int32_t version = 4;
  std::vector<Ms3dVertex> vertices;
  std::vector<Ms3dTriangle> triangles;
  std::vector<Ms3dGroup> groups;
  std::vector<Ms3dMaterial> materials;
  // The animation header other MilkShape readers expect after the materials (no joints).
  bool animationTrailer = true;
};

std::vector<uint8_t> encodeMs3d(const Ms3dFile& file);

// Counts wider than 16 bits cannot be written; encodeMs3d truncates them, as a broken writer would.

}  // namespace writers
