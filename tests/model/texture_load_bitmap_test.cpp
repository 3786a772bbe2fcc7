// loadBitmap and loadDibImage on real files: which failures are silent, which are reported, and
// with what text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/dib_decoder.h"
#include "model/texture.h"
#include "platform/headless/headless.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/byte_writer.h"

namespace {

// An empty file (the writer is given no bytes to write).
bool writeEmptyFile(const char* path) {
  // Opening with "wb" creates the file or truncates an existing one, and a failed close also
  // counts as failure.
  std::FILE* f = std::fopen(path, "wb");
  return f != nullptr && std::fclose(f) == 0;
}

using platform::headless::recordedMessages;

class LoadBitmap : public testing::Test {
 protected:
  void SetUp() override {
    platform::headless::setMessagesQuiet(true);
    // Earlier tests' messages are cleared so texts() sees only this test's reports.
    platform::headless::clearRecordedMessages();
    std::error_code error;
    // Fixtures are written relative to the working directory: a 1×1 red 24-bit bitmap in a
    // subfolder, an empty file, and a 1×1 bitmap whose header is 108 bytes.
    std::filesystem::create_directories("bitmaps/sub", error);
    ASSERT_FALSE(error) << error.message();
    const uint8_t red[3] = {255, 0, 0};
    ASSERT_TRUE(writers::writeFileBytes("bitmaps/sub/red.bmp", writers::encodeBmp24(1, 1, red)));
    ASSERT_TRUE(writeEmptyFile("bitmaps/empty.bmp"));
    writers::BmpLayout v4;
    v4.headerSize = 108;
    v4.width = 1;
    v4.height = 1;
    v4.pixelData = {0, 0, 0, 0};
    ASSERT_TRUE(writers::writeFileBytes("bitmaps/v4.bmp", writers::encodeBmp(v4)));
  }

  // Returns the text of each recorded message in order, while checking that each was reported with
  // the title "Error" and no icon.
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& m : recordedMessages()) {
      EXPECT_EQ(m.title, "Error");
      EXPECT_EQ(m.icon, platform::MessageIcon::None);
      out.push_back(m.text);
    }
    return out;
  }

  // The pixels are freed with delete[] and the image with delete, so the caller owns both; a null
  // image is skipped.
  static void release(RgbImage* image) {
    if (image == nullptr) return;
    delete[] image->pixels;
    delete image;
  }
};

TEST_F(LoadBitmap, DecodesAnExistingFile) {
  RgbImage* image = loadBitmap("bitmaps/sub/red.bmp");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->height, 1);
  // Red comes first, so the decoded pixels are in RGB order.
  EXPECT_EQ(image->pixels[0], 255);
  EXPECT_EQ(image->pixels[1], 0);
  release(image);
  EXPECT_TRUE(texts().empty());
}

TEST_F(LoadBitmap, BackslashIsADirectorySeparator) {
  RgbImage* image = loadBitmap("bitmaps\\sub\\red.bmp");
  EXPECT_NE(image, nullptr);
  release(image);
  image = loadDibImage("bitmaps\\sub\\red.bmp");
  EXPECT_NE(image, nullptr);
  release(image);
  EXPECT_TRUE(texts().empty());
}

TEST_F(LoadBitmap, MissingFileOrNullPathIsSilent) {
  // loadBitmap gives null for a missing file or a null path without a message, while loadDibImage
  // called directly on a missing file does report one, as the MissingFileDirectly case shows.
  EXPECT_EQ(loadBitmap("bitmaps/missing.bmp"), nullptr);
  EXPECT_EQ(loadBitmap(nullptr), nullptr);
  EXPECT_TRUE(texts().empty());
}

struct ReportCase {
  const char* name;
  const char* path;
  bool throughLoadBitmap;
  std::string message;
};

class Reports : public LoadBitmap, public testing::WithParamInterface<ReportCase> {};

TEST_P(Reports, OneMessage) {
  const ReportCase& c = GetParam();
  // Each case must give null and exactly one message with the expected text.
  EXPECT_EQ(c.throughLoadBitmap ? loadBitmap(c.path) : loadDibImage(c.path), nullptr);
  EXPECT_EQ(texts(), std::vector<std::string>{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, Reports,
    testing::Values(
        // An empty file cannot be mapped: the open failure, with the path as passed in.
        ReportCase{"EmptyFile", "bitmaps/empty.bmp", true,
                   "Failed to open DIB file bitmaps/empty.bmp.\n"},
        ReportCase{"EmptyFileWindowsName", "bitmaps\\empty.bmp", true,
                   "Failed to open DIB file bitmaps\\empty.bmp.\n"},
        ReportCase{"MissingFileDirectly", "bitmaps/missing.bmp", false,
                   "Failed to open DIB file bitmaps/missing.bmp.\n"},
        ReportCase{"Directory", "bitmaps/sub", true, "Failed to open DIB file bitmaps/sub.\n"},
        ReportCase{"LaterHeader", "bitmaps/v4.bmp", true, "Unknown DIB file format."}),
    [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// Any path length is reported whole.
TEST_F(LoadBitmap, LongPathIsReportedWhole) {
  // A 3000-character file name that does not exist; the message must carry all of it.
  const std::string path = "bitmaps/" + std::string(3000, 'x') + ".bmp";
  EXPECT_EQ(loadDibImage(path.c_str()), nullptr);
  EXPECT_EQ(texts(), std::vector<std::string>{"Failed to open DIB file " + path + ".\n"});
}

}  // namespace
