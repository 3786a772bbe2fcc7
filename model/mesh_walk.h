// The order in which a model's triangles are sent for drawing, apart from OpenGL so that a walk
// needs none.
//
// Indices are taken from the file unchecked, so the walk skips what would read past an array:
// a triangle index outside `triangles` and a triangle with any vertex index outside `vertices`
// are left out (all three corners, so GL_TRIANGLES stays in step); a material index past
// `materials` means no material, like a negative one.
#pragma once

#include "model/mesh_model.h"

namespace meshwalk {

// The mesh's material, or null when it has none or names one the model does not have.
inline const Material* materialOf(const MeshModel& model, const Mesh& mesh) {
  const int32_t i = mesh.materialIndex;
  return i >= 0 && i < model.materialCount ? &model.materials[i] : nullptr;
}

// Calls, per mesh in order: visitor.beginMesh(mesh, materialOrNull); then
// visitor.corner(triangle, corner, vertex) for corners 0, 1, 2 of each drawable triangle named
// by the mesh's triangleIndices, in order; then visitor.endMesh().
template <class Visitor>
void walk(const MeshModel& model, Visitor& visitor) {
  for (int32_t m = 0; m < model.meshCount; ++m) {
    const Mesh& mesh = model.meshes[m];
    visitor.beginMesh(mesh, materialOf(model, mesh));
    for (int32_t k = 0; k < mesh.triangleCount; ++k) {
      const int32_t ti = mesh.triangleIndices[k];
      if (ti < 0 || ti >= model.triangleCount) continue;
      const Triangle& tri = model.triangles[ti];
      bool inside = true;
      for (int32_t vi : tri.vertexIndices) inside = inside && vi >= 0 && vi < model.vertexCount;
      if (!inside) continue;
      for (int c = 0; c < 3; ++c) visitor.corner(tri, c, model.vertices[tri.vertexIndices[c]]);
    }
    visitor.endMesh();
  }
}

}  // namespace meshwalk
