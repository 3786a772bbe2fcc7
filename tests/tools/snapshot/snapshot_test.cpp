// The snapshot tool run as a program on a data folder of fixture models: it writes a PNG of the
// asked size showing the scene after its script, and refuses bad input with a clear message.

#include <sys/wait.h>

#include <fstream>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/game/scene_test_support.h"

namespace scenetest {
namespace {

// The tool's exit code, or -1 when it did not exit normally, and everything it printed on standard
// error.
struct ToolRun {
  int status;
  std::string errors;
};

// Runs the tool in the scratch folder with standard error captured.
ToolRun runSnapshot(const std::string& arguments) {
  // The arguments are passed to the shell as written; standard output is thrown away and standard
  // error goes to errors.txt in the current folder.
  const std::string command = std::string(SNAPSHOT_EXECUTABLE) + " " + arguments +
                              " >/dev/null 2>errors.txt";
  const int raw = std::system(command.c_str());
  std::ifstream in("errors.txt");
  std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed after reading so the next run's message cannot mix with this one's.
  std::remove("errors.txt");
  // A run ended by a signal gives -1, which matches neither the 0 nor the 1 the tests expect.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, errors};
}

class SnapshotTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp stops here, before writing any fixture, when scratch_ does not report ok.
    ASSERT_TRUE(scratch_.ok());
    // The fifteen model files of the game, as fixtures of known colours, without textures.
    write("SnowSquare.ms3d", ModelBuilder().tile(snowColour(4)));
    // Tree1.ms3d to Tree10.ms3d, each with the colour treeColour gives its number, so each kind
    // can be told apart by colour.
    for (int t = 1; t <= 10; ++t) {
      write("Tree" + std::to_string(t) + ".ms3d",
            ModelBuilder().box({-0.2f, 0, -0.2f}, {0.2f, 1.0f, 0.2f}, treeColour(t)));
    }
    write("Skier.ms3d", ModelBuilder().box({-0.15f, 0, -0.1f}, {0.15f, 0.5f, 0.1f}, BODY));
    write("Skier_head.ms3d", ModelBuilder().box({-0.1f, 0, -0.1f}, {0.1f, 0.2f, 0.1f}, HEAD));
    write("Skier_leg.ms3d", ModelBuilder().box({-0.03f, 0, -0.3f}, {0.03f, 0.05f, 0.3f}, LEG));
    write("SkierSingle.ms3d", ModelBuilder().box({-0.15f, 0, -0.1f}, {0.15f, 0.7f, 0.1f}, SINGLE));
  }
  void TearDown() override {
    // Every path recorded by write, writeText and readPng is removed, including the PNGs the tool
    // wrote.
    for (const std::string& f : written_) std::remove(f.c_str());
  }
  void write(const std::string& name, const ModelBuilder& b) {
    const std::string path = "data/" + name;
    // The path is recorded before writing, so a file left by a failed write is still removed.
    written_.push_back(path);
    ASSERT_TRUE(writers::writeFileBytes(path, writers::encodeMs3d(b.file())));
  }
  void writeText(const std::string& path, const std::string& text) {
    written_.push_back(path);
    std::ofstream(path) << text;
  }
  // The PNG's pixels, top row first as PNG stores them; empty when it cannot be read.
  Picture readPng(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for 3 channels whatever the file holds; `channels` receives the
    // file's own count.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
    // Recorded even when loading fails, so a PNG that could not be read is still removed.
    written_.push_back(path);
    if (pixels == nullptr) return {};
    // The size_t cast keeps w * h * 3 from overflowing int; a 200x150 picture copies 90000 bytes.
    Picture p{w, h, std::vector<uint8_t>(pixels, pixels + size_t(w) * h * 3)};
    stbi_image_free(pixels);
    return p;
  }

  DataFolder scratch_;
  std::vector<std::string> written_;
};

TEST_F(SnapshotTool, WritesTheStartOfARunAtTheAskedSize) {
  const ToolRun run = runSnapshot("--data data --seed 5 --size 200x150 --out start.png");
  ASSERT_EQ(run.status, 0) << run.errors;
  const Picture p = readPng("start.png");
  ASSERT_EQ(p.width, 200);
  ASSERT_EQ(p.height, 150);
  // Snow must cover more than a third of the picture: over 10000 of the 30000 pixels.
  EXPECT_GT(p.count(snowColour(4)), 200 * 150 / 3);
  EXPECT_GT(p.count(BODY), 0);
  // The start of a run shows the skier built from pieces, so the single-piece model's colour must
  // not appear.
  EXPECT_EQ(p.count(SINGLE), 0);
}

TEST_F(SnapshotTool, RunsTheScriptBeforeThePicture) {
  writeText("single.replay",
            "# the single-piece skier, zoomed in\nkeys A\ntick 1\nkeys\n"
            "set cameraDistance 10\n");
  const ToolRun run = runSnapshot("--data data --size 160x120 --script single.replay --out s.png");
  ASSERT_EQ(run.status, 0) << run.errors;
  const Picture p = readPng("s.png");
  ASSERT_EQ(p.width, 160);
  EXPECT_GT(p.count(SINGLE), 0);
  EXPECT_EQ(p.count(BODY), 0);
  // Zoomed to 10, the view is centred on the skier.
  EXPECT_NEAR(p.centroid(SINGLE)[0], 80.0, 1.0);
}

TEST_F(SnapshotTool, SameSeedSamePicture) {
  ASSERT_EQ(runSnapshot("--data data --seed 9 --size 160x120 --out a.png").status, 0);
  ASSERT_EQ(runSnapshot("--data data --seed 9 --size 160x120 --out b.png").status, 0);
  ASSERT_EQ(runSnapshot("--data data --seed 10 --size 160x120 --out c.png").status, 0);
  const Picture a = readPng("a.png"), b = readPng("b.png"), c = readPng("c.png");
  // The same seed must give identical pixels, and a different seed must change at least one.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
}

struct BadCase {
  const char* arguments;
  const char* message;
};
class SnapshotRefuses : public SnapshotTool, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SnapshotRefuses, BadInputWithAClearMessage) {
  writeText("bad.replay", "tick 3\nfly away\n");
  const BadCase k = GetParam();
  const ToolRun run = runSnapshot(k.arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(k.message), std::string::npos) << run.errors;
  // The refusal must come before x.png is created; the file must not exist at all.
  std::ifstream out("x.png");
  EXPECT_FALSE(out.good()) << "no picture is written";
}

// Each case gives the arguments and a piece of text that must appear somewhere in standard error.
// The last case names a folder that exists, so the refusal comes from loading the snow model
// rather than from the folder check.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotRefuses,
    ::testing::Values(BadCase{"--data nowhere --out x.png", "nowhere is not a folder"},
                      BadCase{"--data data --script bad.replay --out x.png", "line 2"},
                      BadCase{"--data data --script none.replay --out x.png",
                              "cannot read none.replay"},
                      BadCase{"--data data --size 0x10 --out x.png", "--size"},
                      BadCase{"--data data --seed -1 --out x.png", "--seed"},
                      BadCase{"--data data --frames 0 --out x.png", "--frames"},
                      BadCase{"--data data", "usage"},
                      BadCase{"--data data --out x.png --colour red", "unknown option"},
                      BadCase{"--data . --out x.png", "cannot load data/SnowSquare.ms3d"}));

}  // namespace
}  // namespace scenetest
