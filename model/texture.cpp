#include "model/texture.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "model/dib_decoder.h"
#include "platform/files.h"
#include "platform/gl_context.h"

uint32_t loadTexture(const char* fileName) {
  const std::string path = std::string("data/") + (fileName != nullptr ? fileName : "");
  RgbImage* image = loadBitmap(path.c_str());
  if (image == nullptr) return 0;

  // Models load before any window exists: the bitmap is still decoded (a broken one is
  // reported now), but no texture can be made without a current context.
  GLuint name = 0;
  if (platform::glContextIsCurrent()) {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are tightly packed (3 * width bytes), so read them with no alignment whatever the
    // width; the caller's setting is put back afterwards.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image->pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  delete[] image->pixels;
  delete image;
  return name;
}

RgbImage* loadBitmap(const char* path) {
  if (path == nullptr) return nullptr;
  // A missing file is not an error worth a message: the material just stays untextured.
  std::FILE* file = std::fopen(platform::nativePath(path).c_str(), "r");
  if (file == nullptr) return nullptr;
  std::fclose(file);
  return loadDibImage(path);
}
