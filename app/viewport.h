// The game's projection: the viewport and the perspective the window sets on every resize.
// Shared with the offscreen tools and tests so that they see the scene as the window does.
#pragma once

// Sets the viewport to width x height pixels (a height of 0 is taken as 1) and a 45-degree
// perspective with near plane 1 and far plane 1200; leaves the modelview matrix current and
// set to identity. Main thread; needs the context current to have an effect.
void resizeViewport(int width, int height);
