// assetgen FOLDER: writes every model and texture of the game into FOLDER/data.
#include <cstdio>

#include "tools/assetgen/assets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen FOLDER   (writes FOLDER/data/...)\n");
    return 2;
  }
  return assetgen::writeAssets(argv[1]) ? 0 : 1;
}
