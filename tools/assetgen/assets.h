// Everything the game reads from data/: the snow tile, the ten trees, the skier's pieces and
// every texture they name. Built in memory so the generator and the tests share one source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/mesh_builder.h"

namespace assetgen {

struct AssetFile {
  std::string path;  // relative to the game's working folder, e.g. "data/Tree4.ms3d"
  std::vector<uint8_t> bytes;
};

// The snow tile: the unit square (0,0,0)..(1,0,1) facing up, textured 0..1.
MeshBuilder buildSnowSquare();

// Every model and texture file, in a fixed order; the same bytes on every call.
std::vector<AssetFile> makeAssets();

// Writes makeAssets() and the on-screen text's glyphs (writeGlyphAssets) under `folder`
// (creating folder/data). Returns false, with a message on
// standard error, when a file cannot be written.
bool writeAssets(const std::string& folder);

}  // namespace assetgen
