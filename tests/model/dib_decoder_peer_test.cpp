// The decoder against two other BMP readers. At test time ImageMagick (mogrify) writes the game's
// generated textures and small pictures chosen to break a decoder (widths 1 to 9 and 255 to 257,
// heights 1 to 3, ramps through every palette entry) in each BMP form it can write; every file
// is then read by loadDibImage, by ImageMagick itself and by SDL_LoadBMP, and the three must
// agree pixel for pixel. The forms the decoder refuses must be refused with their message.
// Disagreements are reported by file name. Needs nothing beside the repository.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/dib_decoder.h"
#include "model/texture.h"
#include "platform/headless/headless.h"
#include "tests/support/files.h"
#include "tools/assetgen/assets.h"

namespace fs = std::filesystem;

namespace {

const char* const UNKNOWN = "Unknown DIB file format.";
const char* const CONVERSION = "Image file conversion error.";

// A picture as RgbImage holds it: RGB rows, bottom row first. Empty when it could not be read.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// One BMP form and how ImageMagick is asked for it, with the header it must then have written.
struct Form {
  const char* name;
  const char* options;   // mogrify settings and operators
  uint32_t headerSize;   // 12 core, 40 info, 124 the fifth version
  uint32_t compression;  // 0 none, 1 RLE8, 3 bit fields
  std::set<int> bits;    // bits per pixel it may choose (palette forms: by the colours used)
  const char* refusal;   // null: decoded by all three; otherwise our message
};

// ImageMagick picks 1, 4 or 8 bits for a palette from the number of colours a picture uses, and
// RLE always at 8 bits; an 8-bit info-header palette is RLE unless "-compress None" says
// otherwise. "bmp3:alpha" makes the 32-bit form with an info header (without alpha it writes 24
// bits); the alpha byte is 60% so a reader that blends it shows up. Every command has +dither:
// the textures' reduction to 256 colours takes a second or more each with dithering.
const Form ACCEPTED[] = {
    {"core-palette", "-define bmp:format=bmp2 -type Palette", 12, 0, {1, 4, 8}, nullptr},
    {"core-24", "-define bmp:format=bmp2 -type TrueColor", 12, 0, {24}, nullptr},
    {"info-palette",
     "-define bmp:format=bmp3 -type Palette -compress None",
     40,
     0,
     {1, 4, 8},
     nullptr},
    {"info-rle8", "-define bmp:format=bmp3 -type Palette -compress RLE", 40, 1, {8}, nullptr},
    {"info-24", "-define bmp:format=bmp3 -type TrueColor", 40, 0, {24}, nullptr},
    {"info-32",
     "-define bmp:format=bmp3 -define bmp3:alpha=true -alpha set -channel A "
     "-evaluate set 60% +channel",
     40,
     0,
     {32},
     nullptr},
    // ImageMagick writes 16 bits only with bit fields, and in an info header without the three
    // masks that must follow it (its own reader then takes the first pixels for masks). Such a
    // file is refused like every bit-field file; with the compression field set to 0 it is the
    // plain 5-5-5 form, which all three decode (SIXTEEN below).
    {"info-16", "-define bmp:format=bmp3 -define bmp:subtype=RGB555", 40, 3, {16}, nullptr},
};
const Form& SIXTEEN = ACCEPTED[std::size(ACCEPTED) - 1];

// Written for a few pictures only: forms the decoder refuses.
const Form REFUSED[] = {
    {"v5-24", "-define bmp:format=bmp4 -type TrueColor", 124, 0, {24}, UNKNOWN},
    {"v5-palette",
     "-define bmp:format=bmp4 -type Palette -compress None",
     124,
     0,
     {1, 4, 8},
     UNKNOWN},
    {"v5-32", "-define bmp:format=bmp4 -alpha set", 124, 3, {32}, UNKNOWN},
    {"v5-565", "-define bmp:format=bmp4 -define bmp:subtype=RGB565", 124, 3, {16}, UNKNOWN},
    {"info-565", "-define bmp:format=bmp3 -define bmp:subtype=RGB565", 40, 3, {16}, CONVERSION},
};

// What a BMP file says about itself.
struct Header {
  bool ok = false;
  uint32_t size = 0;
  int width = 0;
  int height = 0;
  int bits = 0;
  uint32_t compression = 0;
};

uint32_t le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

Header readHeader(const fs::path& path) {
  const std::string b = testsupport::readWhole(path);
  Header h;
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return h;
  h.size = le(b, 14, 4);
  if (h.size == 12) {
    h.width = int(le(b, 18, 2));
    h.height = int(le(b, 20, 2));
    h.bits = int(le(b, 24, 2));
  } else if (b.size() >= 54) {
    h.width = int32_t(le(b, 18, 4));
    h.height = int32_t(le(b, 22, 4));
    h.bits = int(le(b, 28, 2));
    h.compression = le(b, 30, 4);
  } else {
    return h;
  }
  h.ok = true;
  return h;
}

// Sets the compression field of an info-header file to none.
bool clearCompression(const fs::path& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  const char zero[4] = {};
  f.seekp(30);
  f.write(zero, 4);
  return bool(f);
}

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
Picture readPpm(const fs::path& path) {
  const std::string b = testsupport::readWhole(path);
  std::istringstream in(b);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return {};
  const size_t start = size_t(in.tellg()) + 1;  // one whitespace byte after maxval
  const size_t row = size_t(width) * 3;
  if (b.size() < start + row * height) return {};
  Picture p{width, height, {}};
  for (int y = height - 1; y >= 0; --y) {
    const char* r = b.data() + start + row * y;
    p.rgb.insert(p.rgb.end(), r, r + row);
  }
  return p;
}

// SDL_LoadBMP, converted to RGB24; `error` says why when it gives no picture.
Picture readWithSdl(const fs::path& path, std::string& error) {
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  if (loaded == nullptr) {
    error = SDL_GetError();
    return {};
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (rgb == nullptr) {
    error = SDL_GetError();
    return {};
  }
  Picture p{rgb->w, rgb->h, {}};
  const size_t row = size_t(rgb->w) * 3;
  for (int y = rgb->h - 1; y >= 0; --y) {
    const uint8_t* r = static_cast<const uint8_t*>(rgb->pixels) + size_t(rgb->pitch) * y;
    p.rgb.insert(p.rgb.end(), r, r + row);
  }
  SDL_FreeSurface(rgb);
  return p;
}

// loadDibImage, as the game calls it; `message` is the one message of a refusal.
Picture readWithDecoder(const fs::path& path, std::string& message) {
  platform::headless::clearRecordedMessages();
  RgbImage* image = loadDibImage(path.c_str());
  const auto& messages = platform::headless::recordedMessages();
  Picture p;
  if (image != nullptr) {
    p.width = image->width;
    p.height = image->height;
    p.rgb.assign(image->pixels, image->pixels + size_t(image->width) * image->height * 3);
    delete[] image->pixels;
    delete image;
  } else {
    message = messages.size() == 1 ? messages[0].text
                                   : std::to_string(messages.size()) + " messages";
  }
  platform::headless::clearRecordedMessages();
  return p;
}

// ImageMagick's RLE8 writer encodes each row's padding bytes as pixels, so in a picture whose
// width is not a multiple of 4 the last run of a row reaches past the row's end. SDL and our
// decoder end the row there, which keeps every pixel written for the row. ImageMagick's reader
// lets such runs spill into other rows and loses pixels on some of them (its own 1 x 3 picture
// of colours 0, 1, 0 comes back as 0, 0, 0; 2 x 2 and 2 x 3 lose one too): plainly wrong, so on
// files with such runs the decoder is compared with SDL only.
bool rleRunLeavesItsRow(const fs::path& path) {
  const std::string b = testsupport::readWhole(path);
  if (b.size() < 54) return false;
  const int64_t width = int32_t(le(b, 18, 4));
  size_t p = le(b, 10, 4);
  int64_t x = 0;
  while (p + 2 <= b.size()) {
    const unsigned count = uint8_t(b[p]), code = uint8_t(b[p + 1]);
    p += 2;
    if (count > 0) {
      x += count;
    } else if (code == 0) {
      x = 0;
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (p + 2 > b.size()) break;
      x += uint8_t(b[p]);
      p += 2;
    } else {
      x += code;
      p += (code + 1) & ~1u;
    }
    if (x > width) return true;
  }
  return false;
}

// "" when equal; otherwise where and how they first differ.
std::string difference(const Picture& ours, const Picture& theirs) {
  if (ours.width != theirs.width || ours.height != theirs.height) {
    return "size " + std::to_string(ours.width) + "x" + std::to_string(ours.height) + " against " +
           std::to_string(theirs.width) + "x" + std::to_string(theirs.height);
  }
  size_t first = SIZE_MAX, count = 0;
  for (size_t i = 0; i < ours.rgb.size(); i += 3) {
    if (std::memcmp(&ours.rgb[i], &theirs.rgb[i], 3) != 0) {
      if (first == SIZE_MAX) first = i;
      ++count;
    }
  }
  if (count == 0) return "";
  auto rgb = [](const std::vector<uint8_t>& v, size_t i) {
    return std::to_string(v[i]) + "," + std::to_string(v[i + 1]) + "," + std::to_string(v[i + 2]);
  };
  const size_t pixel = first / 3;
  return std::to_string(count) + " pixels differ, first at x " +
         std::to_string(pixel % ours.width) + ", row " + std::to_string(pixel / ours.width) +
         " from the bottom: " + rgb(ours.rgb, first) + " against " + rgb(theirs.rgb, first);
}

// Our decoder widens a 5-bit level v to the nearest 8-bit value, v * 255 / 31 rounded, which is
// what the BMP Suite's references show. ImageMagick repeats the top bits ((v << 3) | (v >> 2)) and
// SDL truncates v * 255 / 31, so the three differ by one on some levels, and none of the three is
// wrong. Each lies within 7 of 8v, so all three keep the level in their top five bits: for the
// 16-bit form a peer's picture is compared after taking each byte back to its level and widening
// it our way, which is still exact, level for level.
Picture widenedOurWay(Picture p) {
  for (uint8_t& c : p.rgb) c = static_cast<uint8_t>(((c >> 3) * 255 + 15) / 31);
  return p;
}

// The set of pictures ImageMagick starts from, in a folder of their own.
struct Inputs {
  std::vector<std::string> all;  // file names
  std::vector<std::string> few;  // a handful for the refused forms
};

// Palette entry i of a palette of `colours` entries (0xRRGGBB); every entry a different red.
uint32_t paletteColour(int colours, int i) {
  if (colours == 2) return i == 0 ? 0x1F3A5Cu : 0xE4C9A2u;
  if (colours == 16)
    return uint32_t(i * 17) << 16 | uint32_t(255 - i * 13) << 8 | uint32_t((i * 85) & 255);
  return uint32_t(i) << 16 | uint32_t((i * 97) & 255) << 8 | uint32_t(255 - i);
}

bool writePpm(const fs::path& path, int width, int height, int colours) {
  std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = paletteColour(colours, (x + y * width) % colours);
      bytes += char(c >> 16);
      bytes += char(c >> 8);
      bytes += char(c);
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return bool(out);
}

Inputs writeInputs(const fs::path& folder) {
  Inputs in;
  const int widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 256, 257};
  for (int colours : {2, 16, 256}) {
    for (int width : widths) {
      for (int height = 1; height <= 3; ++height) {
        const std::string name = "ramp" + std::to_string(colours) + "-" + std::to_string(width) +
                                 "x" + std::to_string(height) + ".ppm";
        if (!writePpm(folder / name, width, height, colours)) return {};
        in.all.push_back(name);
        if ((width == 5 && height == 3) || (width == 257 && height == 2)) in.few.push_back(name);
      }
    }
  }
  for (const assetgen::AssetFile& asset : assetgen::makeAssets()) {
    if (asset.path.size() < 4 || asset.path.compare(asset.path.size() - 4, 4, ".bmp") != 0)
      continue;
    const std::string name = "game-" + asset.path.substr(asset.path.rfind('/') + 1);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(asset.bytes.data()),
              std::streamsize(asset.bytes.size()));
    if (!out) return {};
    in.all.push_back(name);
  }
  return in;
}

