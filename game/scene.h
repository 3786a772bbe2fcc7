// The scene: the 24 model handles, the start of a run, and the drawing of one frame.
// Main thread only, with the rendering context current.
#pragma once

#include <cstdint>

class MeshModel;

// Filled by the entry routine before any window exists, never freed.
extern MeshModel* snowModels[10];   // snowModels[v] draws a snow tile of variant v
extern MeshModel* treeModels[10];   // treeModels[t - 1] draws a tree of type t
extern MeshModel* skierBodyModel;
extern MeshModel* skierHeadModel;
extern MeshModel* skierLegModel;
extern MeshModel* skierSingleModel;

// Resets the run, generates the slope, reloads every model's textures and sets the fixed GL
// state, with the random generator seeded from the calendar time in whole seconds. Called once
// by window creation, with the context current and the projection set, before the simulation
// timer starts. Every handle must hold a model. Returns 1: a texture that cannot be made only
// leaves its material untextured.
int initScene();

// initScene with the generator seeded from `seed` instead of the clock, so that tools and tests
// can start the same run every time. Same thread and preconditions; returns 1.
int initSceneWithSeed(uint32_t seed);

// The fixed OpenGL state every frame relies on: textures, smooth shading, a black clear, depth
// test with GL_LEQUAL, normalised normals, lights 0 and 1 with lighting on, back faces culled.
// Called by initSceneWithSeed, and by the model preview to draw under the game's lighting.
// Main thread, with the context current.
void setFixedGlState();

// Scrolls the slope when a row is due, then draws the whole scene into the back buffer.
// Called by the main loop on every idle pass while the window is active. Returns 1.
int renderFrame();
