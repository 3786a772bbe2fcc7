// Screenshots below the window: the frame read from an offscreen Mesa context, written as PNG by
// the writer thread into the pictures folder's Tarnavel folder, exactly the pixels drawn; an
// unwritable folder said on standard error once, and the next screenshot taken all the same.
#include "app/screenshot.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/offscreen_gl.h"
#include "tests/support/files.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace {

TEST(ScreenshotFileName, IsTheDateAndTimeWithASerialWhenTaken) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 31;
  when.tm_hour = 18;
  when.tm_min = 5;
  when.tm_sec = 9;
  EXPECT_EQ(screenshotFileName(when, 1), "Tarnavel_2026-01-31_18-05-09.png");
  EXPECT_EQ(screenshotFileName(when, 2), "Tarnavel_2026-01-31_18-05-09_2.png");
  EXPECT_EQ(screenshotFileName(when, 12), "Tarnavel_2026-01-31_18-05-09_12.png");
}

// A home folder of its own, its user-dirs.dirs naming `pictures` (relative to it).
class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.made());
    ASSERT_TRUE(gl_.ok());
    const char* home = getenv("HOME");
    savedHome_ = home != nullptr ? home : "";
    setenv("HOME", home_.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    fs::create_directories(home_ / ".config");
    // A picture with a different colour in each quarter, so a flipped or shifted one shows.
    glViewport(0, 0, W, H);
    glEnable(GL_SCISSOR_TEST);
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
      glScissor((i % 2) * W / 2, (i / 2) * H / 2, W / 2, H / 2);
      glClearColor(colours[i][0], colours[i][1], colours[i][2], 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  void TearDown() override {
    setenv("HOME", savedHome_.c_str(), 1);
    if (HasFailure()) home_.keep();
  }

  void picturesAt(const std::string& value) {
    std::ofstream(home_ / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << value << "\"\n";
  }

  // The PNG files in the Tarnavel folder below `pictures`.
  std::vector<fs::path> saved(const std::string& pictures) {
    std::vector<fs::path> files;
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(home_ / pictures / "Tarnavel", code)) {
      files.push_back(entry.path());
    }
    return files;
  }

  // One screenshot, from the request to the written file.
  static void takeOne() {
    requestScreenshot();
    captureRequestedScreenshot();
    finishScreenshots();
  }

  static constexpr int W = 96, H = 64;
  testsupport::ScratchFolder home_{"screenshot_home"};
  platform::headless::OffscreenGl gl_{W, H};
  std::string savedHome_;
};

TEST_F(Screenshots, TheFrameIsSavedAsPngWithExactlyItsPixels) {
  picturesAt("$HOME/Bilder");
  captureRequestedScreenshot();  // nothing asked: nothing taken
  finishScreenshots();
  EXPECT_TRUE(saved("Bilder").empty());

  testing::internal::CaptureStdout();
  takeOne();
  const std::string said = testing::internal::GetCapturedStdout();
  const std::vector<fs::path> files = saved("Bilder");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(said, "Screenshot saved to " + files[0].string() + "\n");
  EXPECT_EQ(files[0].filename().string().rfind("Tarnavel_", 0), 0u);

  int width = 0, height = 0, channels = 0;
  unsigned char* png = stbi_load(files[0].c_str(), &width, &height, &channels, 3);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(width, W);
  EXPECT_EQ(height, H);
  // The PNG runs top-down, OpenGL's rows bottom-up.
  const std::vector<uint8_t> drawn = gl_.readRgb();
  bool same = width == W && height == H;
  for (int y = 0; same && y < H; ++y) {
    same = std::equal(png + size_t(y) * W * 3, png + size_t(y + 1) * W * 3,
                      drawn.begin() + long(H - 1 - y) * W * 3);
  }
  stbi_image_free(png);
  EXPECT_TRUE(same) << "the PNG's pixels are not the frame's";
}

TEST_F(Screenshots, AFolderThatCannotBeMadeIsSaidOnceAndTheNextScreenshotWorks) {
  std::ofstream(home_ / "plain_file") << "not a folder";
  picturesAt("$HOME/plain_file/Pictures");
  testing::internal::CaptureStderr();
  takeOne();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("Couldn't save the screenshot: cannot create " +
                           (home_ / "plain_file/Pictures/Tarnavel").string() + ": ",
                       0),
            0u)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  picturesAt("$HOME/Pictures");
  testing::internal::CaptureStdout();
  takeOne();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(saved("Pictures").size(), 1u);
}

TEST_F(Screenshots, TwoAskedForAtOnceAreTwoFiles) {
  picturesAt("$HOME/Pictures");
  testing::internal::CaptureStdout();
  // Two frames asked for at once (most often within one second), both written before the
  // writer ends.
  requestScreenshot();
  captureRequestedScreenshot();
  requestScreenshot();
  captureRequestedScreenshot();
  finishScreenshots();
  testing::internal::GetCapturedStdout();
  const std::vector<fs::path> files = saved("Pictures");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0], files[1]);
}

}  // namespace
