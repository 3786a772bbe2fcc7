// The bitmap decoder: loadDibImage reads a BMP/DIB file, decodeDib works on bytes already in
// memory (a mapped file, a benchmark's buffer, a fuzzer's input).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/texture.h"

// Why a decode gave no picture; each reason has its own message.
enum class DibError {
  None,
  OutOfMemory,       // "Out of memory."
  UnknownFormat,     // "Unknown DIB file format."
  ConversionFailed,  // "Image file conversion error."
};

// Decodes a whole BMP/DIB file held in `bytes` (`size` bytes). Returns the picture (the caller
// frees pixels with delete[] and the record with delete), or null with the reason in `error`.
// Reads nothing outside the bytes; reports nothing. Any thread.
RgbImage* decodeDib(const uint8_t* bytes, size_t size, DibError& error);

// The message for a reason (null for None).
const char* dibErrorMessage(DibError error);

// The largest picture the decoder makes, in pixels; anything larger is "Out of memory.".
constexpr int64_t DIB_MAX_PIXELS = int64_t{1} << 26;

// Maps the BMP/DIB file at `path` (a backslash separates folders) and decodes it. On failure
// reports one message box under "Error" (the open failure with the path, or the decoder's
// reason) and returns null. Main thread.
RgbImage* loadDibImage(const char* path);
