// The MilkShape 3D (.ms3d) reader: a MeshModel filled from the vertices, triangles, groups and
// materials of a file. Animation and joints are never read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/mesh_model.h"

class Ms3dModel : public MeshModel {
 public:
  // Reads the whole file (a backslash in fileName separates folders) with one read, parses it
  // (below) and then runs loadTextures. Returns false, silently, when the file cannot be read or
  // is refused; the model is then empty. Main thread.
  bool load(const char* fileName, const char* textureOverride) override;

  // Fills the model from the bytes of a whole MS3D file, touching no file and no GL state.
  // Clears the model first. Refuses (returns false, model left empty) a wrong identifier, a
  // version other than 3 or 4, and a file that ends before the last record its counts announce;
  // never reads outside [data, data + size). Indices are copied unchecked: drawing skips the
  // ones that point past their arrays (see model/mesh_walk.h). Main thread; also the fuzzer.
  bool parse(const uint8_t* data, size_t size, const char* textureOverride);
};
