// The Windows game converts bitmaps with GDI; every other build with the portable engine. Here
// both convert the same files through the decoder: the decoder's fixtures, a sweep of small
// pictures from the BMP writer, every prefix of the prefix fixtures, and the corpora when they
// are there. Where the two differ (a picture against a refusal, or other pixels) the file is
// printed and must be one of the differences pinned below: a new one fails the test, and so does
// a pinned one that went away. Also: GDI is never handed a byte past the pixel data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dib_conversion.h"
#include "tests/model/dib_test_support.h"
#include "tests/support/corpora.h"
#include "tools/writers/bmp_writer.h"

// After the game's headers, whose names <windows.h> would otherwise redefine.
#include "platform/windows/dib_conversion_win32.h"
#include "platform/windows/windows_internal.h"

namespace {

using bitmap_test::decode;
using bitmap_test::Decoded;
using writers::BmpLayout;

const std::string CORPORA = BMP_CORPORA;  // "" without corpora

struct NamedFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The decoder with the given engine behind it.
Decoded decodeWith(bool gdi, const std::vector<uint8_t>& file) {
  platform::win32::useGdiDibConversion(gdi);
  Decoded d = decode(file);
  platform::win32::useGdiDibConversion(true);
  return d;
}

std::string describe(const Decoded& d) {
  if (d.error != DibError::None) return std::string("refused (") + dibErrorMessage(d.error) + ")";
  return std::to_string(d.width) + "x" + std::to_string(d.height);
}

std::string hexColour(const std::vector<uint8_t>& rgb, size_t at) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[at], rgb[at + 1], rgb[at + 2]);
  return text;
}

// "" when both engines give the same outcome; else what each gave.
std::string difference(const std::vector<uint8_t>& file) {
  const Decoded portable = decodeWith(false, file);
  const Decoded gdi = decodeWith(true, file);
  if (describe(portable) != describe(gdi)) {
    return "portable " + describe(portable) + ", GDI " + describe(gdi);
  }
  if (portable.pixels == gdi.pixels) return "";
  size_t at = 0;
  while (portable.pixels[at] == gdi.pixels[at] && portable.pixels[at + 1] == gdi.pixels[at + 1] &&
         portable.pixels[at + 2] == gdi.pixels[at + 2]) {
    at += 3;
  }
  const size_t pixel = at / 3;
  const size_t width = size_t(portable.width);
  return "pixels differ from (" + std::to_string(pixel % width) + "," +
         std::to_string(pixel / width) + ") bottom-up: portable " + hexColour(portable.pixels, at) +
         ", GDI " + hexColour(gdi.pixels, at);
}

// Prints every difference and returns the names of the files that differ.
std::set<std::string> differingFiles(const std::vector<NamedFile>& files) {
  std::set<std::string> names;
  for (const NamedFile& f : files) {
    const std::string text = difference(f.bytes);
    if (text.empty()) continue;
    std::printf("  %s: %s\n", f.name.c_str(), text.c_str());
    names.insert(f.name);
  }
  std::printf("%zu of %zu files differ\n", names.size(), files.size());
  return names;
}

void expectPinned(const std::set<std::string>& found, const std::set<std::string>& pinned) {
  std::vector<std::string> unexpected, gone;
  std::set_difference(found.begin(), found.end(), pinned.begin(), pinned.end(),
                      std::back_inserter(unexpected));
  std::set_difference(pinned.begin(), pinned.end(), found.begin(), found.end(),
                      std::back_inserter(gone));
  for (const auto& name : unexpected)
    ADD_FAILURE() << "GDI and the portable engine now differ on " << name;
  for (const auto& name : gone)
    ADD_FAILURE() << "GDI and the portable engine now agree on " << name << ": unpin it";
}

