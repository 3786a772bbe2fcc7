// ms3d_seed_writer FOLDER: the fuzzer's starting files when no corpus of real files is at hand:
// the game's generated models and a few small ones from the MS3D writer (no groups, a group
// without a material, two materials, version 3, no animation trailer).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/assets.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/ms3d_writer.h"

namespace {

writers::Ms3dFile quad() {
  writers::Ms3dFile f;
  const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  for (const auto& c : corners) f.vertices.push_back({{c[0], c[1], c[2]}});
  const uint16_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& face : faces) {
    writers::Ms3dTriangle t{};
    for (int k = 0; k < 3; ++k) {
      t.vertexIndices[k] = face[k];
      t.normals[k][1] = 1.0f;
      t.s[k] = f.vertices[face[k]].position[0];
      t.t[k] = f.vertices[face[k]].position[2];
    }
    f.triangles.push_back(t);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ms3d_seed_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const assetgen::AssetFile& asset : assetgen::makeAssets()) {
    const std::string& path = asset.path;
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".ms3d") == 0) {
      files.emplace_back("game-" + path.substr(path.rfind('/') + 1), asset.bytes);
    }
  }
  writers::Ms3dFile empty;
  files.emplace_back("empty.ms3d", writers::encodeMs3d(empty));
  writers::Ms3dFile bare = quad();
  bare.groups.push_back({"quad", {0, 1}, -1});
  files.emplace_back("no-material.ms3d", writers::encodeMs3d(bare));
  writers::Ms3dFile two = quad();
  two.groups.push_back({"first", {0}, 0});
  two.groups.push_back({"second", {1}, 1});
  two.materials.resize(2);
  two.materials[0].name = "snow";
  two.materials[0].texture = "Snow1.bmp";
  two.materials[1].name = "bark";
  two.materials[1].texture = "textures\\Bark.bmp";
  files.emplace_back("two-materials.ms3d", writers::encodeMs3d(two));
  two.version = 3;
  two.animationTrailer = false;
  files.emplace_back("version3-no-trailer.ms3d", writers::encodeMs3d(two));

  for (const auto& [name, bytes] : files) {
    if (!writers::writeFileBytes(folder + "/" + name, bytes)) {
      std::fprintf(stderr, "ms3d_seed_writer: cannot write %s/%s\n", folder.c_str(), name.c_str());
      return 1;
    }
  }
  return 0;
}
