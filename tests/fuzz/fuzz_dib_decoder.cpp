// libFuzzer target for the bitmap decoder: any bytes, as if they were a whole mapped file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/dib_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DibError error = DibError::None;
  RgbImage* image = decodeDib(data, size, error);
  if (image == nullptr) {
    if (error == DibError::None) std::abort();  // a refusal always says why
    return 0;
  }
  if (image->width <= 0 || image->height <= 0 || image->pixels == nullptr) std::abort();
  // Touch every output byte so a buffer shorter than width * height * 3 shows up.
  const size_t bytes = size_t(image->width) * size_t(image->height) * 3;
  volatile uint8_t sink = 0;
  uint8_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum + image->pixels[i]);
  sink = sum;
  (void)sink;
  delete[] image->pixels;
  delete image;
  return 0;
}
