// ms3d_seed_writer FOLDER: the fuzzer's starting files when no corpus of real files is at hand:
// the game's generated models and a few small ones from the MS3D writer (no groups, a group
// without a material, two materials, version 3, no animation trailer).
#include <string>
#include <vector>

#include "tests/fuzz/seed_files.h"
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

// The writer's own files, beside the game's.
std::vector<fuzzseeds::SeedFile> ownFiles() {
  std::vector<fuzzseeds::SeedFile> files;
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
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  return fuzzseeds::runSeedWriter(argc, argv, "ms3d_seed_writer", ".ms3d", ownFiles);
}
