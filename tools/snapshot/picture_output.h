// What the offscreen picture tools (snapshot, preview, icon_render) share once the scene is
// drawn: flat drawing over it (a sky, a label) and writing the picture as PNG. Main thread, with
// the tool's offscreen context current; messages on stderr.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/offscreen_gl.h"

namespace scenetools {

// Drawing in two dimensions over the picture: saves what is enabled, turns off lighting,
// texturing, the depth test and culling, and loads an identity projection (the caller sets its
// own, and the modelview). endFlatDrawing puts back what was enabled.
void beginFlatDrawing();
void endFlatDrawing();

// Writes `pixels` (width * height pixels of `channels` bytes, tightly packed, top row first, or
// bottom row first as OpenGL reads them) as a PNG at `path`. False, with "TOOL: cannot write
// PATH", when it cannot, also for an empty picture.
bool writePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels, bool bottomRowFirst, const char* tool);

// Writes the whole picture of `gl` (RGB) as a PNG at `path`, once the drawing has finished.
bool writePicture(const platform::headless::OffscreenGl& gl, const std::string& path,
                  const char* tool);

}  // namespace scenetools
