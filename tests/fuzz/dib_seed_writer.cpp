// dib_seed_writer FOLDER: the fuzzer's starting files when no corpus of real files is at hand:
// the game's generated textures and one small file of every layout the decoder knows (core and
// info headers, each depth, RLE8 and RLE4, top-down rows, no file header) and of a few it refuses.
#include <string>
#include <vector>

#include "tests/fuzz/seed_files.h"
#include "tools/writers/bmp_writer.h"

namespace {

using writers::BmpLayout;

// A 5 x 3 picture at `bits` per pixel: indices (or bytes) counting up, in padded rows.
BmpLayout counting(int bits, uint32_t headerSize = 40) {
  BmpLayout l;
  l.headerSize = headerSize;
  l.width = 5;
  l.height = 3;
  l.bitsPerPixel = static_cast<uint16_t>(bits);
  if (bits <= 8) {
    for (uint32_t i = 0; i < (1u << bits); ++i) l.palette.push_back(i * 0x010305u & 0xFFFFFFu);
  }
  const size_t stride = writers::bmpRowStride(l.width, bits);
  for (size_t i = 0; i < stride * 3; ++i) l.pixelData.push_back(static_cast<uint8_t>(i * 37));
  return l;
}

// The writer's own files, beside the game's.
std::vector<fuzzseeds::SeedFile> ownFiles() {
  std::vector<fuzzseeds::SeedFile> files;
  for (int bits : {1, 4, 8, 24}) {
    files.emplace_back("core-" + std::to_string(bits) + ".bmp",
                       writers::encodeBmp(counting(bits, 12)));
  }
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    files.emplace_back("info-" + std::to_string(bits) + ".bmp", writers::encodeBmp(counting(bits)));
  }
  BmpLayout rle8 = counting(8);
  rle8.compression = 1;  // a run, a literal of three, a skip, end of row, end of picture
  rle8.pixelData = {3, 7, 0, 3, 1, 2, 3, 0, 0, 2, 1, 1, 0, 0, 2, 9, 0, 1};
  files.emplace_back("rle8.bmp", writers::encodeBmp(rle8));
  BmpLayout rle4 = counting(4);
  rle4.compression = 2;
  rle4.pixelData = {5, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 0, 3, 0xAB, 0, 1};
  files.emplace_back("rle4.bmp", writers::encodeBmp(rle4));
  BmpLayout topDown = counting(24);
  topDown.height = -3;
  files.emplace_back("topdown-24.bmp", writers::encodeBmp(topDown));
  BmpLayout bare = counting(8);
  bare.fileHeader = false;
  files.emplace_back("no-file-header-8.bmp", writers::encodeBmp(bare));
  BmpLayout fields = counting(16);
  fields.compression = 3;
  files.emplace_back("bitfields-16.bmp", writers::encodeBmp(fields));
  files.emplace_back("v4-header-24.bmp", writers::encodeBmp(counting(24, 108)));
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  return fuzzseeds::runSeedWriter(argc, argv, "dib_seed_writer", ".bmp", ownFiles);
}