// Small pictures in every uncompressed depth, both row orders, widths around the byte and word
// boundaries, the colour table cut short, and run-length streams that go off the picture.
std::vector<NamedFile> writerSweep() {
  std::vector<uint32_t> colours(256);
  for (uint32_t i = 0; i < 256; ++i) colours[i] = (i * 0x9E3779B1u) & 0xFFFFFF;
  std::vector<NamedFile> files;
  for (const bitmap_test::SweptPicture& p :
       bitmap_test::smallPictureSweep({1, 2, 3, 4, 5, 7, 8, 9, 31, 33}, colours)) {
    files.push_back({p.name, writers::encodeBmp(p.layout)});
  }
  // Indices past a colour table of four entries.
  BmpLayout shortTable;
  shortTable.width = 8;
  shortTable.height = 1;
  shortTable.bitsPerPixel = 8;
  shortTable.palette.assign(colours.begin(), colours.begin() + 4);
  shortTable.colorsUsed = 4;
  shortTable.pixelData = {0, 1, 2, 3, 4, 5, 200, 255};
  files.push_back({"indices-past-table", writers::encodeBmp(shortTable)});

  struct Rle {
    const char* name;
    uint16_t bits;
    std::vector<uint8_t> codes;
  };
  const Rle streams[] = {
      {"rle8-plain", 8, {3, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 77, 0, 1}},
      {"rle8-run-past-row", 8, {9, 5, 0, 0, 2, 6, 0, 1}},
      {"rle8-literal-past-row", 8, {0, 7, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 1}},
      {"rle8-delta-past-top", 8, {1, 5, 0, 2, 1, 9, 1, 6, 0, 1}},
      {"rle8-delta-past-row-end", 8, {1, 5, 0, 2, 9, 0, 1, 6, 0, 1}},
      {"rle8-no-end-code", 8, {2, 5, 0, 0, 2, 6}},
      {"rle8-literal-cut", 8, {0, 5, 7, 8}},
      {"rle8-delta-cut", 8, {1, 5, 0, 2, 1}},
      {"rle8-rows-past-top", 8, {1, 5, 0, 0, 1, 6, 0, 0, 1, 7, 0, 0, 1, 8, 0, 0, 1, 9, 0, 1}},
      {"rle8-index-past-table", 8, {2, 250, 0, 1}},
      {"rle4-plain", 4, {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 5, 0x67, 0, 1}},
      {"rle4-run-past-row", 4, {9, 0x12, 0, 0, 2, 0x34, 0, 1}},
      {"rle4-literal-cut", 4, {0, 5, 0x12}},
      {"rle4-odd-literal-unpadded", 4, {0, 3, 0x12, 0x30}},
  };
  for (const Rle& s : streams) {
    BmpLayout l;
    l.width = 5;
    l.height = 3;
    l.bitsPerPixel = s.bits;
    l.compression = s.bits == 8 ? 1 : 2;
    l.palette.assign(colours.begin(), colours.begin() + (s.bits == 8 ? 16 : 16));
    l.colorsUsed = 16;
    l.pixelData = s.codes;
    files.push_back({s.name, writers::encodeBmp(l)});
  }
  return files;
}

std::vector<NamedFile> decoderFixtures() {
  std::vector<NamedFile> files;
  for (auto& c : bitmap_test::goodCases()) files.push_back({std::string("good/") + c.name, c.file});
  for (auto& c : bitmap_test::badCases()) files.push_back({std::string("bad/") + c.name, c.file});
  int source = 0;
  for (const auto& file : bitmap_test::prefixSourceFiles()) {
    for (size_t n = 0; n <= file.size(); ++n) {
      files.push_back({"prefix" + std::to_string(source) + "/" + std::to_string(n),
                       std::vector<uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(n))});
    }
    ++source;
  }
  for (auto& f : writerSweep()) files.push_back({"writer/" + f.name, std::move(f.bytes)});
  return files;
}

// Where GDI (as Wine has it) and the portable engine part on the project's own files: 16-bit
// pictures only, one level in 255 (see FiveBitLevels). Every refusal, every run-length stream
// and every other depth agrees.
const std::set<std::string> FIXTURE_DIFFERENCES = {
    "writer/w2-b16-h3",  "writer/w2-b16-h-3",  "writer/w3-b16-h3",  "writer/w3-b16-h-3",
    "writer/w4-b16-h3",  "writer/w4-b16-h-3",  "writer/w5-b16-h3",  "writer/w5-b16-h-3",
    "writer/w7-b16-h3",  "writer/w7-b16-h-3",  "writer/w8-b16-h3",  "writer/w8-b16-h-3",
    "writer/w9-b16-h3",  "writer/w9-b16-h-3",  "writer/w31-b16-h3", "writer/w31-b16-h-3",
    "writer/w33-b16-h3", "writer/w33-b16-h-3",
};

