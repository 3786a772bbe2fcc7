// scripts/deps.sh and the build's configurations it installs for. Its sets nest as the purposes
// do (playing inside packaging inside the Windows build inside the tests), and playing's holds
// none of the other purposes' tools. Each configuration looks only for what its set installs:
// the whole build (build/) for the test set's, and the `play` and `package` presets, configured
// afresh with the tests' and benchmarks' libraries hidden from CMake, for theirs; the `play`
// preset also builds without them, and builds no test program. On systems without apt-get it
// prints the one command that installs the play set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;

namespace {

using testsupport::CommandResult;
using testsupport::linesOf;
using testsupport::quoted;
using testsupport::readWhole;
using testsupport::runCommand;

const fs::path BUILD = BUILD_DIR;
const fs::path SOURCE = SOURCE_DIR;
const fs::path DEPS = SOURCE / "scripts" / "deps.sh";

// The Debian packages of the sets, as `deps.sh --list` prints them.
std::set<std::string> listed(const std::string& sets) {
  const CommandResult list = runCommand("bash " + quoted(DEPS) + " --list " + sets);
  EXPECT_EQ(list.status, 0) << list.output;
  const std::vector<std::string> lines = linesOf(list.output);
  return {lines.begin(), lines.end()};
}

// ---- The sets ----

TEST(DepsSets, EachSetHoldsTheSetsItsPurposeStandsOn) {
  struct Nested {
    const char* inner;
    const char* outer;
  };
  for (const Nested& pair :
       {Nested{"play", "package"}, Nested{"package", "windows"}, Nested{"windows", "test"},
        Nested{"wayland", "test"}, Nested{"play", "test"}}) {
    const std::set<std::string> outer = listed(pair.outer);
    for (const std::string& package : listed(pair.inner)) {
      EXPECT_TRUE(outer.count(package))
          << package << " of " << pair.inner << " is not in " << pair.outer;
    }
  }
}

TEST(DepsSets, PlayHoldsNoneOfTheOtherPurposesTools) {
  const std::set<std::string> play = listed("play");
  EXPECT_GE(play.size(), 5u);
  // Each of these is one of the test, Windows or web sets' (so this list cannot go stale
  // unnoticed), and none is playing's.
  const std::set<std::string> others = listed("test web");
  for (const char* tool : {"g++-mingw-w64-x86-64-posix",
                           "wine",
                           "wine64",
                           "nsis",
                           "emscripten",
                           "chromium",
                           "googletest",
                           "libgtest-dev",
                           "libgmock-dev",
                           "libbenchmark-dev",
                           "libassimp-dev",
                           "libosmesa6-dev",
                           "weston",
                           "xwayland",
                           "lintian",
                           "xvfb",
                           "imagemagick",
                           "clang-tidy",
                           "cppcheck",
                           "pulseaudio",
                           "zenity"}) {
    EXPECT_TRUE(others.count(tool)) << tool << " is in no set";
    EXPECT_FALSE(play.count(tool)) << tool << " is in the play set";
  }
}

TEST(DepsSets, ListsEachPackageOnceWhateverTheSetsShare) {
  const CommandResult list = runCommand("bash " + quoted(DEPS) + " --list play package test");
  ASSERT_EQ(list.status, 0) << list.output;
  const std::vector<std::string> lines = linesOf(list.output);
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << list.output;
  EXPECT_EQ(lines.size(), listed("test").size());
}

TEST(DepsSets, RefusesAMissingOrUnknownSetWithItsUsage) {
  for (const char* arguments : {"", "--list", "playing", "--list play tests"}) {
    const CommandResult deps = runCommand("bash " + quoted(DEPS) + " " + arguments);
    EXPECT_EQ(deps.status, 2) << arguments << ": " << deps.output;
    EXPECT_NE(deps.output.find("usage: scripts/deps.sh [--list] SET"), std::string::npos)
        << arguments << ": " << deps.output;
  }
}

// ---- What each configuration of the build looks for ----

// What a configured build found, by the files it found them by: the libraries of the pkg-config
// modules and of OpenGL, OpenGL's header and the CMake packages' folders (read from its
// CMakeCache.txt, so a new find_package or pkg_check_modules is covered).
std::vector<std::string> filesTheBuildFound(const fs::path& build) {
  std::vector<std::string> found;
  std::istringstream cache(readWhole(build / "CMakeCache.txt"));
  for (std::string line; std::getline(cache, line);) {
    const size_t colon = line.find(':'), equals = line.find('=');
    if (colon == std::string::npos || equals == std::string::npos || colon > equals) continue;
    const std::string name = line.substr(0, colon), value = line.substr(equals + 1);
    const bool library = name.rfind("pkgcfg_lib_", 0) == 0 ||
                         (name.rfind("OPENGL_", 0) == 0 && name.size() > 8 &&
                          name.compare(name.size() - 8, 8, "_LIBRARY") == 0);
    const bool cmakePackage = name.size() > 4 && name.compare(name.size() - 4, 4, "_DIR") == 0 &&
                              value.find("/cmake/") != std::string::npos;
    if ((library || cmakePackage) && value.rfind("/usr/", 0) == 0 && fs::exists(value)) {
      found.push_back(value);
    }
    if (name == "OPENGL_INCLUDE_DIR" && fs::exists(value + "/GL/gl.h")) {
      found.push_back(value + "/GL/gl.h");
    }
  }
  return found;
}

// Every package that holds something the build found is one the set installs itself, not one
// that only comes along with another (a missing -dev package would stop a fresh machine's build).
void expectTheSetNamesWhatTheBuildFound(const fs::path& build, const std::string& set,
                                        size_t atLeast) {
  const std::set<std::string> packages = listed(set);
  const std::vector<std::string> files = filesTheBuildFound(build);
  EXPECT_GE(files.size(), atLeast) << build;
  for (const std::string& file : files) {
    // "libx11-dev:amd64: /usr/lib/x86_64-linux-gnu/libX11.so"; a folder may have several owners.
    const std::string owners = testsupport::shell("dpkg -S " + quoted(fs::path(file)));
    ASSERT_FALSE(owners.empty()) << file << " belongs to no package";
    std::istringstream names(owners.substr(0, owners.rfind(": ")));
    bool named = false;
    for (std::string owner; std::getline(names, owner, ',');) {
      owner.erase(0, owner.find_first_not_of(' '));
      const size_t colon = owner.find(':');
      if (colon != std::string::npos) owner.resize(colon);
      named = named || packages.count(owner) > 0;
    }
    EXPECT_TRUE(named) << file << " comes from " << owners << "which the " << set
                       << " set does not name";
  }
}

TEST(DepsConfigurations, TheTestSetNamesEveryLibraryTheWholeBuildFinds) {
  // SDL2, X11, Xrandr, OSMesa, assimp, OpenGL and GLU, GoogleTest, benchmark at the least.
  expectTheSetNamesWhatTheBuildFound(BUILD, "test", 10);
}

// The pkg-config modules of the tests and benchmarks alone, and that of the offscreen renderer,
// which the `package` preset's icon needs as well.
const char* const TEST_MODULES[] = {"assimp",     "gtest",     "gtest_main",    "gmock",
                                    "gmock_main", "benchmark", "benchmark_main"};
const char* const OFFSCREEN_MODULE = "osmesa";

// Configures with the tests' and benchmarks' libraries hidden from CMake: their CMake packages
// disabled, and pkg-config reading a folder of every module but theirs (and, for the `play`
// preset, but the offscreen renderer's).
class HiddenTestLibraries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<testsupport::ScratchFolder>("deps_configure");
    makeModuleFolder("modules_play", true);
    makeModuleFolder("modules_package", false);
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  // A folder of links to every pkg-config module the system has but the hidden ones.
  static void makeModuleFolder(const std::string& name, bool hideOffscreen) {
    const fs::path modules = *scratch_ / name;
    fs::create_directory(modules);
    const std::string searched = testsupport::shell("pkg-config --variable pc_path pkg-config");
    std::istringstream folders(searched.substr(0, searched.find('\n')));
    for (std::string folder; std::getline(folders, folder, ':');) {
      std::error_code error;
      for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::path& file = entry.path();
        const std::string module = file.stem().string();
        const bool hidden = std::find(std::begin(TEST_MODULES), std::end(TEST_MODULES), module) !=
                                std::end(TEST_MODULES) ||
                            (hideOffscreen && module == OFFSCREEN_MODULE);
        if (file.extension() == ".pc" && !hidden && !fs::exists(modules / file.filename())) {
          fs::create_symlink(file, modules / file.filename());
        }
      }
    }
  }
  // The environment pkg-config sees the modules of the `play` or the `package` preset in.
  static std::string modulesFor(const std::string& preset) {
    return "PKG_CONFIG_LIBDIR=" +
           quoted(*scratch_ / (preset == "play" ? "modules_play" : "modules_package")) + " ";
  }

  // Configures SOURCE with `preset` into the scratch folder `name`.
  static CommandResult configure(const std::string& preset, const std::string& name) {
    return runCommand(modulesFor(preset) + "cmake --preset " + preset + " -S " + quoted(SOURCE) +
                      " -B " + quoted(*scratch_ / name) +
                      " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
                      " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON");
  }
  static fs::path folder(const std::string& name) { return *scratch_ / name; }

  static std::unique_ptr<testsupport::ScratchFolder> scratch_;
};
std::unique_ptr<testsupport::ScratchFolder> HiddenTestLibraries::scratch_;

