#include "app/png_file.h"

#include <fstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// What stb encodes goes to the open file.
void writeBytes(void* context, void* data, int size) {
  static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size);
}

}  // namespace

bool writePngFile(const std::filesystem::path& path, int width, int height, int channels,
                  const std::vector<uint8_t>& pixels, bool bottomRowFirst) {
  const int rowBytes = width * channels;
  // An empty picture has no PNG (stb would ask malloc for 0 bytes), and too few pixels would be
  // read past.
  if (rowBytes <= 0 || height <= 0 ||
      pixels.size() < static_cast<size_t>(rowBytes) * static_cast<size_t>(height)) {
    return false;
  }
  // Opened with the path itself: stb's own fopen would take a narrow name, which on Windows is
  // read in the ANSI code page.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  stbi_flip_vertically_on_write(bottomRowFirst ? 1 : 0);
  if (stbi_write_png_to_func(writeBytes, &file, width, height, channels, pixels.data(), rowBytes) ==
      0) {
    return false;
  }
  file.close();
  return !file.fail();
}
