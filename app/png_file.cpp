#include "app/png_file.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

bool writePngFile(const std::string& path, int width, int height, int channels,
                  const std::vector<uint8_t>& pixels, bool bottomRowFirst) {
  const int rowBytes = width * channels;
  // An empty picture has no PNG (stb would ask malloc for 0 bytes), and too few pixels would be
  // read past.
  if (rowBytes <= 0 || height <= 0 ||
      pixels.size() < static_cast<size_t>(rowBytes) * static_cast<size_t>(height)) {
    return false;
  }
  stbi_flip_vertically_on_write(bottomRowFirst ? 1 : 0);
  return stbi_write_png(path.c_str(), width, height, channels, pixels.data(), rowBytes) != 0;
}