// Without this the other cases would pass with nothing hidden.
TEST_F(HiddenTestLibraries, HideThemFromPkgConfigAndStopTheWholeBuildsConfigure) {
  for (const char* preset : {"play", "package"}) {
    for (const char* module : TEST_MODULES) {
      EXPECT_NE(runCommand(modulesFor(preset) + "pkg-config --exists " + module).status, 0)
          << preset << ": " << module;
    }
    EXPECT_EQ(runCommand(modulesFor(preset) + "pkg-config --exists sdl2 xrandr").status, 0);
  }
  EXPECT_NE(runCommand(modulesFor("play") + "pkg-config --exists osmesa").status, 0);
  EXPECT_EQ(runCommand(modulesFor("package") + "pkg-config --exists osmesa").status, 0);
  const CommandResult whole = configure("default", "whole");
  EXPECT_NE(whole.status, 0) << whole.output;
}

TEST_F(HiddenTestLibraries, PlayAndPackageConfigureWithOnlyTheirSetsLibraries) {
  struct Configuration {
    const char* preset;
    const char* set;
    size_t atLeast;  // files found: SDL2, X11, Xrandr, OpenGL's and GLU (and OSMesa)
  };
  for (const Configuration& c :
       {Configuration{"play", "play", 7}, Configuration{"package", "package", 8}}) {
    SCOPED_TRACE(c.preset);
    const CommandResult configured = configure(c.preset, c.preset);
    ASSERT_EQ(configured.status, 0) << configured.output;
    expectTheSetNamesWhatTheBuildFound(folder(c.preset), c.set, c.atLeast);
  }
}

