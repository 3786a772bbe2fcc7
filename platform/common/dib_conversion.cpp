#include "platform/dib_conversion.h"

#include <cstring>

#include "platform/little_endian.h"

namespace platform {
namespace {

// A pixel packed as the three target bytes in memory order (little-endian), fourth byte 0.
uint32_t packPixel(uint8_t r, uint8_t g, uint8_t b, bool redFirst) {
  return redFirst ? (uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16))
                  : (uint32_t{b} | (uint32_t{g} << 8) | (uint32_t{r} << 16));
}

// Writes the low three bytes of a packed pixel. store4 also writes the fourth (zero) byte, which
// is cheaper and harmless where the next pixel of the row overwrites it.
inline void store3(uint8_t* dst, uint32_t pixel) {
  dst[0] = static_cast<uint8_t>(pixel);
  dst[1] = static_cast<uint8_t>(pixel >> 8);
  dst[2] = static_cast<uint8_t>(pixel >> 16);
}
inline void store4(uint8_t* dst, uint32_t pixel) { std::memcpy(dst, &pixel, 4); }

// What the conversion needs from a descriptor, checked.
struct Source {
  int32_t width = 0;
  int32_t rows = 0;  // |height|
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t compression = 0;
  size_t stride = 0;           // bytes per stored row, uncompressed
  size_t needed = 0;           // bytes of pixel data an uncompressed picture needs
  uint32_t palette[256] = {};  // colour table in target order; entries past the table are black
};

// Reads and checks the descriptor. The palette is filled only when wanted (it depends on the
// target's byte order).
bool readSource(const uint8_t* descriptor, size_t descriptorSize, Source& source) {
  if (descriptor == nullptr || descriptorSize < DIB_INFO_HEADER_BYTES) return false;
  if (readU32(descriptor + DIB_HEADER_SIZE) != DIB_INFO_HEADER_BYTES) return false;
  const int32_t width = static_cast<int32_t>(readU32(descriptor + DIB_WIDTH));
  const int32_t height = static_cast<int32_t>(readU32(descriptor + DIB_HEIGHT));
  const int bits = readU16(descriptor + DIB_BITS_PER_PIXEL);
  const uint32_t compression = readU32(descriptor + DIB_COMPRESSION);
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  if (readU16(descriptor + DIB_PLANES) != 1) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  switch (compression) {
    case DIB_COMPRESSION_NONE: break;
    // Run-length pictures are stored bottom-up only.
    case DIB_COMPRESSION_RLE8:
      if (bits != 8 || height < 0) return false;
      break;
    case DIB_COMPRESSION_RLE4:
      if (bits != 4 || height < 0) return false;
      break;
    default: return false;
  }
  source.width = width;
  source.rows = height < 0 ? -height : height;
  source.topDown = height < 0;
  source.bitsPerPixel = bits;
  source.compression = compression;
  const uint64_t rowBits = uint64_t(uint32_t(width)) * uint64_t(bits);
  source.stride = static_cast<size_t>((rowBits + 31) / 32 * 4);
  // The last row may go without its alignment bytes.
  size_t body = 0;
  if (__builtin_mul_overflow(source.stride, size_t(source.rows - 1), &body) ||
      __builtin_add_overflow(body, static_cast<size_t>((rowBits + 7) / 8), &source.needed)) {
    source.needed = SIZE_MAX;
  }
  return true;
}

void readPalette(const uint8_t* descriptor, size_t descriptorSize, bool redFirst, Source& source) {
  if (source.bitsPerPixel > 8) return;
  size_t count = readU32(descriptor + DIB_COLOURS_USED);
  if (count == 0) count = size_t{1} << source.bitsPerPixel;
  const size_t carried = (descriptorSize - DIB_INFO_HEADER_BYTES) / DIB_COLOUR_ENTRY_BYTES;
  if (count > carried) count = carried;
  if (count > 256) count = 256;
  const uint8_t* entry = descriptor + DIB_INFO_HEADER_BYTES;
  for (size_t i = 0; i < count; ++i, entry += DIB_COLOUR_ENTRY_BYTES) {
    source.palette[i] = packPixel(entry[2], entry[1], entry[0], redFirst);
  }
  for (size_t i = count; i < 256; ++i) source.palette[i] = 0;
}

bool targetHolds(const Source& source, const Dib24Target& target) {
  if (target.pixels == nullptr) return false;
  const size_t rowBytes = size_t(uint32_t(source.width)) * 3;
  size_t body = 0;
  size_t total = 0;
  return target.rowStride >= rowBytes &&
         !__builtin_mul_overflow(target.rowStride, size_t(source.rows - 1), &body) &&
         !__builtin_add_overflow(body, rowBytes, &total) && total <= target.size;
}

// One stored row of palette indices to pixels. BITS is 1, 4 or 8.
template <int BITS>
void convertIndexedRow(const uint8_t* src, int32_t width, const uint32_t* palette, uint8_t* dst) {
  auto index = [src](int32_t x) -> unsigned {
    if constexpr (BITS == 8) {
      return src[x];
    } else if constexpr (BITS == 4) {
      return (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    } else {
      return (src[x >> 3] >> (7 - (x & 7))) & 0x01;
    }
  };
  int32_t x = 0;
  if constexpr (BITS == 8) {
    // Four pixels make three whole words: fewer, aligned-size stores than one per pixel.
    for (; x + 4 <= width; x += 4) {
      const uint32_t a = palette[src[x]], b = palette[src[x + 1]], c = palette[src[x + 2]],
                     d = palette[src[x + 3]];
      uint8_t* out = dst + 3 * size_t(x);
      store4(out, a | (b << 24));
      store4(out + 4, (b >> 8) | (c << 16));
      store4(out + 8, (c >> 16) | (d << 8));
    }
    if (x == width) return;
  }
  const int32_t last = width - 1;
  for (; x < last; ++x) store4(dst + 3 * size_t(x), palette[index(x)]);
  store3(dst + 3 * size_t(last), palette[index(last)]);
}

// 5 bits of a 5-5-5 pixel to 8: the nearest of 0..255 to v * 255 / 31, so 31 gives 255.
inline uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v * 255 + 15) / 31); }

