// Textures from bitmap files: decoding a BMP/DIB file to 24-bit RGB, and uploading it.
// Main thread only.
#pragma once

#include <cstdint>

// A decoded picture: rows of 3 * width bytes (red, green, blue), tightly packed, bottom row first.
// The receiver frees pixels (delete[]) and then the record (delete).
struct RgbImage {
  int32_t width;
  int32_t height;
  uint8_t* pixels;
};

// Decodes "data/<fileName>" and uploads it as a GL_TEXTURE_2D; returns its name, or 0 when no
// texture was made (missing or broken file, or no GL context current on this thread).
uint32_t loadTexture(const char* fileName);
// Returns null, silently, when the file cannot be opened; otherwise loadDibImage(path)
// (model/dib_decoder.h).
RgbImage* loadBitmap(const char* path);