TEST_F(HiddenTestLibraries, PlayBuildsTheGameAndNoTestProgram) {
  const CommandResult configured = configure("play", "play_build");
  ASSERT_EQ(configured.status, 0) << configured.output;
  const fs::path build = folder("play_build");
  // Every target of that build, not only what `make play` asks for.
  const CommandResult built = runCommand("cmake --build " + quoted(build) + " -j 2");
  ASSERT_EQ(built.status, 0) << built.output;
  for (const char* made : {"tarnavel", "config", "tarnavel_mode_guardian", "data/.generated"}) {
    EXPECT_TRUE(fs::exists(build / made)) << made;
  }
  std::vector<std::string> programs;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(build)) {
    const bool executable = entry.is_regular_file() && (entry.status().permissions() &
                                                        fs::perms::owner_exec) != fs::perms::none;
    if (executable && entry.path().extension().empty()) {
      programs.push_back(entry.path().filename().string());
    }
  }
  for (const std::string& program : programs) {
    const bool test = program.size() > 5 && program.compare(program.size() - 5, 5, "_test") == 0;
    const bool bench = program.size() > 6 && program.compare(program.size() - 6, 6, "_bench") == 0;
    EXPECT_FALSE(test || bench || program.rfind("fuzz_", 0) == 0) << program << " was built";
  }
  EXPECT_TRUE(std::find(programs.begin(), programs.end(), "assetgen") != programs.end());
  const CommandResult tests = runCommand("ctest --test-dir " + quoted(build) + " -N");
  EXPECT_NE(tests.output.find("Total Tests: 0"), std::string::npos) << tests.output;
}

// ---- Systems without apt-get ----

