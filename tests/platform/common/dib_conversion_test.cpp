// The conversion engine on its own: the 24-bit section layout (blue first, rows padded to 4)
// followed by the copying pass gives exactly the picture of the one-pass conversion the decoder
// uses; targets that are too small are refused; alignment bytes are never written.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/dib_conversion.h"
#include "tests/model/dib_test_support.h"
#include "tools/writers/bmp_writer.h"

namespace {

using writers::BmpLayout;

// A descriptor (info header and colour entries) and pixel data, split out of a headerless file.
struct Source {
  // The info header followed by the colour entries: 40 bytes plus 4 for each entry of the palette.
  std::vector<uint8_t> descriptor;
  std::vector<uint8_t> bits;
};

// The layout is forced to a headerless file with a 40-byte info header and colorsUsed equal to the
// palette size, so the pixel data starts exactly at the split. For a 256-entry palette that is 40
// + 1024 = 1064 bytes in.
Source sourceOf(BmpLayout l) {
  l.fileHeader = false;
  l.headerSize = 40;
  l.colorsUsed = static_cast<uint32_t>(l.palette.size());
  const std::vector<uint8_t> file = writers::encodeBmp(l);
  const auto split = static_cast<std::ptrdiff_t>(40 + 4 * l.palette.size());
  return {std::vector<uint8_t>(file.begin(), file.begin() + split),
          std::vector<uint8_t>(file.begin() + split, file.end())};
}

std::vector<Source> sources() {
  std::vector<uint32_t> grey(256);
  // Each index gets a colour whose channels mostly differ, so a red-blue swap would show in the
  // comparison.
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010203u;
  std::vector<Source> out;
  for (const bitmap_test::SweptPicture& p :
       bitmap_test::smallPictureSweep({1, 2, 3, 4, 5, 7, 8, 9}, grey)) {
    out.push_back(sourceOf(p.layout));
  }
  // An 8-bit run-length coded picture, so that the one-pass conversion is also checked on
  // compressed data.
  BmpLayout rle;
  rle.width = 5;
  rle.height = 3;
  rle.bitsPerPixel = 8;
  rle.compression = 1;
  rle.palette = grey;
  rle.pixelData = {3, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 77, 0, 1};
  out.push_back(sourceOf(rle));
  return out;
}

// Returns the rows converted; the tests read 0 as a refusal.
int convert(const Source& s, std::vector<uint8_t>& target, size_t stride, bool redFirst) {
  platform::Dib24Target t;
  t.pixels = target.data();
  t.size = target.size();
  t.rowStride = stride;
  t.redFirst = redFirst;
  return platform::convertDibTo24(s.descriptor.data(), s.descriptor.size(), s.bits.data(),
                                  s.bits.size(), t);
}

// Only the low two bytes of the little-endian width at offset 4 are read, which is enough for
// these small pictures.
int32_t widthOf(const Source& s) { return s.descriptor[4] | (s.descriptor[5] << 8); }
int32_t rowsOf(const Source& s) {
  const int32_t h = static_cast<int32_t>(s.descriptor[8] | (s.descriptor[9] << 8) |
                                         (s.descriptor[10] << 16) | (s.descriptor[11] << 24));
  // A negative height marks a top-down picture, so the row count is its absolute value.
  return h < 0 ? -h : h;
}

TEST(DibConversion, SectionAndCopyPassEqualOnePass) {
  for (const Source& s : sources()) {
    const int32_t width = widthOf(s);
    const int32_t rows = rowsOf(s);
    const size_t stride = platform::dib24RowStride(width);
    // The fill 0xAA lets the loop below see whether any alignment byte was written. Width 5 gives
    // 15 bytes of pixels in a 16-byte stride, so 5 & 3 = 1 alignment byte a row.
    std::vector<uint8_t> section(stride * rows, 0xAA);
    ASSERT_EQ(convert(s, section, stride, false), rows);
    // The copying pass: blue-green-red to red-green-blue, skipping (width AND 3) bytes a row.
    std::vector<uint8_t> copied;
    const uint8_t* p = section.data();
    for (int32_t y = 0; y < rows; ++y) {
      for (int32_t x = 0; x < width; ++x, p += 3) {
        copied.insert(copied.end(), {p[2], p[1], p[0]});
      }
      for (int32_t i = 0; i < (width & 3); ++i, ++p)
        EXPECT_EQ(*p, 0xAA) << "alignment byte written";
    }
    // An unpadded red-first target of width * 3 bytes a row, prefilled differently from the
    // section.
    std::vector<uint8_t> direct(size_t(width) * rows * 3, 0x55);
    ASSERT_EQ(convert(s, direct, size_t(width) * 3, true), rows);
    // The "| 0" promotes the byte to int, so the bit count prints as a number and not as a
    // character.
    EXPECT_EQ(direct, copied) << "width " << width << " bits " << (s.descriptor[14] | 0);
  }
}

TEST(DibConversion, RefusesTargetsTooSmall) {
  const Source s = sources()[0];  // 1 x 3
  std::vector<uint8_t> target(size_t{4} * 3, 0);
  // For width 1 each row needs 3 bytes, so a stride of 2 is refused.
  EXPECT_EQ(convert(s, target, 2, false), 0) << "stride below 3 * width";
  std::vector<uint8_t> short_(4 * 2 + 2, 0);
  // Rows start at 0, 4 and 8, and the last needs bytes 8 to 10, so 10 bytes are one short.
  EXPECT_EQ(convert(s, short_, 4, false), 0) << "last row does not fit";
  std::vector<uint8_t> exact(4 * 2 + 3, 0);
  EXPECT_EQ(convert(s, exact, 4, false), 3) << "last row needs no alignment bytes";
  // A default-constructed target is refused as well.
  platform::Dib24Target none;
  EXPECT_EQ(platform::convertDibTo24(s.descriptor.data(), s.descriptor.size(), s.bits.data(),
                                     s.bits.size(), none),
            0);
}

TEST(DibConversion, RefusesDescriptorsItCannotRead) {
  Source s = sources()[0];
  std::vector<uint8_t> target(64, 0);
  // One byte short of the 40-byte info header.
  EXPECT_EQ(platform::convertDibTo24(s.descriptor.data(), 39, s.bits.data(), s.bits.size(),
                                     {target.data(), target.size(), 4, false}),
            0);
  EXPECT_EQ(platform::convertDibTo24(nullptr, 40, s.bits.data(), s.bits.size(),
                                     {target.data(), target.size(), 4, false}),
            0);
  // The first byte is the header size; a 12-byte header is not accepted.
  s.descriptor[0] = 12;  // not an info header
  EXPECT_EQ(convert(s, target, 4, false), 0);
}

TEST(DibConversion, RowStrideOfTheSection) {
  // Three bytes a pixel, rounded up to a multiple of 4: 1 gives 3 → 4, 4 gives 12, 5 gives 15 →
  // 16, and 0 gives 0.
  EXPECT_EQ(platform::dib24RowStride(1), 4u);
  EXPECT_EQ(platform::dib24RowStride(4), 12u);
  EXPECT_EQ(platform::dib24RowStride(5), 16u);
  EXPECT_EQ(platform::dib24RowStride(0), 0u);
}

}  // namespace
