// The ten tree kinds of the slope, each described by one row of numbers, and the code that
// turns a row into a model standing at its origin on y = 0.
#pragma once

#include "tools/assetgen/mesh_builder.h"

namespace assetgen {

enum class TreeShape {
  Conifer,  // stacked cones of branches around a short trunk
  Birch,    // tall white trunk with branches reaching up
  Larch,    // bare winter larch: a tapering trunk with whorls of drooping branches
  Snag,     // dead broken trunk with stubs and a snow cap
  Bush,     // snow-covered mounds with twigs poking out
};

struct TreeKind {
  const char* name;
  TreeShape shape;
  float height;     // top of the tree above the ground
  float radius;     // widest reach from the trunk's axis (at most 0.45)
  int count;        // conifer: tiers; birch, larch: branches; snag: stubs; bush: mounds
  int sides;        // facets around a tier or trunk
  float crownBase;  // conifer: rim of the lowest tier; others: height of the lowest branch
  float trunkRadius;
  float ragged;         // conifer: how deep the gaps between branch tips are (0 = smooth cone)
  const char* texture;  // foliage for conifers and the bush, bark for the others
};

constexpr int TREE_KIND_COUNT = 10;
// Tree kinds in the order of their files: TREE_KINDS[0] is "Tree1.ms3d".
extern const TreeKind TREE_KINDS[TREE_KIND_COUNT];

MeshBuilder buildTree(const TreeKind& kind);

}  // namespace assetgen
