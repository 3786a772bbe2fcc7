// In-memory models: a MeshModel owns its meshes, materials, triangles and vertices, each array
// allocated once with its exact size. Ms3dModel (model/ms3d_model.h) fills one from a MilkShape
// 3D (.ms3d) file.
// Models are loaded, re-textured and drawn on the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct Vertex {
  int8_t boneId;      // copied from the file, never read
  float position[3];  // x, y, z in model units
};

struct Triangle {
  float normals[3][3];       // one normal per corner
  float s[3];                // texture s per corner, as in the file
  float t[3];                // texture t per corner, stored as 1 - the file's value
  int32_t vertexIndices[3];  // index into vertices per corner
};

struct Mesh {
  int32_t materialIndex;  // index into materials; negative = no material
  int32_t triangleCount;
  int32_t* triangleIndices;  // owned; indices into triangles
};

struct Material {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float emissive[4];
  float shininess;
  uint32_t textureName;   // OpenGL texture name, 0 = none; set by loadTextures
  char* textureFileName;  // owned; relative to data/, empty = no texture
};

class MeshModel {
 public:
  MeshModel() = default;
  MeshModel(const MeshModel&) = delete;
  MeshModel& operator=(const MeshModel&) = delete;
  virtual ~MeshModel();

  // Reads a model file. textureOverride, when not null, replaces every material's texture
  // file name. Returns true when the model was filled (and loadTextures has run).
  virtual bool load(const char* fileName, const char* textureOverride) = 0;

  // Draws the model lit, with its materials and textures. Needs a current GL context.
  void render() const;
  // Draws the same triangles untextured and black, leaving GL_SHININESS alone.
  void renderShadow() const;
  // Creates a texture for every material that names a file (0 when none could be made).
  void loadTextures();
  // Frees every array; the model is empty again.
  void clear();

  int32_t meshCount = 0;
  Mesh* meshes = nullptr;
  int32_t materialCount = 0;
  Material* materials = nullptr;
  int32_t triangleCount = 0;
  Triangle* triangles = nullptr;
  int32_t vertexCount = 0;
  Vertex* vertices = nullptr;
};
