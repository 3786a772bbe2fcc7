// The asset generator's small mesh-building kit: vectors, rigid frames, and a builder that
// collects lit, textured triangles by material and turns them into an MS3D file.
// Everything here is plain single-threaded arithmetic; the same calls give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/ms3d_writer.h"

namespace assetgen {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(Vec3 a);
// The unit vector along a; a zero vector stays zero.
Vec3 normalize(Vec3 a);
// Linear blend: a at k = 0, b at k = 1.
Vec3 lerp(Vec3 a, Vec3 b, float k);

constexpr float PI = 3.14159265358979f;
inline float radians(float degrees) { return degrees * PI / 180.0f; }

// A rigid placement: the local axes ax, ay, az (orthonormal, right-handed) and the local origin,
// all expressed in the parent's coordinates.
struct Frame {
  Vec3 origin{0, 0, 0};
  Vec3 ax{1, 0, 0};
  Vec3 ay{0, 1, 0};
  Vec3 az{0, 0, 1};

  Vec3 point(Vec3 p) const { return origin + ax * p.x + ay * p.y + az * p.z; }
  Vec3 direction(Vec3 d) const { return ax * d.x + ay * d.y + az * d.z; }

  static Frame translation(Vec3 offset);
  // Rotations by an angle in degrees, turning as glRotatef does (counter-clockwise looking
  // down the axis toward the origin).
  static Frame rotationX(float degrees);
  static Frame rotationY(float degrees);
  static Frame rotationZ(float degrees);
  // A frame at `from` whose local +y runs toward `to`: the axis of a limb or a branch.
  static Frame along(Vec3 from, Vec3 to);
};

// parent * child: the child's frame placed inside the parent's (as glMultMatrix nests them).
Frame operator*(const Frame& parent, const Frame& child);

// One triangle corner: where it is, how it is lit, and its texture coordinates with v as
// OpenGL uses it (0 = the picture's bottom row).
struct Corner {
  Vec3 position;
  Vec3 normal;
  float s = 0, v = 0;
};

// A surface colour. `texture` empty = untextured; with a texture, the colours multiply it.
struct Surface {
  std::string name;
  float red = 0.8f, green = 0.8f, blue = 0.8f;  // diffuse colour
  float ambientBoost = 1.0f;  // ambient = diffuse * ambientBoost (the global ambient is 0.2)
  float glow = 0.0f;          // emission, a share of the diffuse colour
  float specular = 0.0f;      // grey specular strength
  float shininess = 0.0f;
  std::string texture;
};

class MeshBuilder {
 public:
  // Following triangles use this surface (the same name reuses one material and group).
  void use(const Surface& surface);
  // Following primitives are placed by this frame (identity by default).
  void setFrame(const Frame& frame) { frame_ = frame; }
  const Frame& frame() const { return frame_; }

  // Adds a triangle given in the current frame. Corners are put in counter-clockwise order
  // around the corner normals' mean (swapping two when they are not), so the winding seen
  // from the side the normals point to is always counter-clockwise.
  void triangle(Corner a, Corner b, Corner c);
  // a, b, c, d around a face: two triangles.
  void quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d);
  // Copies every triangle of `other`, placed by `placement` (nested in the current frame).
  void append(const MeshBuilder& other, const Frame& placement);

  size_t triangleCount() const { return triangles_.size(); }
  // The model file: one group per surface in order of first use, shared vertex positions.
  writers::Ms3dFile file() const;

 private:
  struct Tri {
    Corner corners[3];
    int surface;
  };
  Frame frame_;
  int current_ = -1;
  std::vector<Surface> surfaces_;
  std::vector<Tri> triangles_;

  int surfaceIndex(const Surface& surface);
};

}  // namespace assetgen
