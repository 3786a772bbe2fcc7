#include "tests/app/stand_in_scene.h"

#include "game/scene.h"

int standInSceneResult = 1;
int standInSceneCalls = 0;

int initScene() {
  ++standInSceneCalls;
  return standInSceneResult;
}

int renderFrame() { return 1; }
