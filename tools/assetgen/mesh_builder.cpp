/*
 * Provides the vector arithmetic, rigid frames and mesh builder the asset generator uses. Frames
 * compose by placing a child's origin as a point and its axes as directions inside the parent.
 * MeshBuilder converts each new triangle into its own coordinates through the current frame, fixes
 * its winding against the corner normals, and tags it with the current surface, matched by name.
 * file() then emits one material and group per surface, writes triangles group by group, and
 * shares a vertex only between corners with exactly the same position.
 */
#include "tools/assetgen/mesh_builder.h"

#include <cmath>
#include <map>
#include <tuple>

namespace assetgen {

float length(Vec3 a) { return std::sqrt(dot(a, a)); }

Vec3 normalize(Vec3 a) {
  float n = length(a);
  // A zero-length vector is returned as it is, which avoids dividing by zero.
  return n > 0 ? a * (1.0f / n) : a;
}

Vec3 lerp(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }

Frame Frame::translation(Vec3 offset) {
  Frame f;
  f.origin = offset;
  return f;
}

// At 90 degrees the local y axis becomes (0,0,1) and the local z axis (0,-1,0).
Frame Frame::rotationX(float degrees) {
  float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
  Frame f;
  f.ay = {0, c, s};
  f.az = {0, -s, c};
  return f;
}

// At 90 degrees the local x axis becomes (0,0,-1) and the local z axis (1,0,0).
Frame Frame::rotationY(float degrees) {
  float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
  Frame f;
  f.ax = {c, 0, -s};
  f.az = {s, 0, c};
  return f;
}

Frame Frame::rotationZ(float degrees) {
  float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
  Frame f;
  f.ax = {c, s, 0};
  f.ay = {-s, c, 0};
  return f;
}

Frame Frame::along(Vec3 from, Vec3 to) {
  Frame f;
  f.origin = from;
  f.ay = normalize(to - from);
  // Any helper direction not parallel to the axis fixes where the local x points.
  Vec3 helper = std::fabs(f.ay.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  f.ax = normalize(cross(f.ay, helper));
  f.az = cross(f.ax, f.ay);
  return f;
}

// The child's origin passes through the parent's translation, but its axes only through the
// parent's rotation.
Frame operator*(const Frame& parent, const Frame& child) {
  Frame f;
  f.origin = parent.point(child.origin);
  f.ax = parent.direction(child.ax);
  f.ay = parent.direction(child.ay);
  f.az = parent.direction(child.az);
  return f;
}

// Names are searched in order, so a later surface with a known name reuses the first one's colours
// and ignores its own.
int MeshBuilder::surfaceIndex(const Surface& surface) {
  for (size_t i = 0; i < surfaces_.size(); ++i)
    if (surfaces_[i].name == surface.name) return static_cast<int>(i);
  surfaces_.push_back(surface);
  return static_cast<int>(surfaces_.size() - 1);
}

// current_ starts at -1, and file() only emits surfaces 0 and up, so use() must come before the
// first triangle.
void MeshBuilder::use(const Surface& surface) { current_ = surfaceIndex(surface); }

void MeshBuilder::triangle(Corner a, Corner b, Corner c) {
  Tri t;
  Corner corners[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    t.corners[i] = corners[i];
    t.corners[i].position = frame_.point(corners[i].position);
    // Normals are normalised after the transform, so corner normals passed in need not be unit
    // length.
    t.corners[i].normal = normalize(frame_.direction(corners[i].normal));
  }
  Vec3 facing = cross(t.corners[1].position - t.corners[0].position,
                      t.corners[2].position - t.corners[0].position);
  Vec3 meanNormal = t.corners[0].normal + t.corners[1].normal + t.corners[2].normal;
  // For corners (0,0,1), (1,0,1), (1,0,0) with up normals the cross product is (0,1,0), which
  // agrees with the normals, so the order is kept; a negative dot swaps the last two corners to
  // reverse the winding.
  if (dot(facing, meanNormal) < 0) std::swap(t.corners[1], t.corners[2]);
  t.surface = current_;
  triangles_.push_back(t);
}

void MeshBuilder::quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
  triangle(a, b, c);
  // Both triangles share the diagonal from a to c.
  triangle(a, c, d);
}

void MeshBuilder::append(const MeshBuilder& other, const Frame& placement) {
  Frame saved = frame_;
  // The other builder's triangles are already in its own coordinates, so they are placed by the
  // current frame combined with `placement`.
  frame_ = frame_ * placement;
  for (const Tri& t : other.triangles_) {
    // Each triangle's surface is re-found by name in this builder, adding it here on first sight;
    // afterwards current_ holds the last appended triangle's surface, so callers call use() again
    // before adding their own triangles.
    current_ = surfaceIndex(other.surfaces_[t.surface]);
    triangle(t.corners[0], t.corners[1], t.corners[2]);
  }
  // The caller's frame is restored, so later primitives are not placed by `placement`.
  frame_ = saved;
}

namespace {

writers::Ms3dMaterial material(const Surface& s) {
  writers::Ms3dMaterial m;
  m.name = s.name;
  float rgb[3] = {s.red, s.green, s.blue};
  for (int i = 0; i < 3; ++i) {
    m.diffuse[i] = rgb[i];
    // Ambient is capped at 1: red 0.8 with an ambientBoost of 1.5 gives 1.2, stored as 1.0.
    m.ambient[i] = std::fmin(1.0f, rgb[i] * s.ambientBoost);
    m.emissive[i] = rgb[i] * s.glow;
    m.specular[i] = s.specular;
  }
  m.diffuse[3] = m.ambient[3] = m.emissive[3] = m.specular[3] = 1.0f;
  m.shininess = s.shininess;
  m.texture = s.texture;
  return m;
}

}  // namespace

writers::Ms3dFile MeshBuilder::file() const {
  writers::Ms3dFile f;
  // Vertices are keyed by exact float position; normals and texture coordinates live on the
  // triangle corners, so corners that share a position can share a vertex whatever their lighting.
  std::map<std::tuple<float, float, float>, uint16_t> vertexAt;
  for (const Surface& s : surfaces_) f.materials.push_back(material(s));
  f.groups.resize(surfaces_.size());
  for (size_t g = 0; g < surfaces_.size(); ++g) {
    f.groups[g].name = surfaces_[g].name;
    // Group g uses material g because both lists follow the order of surfaces_.
    f.groups[g].materialIndex = static_cast<int8_t>(g);
  }
  // Triangles are written group by group so each group's triangles lie together.
  for (size_t g = 0; g < surfaces_.size(); ++g) {
    // Every triangle is scanned once per group, so triangles of one surface end up together even
    // when they were added between others.
    for (const Tri& t : triangles_) {
      if (t.surface != static_cast<int>(g)) continue;
      writers::Ms3dTriangle out;
      for (int i = 0; i < 3; ++i) {
        const Corner& c = t.corners[i];
        auto key = std::make_tuple(c.position.x, c.position.y, c.position.z);
        auto found = vertexAt.find(key);
        if (found == vertexAt.end()) {
          found = vertexAt.emplace(key, static_cast<uint16_t>(f.vertices.size())).first;
          writers::Ms3dVertex v;
          v.position[0] = c.position.x;
          v.position[1] = c.position.y;
          v.position[2] = c.position.z;
          f.vertices.push_back(v);
        }
        out.vertexIndices[i] = found->second;
        out.normals[i][0] = c.normal.x;
        out.normals[i][1] = c.normal.y;
        out.normals[i][2] = c.normal.z;
        out.s[i] = c.s;
        // v = 0, the picture's bottom row, is written as t = 1.
        out.t[i] = 1.0f - c.v;  // the loader stores 1 - t, which gives back v
      }
      out.groupIndex = static_cast<uint8_t>(g);
      // The index is taken before the push, so it is the new triangle's position in f.triangles.
      f.groups[g].triangleIndices.push_back(static_cast<uint16_t>(f.triangles.size()));
      f.triangles.push_back(out);
    }
  }
  return f;
}

}  // namespace assetgen
