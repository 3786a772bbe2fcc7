// Real bitmap files written by other programs, against their reference renderings: what the
// decoder accepts must match pixel for pixel; what it refuses it refuses with a message and no
// fault (AddressSanitizer builds run this too).
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/dib_decoder.h"
#include "model/texture.h"
#include "platform/headless/headless.h"
#include "tests/support/corpora.h"

namespace {

const std::string CORPORA = BMP_CORPORA;  // absolute, set by the build; "" without corpora

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // bottom row first, as RgbImage
};

// A PNG reference flattened to RGB, rows turned bottom first. Empty when it cannot be read.
Picture readPng(const std::string& path) {
  Picture p;
  int channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
  if (data == nullptr) return {};
  const size_t row = size_t(p.width) * 3;
  for (int y = p.height - 1; y >= 0; --y) {
    p.rgb.insert(p.rgb.end(), data + row * y, data + row * (y + 1));
  }
  stbi_image_free(data);
  return p;
}

// Decodes through the public entry point, as the game does; records the one message, if any.
struct Outcome {
  bool decoded = false;
  Picture picture;
  std::string message;  // "" when decoded
};

Outcome load(const std::string& path) {
  platform::headless::setMessagesQuiet(true);
  platform::headless::clearRecordedMessages();
  Outcome out;
  RgbImage* image = loadDibImage(path.c_str());
  const auto& messages = platform::headless::recordedMessages();
  if (image != nullptr) {
    out.decoded = true;
    out.picture.width = image->width;
    out.picture.height = image->height;
    out.picture.rgb.assign(image->pixels,
                           image->pixels + size_t(image->width) * size_t(image->height) * 3);
    delete[] image->pixels;
    delete image;
    EXPECT_TRUE(messages.empty()) << path;
  } else {
    EXPECT_EQ(messages.size(), 1u) << path << ": one message per failed decode";
    if (!messages.empty()) {
      EXPECT_EQ(messages[0].title, "Error");
      out.message = messages[0].text;
    }
  }
  platform::headless::clearRecordedMessages();
  return out;
}

// "file<TAB>ref1 | ref2" lines after a heading line.
std::vector<std::pair<std::string, std::vector<std::string>>> readTable(const std::string& path) {
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // heading
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::vector<std::string> refs;
    std::stringstream alternatives(line.substr(tab + 1));
    std::string ref;
    while (std::getline(alternatives, ref, '|')) {
      ref.erase(0, ref.find_first_not_of(' '));
      ref.erase(ref.find_last_not_of(' ') + 1);
      refs.push_back(ref);
    }
    rows.emplace_back(line.substr(0, tab), refs);
  }
  return rows;
}

