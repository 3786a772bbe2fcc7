// Procedural textures for the game's models: ten snow variants that tile with one another,
// tree foliage with lying snow, barks, and the skier's fabrics. Pictures are power-of-two
// squares; the same call always paints the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Texture file names (under data/) that the models' materials name.
constexpr const char* SPRUCE_TEXTURE = "SpruceNeedles.bmp";
constexpr const char* YOUNG_SPRUCE_TEXTURE = "YoungSpruceNeedles.bmp";
constexpr const char* FIR_TEXTURE = "FirNeedles.bmp";
constexpr const char* LOADED_FIR_TEXTURE = "SnowLoadedFir.bmp";
constexpr const char* BARK_TEXTURE = "Bark.bmp";
constexpr const char* BIRCH_TEXTURE = "BirchBark.bmp";
constexpr const char* DEAD_WOOD_TEXTURE = "DeadWood.bmp";
constexpr const char* BUSH_TEXTURE = "SnowyBush.bmp";
constexpr const char* JACKET_TEXTURE = "Jacket.bmp";
constexpr const char* HAT_TEXTURE = "Hat.bmp";
constexpr const char* SKI_TEXTURE = "Ski.bmp";

// A square picture, rows bottom first (row 0 is texture v = 0), tightly packed RGB.
struct Picture {
  int size = 0;
  std::vector<uint8_t> rgb;
};

struct TextureFile {
  std::string name;  // relative to data/
  Picture picture;
};

// Every texture the models need, and "Snow1.bmp" .. "Snow10.bmp", in a fixed order.
std::vector<TextureFile> makeTextures();

}  // namespace assetgen
