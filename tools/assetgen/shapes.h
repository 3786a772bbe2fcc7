// Primitive solids for the asset generator: tapered tubes (trunks, limbs, tree tiers, rings),
// ellipsoids and domes, boxes. Every primitive is built around local +y inside a Frame and
// gives outward normals, so its faces wind counter-clockwise seen from outside.
#pragma once

#include "tools/assetgen/mesh_builder.h"

namespace assetgen {

// A tapered tube around local +y from y = 0 to `height`. A top radius of 0 makes a cone.
struct Tube {
  int sides = 8;
  float bottomRadius = 0.1f;
  float topRadius = 0.1f;
  float height = 1.0f;
  float depthScale = 1.0f;  // radius along z as a share of the radius along x: oval sections
  float jag = 0.0f;         // every other rim vertex pulled in by this share: branch tips
  float droop = 0.0f;       // the outer rim vertices hang this much lower
  float startAngle = 0.0f;  // degrees, from +x toward +z
  float sweep = 360.0f;     // less than 360 leaves an open strip (goggle lens, strap)
  bool capTop = false;
  bool capBottom = false;
  float sRepeat = 1.0f;        // texture repeats around the tube
  float v0 = 0.0f, v1 = 1.0f;  // texture v at the bottom and the top rim
};
void addTube(MeshBuilder& b, const Frame& f, const Tube& tube);

// An ellipsoid, or the band of it between two latitudes (a dome is 0..90).
struct Blob {
  Vec3 radii{0.1f, 0.1f, 0.1f};
  int slices = 8;
  int stacks = 6;
  float fromLatitude = -90.0f;
  float toLatitude = 90.0f;
  float startAngle = 0.0f;
  bool capBottom = false;  // a flat disc closing a band cut above the south pole
  float sRepeat = 1.0f;
  float vRepeat = 1.0f;
};
void addBlob(MeshBuilder& b, const Frame& f, const Blob& blob);

// A box around `center` with half extents `half`, flat faces, each face's texture 0..1.
void addBox(MeshBuilder& b, const Frame& f, Vec3 center, Vec3 half);

// A tube from `from` to `to` (limbs, poles, branches).
void addLimb(MeshBuilder& b, const Frame& f, Vec3 from, Vec3 to, float fromRadius, float toRadius,
             int sides, bool capFrom = false, bool capTo = false);

}  // namespace assetgen
