/*
 * Builds primitive solids into a MeshBuilder. Each shape computes its positions, unnormalized
 * normals and texture coordinates in local space. placed() then maps them through the caller's
 * Frame and normalizes the normal before the Corner is emitted. addLimb only fills in a Tube for
 * addTube, while addTube, addBlob and addBox emit their own triangles and quads.
 */
#include "tools/assetgen/shapes.h"

#include <cmath>

namespace assetgen {

namespace {

Corner placed(const Frame& f, Vec3 p, Vec3 n, float s, float v) {
  return Corner{f.point(p), f.direction(normalize(n)), s, v};
}

}  // namespace

void addTube(MeshBuilder& b, const Frame& f, const Tube& tube) {
  const bool full = tube.sweep >= 360.0f;
  const bool jagged = tube.jag > 0.0f;
  // A jagged rim doubles the vertex count so that the odd vertices can be pulled in. With 8 sides
  // and jag 0.3 there are 16 rim vertices, and every odd one sits at 0.7 of the radius.
  const int n = jagged ? tube.sides * 2 : tube.sides;
  const bool cone = tube.topRadius <= 0.0f;
  const float r0 = tube.bottomRadius, r1 = tube.topRadius, h = tube.height;

  auto angleOf = [&](float k) { return radians(tube.startAngle + tube.sweep * k / n); };
  auto reach = [&](int k) { return jagged && k % 2 == 1 ? 1.0f - tube.jag : 1.0f; };
  // Only the even, outer vertices droop; the pulled-in odd ones stay at y = 0.
  auto drop = [&](int k) { return jagged && k % 2 == 1 ? 0.0f : tube.droop; };
  // Outward normal of the tube's side at an angle, for rim vertices at reach `f`.
  auto sideNormal = [&](float angle, float f, float dropped) {
    // Dividing z by depthScale gives the normal of the oval section rather than its radial
    // direction. The y term tilts it for the taper: a side that rises h while shrinking by r0 - r1
    // has a normal proportional to (h, r0 - r1), and a droop lengthens the rise.
    Vec3 radial = normalize({std::cos(angle), 0, std::sin(angle) / tube.depthScale});
    return radial * (h + dropped) + Vec3{0, (r0 - r1) * f, 0};
  };
  auto ringPoint = [&](int k, float radius, float y) {
    // On a full circle, vertex n wraps to vertex 0, so the closing edge reuses that vertex's angle
    // and reach and meets it exactly. An open sweep keeps n + 1 distinct rim vertices.
    int wrapped = full ? k % n : k;
    float a = angleOf(static_cast<float>(wrapped));
    float r = radius * reach(wrapped);
    return Vec3{r * std::cos(a), y, r * std::sin(a) * tube.depthScale};
  };

  for (int k = 0; k < n; ++k) {
    int k1 = k + 1;
    float a0 = angleOf(static_cast<float>(k)), a1 = angleOf(static_cast<float>(k1));
    float s0 = tube.sRepeat * k / n, s1 = tube.sRepeat * k1 / n;
    int w1 = full ? k1 % n : k1;
    Corner b0 = placed(f, ringPoint(k, r0, -drop(k)), sideNormal(a0, reach(k), drop(k)), s0,
                       tube.v0);
    Corner b1 = placed(f, ringPoint(k1, r0, -drop(w1)), sideNormal(a1, reach(w1), drop(w1)), s1,
                       tube.v0);
    // With topRadius at or below 0, each segment becomes one triangle to the apex. The apex normal
    // and s lie halfway between the segment's two rim vertices.
    if (cone) {
      float mid = 0.5f * (a0 + a1);
      Corner apex = placed(f, {0, h, 0}, sideNormal(mid, 0.5f * (reach(k) + reach(w1)), 0),
                           0.5f * (s0 + s1), tube.v1);
      b.triangle(b0, b1, apex);
    } else {
      Corner t0 = placed(f, ringPoint(k, r1, h), sideNormal(a0, reach(k), 0), s0, tube.v1);
      Corner t1 = placed(f, ringPoint(k1, r1, h), sideNormal(a1, reach(w1), 0), s1, tube.v1);
      b.quad(b0, b1, t1, t0);
    }
  }

  auto cap = [&](float radius, float y, float ny) {
    Corner centre = placed(f, {0, y, 0}, {0, ny, 0}, 0.5f, 0.5f);
    for (int k = 0; k < n; ++k) {
      Vec3 p0 = ringPoint(k, radius, y), p1 = ringPoint(k + 1, radius, y);
      float a0 = angleOf(static_cast<float>(k)), a1 = angleOf(static_cast<float>(k + 1));
      b.triangle(centre,
                 placed(f, p0, {0, ny, 0}, 0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)),
                 placed(f, p1, {0, ny, 0}, 0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)));
    }
  };
  // Caps close only a full circle, as flat discs textured around (0.5, 0.5). A cone has no top
  // rim, so it gets no top cap.
  if (full && tube.capTop && !cone) cap(r1, h, 1.0f);
  if (full && tube.capBottom) cap(r0, 0.0f, -1.0f);
}

