// The bitmap decoder's fixtures, built byte for byte with the project's BMP writer: every encoding
// the decoder accepts with the picture it gives, every kind of broken file with its reason, the
// files whose every prefix must be safe, and a sweep of small pictures. The decoder's tests, the
// conversion engine's and the Windows build's comparison of its two engines read the same lists.
#include <functional>
#include <string>
#include <vector>

#include "tests/model/dib_test_support.h"
#include "tools/writers/bmp_writer.h"

namespace bitmap_test {
namespace {

using writers::BmpLayout;

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF,
                   BLACK = 0x000000, GREY = 0x808080, ORANGE = 0xFF8000, TEAL = 0x008080;

BmpLayout layout(int32_t width, int32_t height, uint16_t bits, std::vector<uint32_t> palette = {},
                 std::vector<uint8_t> pixels = {}) {
  BmpLayout l;
  l.width = width;
  l.height = height;
  l.bitsPerPixel = bits;
  l.palette = std::move(palette);
  l.pixelData = std::move(pixels);
  return l;
}

BmpLayout with(BmpLayout l, const std::function<void(BmpLayout&)>& change) {
  change(l);
  return l;
}

// A 256-entry palette whose entry i is grey level i, with a few marked colours.
std::vector<uint32_t> palette256() {
  std::vector<uint32_t> p(256);
  for (uint32_t i = 0; i < 256; ++i) p[i] = i * 0x010101;
  p[1] = RED;
  p[2] = GREEN;
  p[3] = BLUE;
  return p;
}

std::vector<uint8_t> bytesOf(std::vector<uint8_t> prefix, size_t zeros) {
  prefix.insert(prefix.end(), zeros, 0);
  return prefix;
}

}  // namespace

std::vector<GoodCase> goodCases() {
  std::vector<GoodCase> cases;
  // 24 bits: blue-green-red stored, red-green-blue out, bottom row first.
  cases.push_back({"Rgb24",
                   writers::encodeBmp(layout(
                       2, 2, 24, {},
                       paddedRows({{0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00},      // bottom: red, green
                                   {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF}}))),  // top: blue, white
                   2, 2, rgb({RED, GREEN, BLUE, WHITE})});
  // 5 pixels: 15 bytes and 1 alignment byte per stored row; 15 bytes per output row.
  cases.push_back(
      {"Rgb24Width5",
       writers::encodeBmp(
           layout(5, 2, 24, {},
                  paddedRows({{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0},
                              {0, 128, 255, 128, 128, 0, 128, 128, 128, 0, 0, 0, 0, 0, 255}}))),
       5, 2, rgb({RED, GREEN, BLUE, WHITE, BLACK, ORANGE, TEAL, GREY, BLACK, RED})});
  cases.push_back({"Rgb24FromEncodeBmp24",
                   writers::encodeBmp24(3, 1, rgb({ORANGE, TEAL, GREY}).data()), 3, 1,
                   rgb({ORANGE, TEAL, GREY})});
  // Top-down rows come out upright: the first stored row is the top one.
  cases.push_back({"Rgb24TopDown",
                   writers::encodeBmp(layout(1, -2, 24, {},
                                             paddedRows({{0xFF, 0x00, 0x00},      // top: blue
                                                         {0x00, 0x00, 0xFF}}))),  // bottom: red
                   1, 2, rgb({RED, BLUE})});
  cases.push_back({"Pal8TopDown",
                   writers::encodeBmp(layout(2, -2, 8, palette256(), paddedRows({{1, 2}, {3, 0}}))),
                   2, 2, rgb({BLUE, BLACK, RED, GREEN})});
  // 8 bits, colours used 0: a 256-entry table.
  cases.push_back(
      {"Pal8FullTable",
       writers::encodeBmp(layout(3, 2, 8, palette256(), paddedRows({{1, 2, 3}, {0, 255, 128}}))), 3,
       2, rgb({RED, GREEN, BLUE, BLACK, WHITE, GREY})});
  // Colours used 300: a 300-entry table; without a file header the pixels follow it.
  cases.push_back({"Pal8ThreeHundredColours",
                   writers::encodeBmp(with(layout(2, 1, 8, {}, paddedRows({{1, 2}})),
                                           [](BmpLayout& l) {
                                             l.fileHeader = false;
                                             l.colorsUsed = 300;
                                             l.palette.assign(300, WHITE);
                                             l.palette[1] = ORANGE;
                                             l.palette[2] = TEAL;
                                           })),
                   2, 1, rgb({ORANGE, TEAL})});
  // Only the low 16 bits of colours used count.
  cases.push_back({"Pal8ColoursUsedLow16Bits",
                   writers::encodeBmp(with(layout(2, 1, 8, {RED, GREEN}, paddedRows({{1, 0}})),
                                           [](BmpLayout& l) { l.colorsUsed = 0x10002; })),
                   2, 1, rgb({GREEN, RED})});
  // An index past the colour table gives black.
  cases.push_back({"Pal8IndexPastTable",
                   writers::encodeBmp(with(layout(3, 1, 8, {RED, GREEN}, paddedRows({{1, 2, 255}})),
                                           [](BmpLayout& l) { l.colorsUsed = 2; })),
                   3, 1, rgb({GREEN, BLACK, BLACK})});
  cases.push_back({"Pal8NoFileHeader",
                   writers::encodeBmp(with(layout(2, 1, 8, palette256(), paddedRows({{3, 1}})),
                                           [](BmpLayout& l) { l.fileHeader = false; })),
                   2, 1, rgb({BLUE, RED})});
  // The file header's offset is obeyed, whatever lies between table and pixels.
  cases.push_back(
      {"Pal8PixelOffset",
       [] {
         BmpLayout l = layout(2, 1, 8, palette256(), {0xEE, 0xEE, 0xEE, 0xEE, 2, 3, 0, 0});
         l.pixelOffset = 14 + 40 + 1024 + 4;
         return writers::encodeBmp(l);
       }(),
       2, 1, rgb({GREEN, BLUE})});
  // 4 bits, odd width: the high nibble is the left pixel.
  cases.push_back(
      {"Pal4OddWidth",
       writers::encodeBmp(layout(3, 2, 4,
                                 {BLACK, RED, GREEN, BLUE, WHITE, GREY, ORANGE, TEAL, BLACK, BLACK,
                                  BLACK, BLACK, BLACK, BLACK, BLACK, WHITE},
                                 paddedRows({{0x12, 0x30}, {0x45, 0x6F}}))),
       3, 2, rgb({RED, GREEN, BLUE, WHITE, GREY, ORANGE})});
  // 1 bit, 9 pixels: the most significant bit is the left pixel, the row crosses a byte.
  cases.push_back({"Pal1Width9",
                   writers::encodeBmp(layout(9, 1, 1, {TEAL, ORANGE}, paddedRows({{0xA5, 0x80}}))),
                   9, 1, rgb({ORANGE, TEAL, ORANGE, TEAL, TEAL, ORANGE, TEAL, ORANGE, ORANGE})});
  // The core header: 16-bit sizes and 3-byte colour entries, widened.
  cases.push_back(
      {"CorePal8",
       writers::encodeBmp(with(layout(2, 2, 8, palette256(), paddedRows({{1, 2}, {3, 255}})),
                               [](BmpLayout& l) { l.headerSize = 12; })),
       2, 2, rgb({RED, GREEN, BLUE, WHITE})});
  cases.push_back({"CorePal1NoFileHeader",
                   writers::encodeBmp(with(layout(2, 1, 1, {RED, BLUE}, paddedRows({{0x40}})),
                                           [](BmpLayout& l) {
                                             l.headerSize = 12;
                                             l.fileHeader = false;
                                           })),
                   2, 1, rgb({RED, BLUE})});
  cases.push_back({"CoreRgb24",
                   writers::encodeBmp(with(layout(1, 1, 24, {}, paddedRows({{0x00, 0x80, 0xFF}})),
                                           [](BmpLayout& l) { l.headerSize = 12; })),
                   1, 1, rgb({ORANGE})});
  // 16 bits, 5-5-5: each 5-bit value spread over 8 bits (31 -> 255, 16 -> 132).
  cases.push_back(
      {"Rgb16",
       writers::encodeBmp(
           layout(4, 1, 16, {}, paddedRows({{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}}))),
       4, 1, rgb({RED, GREEN, BLUE, 0x848484})});
  // 32 bits: blue, green, red and an unused byte.
  cases.push_back(
      {"Rgb32",
       writers::encodeBmp(layout(2, 1, 32, {}, {0x00, 0x80, 0xFF, 0x7F, 0x80, 0x80, 0x00, 0xFF})),
       2, 1, rgb({ORANGE, TEAL})});
  // A colour table on a 24-bit picture is skipped.
  cases.push_back({"Rgb24WithTable",
                   writers::encodeBmp(layout(1, 1, 24, {RED, GREEN}, paddedRows({{0xFF, 0, 0}}))),
                   1, 1, rgb({BLUE})});

  auto rle8 = [](int32_t w, int32_t h, std::vector<uint8_t> codes) {
    BmpLayout l = layout(w, h, 8, palette256(), std::move(codes));
    l.compression = 1;
    return writers::encodeBmp(l);
  };
  // Runs, a literal of odd length (padded), end of row, a delta and end of picture; skipped
  // pixels are black.
  cases.push_back(
      {"Rle8", rle8(4, 3, {2,   1, 0, 3, 2, 3,
                           255, 0,  // row 0: red red, then literal green blue white (cut at 4)
                           0,   0,  // (row 0 was full) end of row
                           1,   3, 0, 2, 2, 0,  // row 1: blue, delta right 2
                           1,   2, 0, 0,        // row 1: green at x 3, end of row
                           0,   2, 1, 0,        // row 2: delta right 1
                           0,   1}),            // end of picture
       4, 3, rgb({RED, RED, GREEN, BLUE, BLUE, BLACK, BLACK, GREEN, BLACK, BLACK, BLACK, BLACK})});
  // A run past the end of a row is cut there; the next row is untouched.
  cases.push_back({"Rle8RunPastRow", rle8(2, 2, {5, 1, 0, 0, 1, 2, 0, 1}), 2, 2,
                   rgb({RED, RED, GREEN, BLACK})});
  // A literal past the end of a row is cut, its padding still skipped.
  cases.push_back({"Rle8LiteralPastRow", rle8(2, 2, {0, 3, 1, 2, 3, 0, 0, 0, 1, 3, 0, 1}), 2, 2,
                   rgb({RED, GREEN, BLUE, BLACK})});
  // Data that ends without the end-of-picture code ends the picture there.
  cases.push_back({"Rle8NoEnd", rle8(2, 2, {2, 3}), 2, 2, rgb({BLUE, BLUE, BLACK, BLACK})});
  cases.push_back({"Rle8Empty", rle8(1, 1, {}), 1, 1, rgb({BLACK})});
  // A literal cut short by the end of the data keeps what is there.
  cases.push_back(
      {"Rle8LiteralCutShort", rle8(3, 1, {0, 9, 2, 1}), 3, 1, rgb({GREEN, RED, BLACK})});
  // A delta past the top, and rows past the top, end the picture.
  cases.push_back(
      {"Rle8DeltaPastTop", rle8(1, 2, {1, 1, 0, 2, 0, 200, 1, 2}), 1, 2, rgb({RED, BLACK})});
  cases.push_back(
      {"Rle8RowsPastTop", rle8(1, 1, {1, 1, 0, 0, 0, 0, 0, 0, 1, 2}), 1, 1, rgb({RED})});
  cases.push_back({"Rle8DeltaPastRowEnd", rle8(2, 2, {0, 2, 250, 0, 1, 1, 0, 0, 1, 2, 0, 1}), 2, 2,
                   rgb({BLACK, BLACK, GREEN, BLACK})});
  cases.push_back({"Rle8IndexPastTable",
                   [] {
                     BmpLayout l = layout(2, 1, 8, {RED, GREEN}, {1, 1, 1, 9, 0, 1});
                     l.compression = 1;
                     l.colorsUsed = 2;
                     return writers::encodeBmp(l);
                   }(),
                   2, 1, rgb({GREEN, BLACK})});

  auto rle4 = [](int32_t w, int32_t h, std::vector<uint8_t> codes) {
    BmpLayout l = layout(w, h, 4,
                         {BLACK, RED, GREEN, BLUE, WHITE, GREY, ORANGE, TEAL, BLACK, BLACK, BLACK,
                          BLACK, BLACK, BLACK, BLACK, WHITE},
                         std::move(codes));
    l.compression = 2;
    return writers::encodeBmp(l);
  };
  // A run alternates the two nibbles; a literal of 5 nibbles takes 3 bytes and 1 padding byte.
  cases.push_back({"Rle4",
                   rle4(5, 2,
                        {3, 0x12,                             // red green red
                         0, 0, 0, 5, 0x34, 0x56, 0x70, 0x00,  // blue white grey orange teal
                         0, 1}),
                   5, 2, rgb({RED, GREEN, RED, BLACK, BLACK, BLUE, WHITE, GREY, ORANGE, TEAL})});
  cases.push_back({"Rle4RunPastRow", rle4(2, 2, {7, 0x13, 0, 0, 1, 0x22}), 2, 2,
                   rgb({RED, BLUE, GREEN, BLACK})});
  cases.push_back(
      {"Rle4LiteralCutShort", rle4(4, 1, {0, 8, 0x12}), 4, 1, rgb({RED, GREEN, BLACK, BLACK})});
  return cases;
}

std::vector<BadCase> badCases() {
  const BmpLayout good = layout(2, 2, 24, {}, paddedRows({{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}));
  auto changed = [&good](const std::function<void(BmpLayout&)>& change) {
    return writers::encodeBmp(with(good, change));
  };
  std::vector<uint8_t> cutPixels = writers::encodeBmp(good);
  cutPixels.pop_back();  // the last row loses its last pixel byte (its padding is 2 bytes)
  cutPixels.pop_back();
  cutPixels.pop_back();
  std::vector<uint8_t> cutHeader = writers::encodeBmp(good);
  cutHeader.resize(14 + 30);
  std::vector<uint8_t> cutTable = writers::encodeBmp(layout(1, 1, 8, palette256(), {1, 0, 0, 0}));
  cutTable.resize(14 + 40 + 1000);

  using E = DibError;
  return {
      {"Header56", changed([](BmpLayout& l) { l.headerSize = 56; }), E::UnknownFormat},
      {"Header108", changed([](BmpLayout& l) { l.headerSize = 108; }), E::UnknownFormat},
      {"Header124", changed([](BmpLayout& l) { l.headerSize = 124; }), E::UnknownFormat},
      {"Header64", changed([](BmpLayout& l) { l.headerSize = 64; }), E::UnknownFormat},
      {"Header0", changed([](BmpLayout& l) { l.headerSize = 0; }), E::UnknownFormat},
      {"EmptyBytes", {}, E::UnknownFormat},
      {"ThreeBytes", {'B', 'M', 0}, E::UnknownFormat},
      {"OnlyFileHeader", bytesOf({'B', 'M'}, 12), E::UnknownFormat},
      {"HeaderCutShort", cutHeader, E::UnknownFormat},
      {"ColourTableCutShort", cutTable, E::ConversionFailed},
      {"PixelsCutShort", cutPixels, E::ConversionFailed},
      {"NoPixels", changed([](BmpLayout& l) { l.pixelData.clear(); }), E::ConversionFailed},
      {"PixelOffsetPastEnd", changed([](BmpLayout& l) { l.pixelOffset = int64_t{1} << 31; }),
       E::ConversionFailed},
      {"PixelOffsetAtEnd", changed([](BmpLayout& l) { l.pixelOffset = 14 + 40 + 16; }),
       E::ConversionFailed},
      {"Bits2", changed([](BmpLayout& l) { l.bitsPerPixel = 2; }), E::ConversionFailed},
      {"Bits0", changed([](BmpLayout& l) { l.bitsPerPixel = 0; }), E::ConversionFailed},
      {"Bits64", changed([](BmpLayout& l) { l.bitsPerPixel = 64; }), E::ConversionFailed},
      {"BitFields", changed([](BmpLayout& l) { l.compression = 3; }), E::ConversionFailed},
      {"Compression4", changed([](BmpLayout& l) { l.compression = 4; }), E::ConversionFailed},
      {"Rle8On24Bits", changed([](BmpLayout& l) { l.compression = 1; }), E::ConversionFailed},
      {"Rle4On8Bits", changed([](BmpLayout& l) {
         l.bitsPerPixel = 8;
         l.compression = 2;
       }),
       E::ConversionFailed},
      {"Rle8TopDown", changed([](BmpLayout& l) {
         l.bitsPerPixel = 8;
         l.compression = 1;
         l.height = -2;
         l.pixelData = {0, 1};
       }),
       E::ConversionFailed},
      {"Planes2", changed([](BmpLayout& l) { l.planes = 2; }), E::ConversionFailed},
      {"WidthZero", changed([](BmpLayout& l) { l.width = 0; }), E::ConversionFailed},
      {"WidthNegative", changed([](BmpLayout& l) { l.width = -2; }), E::ConversionFailed},
      {"HeightZero", changed([](BmpLayout& l) { l.height = 0; }), E::ConversionFailed},
      {"HeightMostNegative", changed([](BmpLayout& l) { l.height = INT32_MIN; }),
       E::ConversionFailed},
      {"HugeUncompressedShortData", changed([](BmpLayout& l) {
         l.width = 3000000;
         l.height = 2000000;
       }),
       E::ConversionFailed},
      {"HugeRle", changed([](BmpLayout& l) {
         l.width = 60000;
         l.height = 60000;
         l.bitsPerPixel = 8;
         l.compression = 1;
         l.palette = palette256();
         l.pixelData = {0, 1};
       }),
       E::OutOfMemory},
  };
}

std::vector<std::vector<uint8_t>> prefixSourceFiles() {
  BmpLayout rle = layout(4, 3, 8, palette256(),
                         {2, 1, 0, 3, 2, 3, 255, 0, 0, 0, 1, 3, 0, 2, 2, 0, 1, 2, 0, 0, 0, 1});
  rle.compression = 1;
  return {
      writers::encodeBmp(layout(3, 2, 8, palette256(), paddedRows({{1, 2, 3}, {0, 255, 128}}))),
      writers::encodeBmp(rle),
      writers::encodeBmp24(3, 1, rgb({ORANGE, TEAL, GREY}).data()),
  };
}

std::vector<SweptPicture> smallPictureSweep(std::initializer_list<int32_t> widths,
                                            const std::vector<uint32_t>& colours) {
  std::vector<SweptPicture> pictures;
  for (int32_t width : widths) {
    for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
      for (int32_t height : {3, -3}) {
        BmpLayout l = layout(width, height, bits);
        if (bits <= 8) l.palette.assign(colours.begin(), colours.begin() + (1 << bits));
        const size_t size = writers::bmpRowStride(width, bits) * 3;
        for (size_t i = 0; i < size; ++i) l.pixelData.push_back(uint8_t(i * 37 + 11));
        pictures.push_back({"w" + std::to_string(width) + "-b" + std::to_string(bits) + "-h" +
                                std::to_string(height),
                            l});
      }
    }
  }
  return pictures;
}

}  // namespace bitmap_test