TEST(GdiBitmapConversion, AgreesWithThePortableEngineOnTheFixtures) {
  expectPinned(differingFiles(decoderFixtures()), FIXTURE_DIFFERENCES);
}

// Where they part on the corpora, by path below the corpus folder: the two 16-bit 5-5-5 files.
const std::set<std::string> CORPUS_DIFFERENCES = {
    "bmpsuite/g/rgb16.bmp",
    "bmpsuite/q/rgb16faketrns.bmp",
};

// The one rule they differ by: a 5-bit level v becomes (v << 3) | (v >> 2) in GDI, the bits
// repeated, and the nearest of v * 255 / 31 in the portable engine. The two are one apart at
// the four levels below and equal at the other 28 (0 and 31 among them: black and white agree).
TEST(GdiBitmapConversion, FiveBitLevels) {
  BmpLayout l;
  l.width = 32;
  l.height = 1;
  l.bitsPerPixel = 16;
  for (unsigned v = 0; v < 32; ++v) {
    const unsigned pixel = (v << 10) | (v << 5) | v;
    l.pixelData.push_back(uint8_t(pixel));
    l.pixelData.push_back(uint8_t(pixel >> 8));
  }
  const std::vector<uint8_t> file = writers::encodeBmp(l);
  const Decoded portable = decodeWith(false, file);
  const Decoded gdi = decodeWith(true, file);
  ASSERT_EQ(gdi.pixels.size(), 32u * 3);
  ASSERT_EQ(portable.pixels.size(), 32u * 3);
  std::set<unsigned> apart;
  for (unsigned v = 0; v < 32; ++v) {
    EXPECT_EQ(gdi.pixels[3 * v], (v << 3) | (v >> 2)) << "level " << v;
    EXPECT_EQ(portable.pixels[3 * v], (v * 255 + 15) / 31) << "level " << v;
    if (gdi.pixels[3 * v] != portable.pixels[3 * v]) apart.insert(v);
  }
  EXPECT_EQ(apart, (std::set<unsigned>{3, 7, 24, 28}));
}

// Every .bmp file under `folder`, by path below it, in name order.
std::vector<NamedFile> bitmapsUnder(const std::string& folder) {
  std::vector<NamedFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".bmp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    files.push_back(
        {std::filesystem::relative(entry.path(), folder).generic_string(), std::move(bytes)});
  }
  std::sort(files.begin(), files.end(),
            [](const NamedFile& a, const NamedFile& b) { return a.name < b.name; });
  return files;
}

TEST(GdiBitmapConversionCorpus, AgreesWithThePortableEngineOnTheCorpora) {
  SKIP_WITHOUT_CORPUS(CORPORA);
  const std::vector<NamedFile> files = bitmapsUnder(CORPORA);
  ASSERT_FALSE(files.empty()) << "no .bmp file under " << CORPORA;
  expectPinned(differingFiles(files), CORPUS_DIFFERENCES);
}

// The game's own textures, as the build made them beside tarnavel.exe: GDI must draw them
// exactly as every other system does. Skipped, with the reason, before data/ is made.
TEST(GdiBitmapConversionGameData, AgreesWithThePortableEngineOnTheGameTextures) {
  const std::string data = GAME_DATA;
  std::error_code error;
  if (!std::filesystem::is_directory(data, error)) {
    GTEST_SKIP() << data << " is not there yet (the game_data target makes it)";
  }
  const std::vector<NamedFile> files = bitmapsUnder(data);
  ASSERT_FALSE(files.empty()) << "no .bmp file under " << data;
  expectPinned(differingFiles(files), {});
}