void convert16Row(const uint8_t* src, int32_t width, bool redFirst, uint8_t* dst) {
  for (int32_t x = 0; x < width; ++x) {
    const unsigned v = readU16(src + 2 * size_t(x));
    store3(dst + 3 * size_t(x),
           packPixel(expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31), redFirst));
  }
}

void convert24Row(const uint8_t* src, int32_t width, bool redFirst, uint8_t* dst) {
  if (!redFirst) {
    std::memcpy(dst, src, size_t(uint32_t(width)) * 3);
    return;
  }
  const int32_t last = width - 1;
  for (int32_t x = 0; x < last; ++x) {
    const uint8_t* s = src + 3 * size_t(x);
    store4(dst + 3 * size_t(x), uint32_t{s[2]} | (uint32_t{s[1]} << 8) | (uint32_t{s[0]} << 16));
  }
  const uint8_t* s = src + 3 * size_t(last);
  store3(dst + 3 * size_t(last), uint32_t{s[2]} | (uint32_t{s[1]} << 8) | (uint32_t{s[0]} << 16));
}

void convert32Row(const uint8_t* src, int32_t width, bool redFirst, uint8_t* dst) {
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* s = src + 4 * size_t(x);
    store3(dst + 3 * size_t(x), packPixel(s[2], s[1], s[0], redFirst));
  }
}

void convertUncompressed(const Source& source, const uint8_t* bits, const Dib24Target& target) {
  for (int32_t i = 0; i < source.rows; ++i) {
    const uint8_t* src = bits + size_t(i) * source.stride;
    const int32_t row = source.topDown ? source.rows - 1 - i : i;
    uint8_t* dst = target.pixels + size_t(row) * target.rowStride;
    switch (source.bitsPerPixel) {
      case 1: convertIndexedRow<1>(src, source.width, source.palette, dst); break;
      case 4: convertIndexedRow<4>(src, source.width, source.palette, dst); break;
      case 8: convertIndexedRow<8>(src, source.width, source.palette, dst); break;
      case 16: convert16Row(src, source.width, target.redFirst, dst); break;
      case 24: convert24Row(src, source.width, target.redFirst, dst); break;
      default: convert32Row(src, source.width, target.redFirst, dst); break;
    }
  }
}