// Runs an ImageMagick command line; "" when it succeeded, else its error output.
std::string runImageMagick(const std::string& command, const fs::path& errors) {
  const int status = std::system((command + " 2>" + errors.string()).c_str());
  if (status == 0) return "";
  return "`" + command.substr(0, 200) + "` failed: " + testsupport::readWhole(errors);
}

// Everything ImageMagick writes and decodes, made once for the whole suite.
class BmpPeers : public ::testing::Test {
 protected:
  struct Written {
    const Form* form;
    fs::path bmp;  // as ImageMagick wrote it (info-16: with the compression cleared)
    std::string input;
  };

  static void SetUpTestSuite() {
    platform::headless::setMessagesQuiet(true);
    scratch_ = std::make_unique<testsupport::ScratchFolder>("bmp_peer");
    if (!scratch_->made()) {
      setupError_ = "no scratch folder";
      return;
    }
    const fs::path inputs = *scratch_ / "in";
    const fs::path accepted = *scratch_ / "accepted";
    const fs::path decoded = *scratch_ / "decoded";
    fs::create_directories(inputs);
    fs::create_directories(accepted);
    fs::create_directories(decoded);
    const Inputs in = writeInputs(inputs);
    if (in.all.empty()) {
      setupError_ = "could not write the input pictures";
      return;
    }
    inputCount_ = in.all.size();
    fewCount_ = in.few.size();
    // One mogrify per form over all its inputs; the outputs keep the input's name.
    auto writeForm = [&](const Form& form, const std::vector<std::string>& names) {
      const fs::path out = *scratch_ / form.name;
      fs::create_directories(out);
      std::string command = "mogrify -path " + out.string() + " +dither " + form.options +
                            " -format bmp";
      for (const std::string& n : names) command += " " + (inputs / n).string();
      const std::string error = runImageMagick(command, *scratch_ / "errors.txt");
      if (!error.empty()) setupError_ += error + "\n";
      for (const std::string& n : names) {
        const std::string bmp = n.substr(0, n.rfind('.')) + ".bmp";
        written_.push_back({&form, out / bmp, n});
      }
    };
    for (const Form& form : ACCEPTED) writeForm(form, in.all);
    for (const Form& form : REFUSED) writeForm(form, in.few);
    // The accepted files under one folder, named by form, for one mogrify back to PPM.
    std::string command = "mogrify -path " + decoded.string() + " -format ppm -depth 8";
    for (Written& w : written_) {
      if (w.form->refusal != nullptr || !fs::exists(w.bmp)) continue;
      const fs::path flat = accepted /
                            (std::string(w.form->name) + "." + w.bmp.filename().string());
      if (w.form == &SIXTEEN) {
        fieldFiles_.push_back(w.bmp);
        fs::copy_file(w.bmp, flat);
        clearCompression(flat);
      } else {
        fs::rename(w.bmp, flat);
      }
      w.bmp = flat;
      command += " " + flat.string();
    }
    const std::string error = runImageMagick(command, *scratch_ / "errors.txt");
    if (!error.empty()) setupError_ += error + "\n";
  }
  static void TearDownTestSuite() {
    written_.clear();
    fieldFiles_.clear();
    scratch_.reset();
  }

