/*
 * Shared picture output for the offscreen tools: switching OpenGL to flat drawing and back, and
 * writing pixels as PNG with a stderr message when that fails.
 */
#include "tools/snapshot/picture_output.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/png_file.h"

namespace scenetools {

void beginFlatDrawing() {
  // Only enable flags are saved; the matrix mode stays GL_PROJECTION and endFlatDrawing does not
  // restore the matrices.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
}

void endFlatDrawing() { glPopAttrib(); }

bool writePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels, bool bottomRowFirst, const char* tool) {
  if (!writePngFile(path, width, height, channels, pixels, bottomRowFirst)) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
    return false;
  }
  return true;
}

bool writePicture(const platform::headless::OffscreenGl& gl, const std::string& path,
                  const char* tool) {
  // Waits for all drawing to finish before reading; readRgb's rows are passed as bottom row first.
  glFinish();
  return writePng(path, gl.width(), gl.height(), 3, gl.readRgb(), true, tool);
}

}  // namespace scenetools