// Run-length decoding. A cursor that only ever writes inside the picture: pixels past the end
// of a row are dropped, and rows past the top end the picture.
class RleWriter {
 public:
  RleWriter(const Source& source, const Dib24Target& target) : source_(source), target_(target) {}

  bool done() const { return y_ >= source_.rows; }
  void put(unsigned index) {
    if (x_ < source_.width) {
      store3(target_.pixels + size_t(y_) * target_.rowStride + size_t(x_) * 3,
             source_.palette[index]);
      ++x_;
    }
  }
  void endRow() {
    x_ = 0;
    ++y_;
  }
  void move(unsigned dx, unsigned dy) {
    x_ = (int64_t{x_} + dx > source_.width) ? source_.width : x_ + int32_t(dx);
    y_ = (int64_t{y_} + dy > source_.rows) ? source_.rows : y_ + int32_t(dy);
  }

 private:
  const Source& source_;
  const Dib24Target& target_;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

// RLE8 and RLE4 codes, in pairs of bytes: (n > 0, c) a run of n pixels; (0, 0) end of row;
// (0, 1) end of picture; (0, 2, dx, dy) skip right and up; (0, n >= 3) n literal pixels, padded
// to a 2-byte boundary. In RLE4 a run alternates the two nibbles of c, and literals are nibbles.
void convertRle(const Source& source, const uint8_t* bits, size_t size, const Dib24Target& target) {
  const bool nibbles = source.compression == DIB_COMPRESSION_RLE4;
  for (int32_t row = 0; row < source.rows; ++row) {
    std::memset(target.pixels + size_t(row) * target.rowStride, 0, size_t(source.width) * 3);
  }
  RleWriter out(source, target);
  size_t p = 0;
  while (!out.done() && p + 2 <= size) {
    const unsigned count = bits[p];
    const unsigned code = bits[p + 1];
    p += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        out.put(nibbles ? ((i & 1) ? (code & 0x0F) : (code >> 4)) : code);
      }
    } else if (code == 0) {
      out.endRow();
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (p + 2 > size) break;
      out.move(bits[p], bits[p + 1]);
      p += 2;
    } else {
      const size_t bytes = nibbles ? (code + 1) / 2 : code;
      const size_t available = size - p < bytes ? size - p : bytes;
      for (unsigned i = 0; i < code; ++i) {
        const size_t at = nibbles ? i / 2 : i;
        if (at >= available) break;
        out.put(nibbles ? ((i & 1) ? (bits[p + at] & 0x0F) : (bits[p + at] >> 4)) : bits[p + at]);
      }
      if (available < bytes) break;
      p += (bytes + 1) & ~size_t{1};
    }
  }
}

}  // namespace

size_t dib24RowStride(int32_t width) {
  const size_t bytes = width > 0 ? size_t(uint32_t(width)) * 3 : 0;
  return (bytes + 3) & ~size_t{3};
}

bool dibSourceConvertible(const uint8_t* descriptor, size_t descriptorSize, size_t bitsSize) {
  Source source;
  if (!readSource(descriptor, descriptorSize, source)) return false;
  return source.compression != DIB_COMPRESSION_NONE || bitsSize >= source.needed;
}

int portableConvertDibTo24(const uint8_t* descriptor, size_t descriptorSize, const uint8_t* bits,
                           size_t bitsSize, const Dib24Target& target) {
  Source source;
  if (!readSource(descriptor, descriptorSize, source) || !targetHolds(source, target)) return 0;
  readPalette(descriptor, descriptorSize, target.redFirst, source);
  if (source.compression == DIB_COMPRESSION_NONE) {
    // An uncompressed picture needs at least one byte, so no bits at all is always too few.
    if (bits == nullptr || bitsSize < source.needed) return 0;
    convertUncompressed(source, bits, target);
  } else {
    // No bits reads as an empty run-length stream: the picture stays black.
    convertRle(source, bits, bits == nullptr ? 0 : bitsSize, target);
  }
  return source.rows;
}

}  // namespace platform