::testing::AssertionResult matchesOneOf(const Picture& decoded, const std::string& folder,
                                        const std::vector<std::string>& refs) {
  std::string tried;
  for (const std::string& ref : refs) {
    const Picture expected = readPng(folder + "/" + ref);
    tried += " " + ref;
    if (expected.rgb.empty()) continue;
    if (expected.width == decoded.width && expected.height == decoded.height &&
        expected.rgb == decoded.rgb) {
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "differs from every reference:" << tried;
}

// What the game does with each suite file: decode it (and match its reference) or refuse it
// with this message. Everything with a 12- or 40-byte header and an encoding the conversion
// takes is decoded.
const char* const DECODE = "";
const char* const UNKNOWN = "Unknown DIB file format.";
const char* const CONVERSION = "Image file conversion error.";

const std::map<std::string, const char*>& suiteOutcomes() {
  static const std::map<std::string, const char*> outcomes = {
      {"g/pal1.bmp", DECODE},
      {"g/pal1wb.bmp", DECODE},
      {"g/pal1bg.bmp", DECODE},
      {"q/pal1p1.bmp", DECODE},
      {"q/pal2.bmp", CONVERSION},
      {"q/pal2color.bmp", CONVERSION},  // 2 bits: no such depth
      {"g/pal4.bmp", DECODE},
      {"g/pal4gs.bmp", DECODE},
      {"g/pal4rle.bmp", DECODE},
      {"q/pal4rletrns.bmp", DECODE},
      {"q/pal4rlecut.bmp", DECODE},
      {"g/pal8.bmp", DECODE},
      {"g/pal8-0.bmp", DECODE},
      {"g/pal8gs.bmp", DECODE},
      {"g/pal8rle.bmp", DECODE},
      {"q/pal8rletrns.bmp", DECODE},
      {"q/pal8rlecut.bmp", DECODE},
      {"g/pal8w126.bmp", DECODE},
      {"g/pal8w125.bmp", DECODE},
      {"g/pal8w124.bmp", DECODE},
      {"g/pal8topdown.bmp", DECODE},
      {"q/pal8offs.bmp", DECODE},
      {"q/pal8oversizepal.bmp", DECODE},
      {"g/pal8nonsquare.bmp", DECODE},
      {"g/pal8os2.bmp", DECODE},
      {"q/pal8os2-sz.bmp", DECODE},
      {"q/pal8os2-hs.bmp", DECODE},
      {"q/pal8os2sp.bmp", DECODE},
      {"q/pal8os2v2.bmp", UNKNOWN},
      {"q/pal8os2v2-16.bmp", UNKNOWN},
      {"q/pal8os2v2-sz.bmp", UNKNOWN},
      {"q/pal8os2v2-40sz.bmp", DECODE},
      {"q/rgb24rle24.bmp", UNKNOWN},
      {"q/pal1huffmsb.bmp", UNKNOWN},
      {"g/pal8v4.bmp", UNKNOWN},
      {"g/pal8v5.bmp", UNKNOWN},
      {"g/rgb16.bmp", DECODE},
      {"q/rgb16faketrns.bmp", DECODE},
      // Bit-field masks are not carried to the conversion: such files are refused.
      {"g/rgb16bfdef.bmp", CONVERSION},
      {"g/rgb16-565.bmp", CONVERSION},
      {"g/rgb16-565pal.bmp", CONVERSION},
      {"q/rgb16-231.bmp", CONVERSION},
      {"q/rgb16-3103.bmp", CONVERSION},
      {"q/rgba16-4444.bmp", UNKNOWN},
      {"q/rgba16-5551.bmp", UNKNOWN},
      {"q/rgba16-1924.bmp", UNKNOWN},
      {"g/rgb24.bmp", DECODE},
      {"g/rgb24pal.bmp", DECODE},
      {"q/rgb24largepal.bmp", DECODE},
      {"q/rgb24prof.bmp", UNKNOWN},
      {"q/rgb24prof2.bmp", UNKNOWN},
      {"q/rgb24lprof.bmp", UNKNOWN},
      {"q/rgb24jpeg.bmp", UNKNOWN},
      {"q/rgb24png.bmp", UNKNOWN},
      {"g/rgb32.bmp", DECODE},
      {"q/rgb32fakealpha.bmp", DECODE},
      {"g/rgb32bfdef.bmp", CONVERSION},
      {"g/rgb32bf.bmp", CONVERSION},
      {"q/rgb32h52.bmp", UNKNOWN},
      {"q/rgb32-xbgr.bmp", UNKNOWN},
      {"q/rgb32-111110.bmp", CONVERSION},
      {"q/rgb32-7187.bmp", CONVERSION},
      {"q/rgba32-1.bmp", UNKNOWN},
      {"q/rgba32-2.bmp", UNKNOWN},
      {"q/rgba32-1010102.bmp", UNKNOWN},
      {"q/rgba32-81284.bmp", UNKNOWN},
      {"q/rgba32-61754.bmp", UNKNOWN},
      {"q/rgba32abf.bmp", CONVERSION},
      {"q/rgba32h56.bmp", UNKNOWN},
      {"q/rgba64.bmp", CONVERSION},
      {"x/ba-bm.bmp", UNKNOWN},
  };
  return outcomes;
}

TEST(BmpSuite, EveryReferencedFileDecodesToItsReferenceOrIsRefusedAsListed) {
  SKIP_WITHOUT_CORPUS(CORPORA);
  const auto table = readTable(CORPORA + "/bmpsuite/REFERENCES.tsv");
  ASSERT_GT(table.size(), 60u);
  int decoded = 0;
  for (const auto& [file, refs] : table) {
    if (file.rfind("b/", 0) == 0) continue;  // the bad files have their own test
    SCOPED_TRACE(file);
    const auto expected = suiteOutcomes().find(file);
    ASSERT_NE(expected, suiteOutcomes().end()) << "no outcome listed";
    const Outcome out = load(CORPORA + "/bmpsuite/" + file);
    if (expected->second == DECODE) {
      ASSERT_TRUE(out.decoded) << out.message;
      EXPECT_TRUE(matchesOneOf(out.picture, CORPORA + "/bmpsuite", refs));
      ++decoded;
    } else {
      EXPECT_FALSE(out.decoded);
      EXPECT_EQ(out.message, expected->second);
    }
  }
  EXPECT_EQ(decoded, 34);
}

// The bad files: refused with one message, or decoded to a whole picture; never a fault.
TEST(BmpSuite, BadFilesAreRefusedOrDecodedWithoutFault) {
  SKIP_WITHOUT_CORPUS(CORPORA);
  const std::map<std::string, const char*> outcomes = {
      {"badbitcount.bmp", CONVERSION}, {"badbitssize.bmp", DECODE},  // image size is not used
      {"baddens1.bmp", DECODE},        {"baddens2.bmp", DECODE},     // resolution is not used
      {"badfilesize.bmp", DECODE},                                   // file size is not used
      {"badheadersize.bmp", UNKNOWN},  {"badpalettesize.bmp", CONVERSION},
      {"badplanes.bmp", CONVERSION},   {"badrle.bmp", DECODE},
      {"badrle4.bmp", DECODE},         {"badrle4bis.bmp", DECODE},
      {"badrle4ter.bmp", DECODE},      {"badrlebis.bmp", DECODE},
      {"badrleter.bmp", DECODE},       {"badwidth.bmp", CONVERSION},
      {"pal8badindex.bmp", DECODE},  // the index past the table comes out black
      {"reallybig.bmp", CONVERSION},   {"rgb16-880.bmp", CONVERSION},
      {"rletopdown.bmp", CONVERSION},  {"shortfile.bmp", CONVERSION},
  };
  for (const auto& [file, expected] : outcomes) {
    SCOPED_TRACE(file);
    const Outcome out = load(CORPORA + "/bmpsuite/b/" + file);
    if (expected == DECODE) {
      ASSERT_TRUE(out.decoded) << out.message;
      EXPECT_EQ(out.picture.rgb.size(), size_t(out.picture.width) * out.picture.height * 3);
    } else {
      EXPECT_FALSE(out.decoded);
      EXPECT_EQ(out.message, expected);
    }
  }
}

TEST(BmpSuite, LaterHeaderVersionsAreAnUnknownFormat) {
  SKIP_WITHOUT_CORPUS(CORPORA);
  const char* const files[] = {"q/rgba32h56.bmp", "g/pal8v4.bmp", "g/pal8v5.bmp"};  // 56, 108, 124
  for (const char* file : files) {
    const Outcome out = load(CORPORA + "/bmpsuite/" + file);
    EXPECT_FALSE(out.decoded) << file;
    EXPECT_EQ(out.message, "Unknown DIB file format.") << file;
  }
}

// ImageMagick and Pillow files, with and without the file header.
TEST(EncodedFiles, EveryFileDecodesToItsExpectedRendering) {
  SKIP_WITHOUT_CORPUS(CORPORA);
  const auto table = readTable(CORPORA + "/encoded/EXPECTED.tsv");
  ASSERT_GE(table.size(), 17u);
  for (const auto& [file, refs] : table) {
    SCOPED_TRACE(file);
    const Outcome out = load(CORPORA + "/encoded/" + file);
    ASSERT_TRUE(out.decoded) << out.message;
    EXPECT_TRUE(matchesOneOf(out.picture, CORPORA + "/encoded", refs));
  }
}

TEST(PillowFiles, DecodeOrRefuseCleanly) {
  SKIP_WITHOUT_CORPUS(CORPORA);
  const std::string dir = CORPORA + "/pillow-extra/";
  // Rows with more data than fit are cut at the row's end.
  const Outcome rle = load(dir + "hopper_rle8.bmp");
  const Outcome overflow = load(dir + "hopper_rle8_row_overflow.bmp");
  ASSERT_TRUE(rle.decoded);
  ASSERT_TRUE(overflow.decoded);
  EXPECT_EQ(rle.picture.width, 128);
  EXPECT_EQ(overflow.picture.rgb, rle.picture.rgb);
  // Pixel data that starts right after the header, the colour table overlapping it: read as
  // the file says, inside the file.
  const Outcome overlapping = load(dir + "mmap_error.bmp");
  ASSERT_TRUE(overlapping.decoded);
  EXPECT_EQ(overlapping.picture.width, 127);
  EXPECT_EQ(overlapping.picture.height, 64);
  // Absurd sizes, planes and a pixel offset of almost 2^31 in a 57-byte file.
  EXPECT_EQ(load(dir + "l2rgb_read.bmp").message, "Image file conversion error.");
  // 108- and 124-byte headers.
  for (const char* file :
       {"hopper.bmp", "hopper_rle8_grayscale.bmp", "rgb32bf-abgr.bmp", "rgb32bf-rgba.bmp"}) {
    EXPECT_EQ(load(dir + file).message, "Unknown DIB file format.") << file;
  }
}

}  // namespace
