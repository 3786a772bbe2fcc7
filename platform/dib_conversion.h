// The bitmap conversion engine: turns the pixels of a device-independent bitmap, described by a
// source descriptor, into 24-bit rows. On Windows it is the system's own (GDI, platform/windows);
// elsewhere the portable engine (common/dib_conversion.cpp) stands in for it. Both take the same
// sources: dibSourceConvertible's checks come first on either.
//
// Source descriptor: a 40-byte info header (little-endian fields at the offsets below) followed
// by 4-byte colour entries (blue, green, red, unused). Accepted sources: uncompressed 1-, 4-, 8-
// (through the colour table), 16- (5-5-5), 24- and 32-bit (8-8-8, fourth byte unused) pictures,
// RLE8 and RLE4, bottom-up (positive height) or, uncompressed only, top-down (negative height).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Byte offsets of the fields of the 40-byte info header.
constexpr size_t DIB_HEADER_SIZE = 0;      // uint32, 40
constexpr size_t DIB_WIDTH = 4;            // int32, pixels per row
constexpr size_t DIB_HEIGHT = 8;           // int32, rows; negative: top row stored first
constexpr size_t DIB_PLANES = 12;          // uint16, 1
constexpr size_t DIB_BITS_PER_PIXEL = 14;  // uint16
constexpr size_t DIB_COMPRESSION = 16;     // uint32, one of DIB_COMPRESSION_*
constexpr size_t DIB_IMAGE_SIZE = 20;      // uint32, bytes of pixel data (informative)
constexpr size_t DIB_X_RESOLUTION = 24;    // int32, not used
constexpr size_t DIB_Y_RESOLUTION = 28;    // int32, not used
constexpr size_t DIB_COLOURS_USED = 32;    // uint32, colour entries in use; 0 = all for the depth
constexpr size_t DIB_COLOURS_IMPORTANT = 36;  // uint32, not used
constexpr size_t DIB_INFO_HEADER_BYTES = 40;
constexpr size_t DIB_COLOUR_ENTRY_BYTES = 4;

constexpr uint32_t DIB_COMPRESSION_NONE = 0;
constexpr uint32_t DIB_COMPRESSION_RLE8 = 1;
constexpr uint32_t DIB_COMPRESSION_RLE4 = 2;

// Where and how the 24-bit picture is written: |height| rows of width pixels, bottom row first,
// each row starting rowStride bytes after the previous one. Bytes between 3 * width and
// rowStride are never written.
struct Dib24Target {
  uint8_t* pixels = nullptr;
  size_t size = 0;       // bytes available at pixels
  size_t rowStride = 0;  // at least 3 * width
  bool redFirst =
      false;  // false: blue, green, red (the DIB section's order); true: red, green, blue
};

// The padded row length of a 24-bit DIB section: 3 * width rounded up to a multiple of 4.
size_t dib24RowStride(int32_t width);

// True when the descriptor describes a picture this engine converts and `bitsSize` bytes of
// pixel data hold all of it (uncompressed). Lets a caller refuse before making the target.
bool dibSourceConvertible(const uint8_t* descriptor, size_t descriptorSize, size_t bitsSize);

// Converts `bits` (bitsSize bytes) as described by `descriptor` into `target`. Returns the number
// of rows written (|height|), or 0 when the source is not convertible or the target too small;
// nothing outside `bits`, the descriptor and the target's rows is read or written.
// Colour indices past the colour table give black. RLE: every pixel starts black; runs and
// literals that pass the end of a row are cut there; a delta or row end past the top ends the
// picture; pixel data that ends before the end-of-picture code ends the picture there.
// Any thread.
int convertDibTo24(const uint8_t* descriptor, size_t descriptorSize, const uint8_t* bits,
                   size_t bitsSize, const Dib24Target& target);

// The portable engine behind convertDibTo24 on every system but Windows, where it stays in the
// program as the reference GDI is compared with. The same contract.
int portableConvertDibTo24(const uint8_t* descriptor, size_t descriptorSize, const uint8_t* bits,
                           size_t bitsSize, const Dib24Target& target);

}  // namespace platform
