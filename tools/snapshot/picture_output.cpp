#include "tools/snapshot/picture_output.h"

#include <GL/gl.h>

#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace scenetools {

void beginFlatDrawing() {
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
  const int rowBytes = width * channels;
  // An empty picture has no PNG (stb would ask malloc for 0 bytes), and too few pixels would be
  // read past.
  const bool fits = rowBytes > 0 && height > 0 &&
                    pixels.size() >= static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
  stbi_flip_vertically_on_write(bottomRowFirst ? 1 : 0);
  if (!fits || !stbi_write_png(path.c_str(), width, height, channels, pixels.data(), rowBytes)) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
    return false;
  }
  return true;
}

bool writePicture(const platform::headless::OffscreenGl& gl, const std::string& path,
                  const char* tool) {
  glFinish();
  return writePng(path, gl.width(), gl.height(), 3, gl.readRgb(), true, tool);
}

}  // namespace scenetools