void addBlob(MeshBuilder& b, const Frame& f, const Blob& blob) {
  const Vec3 r = blob.radii;
  auto at = [&](int i, int j, float* s, float* v, Vec3* normal) {
    float lat = blob.fromLatitude + (blob.toLatitude - blob.fromLatitude) * i / blob.stacks;
    // At ±90 degrees the cosine is forced to 0, so pole vertices land exactly on the axis.
    float c = std::fabs(lat) >= 90.0f ? 0.0f : std::cos(radians(lat));
    float sn = std::sin(radians(lat));
    int wrapped = j % blob.slices;
    float lonW = radians(blob.startAngle) + 2 * PI * wrapped / blob.slices;
    Vec3 p{r.x * c * std::cos(lonW), r.y * sn, r.z * c * std::sin(lonW)};
    *normal = {p.x / (r.x * r.x), p.y / (r.y * r.y), p.z / (r.z * r.z)};
    *s = blob.sRepeat * j / blob.slices;
    *v = blob.vRepeat * i / blob.stacks;
    return p;
  };
  auto corner = [&](int i, int j) {
    float s, v;
    Vec3 n;
    Vec3 p = at(i, j, &s, &v, &n);
    return placed(f, p, n, s, v);
  };
  auto isPole = [&](int i) {
    float lat = blob.fromLatitude + (blob.toLatitude - blob.fromLatitude) * i / blob.stacks;
    return std::fabs(lat) >= 90.0f;
  };
  for (int i = 0; i < blob.stacks; ++i) {
    for (int j = 0; j < blob.slices; ++j) {
      Corner a = corner(i, j), c = corner(i, j + 1), d = corner(i + 1, j + 1), e = corner(i + 1, j);
      // When the next row is a pole, its two corners coincide and the quad collapses to a
      // triangle. The pole corner takes the average s of the two corners below it. The next branch
      // handles the mirror case, a row that starts at a pole.
      if (isPole(i + 1)) {
        e.s = 0.5f * (a.s + c.s);
        b.triangle(a, c, e);
      } else if (isPole(i)) {
        a.s = 0.5f * (d.s + e.s);
        b.triangle(a, d, e);
      } else {
        b.quad(a, c, d, e);
      }
    }
  }
  // The disc closes a band cut above the south pole. Its rim reuses the band's bottom row with
  // normals forced down; for example, fromLatitude 0 puts the disc at y = 0.
  if (blob.capBottom && !isPole(0)) {
    float y = r.y * std::sin(radians(blob.fromLatitude));
    Corner centre = placed(f, {0, y, 0}, {0, -1, 0}, 0.5f, 0.5f);
    for (int j = 0; j < blob.slices; ++j) {
      Corner a = corner(0, j), c = corner(0, j + 1);
      a.normal = c.normal = f.direction({0, -1, 0});
      b.triangle(centre, a, c);
    }
  }
}

void addBox(MeshBuilder& b, const Frame& f, Vec3 center, Vec3 half) {
  struct Face {
    Vec3 n, u, w;
  };
  const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  // For each face, u × w equals n, so the corners -u-w, +u-w, +u+w, -u+w run counter-clockwise
  // when seen from outside.
  const Face faces[6] = {{X, Y, Z},      {X * -1, Z, Y}, {Y, Z, X},
                         {Y * -1, X, Z}, {Z, X, Y},      {Z * -1, Y, X}};
  // Projects the half sizes onto an axis. For the face with normal -X this gives half.x, and its u
  // and w span half.z and half.y.
  auto extent = [&](Vec3 axis) {
    return std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
  };
  for (const Face& face : faces) {
    Vec3 mid = center + face.n * extent(face.n);
    Vec3 u = face.u * extent(face.u), w = face.w * extent(face.w);
    b.quad(placed(f, mid - u - w, face.n, 0, 0), placed(f, mid + u - w, face.n, 1, 0),
           placed(f, mid + u + w, face.n, 1, 1), placed(f, mid - u + w, face.n, 0, 1));
  }
}

void addLimb(MeshBuilder& b, const Frame& f, Vec3 from, Vec3 to, float fromRadius, float toRadius,
             int sides, bool capFrom, bool capTo) {
  Tube t;
  t.sides = sides;
  t.bottomRadius = fromRadius;
  t.topRadius = toRadius;
  t.height = length(to - from);
  t.capBottom = capFrom;
  t.capTop = capTo;
  // All other Tube fields keep their defaults, so the tube is a full circle and both caps are
  // allowed. A toRadius of 0 gives a cone, and capTo is then ignored.
  addTube(b, f * Frame::along(from, to), t);
}

}  // namespace assetgen
