/*
 * Gathers the game's generated assets whose path ends in the given extension, named game-NAME,
 * then appends the writer's own files and writes each into the folder, stopping at the first write
 * that fails.
 */
#include "tests/fuzz/seed_files.h"

#include <cstdio>
#include <utility>

#include "tools/assetgen/assets.h"
#include "tools/writers/byte_writer.h"

namespace fuzzseeds {

int runSeedWriter(int argc, char** argv, const char* tool, const std::string& gameExtension,
                  std::vector<SeedFile> (*ownFiles)()) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", tool);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<SeedFile> files;
  const size_t n = gameExtension.size();
  for (const assetgen::AssetFile& asset : assetgen::makeAssets()) {
    const std::string& path = asset.path;
    // The length test keeps a path that is only the extension out; when a path has no '/', rfind
    // gives npos, npos + 1 wraps to 0, and the whole path becomes the name.
    if (path.size() > n && path.compare(path.size() - n, n, gameExtension) == 0) {
      files.emplace_back("game-" + path.substr(path.rfind('/') + 1), asset.bytes);
    }
  }
  for (SeedFile& own : ownFiles()) files.push_back(std::move(own));

  for (const auto& [name, bytes] : files) {
    if (!writers::writeFileBytes(folder + "/" + name, bytes)) {
      std::fprintf(stderr, "%s: cannot write %s/%s\n", tool, folder.c_str(), name.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace fuzzseeds