  void SetUp() override { ASSERT_EQ(setupError_, ""); }

  static fs::path decodedPpm(const Written& w) {
    return *scratch_ / "decoded" / (w.bmp.stem().string() + ".ppm");
  }

  static std::unique_ptr<testsupport::ScratchFolder> scratch_;
  static std::vector<Written> written_;
  static std::vector<fs::path> fieldFiles_;  // the 16-bit files as written, with bit fields
  static std::string setupError_;
  static size_t inputCount_;  // pictures written in every accepted form
  static size_t fewCount_;    // pictures written in every refused form
};
std::unique_ptr<testsupport::ScratchFolder> BmpPeers::scratch_;
std::vector<BmpPeers::Written> BmpPeers::written_;
std::vector<fs::path> BmpPeers::fieldFiles_;
std::string BmpPeers::setupError_;
size_t BmpPeers::inputCount_ = 0;
size_t BmpPeers::fewCount_ = 0;

// A form ImageMagick writes silently differently (another depth, header or encoding) would make
// the other checks prove less than they claim.
TEST_F(BmpPeers, EveryFileHasTheFormItWasWrittenIn) {
  std::map<std::string, std::set<int>> bitsSeen;
  std::vector<std::string> wrong;
  auto check = [&](const Form& form, const fs::path& path, uint32_t compression) {
    const Header h = readHeader(path);
    bitsSeen[form.name].insert(h.bits);
    if (!h.ok || h.size != form.headerSize || form.bits.count(h.bits) == 0 ||
        h.compression != compression || h.width <= 0 || h.height <= 0) {
      wrong.push_back(path.filename().string() + ": header " + std::to_string(h.size) + ", " +
                      std::to_string(h.bits) + " bits, compression " +
                      std::to_string(h.compression));
    }
  };
  for (const Written& w : written_) {
    check(*w.form, w.bmp, w.form == &SIXTEEN ? 0 : w.form->compression);
  }
  for (const fs::path& path : fieldFiles_) check(SIXTEEN, path, 3);
  std::string list;
  for (size_t i = 0; i < wrong.size() && i < 25; ++i) list += "\n  " + wrong[i];
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " files:" << list;
  // The ramps give every palette depth in both header kinds.
  EXPECT_EQ(bitsSeen["core-palette"], (std::set<int>{1, 4, 8}));
  EXPECT_EQ(bitsSeen["info-palette"], (std::set<int>{1, 4, 8}));
  EXPECT_GE(inputCount_, 108u + 10u);  // the ramps, the ten snow textures and the others
  EXPECT_EQ(written_.size(), std::size(ACCEPTED) * inputCount_ + std::size(REFUSED) * fewCount_);
}

