/*
 * Serializes an Ms3dFile into MilkShape 3D bytes through a ByteWriter: identifier and version,
 * then vertices, triangles, groups and materials, each a 16-bit count followed by its records,
 * then an optional animation trailer. Flags, reference counts and material mode are written as
 * zero.
 */
#include "tools/writers/ms3d_writer.h"

#include "tools/writers/byte_writer.h"

namespace writers {

std::vector<uint8_t> encodeMs3d(const Ms3dFile& f) {
  ByteWriter w;
  w.bytes(f.identifier, 10);
  w.i32(f.version);

  // Counts above 65535 wrap, so the count no longer matches the records that follow.
  w.u16(static_cast<uint16_t>(f.vertices.size()));
  for (const Ms3dVertex& v : f.vertices) {
    w.u8(0);  // flags
    for (float c : v.position) w.f32(c);
    // A boneId of -1 is stored as 255.
    w.u8(static_cast<uint8_t>(v.boneId));
    w.u8(0);  // reference count
  }

  w.u16(static_cast<uint16_t>(f.triangles.size()));
  for (const Ms3dTriangle& t : f.triangles) {
    w.u16(0);  // flags
    for (uint16_t i : t.vertexIndices) w.u16(i);
    for (const auto& n : t.normals)
      for (float c : n) w.f32(c);
    for (float s : t.s) w.f32(s);
    for (float v : t.t) w.f32(v);
    w.u8(t.smoothingGroup);
    w.u8(t.groupIndex);
  }

  w.u16(static_cast<uint16_t>(f.groups.size()));
  for (const Ms3dGroup& g : f.groups) {
    w.u8(0);  // flags
    // Names of 32 or more characters are cut to 31, leaving a terminating NUL.
    w.text(g.name, 32);
    w.u16(static_cast<uint16_t>(g.triangleIndices.size()));
    for (uint16_t i : g.triangleIndices) w.u16(i);
    w.u8(static_cast<uint8_t>(g.materialIndex));
  }

  w.u16(static_cast<uint16_t>(f.materials.size()));
  for (const Ms3dMaterial& m : f.materials) {
    w.text(m.name, 32);
    for (float c : m.ambient) w.f32(c);
    for (float c : m.diffuse) w.f32(c);
    for (float c : m.specular) w.f32(c);
    for (float c : m.emissive) w.f32(c);
    w.f32(m.shininess);
    w.f32(m.transparency);
    w.u8(0);  // mode
    w.text(m.texture, 128);
    w.text(m.alphaMap, 128);
  }

  if (f.animationTrailer) {
    w.f32(24.0f);  // frames per second
    w.f32(0.0f);   // current time
    w.i32(1);      // total frames
    w.u16(0);      // joints
  }
  return std::move(w.data());
}

}  // namespace writers
