// What the offscreen scene tools share: entering a data folder and loading the scene's 24 models
// (game/scene.h) with a message on failure. (The window's projection is resizeViewport,
// app/viewport.h.) Main thread; messages on stderr.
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

// The scene's loadSceneModels, as the game runs it: before any context exists. False, with a
// message naming the file, at the first model that will not load.
bool loadSceneModels(const char* tool);

// An absolute form of a path relative to the current folder (for use after enter()).
std::string absolutePath(const std::string& path);

}  // namespace scenetools