TEST_F(BmpPeers, DecoderSeesWhatImageMagickAndSdlSee) {
  std::vector<std::string> disagreements;
  std::map<std::string, int> compared;
  int magickSkipped = 0;
  for (const Written& w : written_) {
    if (w.form->refusal != nullptr) continue;
    const std::string name = w.bmp.filename().string();
    std::string message, sdlError;
    const Picture ours = readWithDecoder(w.bmp, message);
    if (ours.rgb.empty()) {
      disagreements.push_back(name + ": our decoder refused it: " + message);
      continue;
    }
    const bool sixteen = w.form == &SIXTEEN;
    const Picture magick = readPpm(decodedPpm(w));
    const Picture sdl = readWithSdl(w.bmp, sdlError);
    if (magick.rgb.empty()) disagreements.push_back(name + ": ImageMagick gave no picture");
    if (sdl.rgb.empty()) disagreements.push_back(name + ": SDL_LoadBMP refused it: " + sdlError);
    const bool magickWrong = w.form->compression == 1 && rleRunLeavesItsRow(w.bmp);
    magickSkipped += magickWrong;
    if (!magick.rgb.empty() && !magickWrong) {
      const std::string d = difference(ours, sixteen ? widenedOurWay(magick) : magick);
      if (!d.empty()) disagreements.push_back(name + ": against ImageMagick, " + d);
    }
    if (!sdl.rgb.empty()) {
      const std::string d = difference(ours, sixteen ? widenedOurWay(sdl) : sdl);
      if (!d.empty()) disagreements.push_back(name + ": against SDL_LoadBMP, " + d);
    }
    ++compared[w.form->name];
  }
  std::string list;
  for (size_t i = 0; i < disagreements.size() && i < 25; ++i) list += "\n  " + disagreements[i];
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " disagreements:" << list;
  for (const Form& form : ACCEPTED)
    EXPECT_EQ(size_t(compared[form.name]), inputCount_) << form.name;
  // The RLE pictures whose rows need no padding (widths 4, 8 and 256, and the textures) still go
  // through all three.
  EXPECT_GE(inputCount_ - size_t(magickSkipped), 27u + 10u);
}

TEST_F(BmpPeers, RefusedFormsGiveTheirMessage) {
  std::vector<std::string> wrong;
  auto expectRefused = [&](const fs::path& path, const char* expected) {
    std::string message;
    const Picture ours = readWithDecoder(path, message);
    if (!ours.rgb.empty()) {
      wrong.push_back(path.filename().string() + ": decoded");
    } else if (message != expected) {
      wrong.push_back(path.filename().string() + ": \"" + message + "\"");
    }
  };
  int refused = 0;
  for (const Written& w : written_) {
    if (w.form->refusal == nullptr) continue;
    expectRefused(w.bmp, w.form->refusal);
    ++refused;
  }
  for (const fs::path& path : fieldFiles_) expectRefused(path, CONVERSION);
  std::string list;
  for (size_t i = 0; i < wrong.size() && i < 25; ++i) list += "\n  " + wrong[i];
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " files:" << list;
  EXPECT_EQ(size_t(refused), std::size(REFUSED) * fewCount_);
  EXPECT_EQ(fieldFiles_.size(), inputCount_);
}

}  // namespace
