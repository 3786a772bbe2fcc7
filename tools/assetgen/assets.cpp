/*
 * Builds every model and texture file in memory and writes them under a folder. makeAssets encodes
 * the snow tile, one model per entry of TREE_KINDS, the four skier pieces and every texture from
 * makeTextures, in a fixed order, with paths relative to the folder. writeAssets creates the
 * folder and its data subfolder, writes each file, then adds the glyph files. It stops at the
 * first file it cannot create or write, leaving any files already written in place.
 */
#include "tools/assetgen/assets.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/assetgen/glyphs.h"
#include "tools/assetgen/skier.h"
#include "tools/assetgen/textures.h"
#include "tools/assetgen/trees.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/ms3d_writer.h"

namespace assetgen {

MeshBuilder buildSnowSquare() {
  MeshBuilder b;
  Surface snow;
  snow.name = "snow";
  snow.red = snow.green = snow.blue = 1.0f;
  snow.glow = 0.1f;
  snow.texture = "Snow1.bmp";  // the game loads the tile once per snow texture
  b.use(snow);
  const Vec3 up{0, 1, 0};
  // v runs away from the viewer, so the pictures read upright on the slope.
  Corner nearLeft{{0, 0, 1}, up, 0, 0}, nearRight{{1, 0, 1}, up, 1, 0};
  Corner farRight{{1, 0, 0}, up, 1, 1}, farLeft{{0, 0, 0}, up, 0, 1};
  // triangle() checks each half against the up normal; nearLeft, nearRight, farRight give the face
  // normal (0,1,0), so no corners are swapped.
  b.quad(nearLeft, nearRight, farRight, farLeft);
  return b;
}

namespace {

AssetFile model(const std::string& name, const MeshBuilder& b) {
  return {"data/" + name, writers::encodeMs3d(b.file())};
}

}  // namespace

std::vector<AssetFile> makeAssets() {
  std::vector<AssetFile> files;
  files.push_back(model("SnowSquare.ms3d", buildSnowSquare()));
  // The file numbers start at 1, so entry i = 0 becomes Tree1.ms3d.
  for (int i = 0; i < TREE_KIND_COUNT; ++i)
    files.push_back(model("Tree" + std::to_string(i + 1) + ".ms3d", buildTree(TREE_KINDS[i])));
  files.push_back(model("Skier.ms3d", buildSkierBody()));
  files.push_back(model("Skier_head.ms3d", buildSkierHead()));
  files.push_back(model("Skier_leg.ms3d", buildSkierLeg()));
  files.push_back(model("SkierSingle.ms3d", buildSkierSingle()));
  for (const TextureFile& t : makeTextures()) {
    // Textures are square: picture.size serves as both width and height.
    files.push_back({"data/" + t.name,
                     writers::encodeBmp24(t.picture.size, t.picture.size, t.picture.rgb.data())});
  }
  return files;
}

bool writeAssets(const std::string& folder) {
  std::string data = folder + "/data";
  // mkdir makes one level only, so the folder's parent must already exist; EEXIST is accepted so a
  // rerun over an existing folder goes on and overwrites the files.
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "assetgen: cannot create %s: %s\n", folder.c_str(), std::strerror(errno));
    return false;
  }
  if (mkdir(data.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "assetgen: cannot create %s: %s\n", data.c_str(), std::strerror(errno));
    return false;
  }
  // makeAssets is built in full before the first write, so an encoding step cannot leave half a
  // file set behind; only a failed write can.
  for (const AssetFile& f : makeAssets()) {
    std::string path = folder + "/" + f.path;
    if (!writers::writeFileBytes(path, f.bytes)) {
      std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return writeGlyphAssets(folder);  // the on-screen text's glyphs (tools/assetgen/glyphs.h)
}

}  // namespace assetgen
