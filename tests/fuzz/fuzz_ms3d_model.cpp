// Feeds arbitrary bytes to the MS3D parser, then walks the model the way drawing does, so an
// index that would reach past an array is caught here rather than in a frame.

#include <cstddef>
#include <cstdint>

#include "model/mesh_model.h"
#include "model/mesh_walk.h"
#include "model/ms3d_model.h"

namespace {

// Reads everything drawing would read, so AddressSanitizer checks each access.
struct ReadEverything {
  float sum = 0.0f;
  void beginMesh(const Mesh&, const Material* m) {
    if (m) sum += m->ambient[0] + m->diffuse[1] + m->specular[2] + m->emissive[3] + m->shininess;
  }
  void corner(const Triangle& t, int c, const Vertex& v) {
    sum += t.normals[c][0] + t.normals[c][1] + t.normals[c][2] + t.s[c] + t.t[c];
    sum += v.position[0] + v.position[1] + v.position[2];
  }
  void endMesh() {}
};

void walkAll(const Ms3dModel& model) {
  ReadEverything reader;
  meshwalk::walk(model, reader);
  volatile float sink = reader.sum;
  (void)sink;
  // Every owned string is terminated.
  for (int32_t i = 0; i < model.materialCount; ++i) {
    const char* name = model.materials[i].textureFileName;
    while (*name) ++name;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Ms3dModel model;
  if (model.parse(data, size, nullptr)) walkAll(model);
  // Again over the filled model, with an override: the old arrays must go first.
  if (model.parse(data, size, "Snow3.bmp")) walkAll(model);
  return 0;
}
