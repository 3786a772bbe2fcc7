/*
 * Encodes BMP images byte by byte from a BmpLayout. encodeBmp writes the optional file header,
 * then the info header (short core form or longer form), optional padding, the palette and the
 * pixel bytes as given. It then fills in the file size and pixel offset it could not know at the
 * start. encodeBmp24 builds a layout from tightly packed RGB rows and hands it to encodeBmp.
 */
#include "tools/writers/bmp_writer.h"

#include "tools/writers/byte_writer.h"

namespace writers {

size_t bmpRowStride(int32_t width, int bitsPerPixel) {
  size_t bits = static_cast<size_t>(width < 0 ? -width : width) * bitsPerPixel;
  // Rows are padded to a multiple of 4 bytes: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4,
  // giving 16 bytes.
  return ((bits + 31) / 32) * 4;
}

std::vector<uint8_t> encodeBmp(const BmpLayout& l) {
  ByteWriter w;
  size_t offsetField = 0;
  if (l.fileHeader) {
    w.u8('B');
    w.u8('M');
    w.u32(0);  // file size, patched below
    w.u32(0);  // reserved
    offsetField = w.size();
    w.u32(0);  // pixel offset, patched below
  }
  const size_t headerStart = w.size();
  // A 12-byte header selects the core form: 16-bit width and height and 3-byte palette entries.
  const bool core = l.headerSize == 12;
  w.u32(l.headerSize);
  if (core) {
    w.u16(static_cast<uint16_t>(l.width));
    w.u16(static_cast<uint16_t>(l.height));
    w.u16(l.planes);
    w.u16(l.bitsPerPixel);
  } else {
    w.i32(l.width);
    w.i32(l.height);
    w.u16(l.planes);
    w.u16(l.bitsPerPixel);
    w.u32(l.compression);
    w.u32(l.imageSize);
    w.i32(2835);  // 72 dots per inch
    w.i32(2835);
    w.u32(l.colorsUsed);
    w.u32(0);
    // Header sizes past 40 (or odd ones) are padded with zeros up to their stated size.
    size_t written = w.size() - headerStart;
    // written is 40 here, so a stated size of 108 adds 68 zero bytes.
    if (l.headerSize > written) w.data().insert(w.data().end(), l.headerSize - written, 0);
  }
  w.data().insert(w.data().end(), l.headerPadding, 0);
  for (uint32_t c : l.palette) {
    w.u8(static_cast<uint8_t>(c));        // blue
    w.u8(static_cast<uint8_t>(c >> 8));   // green
    w.u8(static_cast<uint8_t>(c >> 16));  // red
    if (!core) w.u8(0);
  }
  const size_t pixelStart = w.size();
  w.bytes(l.pixelData.data(), l.pixelData.size());
  if (l.fileHeader) {
    // Offset 2 is the size field right after "BM".
    w.patchU32(2, static_cast<uint32_t>(w.size()));
    // A negative pixelOffset means the real start of the pixels; any other value is written
    // exactly as given.
    w.patchU32(offsetField, static_cast<uint32_t>(l.pixelOffset >= 0 ? l.pixelOffset : pixelStart));
  }
  return std::move(w.data());
}

std::vector<uint8_t> encodeBmp24(int32_t width, int32_t height, const uint8_t* rgb) {
  BmpLayout l;
  l.width = width;
  l.height = height;
  const size_t stride = bmpRowStride(width, 24);
  // Padding bytes at the end of each row stay zero.
  l.pixelData.assign(stride * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = &l.pixelData[stride * y];
    const uint8_t* src = rgb + static_cast<size_t>(y) * width * 3;
    for (int32_t x = 0; x < width; ++x) {
      // BMP stores each pixel as blue, green, red, so the RGB bytes are swapped.
      row[3 * x + 0] = src[3 * x + 2];
      row[3 * x + 1] = src[3 * x + 1];
      row[3 * x + 2] = src[3 * x + 0];
    }
  }
  l.imageSize = static_cast<uint32_t>(l.pixelData.size());
  return encodeBmp(l);
}

}  // namespace writers
