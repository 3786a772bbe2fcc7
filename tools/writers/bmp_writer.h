// Writes Windows bitmap files: the game's textures, and test fixtures of any layout,
// broken ones included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

// Everything a bitmap file says about itself. Defaults give a well-formed file.
struct BmpLayout {
  bool fileHeader = true;    // the 14-byte "BM" header
  uint32_t headerSize = 40;  // 12 (core), 40 (info), or anything to test refusals
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down (info header only)
  uint16_t planes = 1;
  uint16_t bitsPerPixel = 24;
  uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  uint32_t imageSize = 0;    // 0 lets the reader work it out
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> palette;   // 0x00RRGGBB, written as 3 (core) or 4 (info) bytes each
  std::vector<uint8_t> pixelData;  // exactly as stored in the file (padded rows, or RLE codes)
  int64_t pixelOffset = -1;        // file header's pixel offset; -1 = right after the palette
  size_t headerPadding = 0;        // extra zero bytes after the header fields (for sizes > 40)
};

std::vector<uint8_t> encodeBmp(const BmpLayout& layout);

// Bytes of a stored row of `width` pixels at `bitsPerPixel`, padded to a multiple of 4.
size_t bmpRowStride(int32_t width, int bitsPerPixel);

// A 24-bit info-header bitmap from tightly packed RGB rows, bottom row first (an RgbImage's
// layout), as the game's textures are written.
std::vector<uint8_t> encodeBmp24(int32_t width, int32_t height, const uint8_t* rgbBottomUp);

}  // namespace writers