// Bytes placed right before a page that may not be read: a read past them is an access
// violation, which ends the test program.
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    span_ = (bytes.size() + page - 1) / page * page + page;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, span_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old = 0;
    if (base_ == nullptr || !VirtualProtect(base_ + span_ - page, page, PAGE_NOACCESS, &old)) {
      ADD_FAILURE() << "no guard page";
      return;
    }
    data_ = base_ + span_ - page - bytes.size();
    std::copy(bytes.begin(), bytes.end(), data_);
  }
  ~GuardedBytes() {
    if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  const uint8_t* data() const { return data_; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t span_ = 0;
};

// Descriptor and pixel data split out of a headerless file of the writer.
struct Split {
  std::vector<uint8_t> descriptor;
  std::vector<uint8_t> bits;
};

Split split(BmpLayout l, size_t tableEntries) {
  l.fileHeader = false;
  const std::vector<uint8_t> file = writers::encodeBmp(l);
  const auto at = std::ptrdiff_t(40 + 4 * tableEntries);
  return {{file.begin(), file.begin() + at}, {file.begin() + at, file.end()}};
}

// Each source ends at a guard page, descriptor and pixel data alike; both engines convert it,
// to the same picture, without reading past it.
TEST(GdiBitmapConversion, ReadsNothingPastTheSource) {
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101;
  struct Case {
    const char* name;
    BmpLayout layout;
    size_t tableEntries;  // carried by the descriptor
    size_t cutBits;       // bytes taken off the end of the pixel data
  };
  auto make = [&grey](int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                      uint32_t coloursUsed, std::vector<uint8_t> data) {
    BmpLayout l;
    l.width = width;
    l.height = height;
    l.bitsPerPixel = bits;
    l.compression = compression;
    l.colorsUsed = coloursUsed;
    if (bits <= 8) l.palette.assign(grey.begin(), grey.begin() + (1 << bits));
    l.pixelData = std::move(data);
    return l;
  };
  const std::vector<Case> cases = {
      // The last row without its alignment bytes, which GDI would otherwise read.
      {"24-bit last row unpadded", make(5, 4, 24, 0, 0, std::vector<uint8_t>(64, 0x5A)), 0, 1},
      {"8-bit last row unpadded", make(5, 4, 8, 0, 0, std::vector<uint8_t>(32, 7)), 256, 3},
      {"1-bit last row unpadded", make(9, 2, 1, 0, 0, std::vector<uint8_t>(8, 0xA5)), 2, 2},
      // A stream without its end-of-picture code, or cut inside a literal.
      {"RLE8 without end code", make(4, 2, 8, 1, 0, {4, 9, 0, 0, 4, 10}), 256, 0},
      {"RLE8 cut in a literal", make(8, 2, 8, 1, 0, {0, 6, 1, 2, 3, 4, 5, 6}), 256, 3},
      {"RLE4 cut in a literal", make(8, 2, 4, 2, 0, {0, 8, 0x12, 0x34, 0x56, 0x78}), 16, 2},
      {"RLE8 cut in a delta", make(8, 2, 8, 1, 0, {2, 1, 0, 2, 1, 1}), 256, 1},
      // Colours used names more entries than the descriptor carries.
      {"table shorter than colours used", make(4, 1, 8, 0, 256, {250, 251, 252, 253}), 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Split s = split(c.layout, c.layout.palette.size());
    s.descriptor.resize(40 + 4 * c.tableEntries);
    s.bits.resize(s.bits.size() - c.cutBits);
    const GuardedBytes descriptor(s.descriptor);
    const GuardedBytes bits(s.bits);
    ASSERT_TRUE(IsBadReadPtr(bits.data() + s.bits.size(), 1)) << "the guard page is readable";
    const int32_t width = c.layout.width;
    const int32_t rows = c.layout.height < 0 ? -c.layout.height : c.layout.height;
    std::vector<uint8_t> fromGdi(size_t(width) * size_t(rows) * 3, 0xEE);
    std::vector<uint8_t> fromPortable(fromGdi.size(), 0xEE);
    platform::Dib24Target target;
    target.rowStride = size_t(width) * 3;
    target.redFirst = true;
    target.size = fromGdi.size();
    target.pixels = fromGdi.data();
    const int gdiRows = platform::win32::gdiConvertDibTo24(descriptor.data(), s.descriptor.size(),
                                                           bits.data(), s.bits.size(), target);
    target.pixels = fromPortable.data();
    const int portableRows = platform::portableConvertDibTo24(
        descriptor.data(), s.descriptor.size(), bits.data(), s.bits.size(), target);
    EXPECT_EQ(gdiRows, portableRows);
    EXPECT_EQ(gdiRows, rows);
    EXPECT_EQ(fromGdi, fromPortable);
  }
}

}  // namespace
