// Small helpers for the bitmap tests: pictures as lists of 0xRRGGBB colours, stored rows, the
// decoder's fixtures and a sweep of small pictures from the BMP writer (dib_fixtures.cpp).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/dib_decoder.h"
#include "model/texture.h"
#include "tools/writers/bmp_writer.h"

namespace bitmap_test {

// Tightly packed RGB bytes from colours given bottom row first, left to right.
inline std::vector<uint8_t> rgb(std::initializer_list<uint32_t> colours) {
  std::vector<uint8_t> bytes;
  for (uint32_t c : colours) {
    bytes.push_back(static_cast<uint8_t>(c >> 16));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
    bytes.push_back(static_cast<uint8_t>(c));
  }
  return bytes;
}

// Stored rows (bottom first) each padded with zeros to a multiple of 4 bytes.
inline std::vector<uint8_t> paddedRows(std::initializer_list<std::vector<uint8_t>> rows) {
  std::vector<uint8_t> bytes;
  for (const auto& row : rows) {
    bytes.insert(bytes.end(), row.begin(), row.end());
    bytes.resize((bytes.size() + 3) & ~size_t{3}, 0);
  }
  return bytes;
}

// The outcome of a decode: a picture or the reason there is none.
struct Decoded {
  DibError error = DibError::None;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

inline Decoded decode(const std::vector<uint8_t>& file) {
  Decoded out;
  RgbImage* image = decodeDib(file.data(), file.size(), out.error);
  if (image != nullptr) {
    out.width = image->width;
    out.height = image->height;
    out.pixels.assign(image->pixels,
                      image->pixels + size_t(image->width) * size_t(image->height) * 3);
    delete[] image->pixels;
    delete image;
  }
  return out;
}

// A file the decoder accepts, with the picture it gives (RGB, bottom row first).
struct GoodCase {
  const char* name;
  std::vector<uint8_t> file;
  int32_t width;
  int32_t height;
  std::vector<uint8_t> expected;
};
std::vector<GoodCase> goodCases();

// A broken file, with the reason the decoder gives for it.
struct BadCase {
  const char* name;
  std::vector<uint8_t> file;
  DibError error;
};
std::vector<BadCase> badCases();

// Good files whose every prefix must be refused or decoded, never read past.
std::vector<std::vector<uint8_t>> prefixSourceFiles();

// One picture of the writer's sweep, named "w<width>-b<bits>-h<height>".
struct SweptPicture {
  std::string name;
  writers::BmpLayout layout;
};

// Small uncompressed pictures, for each of `widths` in turn: every depth the format has (1, 4,
// 8, 16, 24 and 32 bits) in both row orders (3 rows stored bottom-up, then top-down). The
// paletted ones take the first entries of `colours` (256 of them) as their table; the pixel
// bytes of the three padded rows run 11, 48, 85, ... (37 apart, modulo 256).
std::vector<SweptPicture> smallPictureSweep(std::initializer_list<int32_t> widths,
                                            const std::vector<uint32_t>& colours);

inline const char* errorName(DibError e) {
  switch (e) {
    case DibError::None: return "None";
    case DibError::OutOfMemory: return "OutOfMemory";
    case DibError::UnknownFormat: return "UnknownFormat";
    case DibError::ConversionFailed: return "ConversionFailed";
  }
  return "?";
}

}  // namespace bitmap_test
