// The skier: a body (torso, arms, poles), a head and a leg that the scene puts together, and
// the same figure as one model. Up is +y, the skier faces -z, the ground is y = 0.
#pragma once

#include "tools/assetgen/mesh_builder.h"

namespace assetgen {

// Body: origin on the ground between the feet.
MeshBuilder buildSkierBody();
// Head with hat and goggles: origin at the neck joint, built upright.
MeshBuilder buildSkierHead();
// One leg with boot and ski: origin on the ground below the hip joint.
MeshBuilder buildSkierLeg();
// The body, head and both legs placed as the scene places them, standing straight ahead.
MeshBuilder buildSkierSingle();

// Where the scene draws the head relative to the body: 0.54 up, 0.175 forward, tilted 25
// degrees forward.
Frame headPlacement();
// Where the scene draws a leg: side +1 is the leg at +x, -1 the one at -x.
Frame legPlacement(int side);

}  // namespace assetgen
