// What the offscreen scene tools share: entering a data folder and loading the 24 models as the
// game's entry routine does. (The window's projection is resizeViewport, app/viewport.h.) Main
// thread; messages on stderr.
#pragma once

#include <string>

namespace scenetools {

// The game reads "data/..." below its working folder. enter() changes the working folder to the
// parent of `folder` when it is named data, otherwise to a scratch folder holding a link named
// data to it (removed again by the destructor). False, with a message, when that fails.
class DataFolder {
 public:
  DataFolder() = default;
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder();
  bool enter(const std::string& folder, const char* tool);

 private:
  std::string scratch_;
};

// Creates and loads the 24 models into the scene's handles, in the game's order and with its
// texture names ("Snow1.bmp".. for the ten snow tiles). Run it before any context exists, as the
// game does. False, with a message naming the file, at the first model that will not load.
bool loadSceneModels(const char* tool);

// An absolute form of a path relative to the current folder (for use after enter()).
std::string absolutePath(const std::string& path);

}  // namespace scenetools
