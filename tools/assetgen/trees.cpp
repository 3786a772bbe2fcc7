/*
 * Turns one row of TREE_KINDS into a mesh: buildTree picks the builder for the row's shape, and
 * each builder adds tubes, limbs and blobs to a fresh MeshBuilder. Every part takes the surface
 * from the latest b.use call, so each surface switch must come right before the parts it paints.
 * Snow strips are laid a few millimetres above the branch they cover, and all of them share the
 * SNOW surface. Angles are in degrees: radians() converts them for cos and sin, while startAngle
 * takes degrees as they are.
 */
#include "tools/assetgen/trees.h"

#include <cmath>

#include "tools/assetgen/shapes.h"
#include "tools/assetgen/textures.h"

namespace assetgen {

// clang-format off
const TreeKind TREE_KINDS[TREE_KIND_COUNT] = {
  // name                shape               height radius count sides base  trunk  ragged texture
  {"young spruce",       TreeShape::Conifer, 0.95f, 0.30f, 3,    6,    0.12f, 0.03f, 0.35f, YOUNG_SPRUCE_TEXTURE},
  {"spruce",             TreeShape::Conifer, 1.55f, 0.38f, 4,    7,    0.15f, 0.04f, 0.40f, SPRUCE_TEXTURE},
  {"old spruce",         TreeShape::Conifer, 2.45f, 0.44f, 6,    8,    0.22f, 0.06f, 0.45f, SPRUCE_TEXTURE},
  {"fir",                TreeShape::Conifer, 1.80f, 0.40f, 5,    8,    0.18f, 0.045f, 0.15f, FIR_TEXTURE},
  {"snow-laden fir",     TreeShape::Conifer, 1.25f, 0.42f, 3,    8,    0.10f, 0.04f, 0.10f, LOADED_FIR_TEXTURE},
  {"slender old fir",    TreeShape::Conifer, 2.20f, 0.30f, 7,    7,    0.40f, 0.05f, 0.25f, FIR_TEXTURE},
  {"bare birch",         TreeShape::Birch,   2.00f, 0.40f, 6,    6,    0.70f, 0.045f, 0.0f, BIRCH_TEXTURE},
  {"winter larch",       TreeShape::Larch,   2.10f, 0.42f, 14,   5,    0.35f, 0.045f, 0.0f, BARK_TEXTURE},
  {"dead snag",          TreeShape::Snag,    1.15f, 0.30f, 3,    7,    0.45f, 0.09f, 0.0f, DEAD_WOOD_TEXTURE},
  {"snowy bush",         TreeShape::Bush,    0.82f, 0.44f, 4,    7,    0.0f,  0.03f, 0.0f, BUSH_TEXTURE},
};
// clang-format on

namespace {

// The golden angle spreads branches and tiers evenly without visible repetition.
constexpr float GOLDEN_ANGLE = 137.508f;

Surface textured(const std::string& texture, float glow) {
  Surface s;
  // Drops the last four characters, the ".bmp", so "Bark.bmp" gives the surface name "Bark"; the
  // light grey keeps the texture close to its own colours.
  s.name = texture.substr(0, texture.size() - 4);
  s.red = s.green = s.blue = 0.9f;
  s.glow = glow;
  s.texture = texture;
  return s;
}

Surface plain(const char* name, float r, float g, float b, float glow) {
  Surface s;
  s.name = name;
  s.red = r;
  s.green = g;
  s.blue = b;
  s.glow = glow;
  return s;
}

const Surface SNOW = plain("snow", 0.93f, 0.95f, 1.0f, 0.12f);

// Every trunk uses the common bark texture; v1 scales with the height, so the bark repeats rather
// than stretching on taller trunks.
void addTrunk(MeshBuilder& b, float height, float radius, float topRadius, int sides) {
  b.use(textured(BARK_TEXTURE, 0.03f));
  Tube t;
  t.sides = sides;
  t.bottomRadius = radius;
  t.topRadius = topRadius;
  t.height = height;
  t.v1 = height * 2;
  addTube(b, Frame(), t);
}

void buildConifer(MeshBuilder& b, const TreeKind& k) {
  const float overlap = 0.45f;
  // Tiers overlap by 45%, so each rim sits 0.55 tier lengths above the one before, and the last
  // tier's tip lands on k.height. Spruce: (1.55 - 0.15) / (3 * 0.55 + 1) ≈ 0.528; the top rim is
  // 0.15 + 3 * 0.29 ≈ 1.02, and 1.02 + 0.528 ≈ 1.55.
  const float tierLength = (k.height - k.crownBase) / ((k.count - 1) * (1 - overlap) + 1);
  // The trunk runs 60% of a tier into the lowest cone, so it never shows a gap under the foliage.
  addTrunk(b, k.crownBase + 0.6f * tierLength, k.trunkRadius, k.trunkRadius * 0.6f, 5);
  b.use(textured(k.texture, 0.08f));
  for (int i = 0; i < k.count; ++i) {
    // With a single tier, up stays 0 and the division by zero is skipped.
    float up = k.count > 1 ? static_cast<float>(i) / (k.count - 1) : 0.0f;
    Tube tier;
    tier.sides = k.sides;
    // Tiers narrow to 30% of the full radius at the top; ragged kinds droop more than smooth ones.
    tier.bottomRadius = k.radius * (1.0f - 0.7f * up);
    tier.topRadius = 0;
    tier.height = tierLength;
    tier.jag = k.ragged;
    tier.droop = 0.12f * tierLength * (k.ragged > 0.2f ? 1.0f : 0.3f);
    tier.startAngle = i * GOLDEN_ANGLE;
    tier.sRepeat = 2;
    float rim = k.crownBase + i * tierLength * (1 - overlap);
    addTube(b, Frame::translation({0, rim, 0}), tier);
  }
}

void buildBirch(MeshBuilder& b, const TreeKind& k) {
  const float trunkTop = k.height * 0.93f;
  b.use(textured(k.texture, 0.05f));
  Tube trunk;
  trunk.sides = k.sides;
  trunk.bottomRadius = k.trunkRadius;
  trunk.topRadius = k.trunkRadius * 0.3f;
  trunk.height = trunkTop;
  trunk.v1 = 3;
  addTube(b, Frame(), trunk);

  Surface twigs = plain("twigs", 0.32f, 0.2f, 0.17f, 0.02f);
  for (int i = 0; i < k.count; ++i) {
    // Branches spread from crownBase over 85% of the trunk, and each one rises 0.45 at the bottom
    // down to 0.30 at the top, while its reach shrinks to 55%.
    float up = static_cast<float>(i) / (k.count - 1);
    float y = k.crownBase + up * (trunkTop - k.crownBase) * 0.85f;
    float angle = radians(i * GOLDEN_ANGLE);
    float reach = (k.radius - 0.04f) * (1.0f - 0.45f * up);
    Vec3 dir{std::cos(angle), 0, std::sin(angle)};
    Vec3 from{0, y, 0};
    Vec3 to = dir * reach + Vec3{0, y + 0.45f - 0.15f * up, 0};
    b.use(textured(k.texture, 0.05f));
    addLimb(b, Frame(), from, to, k.trunkRadius * 0.45f, 0.0f, 3);
    // Thin twigs hang from the middle of each branch.
    b.use(twigs);
    Vec3 mid = lerp(from, to, 0.6f);
    for (int side = -1; side <= 1; side += 2) {
      // across is dir turned a quarter turn in the ground plane, so the two twigs hang to either
      // side of the branch, 0.18 below where they start.
      Vec3 across{-dir.z * side, 0, dir.x * side};
      Vec3 tip = mid + dir * (reach * 0.25f) + across * 0.08f + Vec3{0, -0.18f, 0};
      addLimb(b, Frame(), mid, tip, 0.008f, 0.0f, 3);
    }
    b.use(SNOW);
    addLimb(b, Frame(), lerp(from, to, 0.2f) + Vec3{0, 0.012f, 0},
            lerp(from, to, 0.7f) + Vec3{0, 0.01f, 0}, 0.011f, 0.0f, 3);
  }
}

void buildLarch(MeshBuilder& b, const TreeKind& k) {
  b.use(textured(k.texture, 0.03f));
  Tube trunk;
  trunk.sides = k.sides;
  trunk.bottomRadius = k.trunkRadius;
  trunk.topRadius = 0;
  trunk.height = k.height;
  trunk.v1 = 4;
  addTube(b, Frame(), trunk);

  Surface twigs = plain("larch twigs", 0.45f, 0.33f, 0.22f, 0.03f);
  for (int i = 0; i < k.count; ++i) {
    float up = static_cast<float>(i) / (k.count - 1);
    // The top branch sits 0.2 below the tip, and reach shrinks to 20% plus 0.02: for the winter
    // larch, 0.40 * 0.2 + 0.02 = 0.10.
    float y = k.crownBase + up * (k.height - 0.2f - k.crownBase);
    float angle = radians(i * GOLDEN_ANGLE);
    float reach = (k.radius - 0.02f) * (1.0f - 0.8f * up) + 0.02f;
    Vec3 dir{std::cos(angle), 0, std::sin(angle)};
    Vec3 from{0, y, 0};
    // Each branch rises to an elbow at 60% of its reach and then drops 0.12 to the tip; snow lies
    // only on the inner part.
    Vec3 elbow = dir * (reach * 0.6f) + Vec3{0, y + 0.04f, 0};
    Vec3 tip = dir * reach + Vec3{0, y - 0.08f, 0};
    b.use(twigs);
    addLimb(b, Frame(), from, elbow, 0.018f * (1 - 0.5f * up), 0.01f, 3);
    addLimb(b, Frame(), elbow, tip, 0.01f, 0.0f, 3);
    b.use(SNOW);
    addLimb(b, Frame(), lerp(from, elbow, 0.25f) + Vec3{0, 0.014f, 0}, elbow + Vec3{0, 0.011f, 0},
            0.013f, 0.0f, 3);
  }
}

void buildSnag(MeshBuilder& b, const TreeKind& k) {
  // The whole snag leans a little, as dead trunks do.
  Frame lean = Frame::rotationZ(5.0f) * Frame::rotationX(-3.0f);
  // The trunk breaks off at 78% of the height (0.897 for the dead snag), and the splinters rise
  // toward the full height.
  const float broken = k.height * 0.78f;
  const float topRadius = k.trunkRadius * 0.7f;
  b.use(textured(k.texture, 0.04f));
  Tube trunk;
  trunk.sides = k.sides;
  trunk.bottomRadius = k.trunkRadius * 1.15f;
  trunk.topRadius = topRadius;
  trunk.height = broken;
  trunk.v1 = 2;
  addTube(b, lean, trunk);
  // Splinters standing up from the broken rim.
  const float splinters[][3] = {{30, 1.0f, 0.028f}, {150, 0.55f, 0.022f}, {250, 0.75f, 0.02f}};
  for (const auto& s : splinters) {
    float a = radians(s[0]);
    Vec3 base{std::cos(a) * topRadius * 0.6f, broken - 0.01f, std::sin(a) * topRadius * 0.6f};
    Vec3 tip = base + Vec3{std::cos(a) * 0.015f, (k.height - broken) * s[1], std::sin(a) * 0.015f};
    addLimb(b, lean, base, tip, s[2], 0.0f, 3);
  }
  // Broken branch stubs reaching out and up.
  for (int i = 0; i < k.count; ++i) {
    // Stubs climb 0.16 apart and each is 0.03 shorter than the last: for the dead snag they start
    // at 0.45, 0.61 and 0.77.
    float y = k.crownBase + i * 0.16f;
    float angle = radians(40.0f + i * GOLDEN_ANGLE);
    Vec3 dir{std::cos(angle), 0, std::sin(angle)};
    Vec3 from{0, y, 0};
    Vec3 to = dir * (k.radius - 0.03f * i) + Vec3{0, y + 0.12f, 0};
    b.use(textured(k.texture, 0.04f));
    addLimb(b, lean, from, to, 0.03f, 0.006f, 4);
    b.use(SNOW);
    addLimb(b, lean, lerp(from, to, 0.3f) + Vec3{0, 0.022f, 0},
            lerp(from, to, 0.8f) + Vec3{0, 0.01f, 0}, 0.016f, 0.006f, 3);
  }
  // A cap of snow on the broken top.
  b.use(SNOW);
  Blob cap;
  cap.radii = {topRadius * 1.1f, 0.045f, topRadius * 1.1f};
  cap.slices = k.sides;
  cap.stacks = 2;
  cap.fromLatitude = 0;
  // The lean frame comes first, so the cap tilts with the trunk; it sits 0.005 into the broken
  // top.
  addBlob(b, lean * Frame::translation({0, broken - 0.005f, 0}), cap);
}

void buildBush(MeshBuilder& b, const TreeKind& k) {
  // Mounds of snow-covered branches: centre (x, y, z) and radii (rx, ry, rz).
  const float mounds[][6] = {
      {0.0f, 0.30f, 0.02f, 0.30f, 0.52f, 0.28f},
      {0.17f, 0.12f, 0.10f, 0.22f, 0.26f, 0.20f},
      {-0.20f, 0.10f, 0.08f, 0.22f, 0.22f, 0.20f},
      {0.04f, 0.08f, -0.22f, 0.22f, 0.20f, 0.20f},
  };
  b.use(textured(k.texture, 0.1f));
  // Only four mounds are defined, so a count above four is ignored.
  for (int i = 0; i < k.count && i < 4; ++i) {
    const float* m = mounds[i];
    Blob blob;
    blob.radii = {m[3], m[4], m[5]};
    blob.slices = k.sides;
    blob.stacks = 3;
    // Cut each mound just below the snow it stands in.
    blob.fromLatitude = -std::asin(std::fmin(1.0f, (m[1] + 0.01f) / m[4])) * 180.0f / PI;
    blob.startAngle = i * GOLDEN_ANGLE;
    blob.sRepeat = 2;
    addBlob(b, Frame::translation({m[0], m[1], m[2]}), blob);
  }
  // Bare twigs poking through the snow.
  b.use(plain("twigs", 0.25f, 0.17f, 0.12f, 0.02f));
  for (int i = 0; i < 7; ++i) {
    float angle = radians(i * GOLDEN_ANGLE + 20.0f);
    Vec3 dir{std::cos(angle), 0, std::sin(angle)};
    // i % 3 and i % 4 vary the start and end heights, so neighbouring twigs differ.
    Vec3 from = dir * 0.12f + Vec3{0, 0.3f + 0.05f * (i % 3), 0};
    Vec3 to = dir * (k.radius - 0.02f) + Vec3{0, 0.45f + 0.06f * (i % 4), 0};
    addLimb(b, Frame(), from, to, 0.012f, 0.0f, 3);
  }
}

}  // namespace

MeshBuilder buildTree(const TreeKind& kind) {
  MeshBuilder b;
  // A shape outside these cases leaves the builder empty.
  switch (kind.shape) {
    case TreeShape::Conifer: buildConifer(b, kind); break;
    case TreeShape::Birch: buildBirch(b, kind); break;
    case TreeShape::Larch: buildLarch(b, kind); break;
    case TreeShape::Snag: buildSnag(b, kind); break;
    case TreeShape::Bush: buildBush(b, kind); break;
  }
  return b;
}

}  // namespace assetgen
