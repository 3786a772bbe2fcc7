/*
 * Builds the skier's meshes from the primitives in shapes.h, with the body, head and leg each made
 * in its own local coordinates. Surfaces are file-scope constants, and their texture names come
 * from textures.h, which are the names makeTextures writes. Each part calls b.use before the
 * shapes that should take that surface. buildSkierSingle appends all parts under headPlacement and
 * legPlacement.
 */
#include "tools/assetgen/skier.h"

#include "tools/assetgen/shapes.h"
#include "tools/assetgen/textures.h"

namespace assetgen {

namespace {

// Plain-colour surfaces share a faint glow of 0.05. Specular and shininess default to 0, which
// gives matte skin and cloth.
Surface colour(const char* name, float r, float g, float b, float specular = 0.0f,
               float shininess = 0.0f) {
  Surface s;
  s.name = name;
  s.red = r;
  s.green = g;
  s.blue = b;
  s.glow = 0.05f;
  s.specular = specular;
  s.shininess = shininess;
  return s;
}

Surface fabric(const char* name, const char* texture) {
  Surface s = colour(name, 1.0f, 1.0f, 1.0f, 0.05f, 8.0f);
  s.texture = texture;
  return s;
}

const Surface JACKET = fabric("jacket", JACKET_TEXTURE);
const Surface HAT = fabric("hat", HAT_TEXTURE);
const Surface SKI = fabric("ski", SKI_TEXTURE);
const Surface TROUSERS = colour("trousers", 0.1f, 0.13f, 0.3f, 0.1f, 10.0f);
const Surface SKIN = colour("skin", 0.95f, 0.74f, 0.6f);
const Surface GLOVES = colour("gloves", 0.08f, 0.08f, 0.1f, 0.1f, 10.0f);
const Surface BOOTS = colour("boots", 0.9f, 0.9f, 0.95f, 0.3f, 20.0f);
const Surface POLES = colour("poles", 0.7f, 0.72f, 0.78f, 0.6f, 40.0f);
const Surface LENS = colour("goggle lens", 1.0f, 0.5f, 0.08f, 0.9f, 60.0f);
const Surface STRAP = colour("goggle strap", 0.06f, 0.06f, 0.08f);
const Surface POMPOM = colour("pompom", 0.95f, 0.95f, 0.98f);

// The body's joints, in the body's frame.
const Vec3 HIP_CENTRE{0, 0.35f, -0.085f};
const Vec3 CHEST_TOP{0, 0.52f, -0.165f};

// side is +1 for the arm at +x and -1 for its mirror; only the x coordinates are scaled by it.
void addArm(MeshBuilder& b, float side) {
  const Vec3 shoulder{0.115f * side, 0.5f, -0.155f};
  const Vec3 elbow{0.18f * side, 0.4f, -0.215f};
  const Vec3 hand{0.15f * side, 0.335f, -0.3f};
  b.use(JACKET);
  Blob joint;
  joint.radii = {0.04f, 0.04f, 0.04f};
  joint.slices = 6;
  joint.stacks = 3;
  addBlob(b, Frame::translation(shoulder), joint);
  addLimb(b, Frame(), shoulder, elbow, 0.038f, 0.032f, 6);
  addLimb(b, Frame(), elbow, hand, 0.032f, 0.027f, 6);
  b.use(GLOVES);
  Blob glove;
  glove.radii = {0.03f, 0.032f, 0.036f};
  glove.slices = 6;
  glove.stacks = 3;
  addBlob(b, Frame::translation(hand), glove);

  // The pole runs from just above the fist back to a tip on the snow behind the skier.
  const Vec3 grip = hand + Vec3{0, 0.035f, 0};
  const Vec3 tip{0.23f * side, 0.015f, 0.12f};
  b.use(POLES);
  addLimb(b, Frame(), grip, tip, 0.0065f, 0.004f, 4);
  b.use(GLOVES);
  Tube basket;
  basket.sides = 6;
  basket.bottomRadius = basket.topRadius = 0.024f;
  basket.height = 0.006f;
  basket.capTop = basket.capBottom = true;
  // The basket sits a tenth of the way from the tip toward the grip: a capped disc of radius 0.024
  // and height 0.006, aligned with the pole.
  addTube(b, Frame::along(lerp(tip, grip, 0.1f), grip), basket);
}

// A ski along z under the leg's origin: profile points (z, height of the sole) from the tail
// to the turned-up tip.
void addSki(MeshBuilder& b) {
  const float profile[][2] = {
      {0.3f, 0.0f}, {0.27f, 0.0f}, {-0.3f, 0.0f}, {-0.355f, 0.012f}, {-0.39f, 0.036f}};
  const int points = 5;
  const float halfWidth = 0.027f, thickness = 0.01f;
  const float tail = profile[0][0], tipEnd = profile[points - 1][0];
  // v runs from 0 at the tail to 1 at the tip. At z = -0.3, where the tip begins to rise, v is 0.6
  // / 0.69 ≈ 0.87, just past the 0.86 where the ski texture turns to its tip colour.
  auto vAt = [&](float z) { return (z - tail) / (tipEnd - tail); };
  b.use(SKI);
  for (int i = 0; i + 1 < points; ++i) {
    float z0 = profile[i][0], y0 = profile[i][1], z1 = profile[i + 1][0], y1 = profile[i + 1][1];
    // Up along the ski's surface, perpendicular to it.
    Vec3 up = normalize({0, z0 - z1, y1 - y0});
    Vec3 down = up * -1;
    Vec3 x{halfWidth, 0, 0};
    Vec3 a{0, y0, z0}, c{0, y1, z1};
    Vec3 at = a + up * thickness, ct = c + up * thickness;
    float v0 = vAt(z0), v1 = vAt(z1);
    b.quad({at - x, up, 0, v0}, {at + x, up, 1, v0}, {ct + x, up, 1, v1}, {ct - x, up, 0, v1});
    b.quad({a - x, down, 0, v0}, {c - x, down, 0, v1}, {c + x, down, 0, v1}, {a + x, down, 0, v0});
    for (float side : {-1.0f, 1.0f}) {
      Vec3 n{side, 0, 0};
      b.quad({a + x * side, n, 0, v0}, {c + x * side, n, 0, v1}, {ct + x * side, n, 0, v1},
             {at + x * side, n, 0, v0});
    }
  }
  // Close the tail and the tip.
  for (int end = 0; end < 2; ++end) {
    int i = end == 0 ? 0 : points - 1;
    int j = end == 0 ? 1 : points - 2;
    Vec3 p{0, profile[i][1], profile[i][0]};
    Vec3 out = normalize(p - Vec3{0, profile[j][1], profile[j][0]});
    Vec3 up = normalize(cross(out, {1, 0, 0})) * thickness;
    // At the tail, out is +z and the cross product already points up. At the tip, out leans toward
    // -z and the cross product points down, so this flip keeps the end face rising from the sole.
    if (up.y < 0) up = up * -1;
    Vec3 x{halfWidth, 0, 0};
    b.quad({p - x, out, 0, 0}, {p + x, out, 1, 0}, {p + x + up, out, 1, 0},
           {p - x + up, out, 0, 0});
  }
}

}  // namespace

// The head is tilted 25 degrees about x, then moved to the neck position.
Frame headPlacement() { return Frame::translation({0, 0.54f, -0.175f}) * Frame::rotationX(-25.0f); }

Frame legPlacement(int side) { return Frame::translation({0.063f * side, 0, -0.089f}); }

MeshBuilder buildSkierBody() {
  MeshBuilder b;
  b.use(TROUSERS);
  Blob pelvis;
  pelvis.radii = {0.105f, 0.065f, 0.078f};
  pelvis.slices = 8;
  pelvis.stacks = 4;
  addBlob(b, Frame::translation(HIP_CENTRE), pelvis);

  b.use(JACKET);
  Frame torsoAxis = Frame::along(HIP_CENTRE + Vec3{0, -0.01f, 0.005f}, CHEST_TOP);
  Tube torso;
  torso.sides = 8;
  torso.bottomRadius = 0.1f;
  torso.topRadius = 0.118f;
  torso.depthScale = 0.68f;
  torso.height = length(CHEST_TOP - HIP_CENTRE);
  torso.startAngle = 90.0f;  // the texture's seam runs down the chest, out of sight
  addTube(b, torsoAxis, torso);
  Blob shoulders;
  // The x and z radii equal the torso's top radius and its depth-scaled radius. The 8 slices and
  // startAngle 90 match the torso, so the dome's rim at latitude 0 falls on the torso's top ring.
  shoulders.radii = {0.118f, 0.05f, 0.118f * 0.68f};
  shoulders.slices = 8;
  shoulders.stacks = 2;
  shoulders.fromLatitude = 0;
  shoulders.startAngle = 90.0f;
  shoulders.vRepeat = 0.2f;
  addBlob(b, torsoAxis * Frame::translation({0, torso.height, 0}), shoulders);

  addArm(b, 1);
  addArm(b, -1);
  return b;
}

MeshBuilder buildSkierHead() {
  MeshBuilder b;
  b.use(SKIN);
  addLimb(b, Frame(), {0, -0.035f, 0.005f}, {0, 0.04f, 0}, 0.03f, 0.028f, 6);
  Blob head;
  head.radii = {0.052f, 0.062f, 0.058f};
  head.slices = 8;
  head.stacks = 5;
  addBlob(b, Frame::translation({0, 0.08f, -0.01f}), head);

  b.use(HAT);
  Blob hat;
  hat.radii = {0.06f, 0.07f, 0.066f};
  hat.slices = 8;
  hat.stacks = 3;
  // This dome is slightly larger than the head and covers its upper half. Centred at 0.092, its
  // top reaches 0.162, just under the pompom centred at 0.17.
  hat.fromLatitude = 0;
  addBlob(b, Frame::translation({0, 0.092f, -0.006f}), hat);
  Tube cuff;
  cuff.sides = 8;
  cuff.bottomRadius = 0.062f;
  cuff.topRadius = 0.063f;
  cuff.depthScale = 1.1f;
  cuff.height = 0.03f;
  // v from 0.1 to 0.25 takes the band of the hat texture around its first blue stripe, which runs
  // from 0.12 to 0.24.
  cuff.v0 = 0.1f;
  cuff.v1 = 0.25f;
  addTube(b, Frame::translation({0, 0.075f, -0.006f}), cuff);
  b.use(POMPOM);
  Blob pompom;
  pompom.radii = {0.026f, 0.026f, 0.026f};
  pompom.slices = 6;
  pompom.stacks = 3;
  addBlob(b, Frame::translation({0, 0.17f, -0.004f}), pompom);

  // Goggles at eye level: the lens across the face, the strap round the back of the hat.
  Tube band;
  band.sides = 10;
  band.bottomRadius = band.topRadius = 0.059f;
  band.depthScale = 1.08f;
  band.height = 0.026f;
  Frame eyes = Frame::translation({0, 0.06f, -0.01f});
  b.use(LENS);
  Tube lens = band;
  lens.bottomRadius = lens.topRadius = 0.062f;
  lens.sides = 4;
  lens.startAngle = 215.0f;
  // Angles run from +x toward +z, so 215 to 325 degrees centres the lens at 270. There the sine is
  // -1 and the lens faces -z. Because the sweep is open, the lens gets no caps.
  lens.sweep = 110.0f;
  lens.height = 0.03f;
  addTube(b, eyes * Frame::translation({0, -0.002f, 0}), lens);
  b.use(STRAP);
  Tube strap = band;
  strap.sides = 6;
  strap.startAngle = 325.0f;
  // The strap runs from 325 to 575 degrees, which is 215, so the lens and strap together close the
  // circle.
  strap.sweep = 250.0f;
  addTube(b, eyes, strap);
  return b;
}

MeshBuilder buildSkierLeg() {
  MeshBuilder b;
  addSki(b);
  const Vec3 ankle{0, 0.085f, -0.005f};
  const Vec3 knee{0, 0.21f, -0.085f};
  const Vec3 hip{0, 0.35f, 0.0f};
  b.use(BOOTS);
  // The box spans y = 0.01 to 0.1. Since 0.01 is the ski's thickness, the boot rests on the flat
  // top of the ski.
  addBox(b, Frame(), {0, 0.055f, -0.005f}, {0.031f, 0.045f, 0.06f});
  addLimb(b, Frame(), {0, 0.09f, 0.005f}, {0, 0.15f, -0.03f}, 0.037f, 0.036f, 6, false, true);
  b.use(TROUSERS);
  addLimb(b, Frame(), ankle, knee, 0.032f, 0.038f, 6);
  Blob joint;
  joint.radii = {0.039f, 0.039f, 0.039f};
  joint.slices = 6;
  joint.stacks = 3;
  addBlob(b, Frame::translation(knee), joint);
  addLimb(b, Frame(), knee, hip, 0.042f, 0.05f, 7);
  return b;
}

MeshBuilder buildSkierSingle() {
  MeshBuilder b;
  b.append(buildSkierBody(), Frame());
  b.append(buildSkierHead(), headPlacement());
  b.append(buildSkierLeg(), legPlacement(1));
  b.append(buildSkierLeg(), legPlacement(-1));
  return b;
}

}  // namespace assetgen