struct OtherSystem {
  const char* osRelease;          // the os-release file's text
  const char* command;            // how the printed command begins
  std::vector<std::string> some;  // packages it must name
};
const OtherSystem OTHER_SYSTEMS[] = {
    {"NAME=\"Fedora Linux\"\nID=fedora\nVERSION_ID=41\n",
     "  sudo dnf install -y ",
     {"gcc-c++", "SDL2-devel", "libXrandr-devel", "stb-devel", "dejavu-sans-fonts"}},
    {"ID=\"rocky\"\nID_LIKE=\"rhel centos fedora\"\n", "  sudo dnf install -y ", {"SDL2-devel"}},
    {"NAME=\"Arch Linux\"\nID=arch\n",
     "  sudo pacman -S --needed ",
     {"base-devel", "sdl2", "glu", "libxrandr", "stb", "ttf-dejavu"}},
    {"ID=manjaro\nID_LIKE=arch\n", "  sudo pacman -S --needed ", {"sdl2"}},
    {"ID=\"opensuse-tumbleweed\"\nID_LIKE=\"opensuse suse\"\n",
     "  sudo zypper install -y ",
     {"gcc-c++", "libSDL2-devel", "libXrandr-devel", "stb-devel", "dejavu-fonts"}},
    {"ID=\"opensuse-leap\"\nID_LIKE=\"suse opensuse\"\n",
     "  sudo zypper install -y ",
     {"libSDL2-devel"}},
};

CommandResult depsOn(const std::string& osRelease, const std::string& sets) {
  testsupport::ScratchFolder folder("deps");
  const fs::path file = folder / "os-release";
  std::ofstream(file) << osRelease;
  return runCommand("TARNAVEL_OS_RELEASE=" + quoted(file) + " bash " + quoted(DEPS) + " " + sets);
}

class DepsScript : public ::testing::TestWithParam<OtherSystem> {};

TEST_P(DepsScript, PrintsTheOneCommandThatInstallsThatSystemsPlayPackages) {
  const OtherSystem& system = GetParam();
  const CommandResult deps = depsOn(system.osRelease, "play");
  // Nothing installed here by that system's package manager: everything is missing.
  EXPECT_EQ(deps.status, 1) << deps.output;
  std::istringstream lines(deps.output);
  std::string first, command, rest;
  std::getline(lines, first);
  std::getline(lines, command);
  std::getline(lines, rest, '\0');
  EXPECT_EQ(first, "Missing packages. Run:") << deps.output;
  EXPECT_EQ(command.rfind(system.command, 0), 0u) << deps.output;
  EXPECT_EQ(rest, "") << "one command only";
  for (const std::string& package : system.some) {
    EXPECT_NE((command + " ").find(" " + package + " "), std::string::npos) << package;
  }
  // Playing's packages only: none of the tests' libraries.
  for (const char* testOnly : {"gtest", "googletest", "benchmark", "OSMesa", "assimp"}) {
    EXPECT_EQ(command.find(testOnly), std::string::npos) << testOnly;
  }
  EXPECT_EQ(deps.output.find("apt-get"), std::string::npos) << deps.output;
}

INSTANTIATE_TEST_SUITE_P(Systems, DepsScript, ::testing::ValuesIn(OTHER_SYSTEMS));

// The test tools have Debian's names only; asking for them elsewhere says so, after the command.
TEST(DepsScriptOtherSets, SaysTheyAreNamedForDebianOnly) {
  const CommandResult deps = depsOn("ID=fedora\n", "test");
  EXPECT_EQ(deps.status, 1) << deps.output;
  EXPECT_NE(deps.output.find("  sudo dnf install -y gcc-c++ "), std::string::npos) << deps.output;
  EXPECT_NE(deps.output.find("scripts/deps.sh --list test"), std::string::npos) << deps.output;
}

TEST(DepsScriptUnknownSystem, NamesTheDebianPackagesToLookFor) {
  const CommandResult deps = depsOn("ID=plan9\n", "play");
  EXPECT_EQ(deps.status, 1);
  EXPECT_NE(deps.output.find("plan9"), std::string::npos) << deps.output;
  EXPECT_NE(deps.output.find("libsdl2-dev"), std::string::npos) << deps.output;
  EXPECT_EQ(deps.output.find("libgtest-dev"), std::string::npos) << deps.output;
}

}  // namespace
